#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char *argv[])
{
    if (desk::suite::answerVersionOption(argc, argv, desk::suite::RowDesk.name))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    return desk::frame::runProgram(desk::suite::RowDesk, [] {
        auto dm = std::make_unique<desk::rowdesk::RowDeskData>();
        auto form = std::make_unique<desk::rowdesk::RowDeskWindow>(*dm);
        return desk::frame::ProgramParts{std::move(dm), std::move(form)};
    });
}
