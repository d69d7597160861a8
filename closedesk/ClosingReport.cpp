#include "ClosingReport.h"

#include "LargeCash.h"

#include "runtime/store/Formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace desk::closedesk {

using Row = ClosingReport::Row;
using RowKind = ClosingReport::RowKind;
using Table = ClosingReport::Table;

QString formatAmount(double amount)
{
    return store::formatNumber(amount, QStringLiteral("#,##0.00"),
                               QLocale(QLocale::Italian, QLocale::Italy));
}

QString formatLire(double lire)
{
    return store::formatNumber(lire, QStringLiteral("#,###"),
                               QLocale(QLocale::Italian, QLocale::Italy));
}

namespace {

QString number(int registration)
{
    return QStringLiteral("%1").arg(registration, 5, 10, QLatin1Char('0'));
}

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString count(int n)
{
    return QString::number(n);
}

// "1 assegno", "3 assegni".
QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// "12 ROSSI MARIO"; the code alone when the agents' table has no name for it.
QString agent(const DayClosing::Registration &registration)
{
    return QStringLiteral("%1 %2").arg(registration.agent, registration.agentName).trimmed();
}

Table registrationsTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Registrazioni del giorno"),
            {{QStringLiteral("N. Reg."), 8},
             {QStringLiteral("Causale"), 8},
             {QStringLiteral("Descrizione causale"), 19},
             {QStringLiteral("Descrizione"), 21},
             {QStringLiteral("Agente"), 26},
             {QStringLiteral("Totale"), 12, true}},
            {},
            QStringLiteral("Nessuna registrazione in questa giornata.")};
    for (const DayClosing::Registration &r : closing.registrations)
        t.rows.append({{r.isCarryForward() ? QStringLiteral("Riporto") : number(r.number), r.reason,
                        r.reasonDescription, r.description, agent(r), formatAmount(r.total)}});
    if (!closing.registrations.isEmpty())
        t.rows.append(
            {{QStringLiteral("Totale (%1)")
                  .arg(counted(closing.registrations.size(), "registrazione", "registrazioni")),
              QString(), QString(), QString(), QString(), formatAmount(closing.registrationsTotal)},
             RowKind::Total});
    return t;
}

} // namespace

Table columnsTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Movimenti per colonna"),
            {{QStringLiteral("Colonna"), 8},
             {QStringLiteral("Descrizione"), 24},
             {QStringLiteral("Riporto"), 14, true},
             {QStringLiteral("Entrate"), 14, true},
             {QStringLiteral("Uscite"), 14, true},
             {QStringLiteral("Saldo"), 14, true}},
            {},
            QStringLiteral("Nessuna colonna movimentata.")};
    for (const DayClosing::Column &c : closing.columns)
        t.rows.append({{c.code, c.description, formatAmount(c.carriedForward),
                        formatAmount(c.entries), formatAmount(c.exits), formatAmount(c.balance)}});
    t.rows.append(
        {{QStringLiteral("Totale"), QString(), formatAmount(closing.columnsTotal.carriedForward),
          formatAmount(closing.columnsTotal.entries), formatAmount(closing.columnsTotal.exits),
          formatAmount(closing.columnsTotal.balance)},
         RowKind::Total});
    return t;
}

namespace {

// Shown only when the carry-forward does not take over what the previous closing left.
Table carryForwardTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Riporto diverso dai saldi della chiusura n. %1 del %2")
                .arg(QString::number(closing.previousClosing), date(closing.previousDay)),
            {{QStringLiteral("Colonna"), 8},
             {QStringLiteral("Descrizione"), 24},
             {QStringLiteral("Riportato"), 14, true},
             {QStringLiteral("Saldo chiusura"), 14, true},
             {QStringLiteral("Differenza"), 14, true}},
            {},
            {}};
    for (const DayClosing::CarryDifference &d : closing.carryDifferences)
        t.rows.append({{d.code, d.description, formatAmount(d.carried), formatAmount(d.closed),
                        formatAmount(d.carried - d.closed)}});
    return t;
}

} // namespace

