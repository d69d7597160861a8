// deskadmin run as the administrator runs it: the built program in a child process, on
// temporary aliases named by DESK_ALIASES. The table commands run on SQLite and, when the test
// script started a server, on PostgreSQL.

#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "runtime/suite/CashSettings.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempAliases.h"

#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace desk::store;
using desk::test::TempAliases;

namespace {

using Outcome = desk::test::ProgramOutcome;

Outcome runDeskAdmin(const QStringList &args, const QProcessEnvironment &env)
{
    return desk::test::runProgram(QStringLiteral(DESKADMIN_PATH), args, env);
}

QProcessEnvironment environmentWith(const QString &aliasFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESK_ALIASES"), aliasFile);
    return env;
}

int rowCount(const QString &table)
{
    Table t(Schema::aliasOf(table), table);
    t.open();
    return t.recordCount();
}

const QStringList demoTables{
    "IntestazioneAgenzia",  "DsColonne",   "CausaliMastrino", "Produttori",     "Abi",
    "ContiCorrentiBancari", "CausaliCoge", "PianoConti",      "RegoleContante", "RamiContante"};

} // namespace

// init and demo on one engine, starting from aliases without tables.
class StoreCommandsTest : public QObject
{
    Q_OBJECT
public:
    explicit StoreCommandsTest(TempAliases::Engine engine) : m_engine(engine) {}

private:
    TempAliases::Engine m_engine;
    std::unique_ptr<TempAliases> m_aliases;

    Outcome run(const QStringList &args)
    {
        return runDeskAdmin(args, environmentWith(m_aliases->folder() + "/aliases.ini"));
    }

    void dropTable(const QString &table)
    {
        m_aliases->exec(Schema::aliasOf(table), "DROP TABLE " + table);
    }

    void initAndDemo()
    {
        QCOMPARE(run({"init"}).exitCode, 0);
        const Outcome demo = run({"demo"});
        QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    }

private Q_SLOTS:
    void init()
    {
        if (m_engine == TempAliases::Engine::Postgres && !TempAliases::postgresAvailable())
            QSKIP("PostgreSQL: nessun server di prova disponibile, casi saltati");
        m_aliases = std::make_unique<TempAliases>(m_engine);
        for (const auto *tables : {&Schema::sharedTables(), &Schema::workTables()})
            for (const TableDef &def : *tables)
                dropTable(def.name);
    }
    void cleanup() { m_aliases.reset(); }

    void initCreatesMissingTablesAndKeepsData()
    {
        const Outcome first = run({"init"});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        for (const TableDef &def : Schema::sharedTables())
            QVERIFY2(Database::of(FondoDat).tableExists(def.name), qPrintable(def.name));
        for (const TableDef &def : Schema::workTables())
            QVERIFY2(Database::of(FondoDatLocale).tableExists(def.name), qPrintable(def.name));

        m_aliases->insert("Produttori",
                          {{"Codice", 901}, {"Nominativo", "ROSSI MARIO"}, {"Ritenuta", 12.5}});
        m_aliases->insert("TitoliTmp", {{"Polizza", "00001234"}, {"Premio", 310.0}});
        dropTable("Zone");
        dropTable("Chiusure"); // books from before the recorded closings

        const Outcome second = run({"init"});
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QVERIFY(Database::of(FondoDat).tableExists("Zone"));
        QVERIFY(second.out.contains("Zone"));
        QVERIFY(Database::of(FondoDat).tableExists("Chiusure"));
        Table agents(FondoDat, "Produttori");
        agents.open();
        QCOMPARE(agents.recordCount(), 1);
        QCOMPARE(agents.fieldByName("Nominativo").asString(), QString("ROSSI MARIO"));
        QCOMPARE(agents.fieldByName("Ritenuta").asFloat(), 12.5);
        QCOMPARE(rowCount("TitoliTmp"), 1);
    }

