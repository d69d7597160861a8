#include "DayClosing.h"

#include "LargeCash.h"

#include "posting/PostingRules.h"
#include "posting/RegistrationSeal.h"
#include "posting/Reversal.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/CashSettings.h"
#include "runtime/suite/Values.h"
#include "runtime/suite/WorkingDay.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace desk::closedesk {

using store::FondoDat;
using store::Query;
using suite::roundAmount;

namespace {

using posting::DrawerAbiCab;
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
    // The condition on the day's headers (m).
    QString where() const
    {
        if (isSpan())
            return QStringLiteral("m.Cassa = :Cassa AND m.DataRegistrazione BETWEEN :Da AND :Data");
        return QStringLiteral("m.Cassa = :Cassa AND m.DataRegistrazione = :Data") +
               (upTo ? QStringLiteral(" AND m.NumeroRegistrazione <= :Ultima") : QString());
    }
};

// A query over the rows of the day in a table, reached through the day's registrations (d): only
// the rows of registrations the books hold count. In days read as one, a later day's
// carry-forward only takes over what the day before left: only the carried day's counts. The
// registrations are read first, by their index on the desk's day; MATERIALIZED keeps PostgreSQL
// from handing the day's conditions to the table itself, which without statistics it may then read
// for the desk's whole history once for each registration, so the table is reached by the
// registration's key.
QString dayQuery(const Day &day, const char *table, const QString &select,
                 const QString &rest = QString())
{
    return QStringLiteral("WITH d AS MATERIALIZED (SELECT m.Cassa, m.NumeroRegistrazione, "
                          "m.DataRegistrazione FROM Movimenti m WHERE ") +
           day.where() +
           QStringLiteral(") SELECT %1 FROM d CROSS JOIN %2 t WHERE t.Cassa = d.Cassa AND "
                          "t.NumeroRegistrazione = d.NumeroRegistrazione AND t.DataRegistrazione = "
                          "d.DataRegistrazione")
               .arg(select, QLatin1String(table)) +
           (day.isSpan() ? QStringLiteral(" AND (t.NumeroRegistrazione <> 0 OR "
                                          "t.DataRegistrazione = :Riportato)")
                         : QString()) +
           rest;
}

const QString Net = QStringLiteral("COALESCE(t.ColonnaEntrata, 0) - COALESCE(t.ColonnaUscita, 0)");

void bindDay(Query &query, const Day &day)
{
    query.bind(QStringLiteral("Cassa"), day.desk);
    query.bind(QStringLiteral("Data"), day.date);
    if (day.upTo)
        query.bind(QStringLiteral("Ultima"), *day.upTo);
    if (day.isSpan()) {
        query.bind(QStringLiteral("Da"), day.from);
        query.bind(QStringLiteral("Riportato"), day.carried);
    }
}

template <typename Each> void forEachRow(const QString &sql, const Day &day, Each each)
{
    Query query(QString::fromLatin1(FondoDat), sql);
    bindDay(query, day);
    for (query.open(); query.onRow(); query.next())
        each(query);
    query.close();
}

// A registration of the books by its key within a desk: number and day.
using DayNumber = std::pair<int, QDate>;