Table settlementTable(const DayClosing &closing)
{
    const DayClosing::Settlement &s = closing.settlement;
    Table t{QStringLiteral("Regolamento"),
            {{QStringLiteral("Mezzo di pagamento"), 54},
             {QStringLiteral("N."), 5, true},
             {QStringLiteral("Importo Lire"), 16, true},
             {QStringLiteral("Importo Euro"), 16, true}},
            {},
            {}};
    t.rows.append({{QStringLiteral("Contanti in Euro"), count(s.cashEuroCount), QString(),
                    formatAmount(s.cashEuro)}});
    t.rows.append({{QStringLiteral("Contanti in Lire"), count(s.cashLireCount),
                    formatLire(s.cashLire), formatAmount(s.cashLireInEuro)}});
    t.rows.append({{QStringLiteral("Assegni in Euro"), count(s.chequesEuroCount), QString(),
                    formatAmount(s.chequesEuro)}});
    t.rows.append({{QStringLiteral("Assegni in Lire"), count(s.chequesLireCount),
                    formatLire(s.chequesLire), formatAmount(s.chequesLireInEuro)}});
    for (const DayClosing::Transfer &transfer : s.bankTransfers) {
        const QString bank = transfer.description.isEmpty()
                                 ? QStringLiteral("ABI/CAB %1").arg(transfer.abiCab)
                                 : transfer.description;
        // The account first: where the line must end short, the bank's name gives way.
        t.rows.append({{QStringLiteral("Bonifico su c/c %1 (%2)").arg(transfer.account, bank),
                        count(transfer.count), QString(), formatAmount(transfer.amount)}});
    }
    if (s.bankTransfers.isEmpty())
        t.rows.append(
            {{QStringLiteral("Bonifici su c/c bancari"), count(0), QString(), formatAmount(0)}});
    t.rows.append({{QStringLiteral("Versamenti su c/c postale"), count(s.postalCount), QString(),
                    formatAmount(s.postal)}});
    if (s.cardsCount > 0)
        t.rows.append({{QStringLiteral("Carte di pagamento (accredito sui c/c dei terminali)"),
                        count(s.cardsCount), QString(), formatAmount(s.cards)}});
    t.rows.append({{QStringLiteral("Totale regolato"), QString(), QString(), formatAmount(s.total)},
                   RowKind::Total});
    return t;
}

namespace {

// "30041527 POS SPORTELLO 1"; the code alone when the terminals' table has no description.
QString terminalName(const DayClosing::Terminal &terminal)
{
    return QStringLiteral("%1 %2").arg(terminal.terminal, terminal.description).trimmed();
}

// The day's card payments, each terminal's circuits under its name and its net total, which its
// batch report should show.
Table cardsTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Pagamenti con carta per terminale e circuito"),
            {{QStringLiteral("Terminale / Circuito"), 44},
             {QStringLiteral("Pagamenti"), 10, true},
             {QStringLiteral("Storni"), 8, true},
             {QStringLiteral("Importo netto Euro"), 18, true}},
            {},
            QStringLiteral("Nessun pagamento con carta in questa giornata.")};
    int payments = 0;
    int refunds = 0;
    for (const DayClosing::Terminal &terminal : closing.terminals) {
        if (terminal.payments + terminal.refunds == 0)
            continue;
        t.rows.append(
            {{QStringLiteral("Terminale %1").arg(terminalName(terminal))}, RowKind::Group});
        for (const DayClosing::CardLine &line : closing.cardLines)
            if (line.terminal == terminal.terminal)
                t.rows.append(
                    {{QStringLiteral("    ") + (line.circuitDescription.isEmpty()
                                                    ? line.circuit
                                                    : line.circuitDescription),
                      count(line.payments), count(line.refunds), formatAmount(line.amount)}});
        t.rows.append(
            {{QStringLiteral("Totale terminale %1").arg(terminal.terminal),
              count(terminal.payments), count(terminal.refunds), formatAmount(terminal.amount)},
             RowKind::Subtotal});
        payments += terminal.payments;
        refunds += terminal.refunds;
    }
    if (payments + refunds > 0)
        t.rows.append({{QStringLiteral("Totale carte"), count(payments), count(refunds),
                        formatAmount(closing.cardsTotal)},
                       RowKind::Total});
    return t;
}