    // A new agency accepts the six usual circuits; an agency's own list is left as it is.
    void initGivesTheCardCircuits()
    {
        const Outcome first = run({"init"});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY2(first.out.contains("FondoDat: caricati i circuiti delle carte di pagamento "
                                    "PAGOBANCOMAT, VISA, MASTERCARD, MAESTRO, AMEX, ALTRO"),
                 qPrintable(first.out));
        const auto circuits = [] {
            QStringList codes;
            Database::of(FondoDat).read(
                "SELECT Circuito, Descrizione FROM CircuitiCarta ORDER BY Circuito", {},
                [&](const QVariantList &row) {
                    codes << row[0].toString() + "=" + row[1].toString();
                });
            return codes;
        };
        QCOMPARE(circuits(),
                 (QStringList{"ALTRO=Altro circuito", "AMEX=American Express", "MAESTRO=Maestro",
                              "MASTERCARD=Mastercard", "PAGOBANCOMAT=PagoBANCOMAT", "VISA=Visa"}));

        m_aliases->exec(FondoDat, "DELETE FROM CircuitiCarta WHERE Circuito <> 'VISA'");
        m_aliases->insert("CircuitiCarta", {{"Circuito", "DINERS"}, {"Descrizione", "Diners"}});
        const Outcome second = run({"init"});
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QVERIFY(!second.out.contains("circuiti"));
        QCOMPARE(circuits(), (QStringList{"DINERS=Diners", "VISA=Visa"}));
    }

