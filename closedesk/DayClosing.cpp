#include "DayClosing.h"

#include "LargeCash.h"

#include "posting/PostingRules.h"
#include "posting/RegistrationSeal.h"
#include "posting/Reversal.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/Schema.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/CashSettings.h"
#include "runtime/suite/Values.h"
#include "runtime/suite/WorkingDay.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <tuple>

namespace desk::closedesk {

using store::FondoDat;
using store::Query;
using suite::roundAmount;

namespace {

using posting::DrawerAbiCab;
using store::RowStream;
const QString PostalAbiCab = posting::PostalAbi + posting::PostalCab;

// A desk's day, whole or up to a registration (what a recorded closing covered).
// Days from one date to another (from valid) are read as one: their carry-forward is the first
// of them with registrations (carried), the others only take over what the one before left.
struct Day
{
    int desk = 0;
    QDate date;
    std::optional<int> upTo;
    QDate from;
    QDate carried;

    bool isSpan() const { return from.isValid(); }
};

// A registration of the books by its key within a desk: number and day.
using DayNumber = std::pair<int, QDate>;

// A text of a row as the books hold it, NULL apart: the day's groups are keyed by it, as the
// engines group the rows.
using Stored = std::optional<QString>;

// What each registration's columns moved, and what of it is compensation.
struct Owed
{
    double net = 0;
    double compensation = 0;
};

// The rows of the day's registrations as the walk of the books reads them (each sealed table in
// the order of its fields), summed into what the closing is made of, as they come: only the rows
// of registrations whose header the books hold count.
class DayRows : public posting::RegistrationRowsVisitor
{
public:
    struct Header
    {
        int number = 0;
        QDate date;
        QString reason;
        QString description;
        QString agent;
        double total = 0;
        bool reversal = false; // Storno
        bool reversed = false; // Stornato
    };
    struct ColumnSums
    {
        double carriedForward = 0;
        double entries = 0;
        double exits = 0;
    };
    // A registration's settlement rows on one account with one reason.
    using SettlementKey =
        std::tuple<int, Stored, Stored, Stored>; // number, ABICAB, NumeroCC, reason
    struct SettlementSums
    {
        int rows = 0;
        double cashEuro = 0;
        double cashLire = 0;
        double chequesEuro = 0;
        double chequesLire = 0;
    };
    struct Cheque
    {
        DayClosing::Cheque cheque;
        Stored abi;
        Stored cab;
        QDate day; // of its registration
    };
    struct CardSums
    {
        int payments = 0;
        int refunds = 0;
        double amount = 0;
    };

    explicit DayRows(const Day &day) : m_carried(day.carried)
    {
        const QStringList &tables = posting::sealedTableNames();
        const auto columnsOf = [&](const char *table, std::initializer_list<const char *> names) {
            const QStringList walked = posting::walkedNames(*store::Schema::find(table));
            QList<int> columns;
            for (const char *name : names)
                columns << int(walked.indexOf(QLatin1String(name)));
            return std::pair{int(tables.indexOf(QLatin1String(table))), columns};
        };
        std::tie(m_headers, m_headerColumns) =
            columnsOf("Movimenti", {"NumeroRegistrazione", "DataRegistrazione", "CausaleMastrino",
                                    "DescrizioneOperazione", "Agente", "TotaleOperazione", "Storno",
                                    "Stornato"});
        std::tie(m_columnRows, m_columnColumns) = columnsOf(
            "Colonne", {"Colonna", "ColonnaEntrata", "ColonnaUscita", "Polizza", "Quietanza"});
        std::tie(m_settlementRows, m_settlementColumns) =
            columnsOf("Finanziario", {"ABICAB", "NumeroCC", "CausaleMastrino", "ContanteEuro",
                                      "ContanteLire", "AssegnoEuro", "AssegnoLire"});
        std::tie(m_chequeRows, m_chequeColumns) =
            columnsOf("Assegni", {"ABI", "CAB", "Banca", "Filiale", "NumeroAssegno",
                                  "TipoPagamento", "DataAssegno", "ImportoEuro", "ImportoLire"});
        std::tie(m_cardRows, m_cardColumns) =
            columnsOf("PagamentiCarta", {"Terminale", "Circuito", "Importo"});
    }

