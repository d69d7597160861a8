/*
 * Composes a cash desk registration in local work tables and copies it into the shared tables in
 * one transaction. Row rules hooked onto the work tables fill in number, date, desk, reason and
 * balance from the main screen, so SetScreen has to be called before a row is appended or posted.
 * PostRegistration drives the whole course: write, notify, link to the ledger, then empty the work
 * tables and lay out the next registration. The number on screen is a proposal until the write
 * takes the real one from the counter; m_nextNumber carries the following proposal into the new
 * header's rule.
 */
#include "UDmColonne.h"

#include "ledger/UFrmTrasferimentoCoge.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "settlement/DrawerTable.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementPosting.h"
#include "settlement/SettlementRules.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace desk::store;

namespace desk::columns {

namespace {

// These two values mark a compensation row. They differ from the all-zero policy and bill a new
// column row gets, which lets ResetColumnRows delete the compensation rows and keep the catalogue
// ones.
const QString CompensationPolicy = QStringLiteral("99999999");
const QString CompensationBill = QStringLiteral("9999999999");

// The table is left closed, so code that needs it again opens it first, as BuildColumnList and
// WriteRegistration do.
void closeAndEmpty(Table &t)
{
    t.close();
    t.emptyTable();
}

// Blank text counts as 0.0, so clearing a box gives a zero amount and no error. Text that does not
// parse throws before the caller reaches setValue, and the field is not touched.
double amountFromText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    bool ok = false;
    const double value = parseNumber(text, &ok);
    if (!ok)
        throw StoreError(QStringLiteral("'%1' non è un importo valido").arg(text.trimmed()),
                         StoreError::Kind::Conversion);
    return value;
}

} // namespace

// FondoDat holds the shared tables, FondoDatLocale the work tables. The rules capture this and
// read m_screen when they run, not when they are installed, which is why the screen can be set
// after construction.
TDmColonne::TDmColonne(QObject *parent)
    : QObject(parent), TbMovimenti(FondoDat, "Movimenti.db"), TbColonne(FondoDat, "Colonne.db"),
      TbFinanziario(FondoDat, "Finanziario.db"), TbAssegni(FondoDat, "Assegni.db"),
      TbDsColonne(FondoDat, "DsColonne.DB"), TbProduttori(FondoDat, "Produttori.DB"),
      TbCausaliMastrino(FondoDat, "CausaliMastrino.DB"), TbAbi(FondoDat, "Abi.DB"),
      TbBanche(FondoDat, "ContiCorrentiBancari.DB"),
      TbMovimentiTmp(FondoDatLocale, "MovimentiTmp.db"),
      TbColonneTmp(FondoDatLocale, "ColonneTmp.DB"), TbRita(FondoDatLocale, "ColonneTmp.DB"),
      TbFinanziarioTmp(FondoDatLocale, "FinanziarioTmp.DB"),
      TbAssegniTmp(FondoDatLocale, "AssegniTmp.DB"), CassettoTmp(FondoDatLocale, "CassettoTmp.db")
{
    // TbRita is a second cursor on the same work table as TbColonneTmp, narrowed to the RITA
    // column. LinkLedgerEntries can thus look up that amount without leaving the row it stands on.
    TbRita.setFilter({fieldEquals(QStringLiteral("Colonna"), QStringLiteral("RITA"))});

    TbMovimentiTmp.onNewRecord = [this](Table &t) { TbMovimentiTmpNewRecord(t); };
    TbMovimentiTmp.setTextRule(QStringLiteral("Agente"), [this](Field &f, const QString &text) {
        TbMovimentiTmpAgenteSetText(f, text);
    });
    TbColonneTmp.onNewRecord = [this](Table &t) { TbColonneTmpNewRecord(t); };
    TbColonneTmp.beforePost = [this](Table &t) { return TbColonneTmpBeforePost(t); };
    TbColonneTmp.setTextRule(
        QStringLiteral("ColonnaEntrata"),
        [this](Field &f, const QString &text) { TbColonneTmpColonnaEntrataSetText(f, text); });
    TbColonneTmp.setTextRule(
        QStringLiteral("ColonnaUscita"),
        [this](Field &f, const QString &text) { TbColonneTmpColonnaUscitaSetText(f, text); });

    // The settlement rows follow the rules the settlement windows rely on.
    settlement::InstallSettlementRules(
        TbAssegniTmp, TbFinanziarioTmp, TbAbi,
        [this]() -> settlement::SettlementHost & { return m_screen->Host(); });

    CreateDrawerTable();
}

