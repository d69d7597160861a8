/*
 * Lays out one grid row per card refund and collects the two codes typed for each. The constructor
 * appends one box per refund to operationBoxes and one to approvalBoxes, so index r means the same
 * refund in both lists and in m_refunds. Every box passes its keys to refundBoxKeyDown, which on
 * F2 checks the whole grid, writes the codes into m_refunds and accepts. The caller reads
 * refunds() after that; until then it returns the rows as they were handed in.
 */
#include "RefundSlipDialog.h"

#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Formats.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace desk::journaldesk {

using controls::Edit;
using controls::FocusEvents;
using controls::isKey;

RefundSlipDialog::RefundSlipDialog(const QList<posting::CardPayment> &refunds, QWidget *parent)
    : QDialog(parent), m_refunds(refunds)
{
    setWindowTitle(QStringLiteral("Rimborso su carta"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Lo storno rimborsa le carte: digitare dallo scontrino del rimborso il "
                       "numero di operazione e il codice di autorizzazione."),
        this));
    auto *grid = new QGridLayout;
    const QStringList heads{QStringLiteral("Circuito"),   QStringLiteral("Terminale"),
                            QStringLiteral("Carta"),      QStringLiteral("Importo"),
                            QStringLiteral("N. Operaz."), QStringLiteral("Cod. Autoriz.")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c], this), 0, c);
    // The headings take grid row 0, so refund r stands on row r + 1, and the box names count from
    // 1 as well: operationBox1 and approvalBox1 belong to m_refunds[0].
    for (int r = 0; r < m_refunds.size(); ++r) {
        const posting::CardPayment &refund = m_refunds[r];
        grid->addWidget(new QLabel(refund.circuit, this), r + 1, 0);
        grid->addWidget(new QLabel(refund.terminal, this), r + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("**** ") + refund.lastDigits, this), r + 1, 2);
        grid->addWidget(
            new QLabel(store::formatNumber(refund.amountEuro, QStringLiteral("#,##0.00")), this),
            r + 1, 3);
        // Each tuple gives the list that keeps the box, its grid column and its greatest length.
        // Both lists grow by one for each refund, which refundBoxKeyDown needs in order to index
        // them by row.
        for (auto [boxes, column, size] :
             {std::tuple(&operationBoxes, 4, 12), std::tuple(&approvalBoxes, 5, 12)}) {
            auto *box = new Edit(this);
            box->setObjectName(
                QStringLiteral("%1Box%2")
                    .arg(column == 4 ? QStringLiteral("operation") : QStringLiteral("approval"))
                    .arg(r + 1));
            box->setUpperCase(true);
            box->setMaxLength(size);
            FocusEvents::enterMovesOn(box);
            controls::KeyFilter::install(box,
                                         [this](QKeyEvent &key) { return refundBoxKeyDown(key); });
            grid->addWidget(box, r + 1, column);
            boxes->append(box);
        }
    }
    layout->addLayout(grid);
    layout->addWidget(
        new QLabel(QStringLiteral("F2 = Conferma lo storno - ESC = Annulla lo storno"), this));
}

QList<posting::CardPayment> RefundSlipDialog::refunds() const
{
    return m_refunds;
}

bool RefundSlipDialog::refundBoxKeyDown(const QKeyEvent &key)
{
    if (!isKey(key, Qt::Key_F2))
        return false;
    // Every box is checked before a code is stored, so a missing one leaves m_refunds untouched.
    // Blanks alone count as missing. With two refunds and just the second approval code missing,
    // the search stops at r = 1 and the focus goes to approvalBox2.
    for (int r = 0; r < m_refunds.size(); ++r)
        for (Edit *box : {operationBoxes[r], approvalBoxes[r]})
            if (box->text().trimmed().isEmpty()) {
                frame::showMessage(QStringLiteral("Manca il numero di operazione o il codice di "
                                                  "autorizzazione del rimborso."));
                box->setFocus(Qt::OtherFocusReason);
                return true;
            }
    for (int r = 0; r < m_refunds.size(); ++r) {
        m_refunds[r].operation = operationBoxes[r]->text().trimmed();
        m_refunds[r].approval = approvalBoxes[r]->text().trimmed();
    }
    accept();
    return true;
}

} // namespace desk::journaldesk
