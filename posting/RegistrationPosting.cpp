#include "RegistrationPosting.h"

#include "PostingRules.h"
#include "RegistrationCheck.h"
#include "RegistrationSeal.h"
#include "Reversal.h"

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/RegistrationKey.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace desk::posting {

using store::FondoDat;
using store::Table;
using suite::RegistrationKey;

namespace {

// A date never typed is stored empty.
QVariant dateOrEmpty(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The shared tables of one posting, each row appended and stored at once under the key.
class BooksWriter
{
public:
    // Every table of the books must be there, whatever this registration writes: books missing
    // one are refused before a row is written.
    explicit BooksWriter(const RegistrationKey &key) : m_key(key)
    {
        for (Table *table : {&m_movimenti, &m_colonne, &m_titoli, &m_finanziario, &m_assegni})
            table->openForAppend();
    }

    // reversing: the header of a reversal (Storno).
    void header(const Registration &r, bool reversing = false);
    void columnRow(const ColumnRow &row);
    // The bill's Titoli row; its column rows come before it.
    void bill(const PremiumBill &bill, const QString &payer, const QDate &collectionDate,
              const QString &r23 = QString());
    void settlement(const Settlement &settlement);
    // A reversal's parts beyond its registration: the bills written again, the ledger entries
    // mirrored, and the original marked Stornato, only where it is still not.
    void returnedBill(const BillRow &bill);
    void ledgerEntry(const LedgerEntry &entry);
    void markReversed(const BooksRegistration &original);

private:
    void keyed(Table &table);

    const RegistrationKey m_key;
    Table m_movimenti{FondoDat, QStringLiteral("Movimenti.db")};
    Table m_colonne{FondoDat, QStringLiteral("Colonne.db")};
    Table m_titoli{FondoDat, QStringLiteral("Titoli.DB")};
    Table m_finanziario{FondoDat, QStringLiteral("Finanziario.db")};
    Table m_assegni{FondoDat, QStringLiteral("Assegni.db")};
    // Opened by the first ledger entry: a registration without any needs no ledger.
    Table m_coge{FondoDat, QStringLiteral("Coge.DB")};
};

void BooksWriter::keyed(Table &table)
{
    table.append();
    suite::SetRegistrationKey(table, m_key);
}

void BooksWriter::header(const Registration &r, bool reversing)
{
    keyed(m_movimenti);
    const QList<std::pair<const char *, QString>> texts{
        {"Agente", r.agent},     {"Zona", r.zone}, {"CausaleMastrino", r.reason},
        {"CausaleC", r.reasonC}, {"ImpR", r.impR}, {"AliR", r.aliR}};
    for (const auto &[field, value] : texts)
        m_movimenti.setValue(QString::fromLatin1(field), value);
    store::Field description = m_movimenti.fieldByName(QStringLiteral("DescrizioneOperazione"));
    description.setValue(r.description.left(description.def().size));
    m_movimenti.setValue(QStringLiteral("TotaleOperazione"), r.total);
    m_movimenti.setValue(QStringLiteral("DataOperazione"), QDate::currentDate());
    m_movimenti.setValue(QStringLiteral("OraOperazione"), QTime::currentTime());
    m_movimenti.setValue(QStringLiteral("Storno"), reversing);
    m_movimenti.setValue(QStringLiteral("Stornato"), false);
    m_movimenti.post();
}

void BooksWriter::columnRow(const ColumnRow &row)
{
    keyed(m_colonne);
    m_colonne.setValue(QStringLiteral("Colonna"), row.column);
    m_colonne.setValue(QStringLiteral("Polizza"), row.policy);
    m_colonne.setValue(QStringLiteral("Quietanza"), row.bill);
    m_colonne.setValue(QStringLiteral("DescrizioneOperazione"), row.description);
    m_colonne.setValue(QStringLiteral("ColonnaEntrata"), row.entry);
    m_colonne.setValue(QStringLiteral("ColonnaUscita"), row.exit);
    m_colonne.setValue(QStringLiteral("Spef"), row.spef);
    m_colonne.setValue(QStringLiteral("CausaleMastrino"), row.reason);
    m_colonne.post();
}

void BooksWriter::bill(const PremiumBill &bill, const QString &payer, const QDate &collectionDate,
                       const QString &r23)
{
    keyed(m_titoli);
    m_titoli.setValue(QStringLiteral("Polizza"), bill.policy);
    m_titoli.setValue(QStringLiteral("Quietanza"), bill.bill);
    m_titoli.setValue(QStringLiteral("Ramo"), bill.branch);
    m_titoli.setValue(QStringLiteral("Scadenza"), dateOrEmpty(bill.due));
    m_titoli.setValue(QStringLiteral("Zona"), bill.zone);
    m_titoli.setValue(QStringLiteral("DataIncasso"), dateOrEmpty(collectionDate));
    m_titoli.setValue(QStringLiteral("Premio"), bill.premium);
    m_titoli.setValue(QStringLiteral("Mora"), bill.lateFee);
    m_titoli.setValue(QStringLiteral("NumeroIP"), bill.ipNumber);
    m_titoli.setValue(QStringLiteral("Cognome"), payer);
    m_titoli.setValue(QStringLiteral("Esito"), bill.outcome);
    m_titoli.setValue(QStringLiteral("R23"), r23);
    m_titoli.post();
}

void BooksWriter::settlement(const Settlement &settlement)
{
    const Drawer &drawer = settlement.drawer;
    if (!drawer.isEmpty()) {
        const QDate today = QDate::currentDate();
        keyed(m_finanziario);
        m_finanziario.setValue(QStringLiteral("ABICAB"), QStringLiteral("000000001"));
        m_finanziario.setValue(QStringLiteral("NumeroCC"), QStringLiteral("00000000000000000000"));
        m_finanziario.setValue(QStringLiteral("Ragioneria"), 1);
        m_finanziario.setValue(QStringLiteral("CausaleMastrino"), m_key.reason);
        m_finanziario.setValue(QStringLiteral("DataValuta"), today);
        m_finanziario.setValue(QStringLiteral("DataEC"), today);
        m_finanziario.setValue(QStringLiteral("ContanteLire"), drawer.cashLire);
        m_finanziario.setValue(QStringLiteral("ContanteEuro"), drawer.cashEuro);
        m_finanziario.setValue(QStringLiteral("AssegnoLire"), drawer.chequesLire);
        m_finanziario.setValue(QStringLiteral("AssegnoEuro"), drawer.chequesEuro);
        m_finanziario.post();
    }
    // Every transfer is the agency's own cash (Ragioneria 1).
    for (const BankTransfer &transfer : settlement.transfers) {
        keyed(m_finanziario);
        m_finanziario.setValue(QStringLiteral("ABICAB"), transfer.abiCab);
        m_finanziario.setValue(QStringLiteral("NumeroCC"), transfer.account);
        m_finanziario.setValue(QStringLiteral("DataValuta"), dateOrEmpty(transfer.valueDate));
        m_finanziario.setValue(QStringLiteral("DataEC"), dateOrEmpty(transfer.statementDate));
        m_finanziario.setValue(QStringLiteral("Ragioneria"), 1);
        m_finanziario.setValue(QStringLiteral("CausaleMastrino"), m_key.reason);
        m_finanziario.setValue(QStringLiteral("ContanteEuro"), transfer.amountEuro);
        for (const char *field : {"ContanteLire", "AssegnoLire", "AssegnoEuro"})
            m_finanziario.setValue(QString::fromLatin1(field), 0.0);
        m_finanziario.post();
    }
    for (const Cheque &cheque : settlement.cheques) {
        keyed(m_assegni);
        m_assegni.setValue(QStringLiteral("ABI"), cheque.abi);
        m_assegni.setValue(QStringLiteral("CAB"), cheque.cab);
        m_assegni.setValue(QStringLiteral("NumeroAssegno"), cheque.number);
        m_assegni.setValue(QStringLiteral("TipoPagamento"), cheque.paymentType);
        m_assegni.setValue(QStringLiteral("DataAssegno"), dateOrEmpty(cheque.date));
        m_assegni.setValue(QStringLiteral("Banca"), cheque.bank);
        m_assegni.setValue(QStringLiteral("Filiale"), cheque.branch);
        m_assegni.setValue(QStringLiteral("ImportoLire"), cheque.amountLire);
        m_assegni.setValue(QStringLiteral("ImportoEuro"), cheque.amountEuro);
        m_assegni.setValue(QStringLiteral("FlagDistinta"), QStringLiteral("0"));
        m_assegni.post();
    }
}

void BooksWriter::returnedBill(const BillRow &row)
{
    bill(row.bill, row.payer, row.collectionDate, row.r23);
}

void BooksWriter::ledgerEntry(const LedgerEntry &entry)
{
    if (!m_coge.isOpen())
        m_coge.openForAppend();
    keyed(m_coge);
    for (auto field = entry.fields.cbegin(); field != entry.fields.cend(); ++field)
        m_coge.setValue(field.key(), field.value());
    m_coge.post();
}

void BooksWriter::markReversed(const BooksRegistration &original)
{
    store::Database &db = store::Database::of(FondoDat);
    const auto stored = [&](store::FieldType type, const QVariant &value) {
        return db.toStored({QString(), type, 0}, value);
    };
    QSqlQuery &q = db.kept(QStringLiteral(
        "UPDATE Movimenti SET Stornato = :Si WHERE Cassa = :Cassa AND NumeroRegistrazione = "
        ":Numero AND DataRegistrazione = :Data AND COALESCE(Stornato, :No) = :No"));
    q.bindValue(QStringLiteral(":Si"), stored(store::FieldType::Logical, true));
    q.bindValue(QStringLiteral(":No"), stored(store::FieldType::Logical, false));
    q.bindValue(QStringLiteral(":Cassa"), original.desk);
    q.bindValue(QStringLiteral(":Numero"), original.number);
    q.bindValue(QStringLiteral(":Data"), stored(store::FieldType::Date, original.date));
    db.beforeStatement();
    db.touch();
    const bool done = q.exec();
    const QSqlError error = q.lastError();
    const int marked = q.numRowsAffected();
    q.finish();
    if (!done)
        db.fail(QStringLiteral("UPDATE Movimenti"), error);
    if (marked != 1)
        throw store::StoreError(
            QStringLiteral("La registrazione n. %1 non è più nei movimenti.").arg(original.number));
}

// The one way a registration reaches the books. reversal: the parts a reversal writes beyond its
// registration, written last under the same number and checked first against the books.
PostedRegistration post(const Registration &registration, const Reversal *reversal = nullptr)
{
    store::Transaction transaction(FondoDat);
    const int number = suite::NumberRegistration(registration.desk, registration.carryForward);
    const RegistrationKey key{registration.desk, number, registration.date, registration.reason};
    BooksWriter books(key);
    if (reversal)
        CheckUnchanged(reversal->original);
    books.header(registration, reversal != nullptr);
    VisitRows(
        registration, [&](const ColumnRow &row) { books.columnRow(row); },
        [&](const PremiumBill &bill, const PolicyPayment &policy) {
            books.bill(bill, policy.payer, registration.collectionDate);
        });
    books.settlement(registration.settlement);
    if (reversal) {
        for (const BillRow &bill : reversal->returnedBills)
            books.returnedBill(bill);
        for (const LedgerEntry &entry : reversal->ledgerEntries)
            books.ledgerEntry(entry);
        books.markReversed(reversal->original);
    }
    SealRegistration({registration.desk, number, registration.date}, SealMoment::AtPosting);
    transaction.commit();

    return {number, registration.date, registration.total,
            !reversal && !registration.carryForward && number != registration.shownNumber};
}

} // namespace

PostedRegistration PostRegistration(const Registration &registration)
{
    CheckAgreement(registration);
    return post(registration);
}

PostedRegistration PostReversal(const Reversal &reversal)
{
    CheckReversible(reversal.original, reversal.registration.desk);
    return post(reversal.registration, &reversal);
}

} // namespace desk::posting
