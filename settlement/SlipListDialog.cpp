#include "SlipListDialog.h"

#include "FinancialTransferDialog.h"

#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/ScreenPlace.h"
#include "runtime/platform/HelpOpener.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace desk::settlement {

using controls::DbEdit;
using controls::FocusEvents;
using controls::isKey;
using controls::KeyFilter;

SlipListDialog::SlipListDialog(FinancialTransferDialog &transfer, store::Table &slips,
                               const QString &title, int height, const QString &helpPage)
    : GuardedDialog(&transfer), m_slips(slips)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(transfer.width(), height);
    // Below the transfer's totals; raised as far as it must to end on the screen, its frame
    // taken as tall as the transfer window's.
    const QRect frame(QPoint(0, transfer.y() + transfer.totalLabelTop() + 10),
                      size() + transfer.frameGeometry().size() - transfer.size());
    move(frame::keptOnScreen(frame, transfer.screen()->availableGeometry()));
    platform::addHelpKey(this, helpPage);
}

void SlipListDialog::addGrid(const char *name, int top, int rowHeight, int visibleRows)
{
    slipGrid = new controls::RecordGrid(this);
    slipGrid->setObjectName(QLatin1String(name));
    slipGrid->setRowHeight(rowHeight);
    slipGrid->setVisibleRows(visibleRows);
    slipGrid->setGeometry(8, top, width() - 16, slipGrid->sizeHint().height());
}

void SlipListDialog::bindGrid(QWidget *firstBox)
{
    slipGrid->setTable(&m_slips);
    FocusEvents::onEnter(slipGrid, [this, firstBox] {
        editSlip();
        firstBox->setFocus(Qt::OtherFocusReason);
    });
    KeyFilter::install(slipGrid, [this](QKeyEvent &key) { return slipGridKeyDown(key); });
}

DbEdit *SlipListDialog::box(DbEdit *edit, const char *name, const QString &field,
                            const QRect &place)
{
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setUpperCase(true);
    edit->bind(&m_slips, field);
    return edit;
}

void SlipListDialog::help(QWidget *box, const QString &text)
{
    FocusEvents::onEnter(box, [this, text] { legend->setText(text); });
}

QLabel *SlipListDialog::label(const QString &text, QWidget *parent, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

void SlipListDialog::addCaptions(int top, const QStringList &texts,
                                 std::initializer_list<int> lefts,
                                 std::initializer_list<int> widths)
{
    Q_ASSERT(texts.size() == qsizetype(lefts.size()) && lefts.size() == widths.size());
    auto left = lefts.begin();
    auto width = widths.begin();
    for (const QString &text : texts)
        label(text, this, {*left++, top, *width++, 16});
}

void SlipListDialog::addHelpLines(const QString &keys, int keysTop, const QString &legenda,
                                  int legendaTop)
{
    auto *keysLabel = label(keys, this, {8, keysTop, 500, 22});
    keysLabel->setObjectName(QStringLiteral("keysLabel"));
    keysLabel->setTextFormat(Qt::PlainText);
    legend = label(legenda, this, {8, legendaTop, width() - 16, 22});
    legend->setObjectName(QStringLiteral("Legenda"));
    legend->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

bool SlipListDialog::listKeyDown(const QKeyEvent &)
{
    return false;
}

bool SlipListDialog::slipGridKeyDown(const QKeyEvent &key)
{
    if (listKeyDown(key))
        return true;
    if (isKey(key, Qt::Key_F2)) {
        endList();
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        abandonList();
        return true;
    }
    return false;
}

// F2: what the boxes hold reaches the row, which the list's own verb keeps or drops.
void SlipListDialog::endList()
{
    canClose = true;
    completeTyping();
    for (DbEdit *edit : slipGrid->rowPanel()->findChildren<DbEdit *>())
        edit->commit();
    keepSlips();
    close();
}

// ESC: every slip of the registration goes, also those of an earlier opening.
void SlipListDialog::abandonList()
{
    canClose = true;
    dropSlips();
    close();
}

} // namespace desk::settlement
