#include "postal/UDmCCPostali.h"
#include "postal/UFrmStubDesk.h"
#include "runtime/suite/DeskApplication.h"
#include "runtime/suite/StartSequence.h"

int main(int argc, char *argv[])
{
    desk::suite::DeskApplication app(argc, argv);
    return desk::suite::RunProgram(desk::suite::StubDesk, [] {
        auto dm = std::make_unique<desk::postal::TDmCCPostali>();
        auto form = std::make_unique<desk::postal::TFrmStubDesk>(*dm);
        return desk::suite::ProgramParts{std::move(dm), std::move(form)};
    });
}
