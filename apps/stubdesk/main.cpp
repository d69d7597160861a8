#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"
#include "stubdesk/StubDeskData.h"
#include "stubdesk/StubDeskWindow.h"

int main(int argc, char *argv[])
{
    if (desk::suite::answerVersionOption(argc, argv, desk::suite::StubDesk.name))
        return 0;
    desk::frame::DeskApplication app(argc, argv);
    return desk::frame::runProgram(desk::suite::StubDesk, [] {
        auto dm = std::make_unique<desk::stubdesk::StubDeskData>();
        auto form = std::make_unique<desk::stubdesk::StubDeskWindow>(*dm);
        return desk::frame::ProgramParts{std::move(dm), std::move(form)};
    });
}