Table chequesTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Distinta assegni per il versamento"),
            {{QStringLiteral("Banca / Filiale"), 30},
             {QStringLiteral("Assegno n."), 13},
             {QStringLiteral("Tipo"), 10},
             {QStringLiteral("Data"), 10},
             {QStringLiteral("Importo Lire"), 15, true},
             {QStringLiteral("Importo Euro"), 14, true}},
            {},
            QStringLiteral("Nessun assegno in distinta.")};
    for (const DayClosing::Bank &bank : closing.banks) {
        t.rows.append(
            {{QStringLiteral("%1 %2").arg(bank.abi, bank.name).trimmed()}, RowKind::Group});
        for (const DayClosing::Cheque &c : bank.cheques)
            t.rows.append(
                {{QStringLiteral("    ") + QStringLiteral("%1 %2").arg(c.cab, c.branch).trimmed(),
                  c.number, chequeKindName(c.kind), date(c.date), formatLire(c.lire),
                  formatAmount(c.euro)}});
        t.rows.append(
            {{QStringLiteral("Totale %1 (%2)")
                  .arg(bank.name, counted(bank.cheques.size(), "assegno", "assegni")),
              QString(), QString(), QString(), formatLire(bank.lire), formatAmount(bank.euro)},
             RowKind::Subtotal});
    }
    if (!closing.banks.isEmpty())
        t.rows.append({{QStringLiteral("Totale distinta (%1)")
                            .arg(counted(closing.chequeCount, "assegno", "assegni")),
                        QString(), QString(), QString(), formatLire(closing.chequesListedLire),
                        formatAmount(closing.chequesListedEuro)},
                       RowKind::Total});
    if (closing.chequesNotListed != 0)
        t.rows.append({{QStringLiteral("Assegni regolati senza distinta, in Euro"), QString(),
                        QString(), QString(), QString(), formatAmount(closing.chequesNotListed)},
                       RowKind::Note});
    return t;
}

Table reconciliationTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Quadratura"),
            {{QStringLiteral("Voce"), 48}, {QStringLiteral("Importo Euro"), 16, true}},
            {},
            {}};
    t.rows.append(
        {{QStringLiteral("Totale delle registrazioni"), formatAmount(closing.registrationsTotal)}});
    t.rows.append({{QStringLiteral("Compensazioni su colonna Agenzia Generale"),
                    formatAmount(closing.compensations)}});
    t.rows.append({{QStringLiteral("Movimento netto delle colonne"), formatAmount(closing.owed)}});
    t.rows.append({{QStringLiteral("Totale regolato"), formatAmount(closing.settlement.total)}});
    t.rows.append(
        {{QStringLiteral("Differenza"), formatAmount(closing.difference)}, RowKind::Total});
    return t;
}

Table differencesTable(const DayClosing &closing)
{
    Table t{QStringLiteral("Registrazioni con squadratura forzata"),
            {{QStringLiteral("N. Reg."), 10},
             {QStringLiteral("Movimento colonne"), 18, true},
             {QStringLiteral("Regolato"), 18, true},
             {QStringLiteral("Differenza"), 18, true}},
            {},
            QStringLiteral("Nessuna: ogni registrazione è regolata per intero.")};
    for (const DayClosing::Difference &d : closing.differences)
        t.rows.append(
            {{d.number == 0 ? QStringLiteral("Riporto") : number(d.number), formatAmount(d.owed),
              formatAmount(d.settled), formatAmount(d.difference)}});
    return t;
}

// The registrations sealed later, named when few: their seal vouches only for the rows as they
// were when "deskadmin seal" ran.
QString sealedLaterText(const DayClosing &closing)
{
    if (closing.sealedLater.isEmpty())
        return {};
    constexpr int Named = 5;
    QStringList numbers;
    for (int number : closing.sealedLater.mid(0, Named))
        numbers << QString::number(number);
    return QStringLiteral(" (%1 sigillate dopo la registrazione: n. %2%3)")
        .arg(closing.sealedLater.size())
        .arg(numbers.join(QLatin1String(", ")),
             closing.sealedLater.size() > Named ? QStringLiteral(" e altre") : QString());
}