TDmColonne::~TDmColonne()
{
    settlement::DropDrawerTableAtEnd(CassettoTmp);
}

void TDmColonne::DeleteDrawerFiles()
{
    settlement::DropDrawerTable(CassettoTmp);
}

void TDmColonne::CreateDrawerTable()
{
    settlement::RecreateDrawerTable(CassettoTmp);
}

void TDmColonne::PrepareWorkTables()
{
    TbMovimentiTmp.emptyTable();
    TbMovimentiTmp.open();
    TbCausaliMastrino.open();
    TbFinanziarioTmp.emptyTable();
}

// The first call reads the catalogue and appends a row for each entry; later calls reset the rows
// already there, which saves rebuilding the list after every posting.
void TDmColonne::BuildColumnList()
{
    // The grid repaints once for the whole list, not once per row.
    const Table::Batch batch(TbColonneTmp);
    if (m_columnsLaidOut) {
        ResetColumnRows();
        return;
    }
    if (m_catalogue.empty()) {
        TbDsColonne.open();
        for (TbDsColonne.first(); !TbDsColonne.eof(); TbDsColonne.next())
            m_catalogue.push_back(
                {TbDsColonne.fieldByName(QStringLiteral("Visualizzazione")).asInteger(),
                 TbDsColonne.value(QStringLiteral("Colonna")),
                 TbDsColonne.value(QStringLiteral("Descrizione"))});
        TbDsColonne.close();
    }
    closeAndEmpty(TbColonneTmp);
    TbColonneTmp.open();
    for (const CatalogueColumn &c : m_catalogue) {
        // The append runs the new-record rule, which takes number, date and desk from the screen,
        // so the registration must already be shown. The post below runs the before-post rule.
        TbColonneTmp.append();
        TbColonneTmp.setValue(QStringLiteral("Visualizzazione"), c.display);
        TbColonneTmp.setValue(QStringLiteral("Colonna"), c.column);
        TbColonneTmp.setValue(QStringLiteral("DsCol"), c.description);
        TbColonneTmp.post();
    }
    TbColonneTmp.first();
    // Set last: if an append or post above throws, the next call starts again from an emptied
    // table instead of resetting a partial list.
    m_columnsLaidOut = true;
}

// The catalogue rows are kept and given back what a new row holds; the compensation rows, added
// for one registration only, go.
void TDmColonne::ResetColumnRows()
{
    Database &db = Database::of(FondoDatLocale);
    // The statements below change the rows behind the cursor's back, so it is closed first and
    // reopened at the end to read the new values.
    TbColonneTmp.close();
    db.exec(QStringLiteral("DELETE FROM ColonneTmp WHERE Polizza = '%1' AND Quietanza = '%2'")
                .arg(CompensationPolicy, CompensationBill));
    // There is no WHERE because the compensation rows are already gone and the remaining rows all
    // get the same values. This bypasses the table's row rules, so the zero policy and bill repeat
    // those in TbColonneTmpNewRecord and must change together with them.
    QSqlQuery &reset = db.kept(QStringLiteral(
        "UPDATE ColonneTmp SET Cassa = ?, NumeroRegistrazione = ?, DataRegistrazione = ?, "
        "Polizza = '00000000', Quietanza = '0000000000', DescrizioneOperazione = NULL, "
        "ColonnaEntrata = NULL, ColonnaUscita = NULL, Spef = NULL, CausaleMastrino = NULL, "
        "SaldoColonna = NULL"));
    const TableDef &def = TbColonneTmp.def();
    // Converts a value to the form the database stores for that field, as the direct statement
    // does not pass through the Table's own setValue.
    auto stored = [&](const QString &field, const QVariant &value) {
        return db.toStored(def.fields[TbColonneTmp.fieldIndex(field)], value);
    };
    reset.bindValue(0, stored(QStringLiteral("Cassa"), m_screen->CashDesk()));
    reset.bindValue(1,
                    stored(QStringLiteral("NumeroRegistrazione"), m_screen->NumberText().toInt()));
    reset.bindValue(2, stored(QStringLiteral("DataRegistrazione"), m_screen->DateShown()));
    const bool done = reset.exec();
    // The error is taken before finish, because the query is kept for reuse and has to be released
    // on failure too, ahead of the throwing path.
    const QSqlError error = reset.lastError();
    reset.finish();
    if (!done)
        db.fail(QStringLiteral("ColonneTmp"), error);
    db.touch();
    TbColonneTmp.open();
}

