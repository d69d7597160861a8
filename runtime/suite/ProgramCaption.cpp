#include "ProgramCaption.h"

namespace desk::suite {

namespace {

QString &caption()
{
    static QString text;
    return text;
}

} // namespace

void SetProgramCaption(const QString &text)
{
    caption() = text;
}

QString ProgramCaption()
{
    return caption();
}

} // namespace desk::suite