QString sealsText(const DayClosing &closing)
{
    if (closing.sealFaults == 0)
        return QStringLiteral("Sigilli della giornata: integri") + sealedLaterText(closing);
    // A few numbers are enough to start from: deskadmin check names them all.
    constexpr int Named = 5;
    QStringList numbers;
    for (int number : closing.unsealedNumbers.mid(0, Named))
        numbers << QString::number(number);
    QString which;
    if (!numbers.isEmpty())
        which = QStringLiteral(" (n. %1%2)")
                    .arg(numbers.join(QLatin1String(", ")), closing.unsealedNumbers.size() > Named
                                                                ? QStringLiteral(" e altre")
                                                                : QString());
    return QStringLiteral("Sigilli della giornata: NON integri%1 - avvisare l'amministratore%2")
        .arg(which, sealedLaterText(closing));
}

QString rangeText(const DayClosing &closing)
{
    if (closing.isEmpty())
        return QStringLiteral("Nessuna registrazione");
    const bool carried = closing.registrations.first().isCarryForward();
    if (closing.lastNumber() == 0)
        return QStringLiteral("Solo riporto saldi (n. 00000)");
    return QStringLiteral("Registrazioni dal n. %1 al n. %2%3")
        .arg(number(closing.firstNumber()), number(closing.lastNumber()),
             carried ? QStringLiteral(", con riporto saldi") : QString());
}

QString cell(const QString &text, const ClosingReport::Column &column, int width)
{
    return column.number ? text.rightJustified(width) : text.leftJustified(width);
}

// The text's width of each column: as designed, widened to its caption and to every value in
// it, so that the text shows each whole; a cell that runs over several columns widens the first
// of them by what it lacks.
QList<int> textWidths(const Table &table)
{
    QList<int> widths;
    for (const ClosingReport::Column &c : table.columns)
        widths << int(qMax<qsizetype>(c.width, c.caption.size()));
    for (const bool spanning : {false, true}) {
        for (const Row &row : table.rows) {
            for (int i = 0; i < table.columns.size();) {
                const int end = table.cellEnd(row, i);
                if ((end - i > 1) == spanning) {
                    int room = -1;
                    for (int c = i; c < end; ++c)
                        room += widths[c] + 1;
                    widths[i] += int(qMax<qsizetype>(0, row.cells.value(i).size() - room));
                }
                i = end;
            }
        }
    }
    return widths;
}

void appendText(QString &out, const Table &table)
{
    const QList<int> widths = textWidths(table);
    int width = 0;
    QStringList captions;
    for (int i = 0; i < table.columns.size(); ++i) {
        captions << cell(table.columns[i].caption, table.columns[i], widths[i]);
        width += widths[i] + 1;
    }
    out += QStringLiteral("\n%1\n%2\n")
               .arg(table.title, QString(table.title.size(), QLatin1Char('=')));
    out += captions.join(QLatin1Char(' ')).trimmed() + QLatin1Char('\n');
    out += QString(width - 1, QLatin1Char('-')) + QLatin1Char('\n');
    if (table.rows.isEmpty())
        out += table.emptyText + QLatin1Char('\n');
    for (const Row &row : table.rows) {
        if (row.kind == RowKind::Total)
            out += QString(width - 1, QLatin1Char('-')) + QLatin1Char('\n');
        QStringList cells;
        for (int i = 0; i < table.columns.size();) {
            const int end = table.cellEnd(row, i);
            int span = -1;
            for (int c = i; c < end; ++c)
                span += widths[c] + 1;
            cells << (end - i == 1 ? cell(row.cells.value(i), table.columns[i], span)
                                   : row.cells.value(i).leftJustified(span));
            i = end;
        }
        out += cells.join(QLatin1Char(' ')).trimmed() + QLatin1Char('\n');
    }
}

} // namespace

int ClosingReport::Table::cellEnd(const Row &row, int column) const
{
    const int count = int(columns.size());
    if (column > 0 || row.kind == RowKind::Plain)
        return column + 1;
    if (row.kind == RowKind::Group)
        return count;
    int end = 1;
    while (end < count && row.cells.value(end).isEmpty() && !columns[end].number)
        ++end;
    return end;
}

QString headText(int desk, const posting::ChainHead &head)
{
    if (head.isEmpty())
        return {};
    return QStringLiteral("Testa della catena dei sigilli della cassa %1: %2 (deskadmin check "
                          "--head %1/%3:%4)")
        .arg(QString::number(desk), head.text(), QString::number(head.number),
             head.seal.left(posting::ShortSealDigits));
}