    void row(int table, const RowStream &row) override
    {
        if (table == m_headers) {
            readHeader(row);
            return;
        }
        if (!m_header)
            return; // rows whose header was deleted by hand
        // Days read as one: a later day's carry-forward only takes over what the day before left.
        if (m_number == 0 && m_carried.isValid() && m_date != m_carried)
            return;
        if (table == m_columnRows)
            readColumnRow(row);
        else if (table == m_settlementRows)
            readSettlementRow(row);
        else if (table == m_chequeRows)
            readCheque(row);
        else if (table == m_cardRows)
            readCard(row);
    }

    void registrationEnd(const posting::WalkedKey &, bool) override { m_header = false; }

    QList<Header> headers; // in the walk's order: by number
    std::map<Stored, ColumnSums> columns;
    QMap<int, Owed> owed;
    std::map<SettlementKey, SettlementSums> settlement;
    QList<Cheque> cheques;                               // by registration, as written
    std::map<std::pair<Stored, Stored>, CardSums> cards; // by terminal and circuit

private:
    static Stored stored(const RowStream &row, int column)
    {
        if (row.kind(column) == RowStream::Kind::Null)
            return std::nullopt;
        return text(row, column);
    }
    static QString text(const RowStream &row, int column) { return row.string(column); }
    // NULL reads as 0; a text by its leading number, as the engines sum it.
    static double number(const RowStream &row, int column)
    {
        return row.kind(column) == RowStream::Kind::Null ? 0 : row.real(column);
    }
    static QDate date(const RowStream &row, int column)
    {
        switch (row.kind(column)) {
        case RowStream::Kind::Null:
            return QDate();
        case RowStream::Kind::Text:
            return QDate::fromString(text(row, column), Qt::ISODate);
        default:
            return row.value(column).toDate();
        }
    }
    static bool logical(const RowStream &row, int column)
    {
        switch (row.kind(column)) {
        case RowStream::Kind::Null:
            return false;
        case RowStream::Kind::Integer:
            return row.integer(column) != 0;
        default:
            return row.value(column).toBool();
        }
    }

    void readHeader(const RowStream &row)
    {
        const QList<int> &c = m_headerColumns;
        m_header = true;
        m_number = int(row.integer(c[0]));
        m_date = date(row, c[1]);
        headers.append({m_number, m_date, text(row, c[2]), text(row, c[3]), text(row, c[4]),
                        number(row, c[5]), logical(row, c[6]), logical(row, c[7])});
    }

    void readColumnRow(const RowStream &row)
    {
        const QList<int> &c = m_columnColumns;
        const double entry = number(row, c[1]);
        const double exit = number(row, c[2]);
        ColumnSums &sums = columns[stored(row, c[0])];
        if (m_number != 0) {
            sums.entries += entry;
            sums.exits += exit;
        } else {
            sums.carriedForward += entry - exit;
        }
        Owed &o = owed[m_number];
        o.net += entry - exit;
        if (row.text(c[3]) == QByteArrayView(m_compensationPolicy) &&
            row.text(c[4]) == QByteArrayView(m_compensationBill))
            o.compensation += entry - exit;
    }

    void readSettlementRow(const RowStream &row)
    {
        const QList<int> &c = m_settlementColumns;
        SettlementSums &sums =
            settlement[{m_number, stored(row, c[0]), stored(row, c[1]), stored(row, c[2])}];
        ++sums.rows;
        sums.cashEuro += number(row, c[3]);
        sums.cashLire += number(row, c[4]);
        sums.chequesEuro += number(row, c[5]);
        sums.chequesLire += number(row, c[6]);
    }

    void readCheque(const RowStream &row)
    {
        const QList<int> &c = m_chequeColumns;
        cheques.append(
            {{text(row, c[0]).trimmed(), text(row, c[1]).trimmed(), text(row, c[2]).trimmed(),
              text(row, c[3]).trimmed(), text(row, c[4]).trimmed(), text(row, c[5]).trimmed(),
              date(row, c[6]), number(row, c[7]), number(row, c[8]), m_number},
             stored(row, c[0]),
             stored(row, c[1]),
             m_date});
    }