// A cheque of a reversed registration was given back, and its reversal's cheque row only says
// so: neither goes to the bank. Their amounts cancel in the settlement, so the deposit list still
// agrees with it. Rows brought over from the old books may hold neither flag.
// Up to a registration, a registration counts as reversed when a reversal of the day up to there
// names it, whatever the mark says now: a reversal posted after a recorded closing leaves the
// list that closing had.
QList<DayClosing::Registration> readRegistrations(const Day &day, QSet<DayNumber> &notDeposited)
{
    QList<DayClosing::Registration> registrations;
    forEachRow(QStringLiteral("SELECT m.NumeroRegistrazione AS Numero, m.DataRegistrazione AS "
                              "Data, m.CausaleMastrino AS Causale, c.Descrizione AS DsCausale, "
                              "m.DescrizioneOperazione AS Descrizione, m.Agente AS Agente, "
                              "m.TotaleOperazione AS Totale, COALESCE(m.Storno, FALSE) AS Storno, "
                              "COALESCE(m.Stornato, FALSE) AS Stornato FROM Movimenti m LEFT "
                              "JOIN CausaliMastrino c ON c.Causale = m.CausaleMastrino WHERE ") +
                   day.where() + QStringLiteral(" ORDER BY m.NumeroRegistrazione"),
               day, [&](const Query &q) {
                   const int number = q.integer(QStringLiteral("Numero"));
                   const QDate date = q.value(QStringLiteral("Data")).toDate();
                   const QString description = q.text(QStringLiteral("Descrizione"));
                   if (q.value(QStringLiteral("Storno")).toBool()) {
                       notDeposited.insert({number, date});
                       if (day.upTo)
                           notDeposited.insert({posting::reversedNumber(description), date});
                   }
                   if (!day.upTo && q.value(QStringLiteral("Stornato")).toBool())
                       notDeposited.insert({number, date});
                   registrations.append({number, q.text(QStringLiteral("Causale")).trimmed(),
                                         q.text(QStringLiteral("DsCausale")).trimmed(),
                                         description.trimmed(),
                                         q.text(QStringLiteral("Agente")).trimmed(),
                                         q.number(QStringLiteral("Totale"))});
               });
    return registrations;
}

// The agents' names by code, for the agents of the day's registrations. A code the agents' table
// does not hold (or that is no number, as its codes are) has no name.
void readAgentNames(QList<DayClosing::Registration> &registrations)
{
    QMap<QString, QString> names;
    for (const DayClosing::Registration &r : std::as_const(registrations)) {
        bool isNumber = false;
        const int code = r.agent.toInt(&isNumber);
        if (!isNumber || names.contains(r.agent))
            continue;
        Query query(QString::fromLatin1(FondoDat),
                    QStringLiteral("SELECT Nominativo FROM Produttori WHERE Codice = :Codice"));
        query.bind(QStringLiteral("Codice"), code);
        query.open();
        names.insert(r.agent, query.onRow() ? query.text(QStringLiteral("Nominativo")).trimmed()
                                            : QString());
        query.close();
    }
    for (DayClosing::Registration &r : registrations)
        r.agentName = names.value(r.agent);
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
    Query query(QString::fromLatin1(FondoDat),
                QStringLiteral("SELECT Colonna, Descrizione, Visualizzazione FROM DsColonne"));
    for (query.open(); query.onRow(); query.next()) {
        const int position = query.integer(QStringLiteral("Visualizzazione"));
        CatalogueEntry &entry = catalogue[query.text(QStringLiteral("Colonna")).trimmed()];
        if (position < entry.position)
            entry = {position, query.text(QStringLiteral("Descrizione")).trimmed()};
    }
    return catalogue;
}