void TDmColonne::EmptySettlementTables()
{
    for (Table *t : {&TbAssegniTmp, &CassettoTmp, &TbFinanziarioTmp})
        closeAndEmpty(*t);
}

QString TDmColonne::ReasonDescription(const QString &code)
{
    TbCausaliMastrino.open();
    TbCausaliMastrino.findKey({code});
    return TbCausaliMastrino.fieldByName(QStringLiteral("Descrizione")).asString();
}

// A carry forward is filed under number 0, so the search key is desk, 0 and date: for desk 2 it is
// (2, 0, the header's date). Desk and date come from the work header, which must hold its row.
bool TDmColonne::CarryForwardDone()
{
    TbMovimenti.open();
    const bool found =
        TbMovimenti.findKey({TbMovimentiTmp.value(QStringLiteral("Cassa")), 0,
                             TbMovimentiTmp.value(QStringLiteral("DataRegistrazione"))});
    TbMovimenti.close();
    return found;
}

bool TDmColonne::ColumnsMoved() const
{
    // Untouched amounts are NULL, and NULL <> 0 is not true in SQL, so they do not count. A row
    // with 50 in and 50 out does count, although its balance is 0.
    Query moved(FondoDatLocale, QStringLiteral("Select Count(*) as Mossi from ColonneTmp "
                                               "where ColonnaEntrata <> 0 or ColonnaUscita <> 0"));
    moved.open();
    return moved.integer(QStringLiteral("Mossi")) > 0;
}

// --- row rules -------------------------------------------------------------------------------

void TDmColonne::TbMovimentiTmpNewRecord(Table &t)
{
    m_screen->SetReasonPending(true);
    const int cashDesk = m_screen->CashDesk();
    // A number handed over by OpenNextRegistration is used once and cleared, so an append from
    // elsewhere asks the counter again. After posting 41 the header shows 00042 without that read.
    const int next = m_nextNumber != 0 ? m_nextNumber : suite::NextRegistrationNumber(cashDesk);
    m_nextNumber = 0;
    m_screen->ShowRegistration(formatNumber(next, QStringLiteral("00000")),
                               suite::WorkingDate(cashDesk));
    // Number and date are read back from the screen, so ShowRegistration has to come first;
    // "00042" is stored as 42.
    t.setValue(QStringLiteral("NumeroRegistrazione"), m_screen->NumberText().toInt());
    t.setValue(QStringLiteral("DataRegistrazione"), m_screen->DateShown());
    t.setValue(QStringLiteral("Cassa"), cashDesk);
    EmptySettlementTables();
}

// The agent is an agent's code: a text that is no whole number never reaches the header, however
// the box is left or its text stored.
void TDmColonne::TbMovimentiTmpAgenteSetText(Field &field, const QString &text)
{
    const QString code = text.trimmed();
    bool isNumber = false;
    // The conversion is a test: the trimmed text itself is passed on, so " 12 " gives "12". A
    // blank is accepted as no agent, while 3000000000 is refused because it does not fit an int.
    code.toInt(&isNumber);
    if (!code.isEmpty() && !isNumber)
        throw StoreError(QStringLiteral("'%1' non è un valore intero valido").arg(code),
                         StoreError::Kind::Conversion);
    field.setValue(code);
}

void TDmColonne::TbColonneTmpNewRecord(Table &t)
{
    t.setValue(QStringLiteral("NumeroRegistrazione"), m_screen->NumberText().toInt());
    t.setValue(QStringLiteral("DataRegistrazione"), m_screen->DateShown());
    t.setValue(QStringLiteral("Cassa"), m_screen->CashDesk());
    t.setValue(QStringLiteral("Polizza"), QStringLiteral("00000000"));
    t.setValue(QStringLiteral("Quietanza"), QStringLiteral("0000000000"));
}