    void readCard(const RowStream &row)
    {
        const QList<int> &c = m_cardColumns;
        CardSums &sums = cards[{stored(row, c[0]), stored(row, c[1])}];
        const bool refund = row.kind(c[2]) != RowStream::Kind::Null && row.real(c[2]) < 0;
        (refund ? sums.refunds : sums.payments) += 1;
        sums.amount += number(row, c[2]);
    }

    const QDate m_carried; // days from one to another: the carry-forward's day
    const QByteArray m_compensationPolicy = posting::CompensationPolicy.toUtf8();
    const QByteArray m_compensationBill = posting::CompensationBill.toUtf8();
    int m_headers = 0, m_columnRows = 0, m_settlementRows = 0, m_chequeRows = 0, m_cardRows = 0;
    QList<int> m_headerColumns, m_columnColumns, m_settlementColumns, m_chequeColumns,
        m_cardColumns;
    bool m_header = false; // the current registration's header was read
    int m_number = 0;
    QDate m_date;
};

// The rows of a small table of codes, read once for the whole report.
void readAll(const QString &sql, const std::function<void(const QVariantList &)> &each)
{
    store::Database::of(QString::fromLatin1(FondoDat)).read(sql, {}, each);
}

// The descriptions of a table of codes by code as stored.
QHash<QString, QString> descriptions(const QString &sql)
{
    QHash<QString, QString> found;
    readAll(sql, [&](const QVariantList &row) {
        found.insert(row[0].toString(), row[1].toString().trimmed());
    });
    return found;
}

// A cheque of a reversed registration was given back, and its reversal's cheque row only says
// so: neither goes to the bank. Their amounts cancel in the settlement, so the deposit list still
// agrees with it. Rows brought over from the old books may hold neither flag.
// Up to a registration, a registration counts as reversed when a reversal of the day up to there
// names it, whatever the mark says now: a reversal posted after a recorded closing leaves the
// list that closing had.
QList<DayClosing::Registration> registrationsOf(const Day &day, const DayRows &rows,
                                                QSet<DayNumber> &notDeposited)
{
    const QHash<QString, QString> reasons =
        descriptions(QStringLiteral("SELECT Causale, Descrizione FROM CausaliMastrino"));
    QList<DayClosing::Registration> registrations;
    for (const DayRows::Header &h : rows.headers) {
        if (h.reversal) {
            notDeposited.insert({h.number, h.date});
            if (day.upTo)
                notDeposited.insert({posting::reversedNumber(h.description), h.date});
        }
        if (!day.upTo && h.reversed)
            notDeposited.insert({h.number, h.date});
        registrations.append({h.number, h.reason.trimmed(), reasons.value(h.reason),
                              h.description.trimmed(), h.agent.trimmed(), h.total});
    }
    return registrations;
}

// The agents' names by code, for the agents of the day's registrations. A code the agents' table
// does not hold (or that is no number, as its codes are) has no name.
void readAgentNames(QList<DayClosing::Registration> &registrations)
{
    const auto code = [](const DayClosing::Registration &r) {
        bool isNumber = false;
        const int code = r.agent.toInt(&isNumber);
        return isNumber ? std::optional<int>(code) : std::nullopt;
    };
    if (std::none_of(registrations.cbegin(), registrations.cend(),
                     [&](const DayClosing::Registration &r) { return code(r).has_value(); }))
        return;
    QHash<int, QString> names;
    readAll(QStringLiteral("SELECT Codice, Nominativo FROM Produttori"),
            [&](const QVariantList &row) {
                if (!row[0].isNull())
                    names.insert(row[0].toInt(), row[1].toString().trimmed());
            });
    for (DayClosing::Registration &r : registrations)
        if (const std::optional<int> agent = code(r))
            r.agentName = names.value(*agent);
}

// A column of the catalogue: where it is shown and what it is called.
struct CatalogueEntry
{
    int position = std::numeric_limits<int>::max(); // a code missing there goes last
    QString description;
};

QMap<QString, CatalogueEntry> readCatalogue()
{
    QMap<QString, CatalogueEntry> catalogue;
    readAll(QStringLiteral("SELECT Colonna, Descrizione, Visualizzazione FROM DsColonne"),
            [&](const QVariantList &row) {
                const int position = row[2].toInt();
                CatalogueEntry &entry = catalogue[row[0].toString().trimmed()];
                if (position < entry.position)
                    entry = {position, row[1].toString().trimmed()};
            });
    return catalogue;
}

QList<DayClosing::Column> columnsOf(const DayRows &rows)
{
    QList<DayClosing::Column> columns;
    for (const auto &[code, sums] : rows.columns)
        columns.append({code.value_or(QString()).trimmed(), QString(), sums.carriedForward,
                        sums.entries, sums.exits});
    const QMap<QString, CatalogueEntry> catalogue = readCatalogue();
    for (DayClosing::Column &column : columns)
        column.description = catalogue.value(column.code).description;
    const auto position = [&](const DayClosing::Column &c) {
        return std::pair{catalogue.value(c.code).position, c.code};
    };
    std::sort(columns.begin(), columns.end(),
              [&](const auto &a, const auto &b) { return position(a) < position(b); });
    return columns;
}

// A registration's settlement as the books hold it, before any rounding.
struct Settled
{
    double transfers = 0; // bank and postal, in Euro
    double cashEuro = 0;
    double chequesEuro = 0;
    double cashLire = 0;
    double chequesLire = 0;

