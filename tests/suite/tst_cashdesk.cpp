#include "runtime/frame/AgencyCheck.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/CashDesk.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"

#include <QTest>

using namespace desk::suite;
using namespace desk::frame;
using desk::store::FondoDat;
using desk::store::StoreError;
using desk::store::Table;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;

namespace {

const int Desks[] = {1, 2, 3, 4, 9};

QVariant agencyValue(const QString &field)
{
    Table agency(FondoDat, QStringLiteral("IntestazioneAgenzia"));
    agency.open();
    return agency.value(field);
}

// Another workstation changing the agency record between two calls.
void setAgencyValue(const QString &field, const QVariant &value)
{
    Table agency(FondoDat, QStringLiteral("IntestazioneAgenzia"));
    agency.open();
    agency.edit();
    agency.setValue(field, value);
    agency.post();
}

QString counterOf(int desk)
{
    return QStringLiteral("NumRegCassa%1").arg(desk);
}

void addEngineRows()
{
    QTest::addColumn<TempAliases::Engine>("engine");
    QTest::newRow("sqlite") << TempAliases::Engine::Sqlite;
    if (TempAliases::postgresAvailable())
        QTest::newRow("postgres") << TempAliases::Engine::Postgres;
}

} // namespace

class CashDeskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void nextNumberLeavesTheCounterAlone_data() { addEngineRows(); }
    void nextNumberLeavesTheCounterAlone()
    {
        QFETCH(TempAliases::Engine, engine);
        TempAliases aliases(engine);
        aliases.addAgency(1, 41);
        QCOMPARE(nextRegistrationNumber(1), 42);
        QCOMPARE(nextRegistrationNumber(1), 42);
        QCOMPARE(agencyValue("NumRegCassa1").toInt(), 41);
    }

    void advanceAddsOneToWhatTheRecordHolds_data()
    {
        QTest::addColumn<int>("desk");
        for (int desk : Desks)
            QTest::addRow("desk %d", desk) << desk;
    }
    void advanceAddsOneToWhatTheRecordHolds()
    {
        QFETCH(int, desk);
        TempAliases aliases;
        aliases.addAgency(1, 41);
        QCOMPARE(nextRegistrationNumber(desk), 42);
        setAgencyValue(counterOf(desk), 50); // posted meanwhile elsewhere
        QCOMPARE(advanceRegistrationCounter(desk), 51);
        QCOMPARE(agencyValue(counterOf(desk)).toInt(), 51);
        QCOMPARE(nextRegistrationNumber(desk), 52);
        for (int other : Desks) {
            if (other != desk)
                QCOMPARE(agencyValue(counterOf(other)).toInt(), 41);
        }
    }

    void advanceJoinsTheCallersTransaction_data()
    {
        QTest::addColumn<TempAliases::Engine>("engine");
        QTest::addColumn<bool>("commit");
        QTest::newRow("sqlite, committed") << TempAliases::Engine::Sqlite << true;
        QTest::newRow("sqlite, rolled back") << TempAliases::Engine::Sqlite << false;
        if (TempAliases::postgresAvailable()) {
            QTest::newRow("postgres, committed") << TempAliases::Engine::Postgres << true;
            QTest::newRow("postgres, rolled back") << TempAliases::Engine::Postgres << false;
        }
    }
    void advanceJoinsTheCallersTransaction()
    {
        QFETCH(TempAliases::Engine, engine);
        QFETCH(bool, commit);
        TempAliases aliases(engine);
        aliases.addAgency(2, 41);
        {
            desk::store::Transaction posting(FondoDat);
            QCOMPARE(advanceRegistrationCounter(2), 42);
            QCOMPARE(advanceRegistrationCounter(2), 43);
            if (commit)
                posting.commit();
        }
        QCOMPARE(agencyValue("NumRegCassa2").toInt(), commit ? 43 : 41);
    }

    void takeMovesTheCounterInsideTheTransaction_data()
    {
        QTest::addColumn<TempAliases::Engine>("engine");
        QTest::addColumn<bool>("commit");
        QTest::newRow("sqlite, committed") << TempAliases::Engine::Sqlite << true;
        QTest::newRow("sqlite, rolled back") << TempAliases::Engine::Sqlite << false;
        if (TempAliases::postgresAvailable()) {
            QTest::newRow("postgres, committed") << TempAliases::Engine::Postgres << true;
            QTest::newRow("postgres, rolled back") << TempAliases::Engine::Postgres << false;
        }
    }
    void takeMovesTheCounterInsideTheTransaction()
    {
        QFETCH(TempAliases::Engine, engine);
        QFETCH(bool, commit);
        TempAliases aliases(engine);
        aliases.addAgency(2, 41);
        setAgencyValue("NumRegCassa9", QVariant()); // a desk that never posted
        {
            desk::store::Transaction posting(FondoDat);
            QCOMPARE(takeRegistrationNumber(2), 42);
            QCOMPARE(takeRegistrationNumber(2), 43);
            QCOMPARE(takeRegistrationNumber(9), 1);
            if (commit)
                posting.commit();
        }
        QCOMPARE(agencyValue("NumRegCassa2").toInt(), commit ? 43 : 41);
        QCOMPARE(agencyValue("NumRegCassa9").isNull(), !commit);
        for (int other : {1, 3, 4})
            QCOMPARE(agencyValue(counterOf(other)).toInt(), 41);
        QCOMPARE(nextRegistrationNumber(2), commit ? 44 : 42);
    }

    // The agency's desks are those with a counter, and the messages name them all.
    void desksAreThoseWithACounter()
    {
        QCOMPARE(agencyDesks(), QList<int>(std::begin(Desks), std::end(Desks)));
        for (int desk : Desks)
            QVERIFY(isDesk(desk));
        QCOMPARE(desksText(), QStringLiteral("1, 2, 3, 4 e 9"));
    }

    void takeWithoutAgencyRecordFails()
    {
        TempAliases aliases;
        try {
            takeRegistrationNumber(1);
            QFAIL("a number taken without an agency record");
        } catch (const StoreError &error) {
            QVERIFY(error.message().contains("IntestazioneAgenzia"));
        }
    }

    void deskWithoutCounterFails_data()
    {
        QTest::addColumn<int>("desk");
        QTest::newRow("desk 5") << 5;
        QTest::newRow("desk 0") << 0;
        QTest::newRow("desk 10") << 10;
    }
    void deskWithoutCounterFails()
    {
        QFETCH(int, desk);
        QVERIFY(!isDesk(desk));
        TempAliases aliases;
        aliases.addAgency(1, 41);
        for (const auto &call :
             {nextRegistrationNumber, advanceRegistrationCounter, takeRegistrationNumber}) {
            try {
                call(desk);
                QFAIL("no error for a desk without counter");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::UnknownField);
            }
        }
        for (int other : Desks)
            QCOMPARE(agencyValue(counterOf(other)).toInt(), 41);
    }

    void workingDateOfEachDesk_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<QDate>("expected");
        // The fixture's dates: DataDiLavoro 14/12, DataCassa4 04/12, DataCassa9 09/12.
        QTest::newRow("desk 4") << 4 << QDate(2024, 12, 4);
        QTest::newRow("desk 9") << 9 << QDate(2024, 12, 9);
        QTest::newRow("desk 1") << 1 << QDate(2024, 12, 14);
        QTest::newRow("desk 2") << 2 << QDate(2024, 12, 14);
        QTest::newRow("desk 3") << 3 << QDate(2024, 12, 14);
        QTest::newRow("desk without counter") << 5 << QDate(2024, 12, 14);
    }
    void workingDateOfEachDesk()
    {
        QFETCH(int, desk);
        QFETCH(QDate, expected);
        TempAliases aliases;
        aliases.addAgency();
        QCOMPARE(workingDate(desk), expected);
    }

    void agencyHeader_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("flagCoge");
        QTest::addColumn<bool>("accountingLinkOn");
        QTest::addColumn<QString>("cashDeskText");
        QTest::newRow("link on") << 1 << "SI" << true << "Cassa 1 - 14/12/2024";
        QTest::newRow("link off") << 1 << "NO" << false << "Cassa 1 - 14/12/2024";
        QTest::newRow("only SI switches it on") << 2 << "si" << false << "Cassa 2 - 14/12/2024";
        QTest::newRow("desk with own date") << 4 << "SI" << true << "Cassa 4 - 04/12/2024";
    }
    void agencyHeader()
    {
        QFETCH(int, desk);
        QFETCH(QString, flagCoge);
        QFETCH(bool, accountingLinkOn);
        QFETCH(QString, cashDeskText);
        TempAliases aliases;
        aliases.addAgency(desk, 0, flagCoge);
        const AgencyHeader header = AgencyHeader::read();
        QVERIFY(header.found);
        QCOMPARE(header.accountingLinkOn, accountingLinkOn);
        QCOMPARE(header.euroRate, 1936.27);
        QCOMPARE(header.agencyName, QString("AGENZIA DI PROVA"));
        QCOMPARE(header.desk, desk);
        QCOMPARE(header.deskText, cashDeskText);

        ModalAnswerer answers;
        QVERIFY(checkAgencyHeader(header));
        QCOMPARE(answers.seen().size(), 0);
    }

    // CASSA in the work alias names the workstation's desk over the agency record's; a desk the
    // agency does not have refuses the start, naming where it was set.
    void workstationDesk_data()
    {
        QTest::addColumn<int>("agencyDesk");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("cashDeskText");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no setting: the agency's desk")
            << 2 << QString() << 2 << "Cassa 2 - 14/12/2024" << QString();
        QTest::newRow("desk 3") << 1 << "3" << 3 << "Cassa 3 - 14/12/2024" << QString();
        QTest::newRow("desk 9 and its own date")
            << 1 << " 9 " << 9 << "Cassa 9 - 09/12/2024" << QString();
        QTest::newRow("a desk the agency does not have")
            << 1 << "5" << 5 << QString()
            << "La cassa 5 indicata per questa postazione (CASSA nel file degli alias %1) non "
               "esiste: le casse dell'agenzia sono 1, 2, 3, 4 e 9. Il programma non può essere "
               "avviato.";
        QTest::newRow("the agency's own desk unknown")
            << 7 << QString() << 7 << QString()
            << "La cassa operativa 7 dell'intestazione dell'agenzia non esiste: le casse "
               "dell'agenzia sono 1, 2, 3, 4 e 9. Il programma non può essere avviato.";
    }
    void workstationDesk()
    {
        QFETCH(int, agencyDesk);
        QFETCH(QString, setting);
        QFETCH(int, desk);
        QFETCH(QString, cashDeskText);
        QFETCH(QString, refusal);
        TempAliases aliases;
        aliases.addAgency(agencyDesk);
        aliases.setWorkstationDesk(setting);
        const AgencyHeader header = AgencyHeader::read();
        QCOMPARE(header.desk, desk);
        QCOMPARE(header.deskText, cashDeskText);
        ModalAnswerer answers;
        QCOMPARE(checkAgencyHeader(header), refusal.isEmpty());
        QCOMPARE(answers.texts(),
                 refusal.isEmpty()
                     ? QStringList()
                     : QStringList{refusal.arg(desk::store::AliasSettings::aliasFile())});
    }

    void workstationDeskNotANumber()
    {
        TempAliases aliases;
        aliases.addAgency();
        aliases.setWorkstationDesk(QStringLiteral("due"));
        try {
            AgencyHeader::read();
            QFAIL("a desk that is no number was taken");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("\"due\" di CASSA non è valido")),
                     qPrintable(error.message()));
        }
    }

    void unusableAgencyRefusesTheStart_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<double>("euroRate");
        QTest::addColumn<QString>("message");
        const QString noRecord("Manca l'intestazione dell'agenzia (tabella IntestazioneAgenzia): "
                               "il programma non può essere avviato.");
        const QString badRate("Il valore dell'Euro nell'intestazione dell'agenzia deve essere "
                              "maggiore di zero: il programma non può essere avviato.");
        QTest::newRow("no agency record") << false << 0.0 << noRecord;
        QTest::newRow("Euro rate zero") << true << 0.0 << badRate;
        QTest::newRow("Euro rate negative") << true << -1936.27 << badRate;
    }
    void unusableAgencyRefusesTheStart()
    {
        QFETCH(bool, record);
        QFETCH(double, euroRate);
        QFETCH(QString, message);
        TempAliases aliases;
        if (record) {
            aliases.addAgency();
            setAgencyValue("ValoreEuro", euroRate);
        }
        ModalAnswerer answers;
        QVERIFY(!checkAgencyHeader(AgencyHeader::read()));
        QCOMPARE(answers.texts(), QStringList{message});
        QCOMPARE(answers.titles(), QStringList{"Errore apertura programma"});
    }
};

QTEST_MAIN(CashDeskTest)

#include "tst_cashdesk.moc"
