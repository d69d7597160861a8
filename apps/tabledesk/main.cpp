#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"
#include "tabledesk/TableDeskWindow.h"

int main(int argc, char *argv[])
{
    if (desk::suite::answerVersionOption(argc, argv, desk::suite::TableDesk.name))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    return desk::frame::runProgram(desk::suite::TableDesk, [] {
        // It reads and writes the agency's tables in the books: no work tables.
        return desk::frame::ProgramParts{nullptr,
                                         std::make_unique<desk::tabledesk::TableDeskWindow>()};
    });
}
