// PostgreSQL books no workstation can quietly rewrite: after deskadmin init (run as the books'
// owner) the workstations' role changes no table of the books itself, reads no signature key,
// and still posts, reverses, links the ledger and records closings through the books' functions;
// the seals' signatures name a registration rewritten with its unkeyed chain made again, and the
// check names a right the role should not hold. Run on the throw-away server only.

#include "closedesk/RecordedClosing.h"
#include "closedesk/RecordedPeriodClosing.h"
#include "ledger/LedgerEntryData.h"
#include "posting/BooksRegistration.h"
#include "posting/RegistrationPosting.h"
#include "posting/RegistrationSeal.h"
#include "posting/Reversal.h"
#include "runtime/store/Database.h"
#include "runtime/store/PostingFunction.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/WorkingDay.h"
#include "tests/support/Registrations.h"
#include "tests/support/TempAliases.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <utility>

using namespace desk::store;
using desk::test::TempAliases;

namespace {

const QDate WorkingDay(2024, 12, 14);

struct Outcome
{
    int exitCode = -1;
    QString out;
};

Outcome runDeskAdmin(const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(DESKADMIN_PATH), args);
    Outcome outcome;
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        outcome.exitCode = process.exitCode();
    outcome.out =
        QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return outcome;
}

// A cash entry with a cheque of 5,00 in its settlement, so that the cheques' rows are written too.
desk::posting::Registration cashEntry(double amount)
{
    desk::posting::Registration r = desk::test::registrations::cashEntry(amount);
    r.settlement.drawer.cashEuro = amount - 5.0;
    r.settlement.drawer.chequesEuro = 5.0;
    r.settlement.cheques << desk::posting::Cheque{
        "03069", "01234", "000000123456", "B", WorkingDay, "BANCA", "FILIALE", 0.0, 5.0};
    return r;
}

int count(const QString &sql)
{
    const QVariantList row = Database::of(FondoDat).readRow(sql);
    return row.isEmpty() ? -1 : row[0].toInt();
}

// Books on the test server with a workstations' role of their own, set up by deskadmin init.
class WorkstationBooks
{
public:
    WorkstationBooks()
    {
        aliases.addAgency();
        aliases.exec(FondoDat, QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
        setAlias(QStringLiteral("WORKSTATION_ROLE"), role);
        init();
    }
    ~WorkstationBooks()
    {
        asAdministrator();
        try {
            aliases.exec(FondoDat, QStringLiteral("DROP OWNED BY %1").arg(role));
            aliases.exec(FondoDat, QStringLiteral("DROP ROLE %1").arg(role));
        } catch (const StoreError &) {
            // a role left on the throw-away server does no harm
        }
    }

    void init()
    {
        asAdministrator();
        const Outcome outcome = runDeskAdmin({QStringLiteral("init")});
        if (outcome.exitCode != 0 || !outcome.out.contains(role))
            qFatal("deskadmin init: %s", qPrintable(outcome.out));
    }
    Outcome check()
    {
        asAdministrator();
        return runDeskAdmin({QStringLiteral("check")});
    }
    void asWorkstation() { setAlias(QStringLiteral("USER"), role); }
    void asAdministrator()
    {
        setAlias(QStringLiteral("USER"), qEnvironmentVariable("DESK_TEST_PG_USER"));
    }

    // Five registrations of desk 1 and two closings of the day, by the workstation.
    void workADay()
    {
        asWorkstation();
        for (int i = 1; i <= 5; ++i)
            desk::posting::postRegistration(cashEntry(10.0 + i));
        for (int closing = 0; closing < 2; ++closing)
            desk::closedesk::RecordedClosing::record(1, WorkingDay, desk::closedesk::DrawerCount());
    }

    TempAliases aliases{TempAliases::Engine::Postgres};
    const QString role =
        QStringLiteral("desk_cassa_%1").arg(QRandomGenerator::global()->bounded(1000000));

private:
    void setAlias(const QString &key, const QString &value)
    {
        Database::closeAll();
        QSettings ini(aliases.folder() + QStringLiteral("/aliases.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FondoDat/") + key, value);
        ini.sync();
    }
};

// The first line of the check's errors, all of them.
QStringList errorsOf(const Outcome &check)
{
    return check.out.split(QLatin1Char('\n')).filter(QStringLiteral("  ERRORE "));
}

} // namespace

class WorkstationRoleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!TempAliases::postgresAvailable())
            QSKIP("PostgreSQL: nessun server di prova disponibile, casi saltati");
    }

    // Every direct change of a table of the books, and every read of the key or run of the
    // owner's own functions, is refused to the workstations' role; the books stay as they were.
    void directChangesAreRefused_data()
    {
        QTest::addColumn<QString>("statement");
        const QStringList changes{
            "UPDATE Movimenti SET TotaleOperazione = 0",
            "DELETE FROM Movimenti",
            "UPDATE Movimenti SET Stornato = true",
            "UPDATE Colonne SET ColonnaEntrata = 0",
            "DELETE FROM Colonne",
            "UPDATE Titoli SET Premio = 0",
            "DELETE FROM Titoli",
            "UPDATE Finanziario SET ContanteEuro = 0",
            "DELETE FROM Finanziario",
            "UPDATE Assegni SET ImportoEuro = 0",
            "DELETE FROM Assegni",
            "UPDATE PagamentiCarta SET UltimeCifre = '0000'",
            "DELETE FROM PagamentiCarta",
            "INSERT INTO PagamentiCarta (Cassa, NumeroRegistrazione, DataRegistrazione, Importo) "
            "VALUES (1, 1, '2024-12-14', 5)",
            "UPDATE Coge SET ImportoEntrata = 0",
            "DELETE FROM Coge",
            "UPDATE SigilliRegistrazioni SET Sigillo = NULL",
            "DELETE FROM SigilliRegistrazioni",
            "UPDATE SigilliChiusure SET Firma = NULL",
            "DELETE FROM SigilliChiusure",
            "UPDATE Chiusure SET ContanteEuroContato = 0",
            "DELETE FROM Chiusure",
            "UPDATE IntestazioneAgenzia SET NumRegCassa1 = 0",
            "UPDATE IntestazioneAgenzia SET DataDiLavoro = '2024-12-15'",
            "DELETE FROM IntestazioneAgenzia",
            "TRUNCATE Movimenti",
            "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, DataRegistrazione) VALUES (1, 6, "
            "'2024-12-14')",
            "INSERT INTO SigilliRegistrazioni (Cassa, Progressivo) VALUES (1, 6)",
            "SELECT NumRegCassa1 FROM IntestazioneAgenzia FOR UPDATE",
            "SELECT Chiave FROM ChiaveFirme",
            "SELECT desk_signature('0', 1)",
            "SELECT desk_seal_registration(1, 6, '2024-12-14', '[]')"};
        for (const QString &change : changes)
            QTest::newRow(qPrintable(change)) << change;
    }
    void directChangesAreRefused()
    {
        QFETCH(QString, statement);
        if (!m_shared) {
            m_shared = std::make_unique<WorkstationBooks>();
            m_shared->workADay();
        }
        m_shared->asWorkstation();
        try {
            Database::of(FondoDat).exec(statement);
            QFAIL("the workstations' role changed the books");
        } catch (const StoreError &e) {
            QVERIFY2(e.kind() == StoreError::Kind::WriteRefused, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("permission denied")),
                     qPrintable(e.message()));
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Stornato")), 0);
        QCOMPARE(count(QStringLiteral("SELECT SUM(NumRegCassa1) FROM IntestazioneAgenzia")), 5);
        // Five registrations and the links of the two closings.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SigilliRegistrazioni WHERE Firma IS "
                                      "NOT NULL")),
                 7);
    }

    // The programs' own work under the workstations' role: postings, the ledger link, a
    // reversal with its mirrored ledger entry, closings, the next day opened (refused by the
    // books' function while the day is open or for an earlier date), a posting and a reversal on
    // it; then the books check clean, every seal of version 2 and signed.
    void programsWorkUnderTheRole()
    {
        m_shared.reset();
        WorkstationBooks books;
        books.workADay();
        {
            desk::ledger::LedgerEntryData entry;
            entry.startEntry(1, 2, WorkingDay, 12.0, 0.0, QString());
            entry.setAccount(QStringLiteral("20010012"));
            // As the reason's box writes it: a code the books' reasons need not hold.
            entry.entry().setValue(QStringLiteral("Causale"), QStringLiteral("VS"));
            entry.postLedgerEntry();
        }
        const auto original = desk::posting::readBooksRegistration(1, 2, WorkingDay);
        QVERIFY(original);
        QCOMPARE(original->ledger.size(), 1);
        const auto reversal = desk::posting::postReversal(desk::posting::reversalOf(*original, 1));
        QCOMPARE(reversal.number, 6);
        QCOMPARE(reversal.date, WorkingDay);
        const QDate nextDay = WorkingDay.addDays(1);
        const auto openNextDay = [](const QDate &date) {
            callBooksFunction(Database::of(FondoDat), NextDayFunction, {1, date});
        };
        // Registration 6 is after the day's closings: the day is open.
        QVERIFY_THROWS_EXCEPTION(StoreError, openNextDay(nextDay));
        desk::closedesk::RecordedClosing::record(1, WorkingDay, desk::closedesk::DrawerCount());
        QVERIFY_THROWS_EXCEPTION(StoreError, openNextDay(WorkingDay));
        QCOMPARE(desk::suite::workingDate(1), WorkingDay);
        // A ledger entry of a registration the books do not hold is refused.
        {
            desk::ledger::LedgerEntryData entry;
            entry.startEntry(1, 99, WorkingDay, 0.0, 0.0, QString());
            QVERIFY_THROWS_EXCEPTION(StoreError, entry.postLedgerEntry());
        }
        const desk::suite::WorkingDayMove move = desk::suite::openNextWorkingDay(1, nextDay);
        QVERIFY2(move.moved(), qPrintable(move.refusal));
        for (int desk : {1, 2, 3})
            QCOMPARE(desk::suite::workingDate(desk), nextDay);
        QCOMPARE(desk::suite::workingDate(4), QDate(2024, 12, 4));
        // A registration typed on the day left goes to the new one, and is reversed there.
        const auto posted = desk::posting::postRegistration(cashEntry(20.0));
        QCOMPARE(posted.number, 7);
        QCOMPARE(posted.date, nextDay);
        const auto onNextDay = desk::posting::readBooksRegistration(1, 7, nextDay);
        QVERIFY(onNextDay);
        const auto secondReversal =
            desk::posting::postReversal(desk::posting::reversalOf(*onNextDay, 1));
        QCOMPARE(secondReversal.number, 8);
        QCOMPARE(secondReversal.date, nextDay);

        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Stornato AND "
                                      "NumeroRegistrazione IN (2, 7)")),
                 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Movimenti WHERE Storno AND "
                                      "NumeroRegistrazione IN (6, 8)")),
                 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Coge WHERE NumeroRegistrazione IN "
                                      "(2, 6)")),
                 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Chiusure")), 3);
        // Eight registrations, the ledger entry's own link and the three closings' links.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SigilliRegistrazioni WHERE "
                                      "Versione = 2 AND VersioneFirma = 1 AND length(Firma) = 64")),
                 12);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SigilliRegistrazioni WHERE "
                                      "NumeroRegistrazione < 0")),
                 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SigilliChiusure WHERE Versione = %1 "
                                      "AND VersioneFirma = 1 AND length(Firma) = 64")
                           .arg(desk::store::ClosingSealVersion)),
                 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Chiusure WHERE SigilloTesta IS NULL")),
                 0);
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
        // December closed once its last day is and the desk is in January: through the books'
        // function, in its own chain, signed.
        desk::closedesk::RecordedClosing::record(1, nextDay, desk::closedesk::DrawerCount());
        const desk::suite::WorkingDayMove january =
            desk::suite::openNextWorkingDay(1, QDate(2025, 1, 2));
        QVERIFY2(january.moved(), qPrintable(january.refusal));
        const desk::closedesk::PeriodRecording december =
            desk::closedesk::RecordedPeriodClosing::record(
                1, desk::closedesk::PeriodClosing::Kind::Month, WorkingDay);
        QVERIFY2(december.closing, qPrintable(december.refusal));
        QCOMPARE(december.closing->lastRegistration, 8);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SigilliChiusurePeriodo WHERE Versione "
                                      "= %1 AND VersioneFirma = 1 AND length(Firma) = 64")
                           .arg(desk::store::ClosingSealVersion)),
                 1);
        const Outcome check = books.check();
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));
        QVERIFY2(check.out.contains(QStringLiteral("firme dei sigilli")), qPrintable(check.out));
        QVERIFY2(check.out.contains(books.role + QStringLiteral(": nessuna tabella")),
                 qPrintable(check.out));
    }

    // Card payments posted and refunded under the workstations' role: the books' functions
    // write the card rows and the terminal's row, and the books check clean.
    void cardsUnderTheRole()
    {
        m_shared.reset();
        WorkstationBooks books;
        books.aliases.insert(QStringLiteral("TerminaliPos"), {{"Terminale", "30041527"},
                                                              {"ABI", "3069"},
                                                              {"CAB", "12000"},
                                                              {"NumeroCC", "000010045617"},
                                                              {"Cassa", 1}});
        books.asWorkstation();
        desk::posting::Registration paid = desk::test::registrations::cashEntry(40.0);
        paid.settlement.drawer.cashEuro = 0.0;
        paid.settlement.cards = {desk::test::registrations::card("VISA", "30041527", 40.0, "0042")};
        paid.settlement.cardsEuro = 40.0;
        QCOMPARE(desk::posting::postRegistration(paid).number, 1);
        desk::posting::Reversal reversal =
            desk::posting::reversalOf(*desk::posting::readBooksRegistration(1, 1, WorkingDay), 1);
        reversal.registration.settlement.cards[0].operation = QStringLiteral("R1");
        reversal.registration.settlement.cards[0].approval = QStringLiteral("RA1");
        QCOMPARE(desk::posting::postReversal(reversal).number, 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PagamentiCarta")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Finanziario WHERE CausaleMastrino = "
                                      "'CART' AND ABICAB = '306912000'")),
                 2);
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
        const Outcome check = books.check();
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    }

    // A new workstation runs deskadmin init under the role: it gets its own work tables, the
    // books are left to their owner, and its first posting goes through.
    void workstationInitMakesItsWorkTables()
    {
        m_shared.reset();
        WorkstationBooks books;
        books.asWorkstation();
        const QString workFolder = books.aliases.folder() + QStringLiteral("/postazione");
        {
            QSettings ini(books.aliases.folder() + QStringLiteral("/aliases.ini"),
                          QSettings::IniFormat);
            ini.setValue(QStringLiteral("FondoDatLocale/PATH"), workFolder);
        }
        const Outcome outcome = runDeskAdmin({QStringLiteral("init")});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.out));
        QVERIFY2(outcome.out.contains(QStringLiteral("FondoDatLocale: create MovimentiTmp")),
                 qPrintable(outcome.out));
        QVERIFY2(outcome.out.contains(QStringLiteral("amministratore")), qPrintable(outcome.out));
        QVERIFY(QFileInfo::exists(workFolder + QStringLiteral("/FondoDatLocale.sqlite")));
        QCOMPARE(desk::posting::postRegistration(cashEntry(20.0)).number, 1);
        const Outcome check = books.check();
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    }

    // A copy restored over the books leaves the role exactly the rights init gave it: it still
    // reads and posts, and may not sign or write a seal itself.
    void restoreKeepsTheRoleRights()
    {
        m_shared.reset();
        WorkstationBooks books;
        books.workADay();
        books.asAdministrator();
        const QString copy = books.aliases.folder() + QStringLiteral("/copia.dump");
        const Outcome backup = runDeskAdmin({QStringLiteral("backup"), copy});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.out));
        const Outcome restore = runDeskAdmin({QStringLiteral("restore"), copy});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.out));
        const Outcome check = books.check();
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));
        books.asWorkstation();
        QCOMPARE(desk::posting::postRegistration(cashEntry(30.0)).number, 6);
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::of(FondoDat).readRow(QStringLiteral(
                                                 "SELECT desk_signature('falso', 1)")));
    }

    // A registration (or a closing) changed by someone who can write the tables, with its
    // unkeyed chain made again by hand so that the seals hold: only the signatures tell, and the
    // check names where the rewriting began. The registrations rewritten come after the day's
    // closings, whose recorded chain head would name a rewriting of those they cover.
    void rewrittenChainIsNamedByItsSignature_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("named");
        QTest::newRow("registrazione")
            << false
            << QStringLiteral("cassa 1 n. 6 del 14/12/2024: la firma del sigillo non è valida: "
                              "righe e sigilli riscritti senza la chiave delle firme (non valide "
                              "anche le 2 firme che seguono)");
        QTest::newRow("chiusura") << true
                                  << QStringLiteral("cassa 1 chiusura n. 1: la firma del sigillo "
                                                    "non è valida");
    }
    void rewrittenChainIsNamedByItsSignature()
    {
        m_shared.reset();
        QFETCH(bool, closing);
        QFETCH(QString, named);
        WorkstationBooks books;
        books.workADay();
        books.asAdministrator();
        if (closing) {
            books.aliases.exec(FondoDat, QStringLiteral("UPDATE Chiusure SET ContanteEuroContato "
                                                        "= 1000 WHERE NumeroChiusura = 1"));
            QString previous;
            for (int number = 1; number <= 2; ++number) {
                const QString seal = desk::posting::sealOf(
                    previous,
                    desk::posting::sealHeader(number, false, desk::store::ClosingSealVersion) +
                        desk::posting::sealedRowsText(
                            QStringLiteral("Chiusure"),
                            QStringLiteral("Cassa = ? AND NumeroChiusura = ?"), {1, number},
                            desk::store::ClosingSealVersion));
                Database::of(FondoDat).write(
                    QStringLiteral("UPDATE SigilliChiusure SET SigilloPrecedente = ?, Sigillo = ? "
                                   "WHERE Cassa = 1 AND NumeroChiusura = ?"),
                    {previous.isEmpty() ? QVariant() : QVariant(previous), seal, number});
                previous = seal;
            }
        } else {
            books.asWorkstation();
            for (int i = 6; i <= 8; ++i)
                desk::posting::postRegistration(cashEntry(10.0 + i));
            books.asAdministrator();
            for (const char *table : {"Movimenti SET TotaleOperazione",
                                      "Colonne SET ColonnaEntrata", "Finanziario SET ContanteEuro"})
                books.aliases.exec(FondoDat, QStringLiteral("UPDATE %1 = 95 WHERE "
                                                            "NumeroRegistrazione = 6")
                                                 .arg(QLatin1String(table)));
            // Each registration's link, after the links of the day's closings.
            const auto linkOf = [](int number) {
                const QVariantList link = Database::of(FondoDat).readRow(
                    QStringLiteral("SELECT Progressivo, SigilloPrecedente FROM "
                                   "SigilliRegistrazioni WHERE Cassa = 1 AND "
                                   "NumeroRegistrazione = ?"),
                    {number});
                return !link.isEmpty() ? std::pair{link[0].toInt(), link[1].toString()}
                                       : std::pair{0, QString()};
            };
            QString previous = linkOf(6).second;
            QVERIFY(!previous.isEmpty());
            for (int number = 6; number <= 8; ++number) {
                const int sequence = linkOf(number).first;
                const QString seal = desk::posting::sealOf(
                    previous, desk::posting::sealHeader(sequence, false) +
                                  desk::posting::sealedText({1, number, WorkingDay}));
                Database::of(FondoDat).write(
                    QStringLiteral("UPDATE SigilliRegistrazioni SET SigilloPrecedente = ?, "
                                   "Sigillo = ? WHERE Cassa = 1 AND Progressivo = ?"),
                    {previous, seal, sequence});
                previous = seal;
            }
        }
        QVERIFY(desk::posting::verifySeals(1).faults.isEmpty());
        const Outcome check = books.check();
        QCOMPARE(check.exitCode, 1);
        const QStringList errors = errorsOf(check);
        QVERIFY2(errors.size() == 1 && errors.first().contains(named), qPrintable(check.out));
    }

    // A right the workstations' role should not hold is named by the check; deskadmin init
    // takes it away again.
    void rightsBeyondTheProgramsAreNamed_data()
    {
        QTest::addColumn<QString>("grant");
        QTest::addColumn<QString>("named");
        QTest::newRow("nessuno") << QString() << QString();
        QTest::newRow("UPDATE Colonne") << "GRANT UPDATE ON Colonne TO %1"
                                        << "tabella Colonne: il ruolo delle postazioni %1 "
                                           "può UPDATE";
        QTest::newRow("DELETE Movimenti") << "GRANT DELETE ON Movimenti TO %1"
                                          << "tabella Movimenti: il ruolo delle postazioni "
                                             "%1 può DELETE";
        QTest::newRow("contatore")
            << "GRANT UPDATE (NumRegCassa1) ON IntestazioneAgenzia TO %1"
            << "tabella IntestazioneAgenzia: il ruolo delle postazioni %1 può UPDATE";
        QTest::newRow("INSERT sigilli")
            << "GRANT INSERT, TRUNCATE ON SigilliRegistrazioni TO %1"
            << "tabella SigilliRegistrazioni: il ruolo delle postazioni %1 può INSERT, TRUNCATE";
        QTest::newRow("chiave") << "GRANT SELECT ON ChiaveFirme TO %1"
                                << "tabella ChiaveFirme: il ruolo delle postazioni %1 vi accede";
        QTest::newRow("firma") << "GRANT EXECUTE ON FUNCTION desk_signature(text, integer) TO %1"
                               << "funzione desk_signature(text, integer): il ruolo delle "
                                  "postazioni %1 può eseguirla";
        QTest::newRow("superutente") << "ALTER ROLE %1 SUPERUSER"
                                     << "il ruolo delle postazioni %1 è un superutente";
    }
    void rightsBeyondTheProgramsAreNamed()
    {
        m_shared.reset();
        QFETCH(QString, grant);
        QFETCH(QString, named);
        WorkstationBooks books;
        if (!grant.isEmpty())
            books.aliases.exec(FondoDat, grant.arg(books.role));
        const Outcome check = books.check();
        const QStringList errors = errorsOf(check);
        if (named.isEmpty()) {
            QVERIFY2(check.exitCode == 0 && errors.isEmpty(), qPrintable(check.out));
            return;
        }
        QCOMPARE(check.exitCode, 1);
        const bool superuser = grant.startsWith(QLatin1String("ALTER ROLE"));
        // A superuser may change every table: each is named after the role itself.
        QVERIFY2(errors.filter(named.arg(books.role)).size() == 1 &&
                     (superuser || errors.size() == 1),
                 qPrintable(check.out));
        if (superuser)
            books.aliases.exec(FondoDat,
                               QStringLiteral("ALTER ROLE %1 NOSUPERUSER").arg(books.role));
        books.init();
        const Outcome again = books.check();
        QVERIFY2(again.exitCode == 0, qPrintable(again.out));
    }

private:
    std::unique_ptr<WorkstationBooks> m_shared;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    WorkstationRoleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workstationrole.moc"