    void demoLoadsTheAgency()
    {
        initAndDemo();
        Table agency(FondoDat, "IntestazioneAgenzia");
        agency.open();
        QCOMPARE(agency.recordCount(), 1);
        QCOMPARE(agency.fieldByName("ValoreEuro").asFloat(), 1936.27);
        QCOMPARE(agency.fieldByName("CassaOperativa").asInteger(), 1);
        QCOMPARE(agency.fieldByName("MastroContoAgenti").asString(), QString("2001"));
        QCOMPARE(agency.fieldByName("FlagCoge").asString(), QString("SI"));
        QCOMPARE(agency.fieldByName("DataDiLavoro").asDate(), QDate::currentDate());
        QCOMPARE(agency.fieldByName("NumRegCassa1").asInteger(), 0);
        // The demo agency holds its own check from its first day.
        const Outcome check = run({"check"});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));

        Table accounts(FondoDat, "ContiCorrentiBancari");
        accounts.setIndexName("IdxABICAB");
        accounts.open();
        QVERIFY(accounts.findKey({"0001", "00001"}));
        QVERIFY(!accounts.fieldByName("NumeroCC").asString().isEmpty());

        Table columns(FondoDat, "DsColonne");
        columns.open();
        QCOMPARE(columns.fieldByName("Colonna").asString(), QString("AGEN"));
        for (const char *code : {"RITA", "IORD", "ASSI"})
            QVERIFY2(columns.locate("Colonna", code, false), code);

        Table reasons(FondoDat, "CausaliMastrino");
        reasons.open();
        for (const char *code : {"MO01", "MO30", "MO32"})
            QVERIFY2(reasons.findKey({code}), code);
    }

    // init records the law's cash limits once, and leaves the administrator's own alone; the
    // demo agency's branches each have their category.
    void initSeedsTheCashRulesAndTheDemoItsBranches()
    {
        using desk::suite::BranchCash;
        using desk::suite::CashSettings;
        const Outcome first = run({"init"});
        QVERIFY2(first.out.contains("RegoleContante: limiti del contante di legge"),
                 qPrintable(first.out));
        QCOMPARE(rowCount("RegoleContante"), 1);
        CashSettings settings = CashSettings::read();
        QCOMPARE(settings.registrationLimit, 4999.99);
        QCOMPARE(settings.yearlyContractLimit, 750.0);
        QCOMPARE(settings.closingThreshold, 1000.0);
        QVERIFY(!settings.warnOnly);

        Database::of(FondoDat).exec("UPDATE RegoleContante SET LimiteRegistrazione = 2999.99, "
                                    "SoloAvviso = 'SI'");
        const Outcome second = run({"init"});
        QVERIFY(!second.out.contains("RegoleContante"));
        QCOMPARE(rowCount("RegoleContante"), 1);
        settings = CashSettings::read();
        QCOMPARE(settings.registrationLimit, 2999.99);
        QVERIFY(settings.warnOnly);

        QVERIFY(
            run({"demo"}).out.contains(QRegularExpression("RamiContante: caricate \\d+ righe")));
        settings = CashSettings::read();
        QCOMPARE(settings.branchRule("10"), BranchCash::MotorLiability);
        QCOMPARE(settings.branchRule("13"), BranchCash::OtherNonLife);
        QCOMPARE(settings.branchRule("71"), BranchCash::Life);
        QCOMPARE(settings.branchRule("99"), std::nullopt);
    }

    // The programs look codes up across these tables: a reason's account missing from the
    // chart, or an account's bank missing from the register, would show as an unknown code.
    void demoTablesAgreeWithEachOther()
    {
        initAndDemo();
        for (const QString &name : demoTables) {
            Table t(FondoDat, name);
            t.open();
            QVERIFY2(!t.isEmpty(), qPrintable(name));
            for (t.first(); !t.eof(); t.next())
                for (const FieldDef &f : t.def().fields)
                    if (f.size > 0)
                        QVERIFY2(t.fieldByName(f.name).asString().size() <= f.size,
                                 qPrintable(name + "." + f.name + " " +
                                            t.fieldByName(f.name).asString()));
        }

        Table chart(FondoDat, "PianoConti");
        chart.open();
        Table reasons(FondoDat, "CausaliCoge");
        reasons.open();
        int agentReasons = 0;
        for (reasons.first(); !reasons.eof(); reasons.next()) {
            for (const char *field : {"Conto1", "Conto2"}) {
                const QString account = reasons.fieldByName(field).asString();
                QVERIFY2(chart.findKey({account.left(2), account.mid(2)}), qPrintable(account));
            }
            agentReasons += reasons.fieldByName("Conto1").asString().startsWith("2001");
            for (const char *field : {"DaAv1", "DaAv2"})
                QVERIFY(QStringList({"d", "a"}).contains(reasons.fieldByName(field).asString()));
        }
        QVERIFY(agentReasons >= 2);

        Table agents(FondoDat, "Produttori");
        agents.open();
        QVERIFY(agents.recordCount() >= 24);
        const QString firstAgent =
            QString("%1").arg(agents.fieldByName("Codice").asInteger(), 4, 10, QChar('0'));
        QVERIFY2(chart.findKey({"20", "01" + firstAgent}), qPrintable(firstAgent));

        Table banks(FondoDat, "Abi");
        banks.open();
        Table accounts(FondoDat, "ContiCorrentiBancari");
        accounts.open();
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            const QString abi = accounts.fieldByName("ABI").asString();
            QVERIFY(banks.findKey({abi, accounts.fieldByName("CAB").asString()}));
            QVERIFY(!banks.fieldByName("Filiale").asString().isEmpty());
            QVERIFY(banks.findKey({abi, "00000"}));
            QVERIFY(!banks.fieldByName("Banca").asString().isEmpty());
            QCOMPARE(accounts.fieldByName("Ragioneria").asInteger(), 1);
        }
    }

    void demoTwiceAddsNothing()
    {
        initAndDemo();
        QMap<QString, int> counts;
        for (const QString &name : demoTables)
            counts[name] = rowCount(name);
        Table agency(FondoDat, "IntestazioneAgenzia");
        agency.open();
        agency.edit();
        agency.setValue("ValoreEuro", 2000.0);
        agency.post();
        Table banks(FondoDat, "Abi");
        banks.open();
        banks.emptyTable();

        const Outcome again = run({"demo"});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        for (const QString &name : demoTables)
            QCOMPARE(rowCount(name), counts[name]);
        agency.refresh();
        QCOMPARE(agency.fieldByName("ValoreEuro").asFloat(), 2000.0);
        QVERIFY(again.out.contains(QRegularExpression("IntestazioneAgenzia: già compilata")));
        QVERIFY(again.out.contains(QRegularExpression("Abi: caricate \\d+ righe")));
    }
};

