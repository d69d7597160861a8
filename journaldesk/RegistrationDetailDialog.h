#pragma once

#include "posting/BooksRegistration.h"

#include <QDialog>

class QTextBrowser;

namespace desk::journaldesk {

// Everything a registration wrote, as read from the books: the header, the column rows, the
// premium bills, the settlement (drawer, cheques, transfers, postal transfer, card totals), the
// card payments, the ledger entries and the links between a reversed registration and its
// reversal. ESC closes it; F8 closes it asking for the reversal of what it shows (result
// ReversalAsked).
class RegistrationDetailDialog : public QDialog
{
    Q_OBJECT
public:
    enum Result { ReversalAsked = QDialog::Accepted + 1 };

    // reversedBy: the registration that reversed this one (0: none); reverses: the one this
    // reversal cancels (0: it is none).
    RegistrationDetailDialog(const posting::BooksRegistration &registration, int reversedBy,
                             int reverses, QWidget *parent = nullptr);

    // The detail as the operator reads it, one line per row.
    QString shownText() const;

    // The page shown, in HTML.
    static QString detailPage(const posting::BooksRegistration &registration, int reversedBy,
                              int reverses);

private:
    QTextBrowser *m_page;
};

} // namespace desk::journaldesk
