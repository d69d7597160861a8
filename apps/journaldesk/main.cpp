#include "journaldesk/JournalWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char *argv[])
{
    if (desk::suite::AnswerVersionOption(argc, argv, desk::suite::JournalDesk.name))
        return 0;
    desk::suite::DeskApplication app(argc, argv);
    return desk::suite::RunProgram(desk::suite::JournalDesk, [] {
        // It reads the books and posts reversals through the posting library: no work tables.
        return desk::suite::ProgramParts{nullptr, std::make_unique<desk::journaldesk::JournalWindow>()};
    });
}
