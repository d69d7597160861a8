#include "CashDeskBox.h"

#include "Edit.h"

namespace desk::controls {

Edit *cashDeskBox(int desk, QWidget *parent)
{
    auto *box = new Edit(parent);
    box->setObjectName(QStringLiteral("edCassa"));
    box->setIntegerEntry(true);
    box->setMaxLength(2);
    box->setFixedWidth(50);
    box->setText(QString::number(desk));
    return box;
}

} // namespace desk::controls
