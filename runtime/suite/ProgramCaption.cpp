#include "ProgramCaption.h"

namespace desk::suite {

namespace {

QString &caption()
{
    static QString text;
    return text;
}

} // namespace

void setProgramCaption(const QString &text)
{
    caption() = text;
}

QString programCaption()
{
    return caption();
}

} // namespace desk::suite