    void add(const Settled &part)
    {
        transfers += part.transfers;
        cashEuro += part.cashEuro;
        chequesEuro += part.chequesEuro;
        cashLire += part.cashLire;
        chequesLire += part.chequesLire;
    }

    // What it covers in Euro, the Lire taken at the rate, subtracted from what is owed in the
    // order the programs' squaring does.
    double squaring(double owed, double euroRate) const
    {
        return roundAmount(owed - transfers - cashEuro - chequesEuro - cashLire / euroRate -
                           chequesLire / euroRate);
    }
};

// A day's settlement as the books hold it: each registration's part and the whole.
struct SettledDay
{
    QMap<int, Settled> registrations;
    Settled whole;
};

// The settlement rows by registration and account, into the day's lines.
SettledDay settlementOf(const DayRows &rows, DayClosing::Settlement &settlement)
{
    SettledDay settled;
    QMap<std::pair<QString, QString>, DayClosing::Transfer> transfers;
    double postal = 0;
    for (const auto &[key, sums] : rows.settlement) {
        const auto &[number, abiCabStored, accountStored, reason] = key;
        const QString abiCab = abiCabStored.value_or(QString()).trimmed();
        const double euro = sums.cashEuro;
        // Cheques and Lire only ever sit on the drawer's row; wherever they are, they count.
        Settled part;
        part.cashLire = sums.cashLire;
        part.chequesEuro = sums.chequesEuro;
        part.chequesLire = sums.chequesLire;
        (abiCab == DrawerAbiCab ? part.cashEuro : part.transfers) = euro;
        settled.registrations[number].add(part);
        settled.whole.add(part);
        settlement.cashLireCount += part.cashLire != 0;
        settlement.chequesEuroCount += part.chequesEuro != 0;
        settlement.chequesLireCount += part.chequesLire != 0;
        if (abiCab == DrawerAbiCab) {
            settlement.cashEuroCount += euro != 0;
            continue;
        }
        // A terminal's card total onto its account: the cards' line, not a transfer.
        if (reason.value_or(QString()).trimmed() == posting::CardSettlementReason) {
            settlement.cards += euro;
            settlement.cardsCount += sums.rows;
            continue;
        }
        if (abiCab == PostalAbiCab) {
            postal += euro;
            settlement.postalCount += sums.rows;
            continue;
        }
        const QString account = accountStored.value_or(QString()).trimmed();
        DayClosing::Transfer &transfer = transfers[{abiCab, account}];
        transfer.abiCab = abiCab;
        transfer.account = account;
        transfer.count += sums.rows;
        transfer.amount += euro;
    }
    settlement.cashEuro = settled.whole.cashEuro;
    settlement.cashLire = settled.whole.cashLire;
    settlement.chequesEuro = settled.whole.chequesEuro;
    settlement.chequesLire = settled.whole.chequesLire;
    settlement.postal = postal;
    if (transfers.isEmpty())
        return settled;
    // The agency's accounts by ABI, CAB and number.
    QHash<QString, QString> accounts;
    const QChar separator(u'|');
    readAll(QStringLiteral("SELECT ABI, CAB, NumeroCC, Descrizione FROM ContiCorrentiBancari"),
            [&](const QVariantList &row) {
                const QString key = row[0].toString() + separator + row[1].toString() + separator +
                                    row[2].toString();
                if (!accounts.contains(key))
                    accounts.insert(key, row[3].toString().trimmed());
            });
    for (DayClosing::Transfer transfer : std::as_const(transfers)) {
        transfer.description =
            accounts.value(transfer.abiCab.left(4) + separator + transfer.abiCab.mid(4) +
                           separator + transfer.account);
        settlement.bankTransfers.append(transfer);
    }
    return settled;
}

// The cheques to deposit, by bank: those of the registrations given back left out.
QList<DayClosing::Bank> chequesOf(const DayRows &rows, const QSet<DayNumber> &notDeposited)
{
    QList<const DayRows::Cheque *> ordered;
    for (const DayRows::Cheque &cheque : rows.cheques)
        ordered << &cheque;
    // By ABI and CAB, each bank's in the order of their registrations, as written.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto *a, const auto *b) {
        return std::tie(a->abi, a->cab) < std::tie(b->abi, b->cab);
    });
    QList<DayClosing::Bank> banks;
    for (const DayRows::Cheque *row : std::as_const(ordered)) {
        const DayClosing::Cheque &cheque = row->cheque;
        if (notDeposited.contains({cheque.registration, row->day}))
            continue;
        if (banks.isEmpty() || banks.last().abi != cheque.abi)
            banks.append({cheque.abi, cheque.bank, {}, 0, 0});
        DayClosing::Bank &bank = banks.last();
        if (bank.name.isEmpty())
            bank.name = cheque.bank;
        bank.euro += cheque.euro;
        bank.lire += cheque.lire;
        bank.cheques.append(cheque);
    }
    return banks;
}

