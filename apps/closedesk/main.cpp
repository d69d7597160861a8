#include "closedesk/DayClosingWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char *argv[])
{
    if (desk::suite::answerVersionOption(argc, argv, desk::suite::CloseDesk.name))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    return desk::frame::runProgram(desk::suite::CloseDesk, [] {
        // Read-only over the books: no data module of its own.
        return desk::frame::ProgramParts{nullptr,
                                         std::make_unique<desk::closedesk::DayClosingWindow>()};
    });
}
