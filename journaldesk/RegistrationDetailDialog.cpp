#include "RegistrationDetailDialog.h"

#include "posting/PostingRules.h"
#include "runtime/store/Formats.h"

#include <QLabel>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace desk::journaldesk {

using posting::BooksRegistration;
using posting::DrawerAbiCab;

namespace {

QString euro(double amount)
{
    return store::formatNumber(amount, QStringLiteral("#,##0.00"));
}

QString lire(double amount)
{
    return store::formatNumber(amount, QStringLiteral("#,##0"));
}

QString day(const QDate &date)
{
    return date.isValid() ? store::formatShortDate(date) : QString();
}

QString numberText(int number)
{
    return store::formatNumber(number, QStringLiteral("00000"));
}

// One section of the page: a title and a table, or a line saying it is empty.
class Section
{
public:
    Section(QString &page, const QString &title, const QStringList &headings) : m_page(page)
    {
        m_page += QStringLiteral("<h3>%1</h3>").arg(title.toHtmlEscaped());
        m_table = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
        for (const QString &heading : headings)
            m_table += QStringLiteral("<th>%1</th>").arg(heading.toHtmlEscaped());
        m_table += QStringLiteral("</tr>");
    }
    ~Section()
    {
        m_page += m_rows == 0 ? QStringLiteral("<p>Nessuna riga.</p>")
                              : m_table + QStringLiteral("</table>");
    }

    void row(const QStringList &cells)
    {
        ++m_rows;
        m_table += QStringLiteral("<tr>");
        for (const QString &cell : cells)
            m_table += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        m_table += QStringLiteral("</tr>");
    }

private:
    QString &m_page;
    QString m_table;
    int m_rows = 0;
};

// A transfer row by what it carries: the postal slip, a terminal's card total, a bank transfer.
QString settlementRowName(const posting::MoneyRow &row)
{
    if (row.abiCab == posting::PostalAbi + posting::PostalCab)
        return QStringLiteral("Bollettino postale");
    if (row.reason == posting::CardSettlementReason)
        return QStringLiteral("Carte, accredito ABI/CAB %1").arg(row.abiCab);
    return QStringLiteral("Bonifico ABI/CAB %1").arg(row.abiCab);
}

// A card as the operator reads it: "**** 1234", the last digits being all the books keep.
QString maskedCard(const QString &lastDigits)
{
    return QStringLiteral("**** ") + lastDigits;
}

} // namespace