// Either compensation mark is enough to keep a row's own description. Reason and balance are set
// on those rows as well.
bool TDmColonne::TbColonneTmpBeforePost(Table &t)
{
    // A compensation row keeps the description it was given.
    if (t.fieldByName(QStringLiteral("Polizza")).asString() != CompensationPolicy &&
        t.fieldByName(QStringLiteral("Quietanza")).asString() != CompensationBill)
        t.setValue(QStringLiteral("DescrizioneOperazione"), m_screen->DescriptionText());
    t.setValue(QStringLiteral("CausaleMastrino"), m_screen->ReasonText());
    // The balance is in minus out: 120 in and 20 out give 100.
    t.setValue(QStringLiteral("SaldoColonna"),
               t.fieldByName(QStringLiteral("ColonnaEntrata")).asFloat() -
                   t.fieldByName(QStringLiteral("ColonnaUscita")).asFloat());
    return true;
}

void TDmColonne::TbColonneTmpColonnaEntrataSetText(Field &field, const QString &text)
{
    field.setValue(amountFromText(text));
}

void TDmColonne::TbColonneTmpColonnaUscitaSetText(Field &field, const QString &text)
{
    field.setValue(amountFromText(text));
}

// --- posting ---------------------------------------------------------------------------------

int TDmColonne::PostRegistration(double operationTotal)
{
    Withholding = 0.0;
    // Kept before writing, since the number actually taken may differ and the notice is built from
    // both.
    const QString shown = m_screen->NumberText();
    const int number = WriteRegistration(operationTotal);
    // With several workstations on one cash desk this happens on most postings: the operator is
    // told where the eye already is, and the work goes on.
    m_screen->ShowPostingNotice(suite::PostedNumberNotice(shown, number));
    // A carry forward returns 0 and gets no ledger entries. Linking reads the work tables, so it
    // must come before OpenNextRegistration empties them.
    if (m_screen->AccountingLinkOn() && number != 0)
        LinkLedgerEntries(number);
    // The work tables are emptied and the next registration laid out in one go. After a carry
    // forward the counter did not move: the next number is read.
    Transaction workTables(FondoDatLocale);
    m_screen->ClearDisplay();
    OpenNextRegistration(number != 0 ? number + 1 : 0);
    workTables.commit();
    return number;
}

// The whole registration is one transaction: the number is taken under the lock of the agency
// record, so two workstations never post the same one, and a failure leaves nothing behind.
int TDmColonne::WriteRegistration(double operationTotal)
{
    Table &header = TbMovimentiTmp;
    header.open();
    header.post();
    for (Table *t : {&TbColonneTmp, &CassettoTmp, &TbFinanziarioTmp, &TbAssegniTmp}) {
        t->open();
        t->first(); // saves a changed pending row, drops an untouched one
    }

    // A posting that failed left its rows pending in these cursors: they start clean.
    for (Table *t : {&TbMovimenti, &TbColonne, &TbFinanziario, &TbAssegni})
        t->close();

    Transaction transaction(FondoDat);
    // Number 0 in the work header is what marks a carry forward.
    const bool carryForward =
        header.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger() == 0;
    const int number = suite::NumberRegistration(m_screen->CashDesk(), carryForward);
    const QDate today = QDate::currentDate();
    // The key carries the number just taken, not the one the header proposed, and the
    // registration's own date; today's date goes to DataOperazione alone.
    const suite::RegistrationKey key{
        header.fieldByName(QStringLiteral("Cassa")).asInteger(), number,
        header.fieldByName(QStringLiteral("DataRegistrazione")).asDate(),
        header.fieldByName(QStringLiteral("CausaleMastrino")).asString()};

    TbMovimenti.openForAppend();
    TbMovimenti.append();
    suite::SetRegistrationKey(TbMovimenti, key);
    for (const char *f :
         {"Agente", "Zona", "CausaleMastrino", "CausaleC", "ImpR", "AliR", "DescrizioneOperazione"})
        TbMovimenti.setValue(QString::fromLatin1(f),
                             header.fieldByName(QString::fromLatin1(f)).asString());
    TbMovimenti.setValue(QStringLiteral("TotaleOperazione"), operationTotal);
    TbMovimenti.setValue(QStringLiteral("DataOperazione"), today);
    TbMovimenti.setValue(QStringLiteral("OraOperazione"), QTime::currentTime());
    TbMovimenti.setValue(QStringLiteral("Storno"), false);
    TbMovimenti.setValue(QStringLiteral("Stornato"), false);
    TbMovimenti.post();
    TbMovimenti.close();

    TbColonne.openForAppend();
    for (const Table::Row &row : TbColonneTmp.rows()) {
        const auto field = [&](const char *name) {
            return TbColonneTmp.valueIn(row, QString::fromLatin1(name));
        };
        const double in = field("ColonnaEntrata").toDouble(); // an amount never typed is 0
        const double out = field("ColonnaUscita").toDouble();
        // Both amounts must be zero for a row to be left out. Testing the balance instead would
        // lose a row with equal amounts in and out.
        if (in == 0.0 && out == 0.0)
            continue;
        TbColonne.append();
        TbColonne.setValue(QStringLiteral("Cassa"), field("Cassa"));
        // The work row still holds the proposed number, so the final one is written in its place.
        TbColonne.setValue(QStringLiteral("NumeroRegistrazione"), number);
        TbColonne.setValue(QStringLiteral("DataRegistrazione"), field("DataRegistrazione"));
        for (const char *f : {"Colonna", "Polizza", "Quietanza", "DescrizioneOperazione", "Spef",
                              "CausaleMastrino"})
            TbColonne.setValue(QString::fromLatin1(f), field(f));
        TbColonne.setValue(QStringLiteral("ColonnaEntrata"), in);
        TbColonne.setValue(QStringLiteral("ColonnaUscita"), out);
        TbColonne.post();
    }
    TbColonne.close();

    // Runs before the commit and with the same key, so the settlement rows are saved or dropped
    // together with the header and columns.
    settlement::AppendSettlementRows(
        key, {CassettoTmp, TbFinanziarioTmp, TbAssegniTmp, TbFinanziario, TbAssegni});

    transaction.commit();
    return number;
}