// The day's card payments by terminal and circuit, and the terminals whose batch totals the count
// asks for: the desk's own and those the payments name.
void cardsOf(const Day &day, const DayRows &rows, DayClosing &closing)
{
    for (const auto &[key, sums] : rows.cards)
        closing.cardLines.append({key.first.value_or(QString()).trimmed(),
                                  key.second.value_or(QString()).trimmed(), QString(),
                                  sums.payments, sums.refunds, sums.amount});
    QMap<QString, DayClosing::Terminal> terminals;
    QHash<QString, QString> terminalNames;
    readAll(QStringLiteral("SELECT Terminale, Descrizione, Cassa FROM TerminaliPos"),
            [&](const QVariantList &row) {
                terminalNames.insert(row[0].toString(), row[1].toString().trimmed());
                if (!row[2].isNull() && row[2].toInt() == day.desk) {
                    const QString terminal = row[0].toString().trimmed();
                    terminals[terminal].terminal = terminal;
                }
            });
    const QHash<QString, QString> circuits =
        closing.cardLines.isEmpty()
            ? QHash<QString, QString>()
            : descriptions(QStringLiteral("SELECT Circuito, Descrizione FROM CircuitiCarta"));
    double total = 0;
    for (DayClosing::CardLine &line : closing.cardLines) {
        line.circuitDescription = circuits.value(line.circuit);
        DayClosing::Terminal &terminal = terminals[line.terminal];
        terminal.terminal = line.terminal;
        terminal.payments += line.payments;
        terminal.refunds += line.refunds;
        terminal.amount += line.amount;
        total += line.amount;
        line.amount = roundAmount(line.amount);
    }
    for (DayClosing::Terminal terminal : std::as_const(terminals)) {
        terminal.description = terminalNames.value(terminal.terminal);
        terminal.amount = roundAmount(terminal.amount);
        closing.terminals.append(terminal);
    }
    closing.cardsTotal = roundAmount(total);
}

} // namespace

int DayClosing::firstNumber() const
{
    for (const Registration &r : registrations)
        if (!r.isCarryForward())
            return r.number;
    return 0;
}

int DayClosing::lastNumber() const
{
    return registrations.isEmpty() ? 0 : std::max(0, registrations.last().number);
}

