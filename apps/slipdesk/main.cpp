#include "receipts/UDmQuietanze.h"
#include "receipts/UFrmSlipDesk.h"
#include "runtime/frame/DeskApplication.h"
#include "runtime/frame/StartSequence.h"
#include "runtime/suite/VersionOption.h"

int main(int argc, char *argv[])
{
    if (desk::suite::AnswerVersionOption(argc, argv, desk::suite::SlipDesk.name))
        return 0;
    desk::suite::DeskApplication app(argc, argv);
    return desk::suite::RunProgram(desk::suite::SlipDesk, [] {
        auto dm = std::make_unique<desk::receipts::TDmQuietanze>();
        auto form = std::make_unique<desk::receipts::TFrmSlipDesk>(*dm);
        return desk::suite::ProgramParts{std::move(dm), std::move(form)};
    });
}
