#pragma once

#include "posting/Registration.h"

#include <QDialog>
#include <QList>

namespace desk::controls {
class Edit;
}

namespace desk::journaldesk {

// Before a reversal of card payments posts: each refund onto its card, with the operation number
// and approval code of the refund's own slip, typed from the terminal. F2 takes them (every one
// typed), ESC cancels the reversal.
class RefundSlipDialog : public QDialog
{
    Q_OBJECT
public:
    // refunds: the reversal's card rows, their slips still empty.
    explicit RefundSlipDialog(const QList<posting::CardPayment> &refunds,
                              QWidget *parent = nullptr);

    // The refunds with their slips, once accepted.
    QList<posting::CardPayment> refunds() const;

private:
    bool refundBoxKeyDown(const QKeyEvent &key);

    QList<posting::CardPayment> m_refunds;
    QList<controls::Edit *> operationBoxes;
    QList<controls::Edit *> approvalBoxes;
};

} // namespace desk::journaldesk