namespace {

// Every amount of the day rounded to the cent, once, after every sum and total has been taken
// from the amounts as the books hold them.
void roundForShowing(DayClosing &day)
{
    DayClosing::Column &total = day.columnsTotal;
    total.code = QStringLiteral("Totale");
    for (DayClosing::Column &c : day.columns) {
        c.balance = c.carriedForward + c.entries - c.exits;
        total.carriedForward += c.carriedForward;
        total.entries += c.entries;
        total.exits += c.exits;
        total.balance += c.balance;
    }
    const auto round = [](DayClosing::Column &c) {
        for (double *amount : {&c.carriedForward, &c.entries, &c.exits, &c.balance})
            *amount = roundAmount(*amount);
    };
    round(total);
    for (DayClosing::Column &c : day.columns)
        round(c);

    DayClosing::Settlement &s = day.settlement;
    for (double *amount :
         {&s.cashEuro, &s.cashLire, &s.chequesEuro, &s.chequesLire, &s.postal, &s.cards})
        *amount = roundAmount(*amount);
    for (DayClosing::Transfer &transfer : s.bankTransfers)
        transfer.amount = roundAmount(transfer.amount);

    for (DayClosing::Bank &bank : day.banks) {
        day.chequeCount += int(bank.cheques.size());
        day.chequesListedEuro += bank.euro;
        day.chequesListedLire += bank.lire;
        bank.euro = roundAmount(bank.euro);
        bank.lire = roundAmount(bank.lire);
    }
    day.chequesListedEuro = roundAmount(day.chequesListedEuro);
    day.chequesListedLire = roundAmount(day.chequesListedLire);
}

// Whether the seals of the day hold, and the desk's chain after the day's last registration.
void takeSeals(DayClosing &day, const posting::SealCheck &seals)
{
    day.sealFaults = int(seals.faults.size());
    for (const posting::SealFault &fault : seals.faults)
        if (fault.number > 0 && !day.unsealedNumbers.contains(fault.number))
            day.unsealedNumbers << fault.number;
    std::sort(day.unsealedNumbers.begin(), day.unsealedNumbers.end());
    day.sealedLater = seals.sealedLater;
    std::sort(day.sealedLater.begin(), day.sealedLater.end());
    if (!day.registrations.isEmpty())
        day.head = seals.head;
}

// The carry-forward against the balances the desk's last closing before the day recorded, column
// by column: a column the one has and the other not counts as 0 there.
void compareCarryForward(DayClosing &day)
{
    const std::optional<suite::CarriedBalances> previous =
        suite::lastClosingBalances(day.desk, day.date);
    if (!previous)
        return;
    day.previousClosing = previous->closing;
    day.previousDay = previous->day;
    QMap<QString, DayClosing::CarryDifference> compared;
    for (auto closed = previous->balances.cbegin(); closed != previous->balances.cend(); ++closed)
        compared[closed.key()] = {closed.key(), QString(), 0, closed.value()};
    for (const DayClosing::Column &c : std::as_const(day.columns)) {
        DayClosing::CarryDifference &d = compared[c.code];
        d.code = c.code;
        d.description = c.description;
        d.carried = c.carriedForward;
    }
    for (const DayClosing::CarryDifference &d : std::as_const(compared))
        if (std::llround(d.carried * 100) != std::llround(d.closed * 100))
            day.carryDifferences.append(d);
}

// The first day from span.from to span.date with registrations of the desk; none without any.
QDate firstDayWithRegistrations(const Day &span)
{
    Query query(QString::fromLatin1(FondoDat),
                QStringLiteral("SELECT MIN(DataRegistrazione) AS Primo FROM Movimenti WHERE Cassa "
                               "= :Cassa AND DataRegistrazione BETWEEN :Da AND :Data"));
    query.bind(QStringLiteral("Cassa"), span.desk);
    query.bind(QStringLiteral("Da"), span.from);
    query.bind(QStringLiteral("Data"), span.date);
    query.open();
    const QDate first = query.value(QStringLiteral("Primo")).toDate();
    query.close();
    return first;
}

DayClosing readSpan(const Day &span)
{
    const int desk = span.desk;
    const QDate &date = span.date;
    const std::optional<int> &upTo = span.upTo;
    using Registration = DayClosing::Registration;
    using Settlement = DayClosing::Settlement;
    using Bank = DayClosing::Bank;
    using Cheque = DayClosing::Cheque;
    DayClosing day;
    const suite::AgencyHeader agency = suite::AgencyHeader::read();
    day.agencyName = agency.agencyName;
    day.euroRate = agency.euroRate > 0 ? agency.euroRate : 1936.27;
    day.desk = desk;
    day.date = date;

    // The day's rows read once, for the figures and, of a whole day, for its seals.
    DayRows rows(span);
    std::optional<posting::SealCheck> seals;
    if (!upTo && !span.isSpan())
        seals = posting::verifyDaySeals(desk, date, rows);
    else
        posting::walkRegistrations(desk, span.isSpan() ? span.from : date, date, upTo, rows);
    QSet<DayNumber> notDeposited;
    day.registrations = registrationsOf(span, rows, notDeposited);
    if (seals)
        takeSeals(day, *seals);
    readAgentNames(day.registrations);

    double posted = 0;
    for (Registration &r : day.registrations) {
        posted += r.total;
        r.total = roundAmount(r.total);
    }
    day.registrationsTotal = roundAmount(posted);
    day.columns = columnsOf(rows);

    const QMap<int, Owed> &owed = rows.owed;
    const SettledDay settled = settlementOf(rows, day.settlement);
    const Settled &whole = settled.whole;
    Settlement &s = day.settlement;
    s.cashLireInEuro = roundAmount(whole.cashLire / day.euroRate);
    s.chequesLireInEuro = roundAmount(whole.chequesLire / day.euroRate);

    double owedTotal = 0;
    double compensations = 0;
    for (const Registration &r : std::as_const(day.registrations)) {
        const Owed o = owed.value(r.number);
        const Settled paid = settled.registrations.value(r.number);
        owedTotal += o.net;
        compensations += o.compensation;
        const double difference = paid.squaring(o.net, day.euroRate);
        if (difference != 0)
            day.differences.append(
                {r.number, roundAmount(o.net), roundAmount(o.net - difference), difference});
    }
    day.owed = roundAmount(owedTotal);
    QMap<int, double> cash;
    for (auto paid = settled.registrations.cbegin(); paid != settled.registrations.cend(); ++paid)
        cash.insert(paid.key(), paid->cashEuro + paid->cashLire / day.euroRate);
    day.largeCashThreshold = suite::CashSettings::read().closingThreshold;
    day.largeCash = largeCashOf(day.registrations, cash, day.largeCashThreshold);
    day.compensations = roundAmount(compensations);
    day.difference = whole.squaring(owedTotal, day.euroRate);
    s.total = roundAmount(whole.transfers + whole.cashEuro + whole.chequesEuro +
                          whole.cashLire / day.euroRate + whole.chequesLire / day.euroRate);

    day.banks = chequesOf(rows, notDeposited);
    double listedEuro = 0;
    double listedLire = 0;
    for (const Bank &bank : std::as_const(day.banks))
        for (const Cheque &cheque : bank.cheques) {
            listedEuro += cheque.euro;
            listedLire += cheque.lire;
        }
    day.chequesNotListed = roundAmount(whole.chequesEuro - listedEuro +
                                       (whole.chequesLire - listedLire) / day.euroRate);
    roundForShowing(day);
    cardsOf(span, rows, day);
    if (!span.isSpan() && !day.isEmpty() && day.registrations.first().isCarryForward())
        compareCarryForward(day);
    return day;
}

} // namespace

DayClosing DayClosing::read(int desk, const QDate &date, std::optional<int> upTo)
{
    // Every figure, the seals and the chain's head from one moment of the books, while the
    // desks go on posting.
    const store::ReadSnapshot snapshot(QString::fromLatin1(FondoDat));
    return readSpan({desk, date, upTo, QDate(), QDate()});
}

DayClosing DayClosing::readDays(int desk, const QDate &from, const QDate &to)
{
    const store::ReadSnapshot snapshot(QString::fromLatin1(FondoDat));
    Day span{desk, to, std::nullopt, from, QDate()};
    span.carried = firstDayWithRegistrations(span);
    return readSpan(span);
}

QString chequeKindName(const QString &kind)
{
    if (kind == QLatin1String("B"))
        return QStringLiteral("Bancario");
    if (kind == QLatin1String("C"))
        return QStringLiteral("Circolare");
    if (kind == QLatin1String("V"))
        return QStringLiteral("Vaglia");
    return kind;
}

} // namespace desk::closedesk
