#include "journaldesk/JournalWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char *argv[])
{
    if (desk::suite::answerVersionOption(argc, argv, desk::suite::JournalDesk.name))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    return desk::frame::runProgram(desk::suite::JournalDesk, [] {
        // It reads the books and posts reversals through the posting library: no work tables.
        return desk::frame::ProgramParts{nullptr,
                                         std::make_unique<desk::journaldesk::JournalWindow>()};
    });
}