ClosingReport ClosingReport::of(const DayClosing &closing)
{
    ClosingReport report;
    report.title = QStringLiteral("Chiusura di Cassa");
    report.agency = closing.agencyName;
    report.day = QStringLiteral("Cassa %1 - Giornata del %2")
                     .arg(QString::number(closing.desk), date(closing.date));
    report.range = rangeText(closing);
    report.seals = sealsText(closing);
    report.head = headText(closing.desk, closing.head);
    report.tables = {registrationsTable(closing), columnsTable(closing)};
    if (!closing.carryDifferences.isEmpty())
        report.tables.append(carryForwardTable(closing));
    report.tables.append(settlementTable(closing));
    // Only where the desk has terminals or the day card payments.
    if (!closing.terminals.isEmpty())
        report.tables.append(cardsTable(closing));
    report.tables +=
        {chequesTable(closing), reconciliationTable(closing), differencesTable(closing)};
    if (!closing.largeCash.isEmpty())
        report.tables.append(largeCashTable(closing));
    return report;
}

QString ClosingReport::toText() const
{
    QString out = QStringLiteral("%1 - %2\n%3\n%4\n").arg(title, agency, day, range);
    if (!record.isEmpty())
        out += record + QLatin1Char('\n');
    if (!seals.isEmpty())
        out += seals + QLatin1Char('\n');
    if (!head.isEmpty())
        out += head + QLatin1Char('\n');
    for (const Table &table : tables)
        appendText(out, table);
    return out;
}

namespace {

QJsonArray toArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

QStringList toTexts(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &text : value.toArray())
        texts << text.toString();
    return texts;
}

} // namespace

QByteArray ClosingReport::toStored() const
{
    QJsonArray storedTables;
    for (const Table &table : tables) {
        QJsonArray columns;
        for (const Column &c : table.columns)
            columns.append(
                QJsonObject{{"caption", c.caption}, {"width", c.width}, {"number", c.number}});
        QJsonArray rows;
        for (const Row &row : table.rows)
            rows.append(QJsonObject{{"cells", toArray(row.cells)}, {"kind", int(row.kind)}});
        storedTables.append(QJsonObject{{"title", table.title},
                                        {"columns", columns},
                                        {"rows", rows},
                                        {"emptyText", table.emptyText}});
    }
    return QJsonDocument(QJsonObject{{"title", title},
                                     {"agency", agency},
                                     {"day", day},
                                     {"range", range},
                                     {"record", record},
                                     {"seals", seals},
                                     {"head", head},
                                     {"tables", storedTables}})
        .toJson(QJsonDocument::Compact);
}

ClosingReport ClosingReport::fromStored(const QByteArray &stored)
{
    const QJsonObject object = QJsonDocument::fromJson(stored).object();
    ClosingReport report;
    report.title = object.value(QLatin1String("title")).toString();
    report.agency = object.value(QLatin1String("agency")).toString();
    report.day = object.value(QLatin1String("day")).toString();
    report.range = object.value(QLatin1String("range")).toString();
    report.record = object.value(QLatin1String("record")).toString();
    report.seals = object.value(QLatin1String("seals")).toString();
    report.head = object.value(QLatin1String("head")).toString();
    for (const QJsonValue &storedTable : object.value(QLatin1String("tables")).toArray()) {
        const QJsonObject t = storedTable.toObject();
        Table table;
        table.title = t.value(QLatin1String("title")).toString();
        table.emptyText = t.value(QLatin1String("emptyText")).toString();
        for (const QJsonValue &c : t.value(QLatin1String("columns")).toArray())
            table.columns.append({c[QLatin1String("caption")].toString(),
                                  c[QLatin1String("width")].toInt(),
                                  c[QLatin1String("number")].toBool()});
        for (const QJsonValue &r : t.value(QLatin1String("rows")).toArray())
            table.rows.append(
                {toTexts(r[QLatin1String("cells")]), RowKind(r[QLatin1String("kind")].toInt())});
        report.tables.append(table);
    }
    return report;
}

} // namespace desk::closedesk
