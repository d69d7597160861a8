#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"
#include "slipdesk/SlipDeskData.h"
#include "slipdesk/SlipDeskWindow.h"

int main(int argc, char *argv[])
{
    if (desk::suite::answerVersionOption(argc, argv, desk::suite::SlipDesk.name))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    return desk::frame::runProgram(desk::suite::SlipDesk, [] {
        auto dm = std::make_unique<desk::slipdesk::SlipDeskData>();
        auto form = std::make_unique<desk::slipdesk::SlipDeskWindow>(*dm);
        return desk::frame::ProgramParts{std::move(dm), std::move(form)};
    });
}