// Each agents'-column movement becomes one ledger entry, made after the registration is safe.
void TDmColonne::LinkLedgerEntries(int number)
{
    const QString agent = TbMovimentiTmp.fieldByName(QStringLiteral("Agente")).asString();
    const int cassa = TbMovimentiTmp.fieldByName(QStringLiteral("Cassa")).asInteger();
    const QDate date = TbMovimentiTmp.fieldByName(QStringLiteral("DataRegistrazione")).asDate();
    TbColonneTmp.open();
    for (TbColonneTmp.first(); !TbColonneTmp.eof(); TbColonneTmp.next()) {
        const double in = TbColonneTmp.fieldByName(QStringLiteral("ColonnaEntrata")).asFloat();
        const double out = TbColonneTmp.fieldByName(QStringLiteral("ColonnaUscita")).asFloat();
        if (TbColonneTmp.fieldByName(QStringLiteral("Colonna")).asString() !=
                QLatin1String("AGEN") ||
            (in == 0.0 && out == 0.0))
            continue;
        if (TbColonneTmp.fieldByName(QStringLiteral("DescrizioneOperazione"))
                .asString()
                .contains(QLatin1String("(Acc/Add)"))) {
            // A description containing "(Acc/Add)" makes the entry go out with no agent and no
            // withholding, clearing what an earlier row left in these members.
            LinkAgent.clear();
            Withholding = 0.0;
        } else {
            LinkAgent = agent;
            // With 100 in on the AGEN row and 20 in on the RITA row, Withholding is 20 and the
            // ledger entry gets 120 in. Without a RITA row it is 0.
            TbRita.open();
            Withholding = TbRita.isEmpty()
                              ? 0.0
                              : TbRita.fieldByName(QStringLiteral("ColonnaEntrata")).asFloat();
            TbRita.close();
        }
        // The position is restored after the call, so the loop goes on from this row even if the
        // cursor was moved meanwhile.
        const int at = TbColonneTmp.recNo();
        ledger::LinkLedgerEntry(cassa, number, date, in + Withholding, out, LinkAgent);
        TbColonneTmp.moveTo(at);
    }
}

// The new header empties the settlement tables (its new-record rule) and shows nextNumber.
void TDmColonne::OpenNextRegistration(int nextNumber)
{
    const Table::Batch batch(TbMovimentiTmp);
    TbMovimentiTmp.emptyTable();
    // Must be set before the append, whose new-record rule consumes it; 0 makes that rule read the
    // counter.
    m_nextNumber = nextNumber;
    TbMovimentiTmp.append();
    // Comes after the header, because the column rows take their number and date from the
    // registration it has just shown.
    BuildColumnList();
}

} // namespace desk::columns