// The commands as typed: first-run set-up, wrong arguments, an alias that cannot be reached.
class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setupOnFirstRunWritesAliasesAndLoadsTheDemo()
    {
        QTemporaryDir home;
        const QString aliasFile = home.filePath("config/cashdesk/aliases.ini");
        const QString dataFolder = home.filePath("data/cashdesk");
        QProcessEnvironment env = environmentWith(aliasFile);
        env.insert("XDG_DATA_HOME", home.filePath("data"));

        const Outcome first = runDeskAdmin({"setup"}, env);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QCOMPARE(first.out.trimmed().count('\n'), 0);
        QVERIFY(first.out.contains(dataFolder));
        QSettings ini(aliasFile, QSettings::IniFormat);
        for (const char *alias : {FondoDat, FondoDatLocale}) {
            QCOMPARE(ini.value(QString(alias) + "/DRIVER").toString(), QString("sqlite"));
            QCOMPARE(ini.value(QString(alias) + "/PATH").toString(), dataFolder);
        }
        QVERIFY(QFile::exists(dataFolder + "/FondoDat.sqlite"));

        // With the agency in place a second set-up loads no demo: emptied agents stay empty.
        qputenv("DESK_ALIASES", aliasFile.toLocal8Bit());
        Database::closeAll();
        QCOMPARE(rowCount("IntestazioneAgenzia"), 1);
        QVERIFY(rowCount("Produttori") > 0);
        Database::of(FondoDat).exec("DELETE FROM Produttori");
        Database::closeAll();

        const Outcome second = runDeskAdmin({"setup"}, env);
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QCOMPARE(rowCount("Produttori"), 0);
        QCOMPARE(rowCount("IntestazioneAgenzia"), 1);
        Database::closeAll();
    }

    // A new agency starts from empty books: init writes the same alias file and loads no demo.
    void initOnFirstRunWritesAliasesWithoutTheDemo()
    {
        QTemporaryDir home;
        const QString aliasFile = home.filePath("config/cashdesk/aliases.ini");
        const QString dataFolder = home.filePath("data/cashdesk");
        QProcessEnvironment env = environmentWith(aliasFile);
        env.insert("XDG_DATA_HOME", home.filePath("data"));

        const Outcome outcome = runDeskAdmin({"init"}, env);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        QVERIFY(outcome.out.contains("FondoDat: create "));
        QSettings ini(aliasFile, QSettings::IniFormat);
        for (const char *alias : {FondoDat, FondoDatLocale})
            QCOMPARE(ini.value(QString(alias) + "/PATH").toString(), dataFolder);
        qputenv("DESK_ALIASES", aliasFile.toLocal8Bit());
        Database::closeAll();
        for (const char *table : {"IntestazioneAgenzia", "Produttori", "DsColonne", "Abi"})
            QCOMPARE(rowCount(table), 0);
        Database::closeAll();
    }

    void wrongArgumentsShowUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("none") << QStringList();
        QTest::newRow("unknown") << QStringList{"pulisci"};
        QTest::newRow("upper case") << QStringList{"INIT"};
        QTest::newRow("extra word") << QStringList{"init", "tutto"};
        QTest::newRow("reader without port") << QStringList{"reader"};
        QTest::newRow("reader port not a number") << QStringList{"reader", "COM1"};
        QTest::newRow("reader port 0") << QStringList{"reader", "0"};
        QTest::newRow("reader two ports") << QStringList{"reader", "1", "2"};
    }
    void wrongArgumentsShowUsage()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString aliasFile = dir.filePath("aliases.ini");
        const Outcome outcome = runDeskAdmin(args, environmentWith(aliasFile));
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY(outcome.err.contains("uso: deskadmin"));
        QVERIFY(outcome.out.isEmpty());
        QVERIFY(!QFile::exists(aliasFile));
    }

    // The alias file as an administrator writes it by hand: keys in any case, wrong settings
    // refused naming them, and a PATH that names no folder, or a folder without books, creating
    // nothing unless the command is the one that creates. %1 in the file stands for a folder of
    // the case's own; "created" is the books file that must (or must not) exist afterwards.
    void aliasFileCases_data()
    {
        QTest::addColumn<QString>("aliasText");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("created");
        // A group written twice is one group, its keys merged.
        const QString books = "[FondoDat]\nPATH=%1/libri\n[FondoDatLocale]\nPATH=%1/libri\n";
        const QStringList report{"report", "--desk", "1", "--date", "2024-12-14"};
        QTest::newRow("no such folder: report creates nothing")
            << books << report << 1 << "La cartella %1/libri dell'alias FondoDat non esiste"
            << false;
        QTest::newRow("no such folder: demo creates nothing")
            << books << QStringList{"demo"} << 1
            << "La cartella %1/libri dell'alias FondoDat non esiste" << false;
        QTest::newRow("no such folder: init creates it")
            << books << QStringList{"init"} << 0 << "FondoDat: create " << true;
        QTest::newRow("folder without books: report creates nothing")
            << "[FondoDat]\nPATH=%1\n[FondoDatLocale]\nPATH=%1\n"
            << report << 1 << "L'archivio FondoDat non esiste nella cartella %1" << false;
        QTest::newRow("names and keys in lower case")
            << "[fondodat]\ndriver=sqlite\npath=%1/libri\nLockTimeout=900\n"
               "[FondoDatLocale]\nPath=%1/libri\n"
            << QStringList{"init"} << 0 << "FondoDat: create " << true;
        QTest::newRow("lock wait not a number")
            << books + "[FondoDat]\nLOCKTIMEOUT=abc\n"
            << QStringList{"init"} << 1 << "il valore \"abc\" di LOCKTIMEOUT non è valido" << false;
        QTest::newRow("negative lock wait")
            << books + "[FondoDat]\nLOCKTIMEOUT=-5\n"
            << QStringList{"init"} << 1 << "il valore \"-5\" di LOCKTIMEOUT non è valido" << false;
        QTest::newRow("port not a number")
            << "[FondoDat]\nDRIVER=postgresql\nHOST=127.0.0.1\nPORT=abc\nDATABASE=agenzia\n"
               "[FondoDatLocale]\nPATH=%1/libri\n"
            << QStringList{"init"} << 1 << "il valore \"abc\" di PORT non è valido" << false;
    }
    void aliasFileCases()
    {
        QFETCH(QString, aliasText);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, created);
        QTemporaryDir dir;
        const QString aliasFile = dir.filePath("aliases.ini");
        QFile ini(aliasFile);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        ini.write(aliasText.arg(dir.path()).toUtf8());
        ini.close();

        const Outcome outcome = runDeskAdmin(args, environmentWith(aliasFile));
        QCOMPARE(outcome.exitCode, exitCode);
        const QString said = exitCode == 0 ? outcome.out : outcome.err;
        const QString expected = message.contains("%1") ? message.arg(dir.path()) : message;
        QVERIFY2(said.contains(expected), qPrintable(said));
        const QStringList books = QDir(dir.path()).entryList({"*.sqlite"}) +
                                  QDir(dir.filePath("libri")).entryList({"*.sqlite"});
        QCOMPARE(books.contains("FondoDat.sqlite"), created);
        if (!created)
            QCOMPARE(QFileInfo::exists(dir.filePath("libri")), false);
    }

    void unreachableAliasIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("init") << "init";
        QTest::newRow("demo") << "demo";
        QTest::newRow("setup") << "setup";
    }
    void unreachableAliasIsReported()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString aliasFile = dir.filePath("aliases.ini");
        QFile ini(aliasFile);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        ini.write(
            "[FondoDat]\nDRIVER=postgresql\nHOST=127.0.0.1\nPORT=1\nDATABASE=agenzia\nUSER=cassa\n"
            "[FondoDatLocale]\nDRIVER=sqlite\nPATH=" +
            dir.path().toLocal8Bit() + "\n");
        ini.close();

        const Outcome outcome = runDeskAdmin({command}, environmentWith(aliasFile));
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains("Impossibile aprire l'alias FondoDat"),
                 qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        CommandLineTest commandLine;
        status |= QTest::qExec(&commandLine, argc, argv);
    }
    {
        StoreCommandsTest sqlite(TempAliases::Engine::Sqlite);
        status |= QTest::qExec(&sqlite, argc, argv);
    }
    {
        if (!TempAliases::postgresAvailable())
            qWarning("SKIP: PostgreSQL non disponibile (DESK_TEST_PG_HOST non impostato): "
                     "i casi del motore condiviso non sono stati eseguiti");
        StoreCommandsTest postgres(TempAliases::Engine::Postgres);
        status |= QTest::qExec(&postgres, argc, argv);
    }
    return status;
}

#include "tst_deskadmin.moc"
