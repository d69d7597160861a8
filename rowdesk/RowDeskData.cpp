#include "RowDeskData.h"

#include "posting/PostingRules.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/WorkingDay.h"
#include "settlement/DrawerTable.h"
#include "settlement/SettlementHost.h"
#include "settlement/SettlementRules.h"
#include "settlement/SettlementWork.h"

using namespace desk::store;

namespace desk::rowdesk {

namespace {

void closeAndEmpty(Table &t)
{
    t.close();
    t.emptyTable();
}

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

// The rate of the withholding on an agent's commissions, as the header stores it.
const QString WithholdingRate = QStringLiteral("10");

} // namespace

RowDeskData::RowDeskData(QObject *parent)
    : QObject(parent), movimentiTable(FondoDat, "Movimenti.db"),
      colonneDescriptions(FondoDat, "DsColonne.DB"), produttoriTable(FondoDat, "Produttori.DB"),
      causaliTable(FondoDat, "CausaliMastrino.DB"), bankRegister(FondoDat, "Abi.DB"),
      bankAccounts(FondoDat, "ContiCorrentiBancari.DB"),
      headerWork(FondoDatLocale, "MovimentiTmp.db"), colonneWork(FondoDatLocale, "ColonneTmp.DB"),
      transfersWork(FondoDatLocale, "FinanziarioTmp.DB"),
      chequesWork(FondoDatLocale, "AssegniTmp.DB"), drawerWork(FondoDatLocale, "CassettoTmp.db")
{
    headerWork.onNewRecord = [this](Table &t) { onHeaderNewRecord(t); };
    headerWork.setTextRule(QStringLiteral("Agente"),
                           [this](Field &f, const QString &text) { setHeaderAgentText(f, text); });
    colonneWork.onNewRecord = [this](Table &t) { onColonnaNewRecord(t); };
    colonneWork.beforePost = [this](Table &t) { return colonnaBeforePost(t); };
    colonneWork.setTextRule(
        QStringLiteral("ColonnaEntrata"),
        [this](Field &f, const QString &text) { setColonnaEntrataText(f, text); });
    colonneWork.setTextRule(QStringLiteral("ColonnaUscita"), [this](Field &f, const QString &text) {
        setColonnaUscitaText(f, text);
    });

    // The settlement rows follow the rules the settlement windows rely on.
    settlement::installSettlementRules(
        chequesWork, transfersWork, bankRegister,
        [this]() -> settlement::SettlementHost & { return *m_screen->settlement(); });

    settlement::prepareDrawerTable(drawerWork);
}

RowDeskData::~RowDeskData()
{
    settlement::emptyDrawerTableAtEnd(drawerWork);
}

void RowDeskData::openFirstRegistration()
{
    headerWork.emptyTable();
    headerWork.open();
    causaliTable.open();
    transfersWork.emptyTable();
    headerWork.append();
    buildColumnList();
}

void RowDeskData::abandonRegistration()
{
    headerWork.close();
    headerWork.emptyTable();
    headerWork.open();
    headerWork.append();
    buildColumnList();
}

void RowDeskData::editHeader()
{
    if (!headerWork.isEditing())
        headerWork.edit();
}

void RowDeskData::setReason(const QString &code)
{
    editHeader();
    headerWork.setValue(QStringLiteral("CausaleMastrino"), code);
}

void RowDeskData::markCarryForward()
{
    headerWork.setValue(QStringLiteral("NumeroRegistrazione"), 0);
    Q_EMIT numberShown(QStringLiteral("0"));
}

std::optional<int> RowDeskData::shownNumber()
{
    if (!headerWork.isOpen())
        return std::nullopt;
    return headerWork.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger();
}

void RowDeskData::takeNextNumber()
{
    const int next = suite::nextRegistrationNumber(m_screen->desk());
    Q_EMIT numberShown(formatNumber(next, QStringLiteral("00000")));
    if (headerWork.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger() != next)
        headerWork.setValue(QStringLiteral("NumeroRegistrazione"), next);
}

void RowDeskData::buildColumnList()
{
    // The grid repaints once for the whole list, not once per row.
    const Table::Batch batch(colonneWork);
    m_balancesProposed = false;
    if (m_columnsLaidOut) {
        resetColumnRows();
        return;
    }
    if (m_catalogue.empty()) {
        colonneDescriptions.open();
        for (colonneDescriptions.first(); !colonneDescriptions.eof(); colonneDescriptions.next())
            m_catalogue.push_back(
                {colonneDescriptions.fieldByName(QStringLiteral("Visualizzazione")).asInteger(),
                 colonneDescriptions.value(QStringLiteral("Colonna")),
                 colonneDescriptions.value(QStringLiteral("Descrizione"))});
        colonneDescriptions.close();
    }
    closeAndEmpty(colonneWork);
    colonneWork.open();
    for (const CatalogueColumn &c : m_catalogue) {
        colonneWork.append();
        colonneWork.setValue(QStringLiteral("Visualizzazione"), c.display);
        colonneWork.setValue(QStringLiteral("Colonna"), c.column);
        colonneWork.setValue(QStringLiteral("DsCol"), c.description);
        colonneWork.post();
    }
    colonneWork.first();
    m_columnsLaidOut = true;
}

// The catalogue rows are kept and given back what a new row holds.
void RowDeskData::resetColumnRows()
{
    Database &db = Database::of(FondoDatLocale);
    colonneWork.close();
    const TableDef &def = colonneWork.def();
    auto stored = [&](const QString &field, const QVariant &value) {
        return db.toStored(def.fields[colonneWork.fieldIndex(field)], value);
    };
    db.write(
        QStringLiteral(
            "UPDATE ColonneTmp SET Cassa = ?, NumeroRegistrazione = ?, DataRegistrazione = ?, "
            "Polizza = '00000000', Quietanza = '0000000000', DescrizioneOperazione = NULL, "
            "ColonnaEntrata = NULL, ColonnaUscita = NULL, Spef = NULL, CausaleMastrino = NULL, "
            "SaldoColonna = 0"),
        {stored(QStringLiteral("Cassa"), m_screen->desk()),
         stored(QStringLiteral("NumeroRegistrazione"),
                headerWork.value(QStringLiteral("NumeroRegistrazione"))),
         stored(QStringLiteral("DataRegistrazione"),
                headerWork.value(QStringLiteral("DataRegistrazione")))},
        QStringLiteral("ColonneTmp"));
    colonneWork.open();
}

void RowDeskData::emptySettlementTables()
{
    m_settlement.dropSettlement();
}

bool RowDeskData::knowsReason(const QString &code)
{
    return causaliTable.findKey({code});
}

QString RowDeskData::reasonDescription(const QString &code)
{
    causaliTable.open();
    causaliTable.findKey({code});
    return causaliTable.fieldByName(QStringLiteral("Descrizione")).asString();
}

bool RowDeskData::carryForwardDone()
{
    movimentiTable.open();
    const bool found =
        movimentiTable.findKey({headerWork.value(QStringLiteral("Cassa")), 0,
                                headerWork.value(QStringLiteral("DataRegistrazione"))});
    movimentiTable.close();
    return found;
}

void RowDeskData::proposeCarriedBalances()
{
    if (m_balancesProposed)
        return;
    m_balancesProposed = true;
    const std::optional<suite::CarriedBalances> carried = suite::lastClosingBalances(
        m_screen->desk(), headerWork.fieldByName(QStringLiteral("DataRegistrazione")).asDate());
    if (!carried)
        return;
    const Table::Batch batch(colonneWork);
    colonneWork.open();
    for (colonneWork.first(); !colonneWork.eof(); colonneWork.next()) {
        const double balance = carried->balances.value(
            colonneWork.fieldByName(QStringLiteral("Colonna")).asString().trimmed());
        if (balance == 0.0)
            continue;
        colonneWork.edit();
        colonneWork.setValue(QStringLiteral("ColonnaEntrata"), balance > 0 ? balance : 0.0);
        colonneWork.setValue(QStringLiteral("ColonnaUscita"), balance < 0 ? -balance : 0.0);
        colonneWork.post();
    }
    colonneWork.first();
}

bool RowDeskData::columnsMoved()
{
    return !readMovements().columnRows.isEmpty();
}

void RowDeskData::editFirstColumnRow()
{
    colonneWork.first();
    colonneWork.edit();
}

void RowDeskData::storeColumnRow()
{
    colonneWork.post();
}

void RowDeskData::storeChangedColumnRow()
{
    if (colonneWork.isEditing() && colonneWork.isModified())
        colonneWork.post();
}

std::optional<QString> RowDeskData::setAgent(const QString &code)
{
    Table &header = headerWork;
    if (code.isEmpty()) {
        header.setValue(QStringLiteral("Agente"), QString());
        return std::nullopt;
    }
    produttoriTable.open();
    std::optional<QString> name;
    // A code that is no whole number was refused when the box stored it.
    if (produttoriTable.findKey({code.toInt()})) {
        header.setValue(QStringLiteral("Agente"),
                        produttoriTable.fieldByName(QStringLiteral("Codice")).asString());
        name = produttoriTable.fieldByName(QStringLiteral("Nominativo")).asString();
        header.setValue(QStringLiteral("AliR"), WithholdingRate);
        header.setValue(
            QStringLiteral("ImpR"),
            numberToText(produttoriTable.fieldByName(QStringLiteral("Ritenuta")).asFloat()));
    } else {
        header.setValue(QStringLiteral("Agente"), QString());
    }
    produttoriTable.close();
    return name;
}

// --- row rules -------------------------------------------------------------------------------

void RowDeskData::onHeaderNewRecord(Table &t)
{
    m_screen->setReasonPending(true);
    const int desk = m_screen->desk();
    const int next = m_nextNumber != 0 ? m_nextNumber : suite::nextRegistrationNumber(desk);
    m_nextNumber = 0;
    const QDate date = m_nextDate.isValid() ? m_nextDate : suite::workingDate(desk);
    m_nextDate = QDate();
    t.setValue(QStringLiteral("NumeroRegistrazione"), next);
    t.setValue(QStringLiteral("DataRegistrazione"), date);
    t.setValue(QStringLiteral("Cassa"), desk);
    Q_EMIT registrationShown(formatNumber(next, QStringLiteral("00000")), date);
    emptySettlementTables();
}

// The agent is an agent's code: a text that is no whole number never reaches the header, however
// the box is left or its text stored.
void RowDeskData::setHeaderAgentText(Field &field, const QString &text)
{
    const QString code = text.trimmed();
    bool isNumber = false;
    code.toInt(&isNumber);
    if (!code.isEmpty() && !isNumber)
        throw StoreError(QStringLiteral("'%1' non è un valore intero valido").arg(code),
                         StoreError::Kind::Conversion);
    field.setValue(code);
}

void RowDeskData::onColonnaNewRecord(Table &t)
{
    // The header's key: the registration's number and date are never read back from the screen.
    for (const char *field : {"NumeroRegistrazione", "DataRegistrazione"})
        t.setValue(QString::fromLatin1(field), headerWork.value(QString::fromLatin1(field)));
    t.setValue(QStringLiteral("Cassa"), m_screen->desk());
    t.setValue(QStringLiteral("Polizza"), QStringLiteral("00000000"));
    t.setValue(QStringLiteral("Quietanza"), QStringLiteral("0000000000"));
}

bool RowDeskData::colonnaBeforePost(Table &t)
{
    t.setValue(QStringLiteral("DescrizioneOperazione"), m_screen->descriptionText());
    t.setValue(QStringLiteral("CausaleMastrino"), m_screen->reasonText());
    t.setValue(QStringLiteral("SaldoColonna"),
               t.fieldByName(QStringLiteral("ColonnaEntrata")).asFloat() -
                   t.fieldByName(QStringLiteral("ColonnaUscita")).asFloat());
    return true;
}

void RowDeskData::setColonnaEntrataText(Field &field, const QString &text)
{
    field.setValue(amountFromText(text));
}

void RowDeskData::setColonnaUscitaText(Field &field, const QString &text)
{
    field.setValue(amountFromText(text));
}

// --- posting ---------------------------------------------------------------------------------

void RowDeskData::giveChange(double change)
{
    settlement::giveSquaringAsChange(drawerWork, change);
}

void RowDeskData::openNextRegistration(const posting::PostedRegistration &posted,
                                       const std::function<void()> &beforeLayout)
{
    // After a carry forward the counter did not move: the next number is read.
    Transaction workTables(FondoDatLocale);
    if (beforeLayout)
        beforeLayout();
    layOutNextRegistration(posted.number != 0 ? posted.number + 1 : 0, posted.date);
    workTables.commit();
}

posting::Registration RowDeskData::readMovements()
{
    posting::Registration r;
    r.columnRows = m_movedColumns.get([this] {
        QList<posting::ColumnRow> moved;
        static const QStringList fields{"ColonnaEntrata", "ColonnaUscita",  "Colonna",
                                        "Polizza",        "Quietanza",      "DescrizioneOperazione",
                                        "Spef",           "CausaleMastrino"};
        // The stored rows: the screen's cursor stays where it is.
        for (const Table::Row &row : colonneWork.rows(fields)) {
            // an amount never typed is 0
            const double entry = row[0].toDouble(), exit = row[1].toDouble();
            if (entry == 0.0 && exit == 0.0)
                continue;
            moved.append({row[2].toString(), row[3].toString(), row[4].toString(),
                          row[5].toString(), entry, exit, row[6].toString(), row[7].toString()});
        }
        return moved;
    });
    r.settlement = m_settlement.read();
    r.euroRate = m_screen->settlement()->euroRate();
    r.total = posting::columnsBalance(r);
    // The key as the header row holds it: the cash rules read the year and the carry-forward.
    if (headerWork.isOpen()) {
        r.desk = headerWork.fieldByName(QStringLiteral("Cassa")).asInteger();
        r.date = headerWork.fieldByName(QStringLiteral("DataRegistrazione")).asDate();
        r.shownNumber = headerWork.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger();
        r.carryForward = r.shownNumber == 0;
    }
    return r;
}

// The registration as the work tables hold it: the header, the moved column rows, the settlement.
posting::Registration RowDeskData::composeRegistration()
{
    Table &header = headerWork;
    header.open();
    colonneWork.open();
    colonneWork.checkBrowseMode(); // saves a changed pending row, drops an untouched one
    settlement::saveSettlementRows(m_settlement);

    // What was read for the squaring, unless saving the rows changed it.
    posting::Registration r = readMovements();
    // The header's fields come from its row, not from what the read reads: stored after it.
    header.post();
    settlement::takeHeaderFields(r, header);
    return r;
}

// The new header empties the settlement tables (its new-record rule) and shows nextNumber.
void RowDeskData::layOutNextRegistration(int nextNumber, const QDate &nextDate)
{
    const Table::Batch batch(headerWork);
    headerWork.emptyTable();
    m_nextNumber = nextNumber;
    m_nextDate = nextDate;
    headerWork.append();
    buildColumnList();
}

} // namespace desk::rowdesk