RegistrationDetailDialog::RegistrationDetailDialog(const BooksRegistration &registration,
                                                   int reversedBy, int reverses, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Registrazione n. %1 del %2")
                       .arg(numberText(registration.number), day(registration.date)));
    auto *layout = new QVBoxLayout(this);
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("dettaglio"));
    m_page->setHtml(detailPage(registration, reversedBy, reverses));
    m_page->setMinimumSize(760, 520);
    layout->addWidget(m_page);
    auto *legend = new QLabel(QStringLiteral("F8 = Storna - Frecce/PagSu/PagGiù = Scorre - "
                                             "ESC = Chiudi"),
                              this);
    legend->setObjectName(QStringLiteral("lbLegenda"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    layout->addWidget(legend);
    auto *reverse = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(reverse, &QShortcut::activated, this, [this] { done(ReversalAsked); });
    m_page->setFocus();
}

QString RegistrationDetailDialog::shownText() const
{
    return m_page->toPlainText();
}

QString RegistrationDetailDialog::detailPage(const BooksRegistration &r, int reversedBy,
                                             int reverses)
{
    QString page = QStringLiteral("<h2>Registrazione n. %1 del %2 - Cassa %3</h2>")
                       .arg(numberText(r.number), day(r.date))
                       .arg(r.desk);
    page += QStringLiteral("<p>Causale %1 - Agente %2 - Zona %3<br>%4<br>Totale %5<br>"
                           "Registrata il %6 alle %7</p>")
                .arg(r.reason.toHtmlEscaped(), r.agent.toHtmlEscaped(), r.zone.toHtmlEscaped(),
                     r.description.toHtmlEscaped(), euro(r.total), day(r.operationDate),
                     r.operationTime.toString(QStringLiteral("HH:mm:ss")));
    if (reversedBy > 0)
        page += QStringLiteral("<p><b>STORNATA dalla registrazione n. %1.</b></p>")
                    .arg(numberText(reversedBy));
    else if (r.reversed)
        page += QStringLiteral("<p><b>STORNATA.</b></p>");
    if (r.reversing)
        page += QStringLiteral("<p><b>STORNO della registrazione n. %1.</b></p>")
                    .arg(numberText(reverses));
    {
        Section columns(page, QStringLiteral("Righe delle colonne"),
                        {QStringLiteral("Colonna"), QStringLiteral("Polizza"),
                         QStringLiteral("Quietanza"), QStringLiteral("Descrizione"),
                         QStringLiteral("Entrata"), QStringLiteral("Uscita")});
        for (const posting::ColumnRow &row : r.columnRows)
            columns.row({row.column, row.policy, row.bill, row.description, euro(row.entry),
                         euro(row.exit)});
    }
    {
        Section bills(page, QStringLiteral("Quietanze"),
                      {QStringLiteral("Polizza"), QStringLiteral("Quietanza"),
                       QStringLiteral("Ramo"), QStringLiteral("Scadenza"),
                       QStringLiteral("Pagante"), QStringLiteral("Premio"), QStringLiteral("Mora"),
                       QStringLiteral("Esito")});
        for (const posting::BillRow &row : r.bills)
            bills.row({row.bill.policy, row.bill.bill, row.bill.branch, day(row.bill.due),
                       row.payer, euro(row.bill.premium), euro(row.bill.lateFee),
                       row.bill.outcome});
    }
    {
        Section money(page, QStringLiteral("Regolamento"),
                      {QStringLiteral("Voce"), QStringLiteral("Conto"), QStringLiteral("Valuta"),
                       QStringLiteral("Euro"), QStringLiteral("Lire")});
        for (const posting::MoneyRow &row : r.money) {
            if (row.abiCab == DrawerAbiCab) {
                money.row({QStringLiteral("Contanti"), QString(), QString(), euro(row.cashEuro),
                           lire(row.cashLire)});
                money.row({QStringLiteral("Assegni"), QString(), QString(), euro(row.chequesEuro),
                           lire(row.chequesLire)});
                continue;
            }
            money.row({settlementRowName(row), row.account, day(row.valueDate), euro(row.cashEuro),
                       QString()});
        }
    }
    {
        Section cheques(page, QStringLiteral("Assegni"),
                        {QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("Numero"),
                         QStringLiteral("Data"), QStringLiteral("Banca"), QStringLiteral("Filiale"),
                         QStringLiteral("Euro"), QStringLiteral("Lire")});
        for (const posting::Cheque &c : r.cheques)
            cheques.row({c.abi, c.cab, c.number, day(c.date), c.bank, c.branch, euro(c.amountEuro),
                         lire(c.amountLire)});
    }
    {
        Section cards(page, QStringLiteral("Pagamenti con carta"),
                      {QStringLiteral("Riga"), QStringLiteral("Circuito"),
                       QStringLiteral("Terminale"), QStringLiteral("N. operazione"),
                       QStringLiteral("Autorizzazione"), QStringLiteral("Carta"),
                       QStringLiteral("Euro")});
        int row = 0;
        for (const posting::CardPayment &card : r.cards)
            cards.row({QString::number(++row), card.circuit, card.terminal, card.operation,
                       card.approval, maskedCard(card.lastDigits), euro(card.amountEuro)});
    }
    {
        Section ledger(page, QStringLiteral("Scritture contabili"),
                       {QStringLiteral("Conto"), QStringLiteral("Causale"),
                        QStringLiteral("Descrizione"), QStringLiteral("Contropartita"),
                        QStringLiteral("Entrata"), QStringLiteral("Uscita")});
        for (const posting::LedgerEntry &entry : r.ledger) {
            const auto field = [&entry](const char *name) {
                return entry.fields.value(QString::fromLatin1(name)).toString().trimmed();
            };
            ledger.row({field("Conto"), field("Causale"), field("DescrizioneCausale"),
                        field("Contropartita"),
                        euro(entry.fields.value(QStringLiteral("ImportoEntrata")).toDouble()),
                        euro(entry.fields.value(QStringLiteral("ImportoUscita")).toDouble())});
        }
    }
    return page;
}

} // namespace desk::journaldesk
