#include "closedesk/DayClosingWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char *argv[])
{
    if (desk::suite::AnswerVersionOption(argc, argv, desk::suite::CloseDesk.name))
        return 0;
    desk::suite::DeskApplication app(argc, argv);
    return desk::suite::RunProgram(desk::suite::CloseDesk, [] {
        // Read-only over the books: no data module of its own.
        return desk::suite::ProgramParts{nullptr,
                                         std::make_unique<desk::closing::DayClosingWindow>()};
    });
}