QList<DayClosing::Column> readColumns(const Day &day)
{
    QList<DayClosing::Column> columns;
    forEachRow(
        dayQuery(day, "Colonne",
                 QStringLiteral("t.Colonna AS Colonna, SUM(CASE WHEN t.NumeroRegistrazione = "
                                "0%2 THEN %1 ELSE 0 END) AS "
                                "Riporto, SUM(CASE WHEN t.NumeroRegistrazione <> 0 THEN "
                                "COALESCE(t.ColonnaEntrata, 0) ELSE 0 END) AS Entrate, SUM(CASE "
                                "WHEN t.NumeroRegistrazione <> 0 THEN COALESCE(t.ColonnaUscita, 0) "
                                "ELSE 0 END) AS Uscite")
                     .arg(Net, day.isSpan()
                                   ? QStringLiteral(" AND t.DataRegistrazione = :Riportato")
                                   : QString()),
                 QStringLiteral(" GROUP BY t.Colonna")),
        day, [&](const Query &q) {
            columns.append({q.text(QStringLiteral("Colonna")).trimmed(), QString(),
                            q.number(QStringLiteral("Riporto")),
                            q.number(QStringLiteral("Entrate")),
                            q.number(QStringLiteral("Uscite"))});
        });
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

// What each registration's columns moved, and what of it is compensation.
struct Owed
{
    double net = 0;
    double compensation = 0;
};

QMap<int, Owed> readOwed(const Day &day)
{
    QMap<int, Owed> owed;
    forEachRow(
        dayQuery(day, "Colonne",
                 QStringLiteral("t.NumeroRegistrazione AS Numero, SUM(%1) AS Netto, "
                                "SUM(CASE WHEN t.Polizza = '%2' AND t.Quietanza = '%3' THEN %1 "
                                "ELSE 0 END) AS Compensazione")
                     .arg(Net, posting::CompensationPolicy, posting::CompensationBill),
                 QStringLiteral(" GROUP BY t.NumeroRegistrazione")),
        day, [&](const Query &q) {
            owed.insert(
                q.integer(QStringLiteral("Numero")),
                {q.number(QStringLiteral("Netto")), q.number(QStringLiteral("Compensazione"))});
        });
    return owed;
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

QString accountDescription(const QString &abiCab, const QString &account)
{
    Query query(QString::fromLatin1(FondoDat),
                QStringLiteral("SELECT Descrizione FROM ContiCorrentiBancari WHERE ABI = :ABI AND "
                               "CAB = :CAB AND NumeroCC = :NumeroCC"));
    query.bind(QStringLiteral("ABI"), abiCab.left(4));
    query.bind(QStringLiteral("CAB"), abiCab.mid(4));
    query.bind(QStringLiteral("NumeroCC"), account);
    query.open();
    const QString description = query.text(QStringLiteral("Descrizione")).trimmed();
    query.close();
    return description;
}

// A day's settlement as the books hold it: each registration's part and the whole.
struct SettledDay
{
    QMap<int, Settled> registrations;
    Settled whole;
};

// Reads the settlement rows grouped by registration and account, and fills the day's lines.
SettledDay readSettlement(const Day &day, DayClosing::Settlement &settlement)
{
    SettledDay settled;
    QMap<std::pair<QString, QString>, DayClosing::Transfer> transfers;
    double postal = 0;
    forEachRow(
        dayQuery(day, "Finanziario",
                 QStringLiteral(
                     "t.NumeroRegistrazione AS Numero, t.ABICAB AS ABICAB, t.NumeroCC "
                     "AS NumeroCC, COUNT(*) AS Righe, SUM(COALESCE(t.ContanteEuro, 0)) AS CE, "
                     "SUM(COALESCE(t.ContanteLire, 0)) AS CL, SUM(COALESCE(t.AssegnoEuro, 0)) "
                     "AS AE, SUM(COALESCE(t.AssegnoLire, 0)) AS AL, t.CausaleMastrino AS "
                     "Causale"),
                 QStringLiteral(" GROUP BY t.NumeroRegistrazione, t.ABICAB, t.NumeroCC, "
                                "t.CausaleMastrino")),
        day, [&](const Query &q) {
            const QString abiCab = q.text(QStringLiteral("ABICAB")).trimmed();
            const double euro = q.number(QStringLiteral("CE"));
            // Cheques and Lire only ever sit on the drawer's row; wherever they are, they count.
            Settled part;
            part.cashLire = q.number(QStringLiteral("CL"));
            part.chequesEuro = q.number(QStringLiteral("AE"));
            part.chequesLire = q.number(QStringLiteral("AL"));
            (abiCab == DrawerAbiCab ? part.cashEuro : part.transfers) = euro;
            settled.registrations[q.integer(QStringLiteral("Numero"))].add(part);
            settled.whole.add(part);
            settlement.cashLireCount += part.cashLire != 0;
            settlement.chequesEuroCount += part.chequesEuro != 0;
            settlement.chequesLireCount += part.chequesLire != 0;
            if (abiCab == DrawerAbiCab) {
                settlement.cashEuroCount += euro != 0;
                return;
            }
            const int rows = q.integer(QStringLiteral("Righe"));
            // A terminal's card total onto its account: the cards' line, not a transfer.
            if (q.text(QStringLiteral("Causale")).trimmed() == posting::CardSettlementReason) {
                settlement.cards += euro;
                settlement.cardsCount += rows;
                return;
            }
            if (abiCab == PostalAbiCab) {
                postal += euro;
                settlement.postalCount += rows;
                return;
            }
            const QString account = q.text(QStringLiteral("NumeroCC")).trimmed();
            DayClosing::Transfer &transfer = transfers[{abiCab, account}];
            transfer.abiCab = abiCab;
            transfer.account = account;
            transfer.count += rows;
            transfer.amount += euro;
        });
    settlement.cashEuro = settled.whole.cashEuro;
    settlement.cashLire = settled.whole.cashLire;
    settlement.chequesEuro = settled.whole.chequesEuro;
    settlement.chequesLire = settled.whole.chequesLire;
    settlement.postal = postal;
    for (DayClosing::Transfer transfer : std::as_const(transfers)) {
        transfer.description = accountDescription(transfer.abiCab, transfer.account);
        settlement.bankTransfers.append(transfer);
    }
    return settled;
}

// The cheques to deposit, by bank: those of the registrations given back left out.
QList<DayClosing::Bank> readCheques(const Day &day, const QSet<DayNumber> &notDeposited)
{
    QList<DayClosing::Bank> banks;
    forEachRow(
        dayQuery(day, "Assegni",
                 QStringLiteral("t.ABI AS ABI, t.CAB AS CAB, t.Banca AS Banca, t.Filiale AS "
                                "Filiale, t.NumeroAssegno AS NumeroAssegno, t.TipoPagamento AS "
                                "Tipo, t.DataAssegno AS DataAssegno, t.ImportoEuro AS Euro, "
                                "t.ImportoLire AS Lire, t.NumeroRegistrazione AS Numero, "
                                "t.DataRegistrazione AS Data"),
                 QStringLiteral(" ORDER BY t.ABI, t.CAB, t.NumeroRegistrazione, t.RecId")),
        day, [&](const Query &q) {
            DayClosing::Cheque cheque{q.text(QStringLiteral("ABI")).trimmed(),
                                      q.text(QStringLiteral("CAB")).trimmed(),
                                      q.text(QStringLiteral("Banca")).trimmed(),
                                      q.text(QStringLiteral("Filiale")).trimmed(),
                                      q.text(QStringLiteral("NumeroAssegno")).trimmed(),
                                      q.text(QStringLiteral("Tipo")).trimmed(),
                                      q.value(QStringLiteral("DataAssegno")).toDate(),
                                      q.number(QStringLiteral("Euro")),
                                      q.number(QStringLiteral("Lire")),
                                      q.integer(QStringLiteral("Numero"))};
            if (notDeposited.contains(
                    {cheque.registration, q.value(QStringLiteral("Data")).toDate()}))
                return;
            if (banks.isEmpty() || banks.last().abi != cheque.abi)
                banks.append({cheque.abi, cheque.bank, {}, 0, 0});
            DayClosing::Bank &bank = banks.last();
            if (bank.name.isEmpty())
                bank.name = cheque.bank;
            bank.euro += cheque.euro;
            bank.lire += cheque.lire;
            bank.cheques.append(cheque);
        });
    return banks;
}

QString describedAs(const QString &sql, const QString &code)
{
    Query query(QString::fromLatin1(FondoDat), sql);
    query.bind(QStringLiteral("Codice"), code);
    query.open();
    const QString description = query.text(QStringLiteral("Descrizione")).trimmed();
    query.close();
    return description;
}

// The day's card payments by terminal and circuit, and the terminals whose batch totals the count
// asks for: the desk's own and those the payments name.
void readCards(const Day &day, DayClosing &closing)
{
    forEachRow(
        dayQuery(day, "PagamentiCarta",
                 QStringLiteral("t.Terminale AS Terminale, t.Circuito AS Circuito, "
                                "SUM(CASE WHEN t.Importo < 0 THEN 0 ELSE 1 END) AS Pagamenti, "
                                "SUM(CASE WHEN t.Importo < 0 THEN 1 ELSE 0 END) AS Rimborsi, "
                                "SUM(COALESCE(t.Importo, 0)) AS Importo"),
                 QStringLiteral(" GROUP BY t.Terminale, t.Circuito ORDER BY t.Terminale, "
                                "t.Circuito")),
        day, [&](const Query &q) {
            closing.cardLines.append({q.text(QStringLiteral("Terminale")).trimmed(),
                                      q.text(QStringLiteral("Circuito")).trimmed(), QString(),
                                      q.integer(QStringLiteral("Pagamenti")),
                                      q.integer(QStringLiteral("Rimborsi")),
                                      q.number(QStringLiteral("Importo"))});
        });
    QMap<QString, DayClosing::Terminal> terminals;
    Query desk(QString::fromLatin1(FondoDat),
               QStringLiteral("SELECT Terminale FROM TerminaliPos WHERE Cassa = :Cassa"));
    desk.bind(QStringLiteral("Cassa"), day.desk);
    for (desk.open(); desk.onRow(); desk.next()) {
        const QString terminal = desk.text(QStringLiteral("Terminale")).trimmed();
        terminals[terminal].terminal = terminal;
    }
    desk.close();
    double total = 0;
    for (DayClosing::CardLine &line : closing.cardLines) {
        line.circuitDescription = describedAs(
            QStringLiteral("SELECT Descrizione FROM CircuitiCarta WHERE Circuito = :Codice"),
            line.circuit);
        DayClosing::Terminal &terminal = terminals[line.terminal];
        terminal.terminal = line.terminal;
        terminal.payments += line.payments;
        terminal.refunds += line.refunds;
        terminal.amount += line.amount;
        total += line.amount;
        line.amount = roundAmount(line.amount);
    }
    for (DayClosing::Terminal terminal : std::as_const(terminals)) {
        terminal.description = describedAs(
            QStringLiteral("SELECT Descrizione FROM TerminaliPos WHERE Terminale = :Codice"),
            terminal.terminal);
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
void readSeals(DayClosing &day)
{
    const posting::SealCheck seals = posting::verifySeals(day.desk, day.date);
    day.sealFaults = int(seals.faults.size());
    for (const posting::SealFault &fault : seals.faults)
        if (fault.number > 0 && !day.unsealedNumbers.contains(fault.number))
            day.unsealedNumbers << fault.number;
    std::sort(day.unsealedNumbers.begin(), day.unsealedNumbers.end());
    day.sealedLater = seals.sealedLater;
    std::sort(day.sealedLater.begin(), day.sealedLater.end());
    if (!day.registrations.isEmpty())
        day.head = posting::headAfter(day.desk, day.lastNumber(), day.date);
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
                QStringLiteral("SELECT MIN(m.DataRegistrazione) AS Primo FROM Movimenti m WHERE ") +
                    span.where());
    bindDay(query, span);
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

    QSet<DayNumber> notDeposited;
    day.registrations = readRegistrations(span, notDeposited);
    if (!upTo && !span.isSpan())
        readSeals(day);
    readAgentNames(day.registrations);

    double posted = 0;
    for (Registration &r : day.registrations) {
        posted += r.total;
        r.total = roundAmount(r.total);
    }
    day.registrationsTotal = roundAmount(posted);
    day.columns = readColumns(span);

    const QMap<int, Owed> owed = readOwed(span);
    const SettledDay settled = readSettlement(span, day.settlement);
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

    day.banks = readCheques(span, notDeposited);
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
    readCards(span, day);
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
