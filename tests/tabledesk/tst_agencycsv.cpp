// The agency's tables to and from CSV files on each engine: every table exported, loaded back and
// exported again to the same bytes; damaged files refused with file, line and field named and
// the table left as it was; the byte order mark and CR LF line ends read as spreadsheets write
// them; the load recorded; the real deskadmin's exit status and check line.

#include "AgencyTablesFixture.h"

#include "runtime/store/Database.h"
#include "runtime/suite/CashDesk.h"
#include "tabledesk/CsvTransfer.h"
#include "tabledesk/TableCatalogue.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempAliases.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using desk::tabledesk::CatalogueTable;
using desk::tabledesk::CsvLoad;
using desk::tabledesk::Catalogue::find;
using desk::tabledesk::Catalogue::tables;
using desk::test::TempAliases;
namespace CsvTransfer = desk::tabledesk::CsvTransfer;

namespace {

using Engine = TempAliases::Engine;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestAgencyCsv : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;

    QString path(const QString &name) const
    {
        return m_aliases->folder() + QLatin1Char('/') + name;
    }

private Q_SLOTS:
    void initTestCase_data() { TempAliases::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        m_aliases = std::make_unique<TempAliases>(engine);
        desk::test::addAgencyTables(*m_aliases);
    }

    void cleanup()
    {
        desk::store::Database::closeAll();
        m_aliases.reset();
    }

    // Each table written, loaded back over itself and written again: the same bytes, the same
    // rows, and the load recorded once.
    void roundTripsEveryTable()
    {
        for (const CatalogueTable &table : tables()) {
            const QStringList before = desk::test::tableRows(table.name);
            const QString first = path(table.name + QStringLiteral(".csv"));
            const QString second = path(table.name + QStringLiteral("-2.csv"));
            QCOMPARE(CsvTransfer::exportTable(table, first), int(before.size()));
            const CsvLoad load = CsvTransfer::loadTable(table, first, true);
            QVERIFY2(load.loaded, qPrintable(load.message));
            QCOMPARE(load.rowsWritten, int(before.size()));
            QCOMPARE(load.rowsReplaced, int(before.size()));
            QCOMPARE(CsvTransfer::exportTable(table, second), int(before.size()));
            QCOMPARE(readAll(second), readAll(first));
            QCOMPARE(desk::test::tableRows(table.name).size(), before.size());
        }
        const QByteArray banks = readAll(path(QStringLiteral("Abi.csv")));
        QVERIFY(banks.startsWith("\xEF\xBB\xBF"
                                 "ABI;CAB;Banca;Filiale\n"));
        QVERIFY(banks.contains("0306;00000;\"BANCA \"\"POPOLARE\"\"; SEDE\";\n"));
        QVERIFY(banks.contains(QStringLiteral("0306;01600;;CANTÙ PIAZZA GARIBALDI\n").toUtf8()));
        QVERIFY(readAll(path(QStringLiteral("Produttori.csv")))
                    .contains("1003;BORTOLUZZI MARCO;TREVISO;112,4\n"));
        QVERIFY(readAll(path(QStringLiteral("IntestazioneAgenzia.csv")))
                    .contains(";1936,27;14/12/2024;"));
        const QStringList changes = desk::test::recordedChanges();
        QCOMPARE(changes.size(), tables().size());
        QCOMPARE(changes.first(),
                 QStringLiteral("IntestazioneAgenzia|caricamento|IntestazioneAgenzia.csv|"
                                "1 righe sostituite|1 righe dal file "
                                "IntestazioneAgenzia.csv"));
    }

    void readsAndRefuses_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("refusal");  // empty: loaded
        QTest::addColumn<QStringList>("rows"); // after a load

        const QByteArray agents = "Codice;Nominativo;Citta;Ritenuta\n";
        const QByteArray agentRows = "1003;BORTOLUZZI MARCO;TREVISO;112,4\n"
                                     "1005;ZANATTA GIORGIO;CONEGLIANO;0\n";
        const QStringList agentsLoaded{"1003|BORTOLUZZI MARCO|TREVISO|112.4",
                                       "1005|ZANATTA GIORGIO|CONEGLIANO|0"};
        QTest::newRow("plain") << "Produttori" << agents + agentRows << true << "" << agentsLoaded;
        QTest::newRow("byte order mark")
            << "Produttori"
            << "\xEF\xBB\xBF" + agents + agentRows << true << "" << agentsLoaded;
        QTest::newRow("CR LF line ends")
            << "Produttori" << QByteArray(agents + agentRows).replace("\n", "\r\n") << true << ""
            << agentsLoaded;
        QTest::newRow("quoted, with ; and doubled quotes, accents")
            << "Produttori"
            << agents + "1003;\"DE MARCHI \"\"LUCA\"\"; FIGLI\";\"CANTÙ\";\"1112,40\"\n"
            << true << "" << QStringList{"1003|DE MARCHI \"LUCA\"; FIGLI|CANTÙ|1112.4"};
        QTest::newRow("header in another case, columns in another order")
            << "Produttori" << QByteArray("nominativo;CODICE\nBORTOLUZZI MARCO;1003\n") << true
            << "" << QStringList{"1003|BORTOLUZZI MARCO||0"};

        QTest::newRow("table not empty, no --replace")
            << "Produttori" << agents + agentRows << false
            << "Produttori contiene già 2 righe ed è rimasta com'era" << QStringList{};
        QTest::newRow("quotes never closed")
            << "Produttori" << agents + "1003;\"BORTOLUZZI MARCO;TREVISO;112,4\n"
            << true << "dati.csv, riga 2: le virgolette aperte non sono mai chiuse"
            << QStringList{};
        QTest::newRow("a quote inside a field")
            << "Produttori" << agents + "1003;BORTOLUZZI \"MARCO\";TREVISO;1\n"
            << true << "dati.csv, riga 2: virgolette dentro un campo" << QStringList{};
        QTest::newRow("text after the closing quote")
            << "Produttori" << agents + agentRows + "1007;\"DE MARCHI\" LUCIA;TREVISO;1\n"
            << true << "dati.csv, riga 4: dopo le virgolette di chiusura" << QStringList{};
        QTest::newRow("wrong header: not a field")
            << "Produttori"
            << "Codice;Nome;Citta;Ritenuta\n" + agentRows << true
            << "dati.csv, riga 1: l'intestazione nomina \"Nome\", che non è un campo di Produttori"
            << QStringList{};
        QTest::newRow("wrong header: a required field missing")
            << "Produttori" << QByteArray("Codice;Citta\n1003;TREVISO\n") << true
            << "dati.csv, riga 1: l'intestazione non nomina il campo Nominativo" << QStringList{};
        QTest::newRow("fields not as many as the header")
            << "Produttori" << agents + "1003;BORTOLUZZI MARCO;TREVISO\n"
            << true << "dati.csv, riga 2: 3 campi, l'intestazione ne ha 4" << QStringList{};
        QTest::newRow("a text too long")
            << "Produttori" << agents + "1003;" + QByteArray(41, 'X') + ";TREVISO;1\n"
            << true
            << "dati.csv, riga 2, campo Nominativo: \"" + QString(41, QLatin1Char('X')) +
                   "\" ha 41 caratteri, il campo \"Nominativo\" ne ammette 40"
            << QStringList{};
        QTest::newRow("a number that is not a number")
            << "Produttori" << agents + agentRows + "1007;DE MARCHI LUCIA;TREVISO;dieci\n"
            << true << "dati.csv, riga 4, campo Ritenuta: \"dieci\" non è un numero"
            << QStringList{};
        QTest::newRow("an agent code that is no whole number")
            << "Produttori" << agents + "10,5;BORTOLUZZI MARCO;TREVISO;1\n"
            << true << "dati.csv, riga 2, campo Codice: \"10,5\" non è un numero intero"
            << QStringList{};
        QTest::newRow("a withholding below zero")
            << "Produttori" << agents + "1003;BORTOLUZZI MARCO;TREVISO;-1\n"
            << true
            << "dati.csv, riga 2, campo Ritenuta: il campo \"Ritenuta (Euro)\" deve essere tra 0"
            << QStringList{};
        QTest::newRow("a duplicate key")
            << "Produttori" << agents + agentRows + "1003;ALTRO;TREVISO;0\n"
            << true << "dati.csv, riga 4, campo Codice: il codice 1003 è già alla riga 2"
            << QStringList{};
        QTest::newRow("a used code left out of a replacing file")
            << "Produttori" << agents + "1005;ZANATTA GIORGIO;CONEGLIANO;0\n"
            << true
            << "dati.csv: il codice 1003 manca nel file, ma non si può togliere da Produttori: è "
               "usato dalla registrazione n. 00012 del 01/01/2027 (cassa 1)"
            << QStringList{};
        QTest::newRow("not UTF-8")
            << "Produttori" << agents + "1003;CANT\xD9;TREVISO;1\n"
            << true << "dati.csv: il file non è scritto in UTF-8" << QStringList{};
        QTest::newRow("an empty file")
            << "Produttori" << QByteArray() << true << "dati.csv: il file è vuoto" << QStringList{};
        QTest::newRow("a column code of three characters")
            << "DsColonne" << QByteArray("Colonna;Descrizione;Visualizzazione\nAGE;AGENZIA;1\n")
            << true
            << "dati.csv, riga 2, campo Colonna: \"AGE\" ha 3 caratteri, il campo \"Colonna\" ne "
               "vuole 4"
            << QStringList{};
        QTest::newRow("an account code of seven digits")
            << "CausaliCoge"
            << QByteArray("Codice;Descrizione;DaAv1;Conto1;DaAv2;Conto2\n"
                          "001;VERSAMENTO;a;2001000;d;10010001\n")
            << true << "dati.csv, riga 2, campo Conto1: \"2001000\" ha 7 caratteri"
            << QStringList{};
        QTest::newRow("a bad date")
            << "IntestazioneAgenzia"
            << QByteArray("DescrizioneAG;NumRegCassa1;DataDiLavoro\n"
                          "AGENZIA;41;31/02/2027\n")
            << true << "dati.csv, riga 2, campo DataDiLavoro: \"31/02/2027\" non è una data"
            << QStringList{};
        QTest::newRow("a counter below the highest posted number")
            << "IntestazioneAgenzia" << QByteArray("DescrizioneAG;NumRegCassa1\nAGENZIA;11\n")
            << true
            << "dati.csv, riga 2, campo NumRegCassa1: Il contatore della cassa 1 non può scendere "
               "sotto 12"
            << QStringList{};
        QTest::newRow("a reader without its port")
            << "IntestazioneAgenzia"
            << QByteArray("DescrizioneAG;NumRegCassa1;FlagLettore;PortaCom\n"
                          "AGENZIA;41;SI;\n")
            << true << "dati.csv, riga 2, campo PortaCom: Con \"Lettore di assegni\" a SI"
            << QStringList{};
        const QByteArray branches = "Ramo;Descrizione;Categoria\n";
        QTest::newRow("the branches' categories")
            << "RamiContante" << branches + "10;r.c. auto;r\n71;vita;V\n"
            << true << "" << QStringList{"10|R.C. AUTO|R", "71|VITA|V"};
        QTest::newRow("a branch in no category")
            << "RamiContante" << branches + "13;R.C. GENERALE;X\n"
            << true
            << "dati.csv, riga 2, campo Categoria: il campo \"Categoria (R r.c. auto, D altri "
               "danni, V vita)\" vale R o D o V, non \"X\""
            << QStringList{};
        QTest::newRow("the cash rules")
            << "RegoleContante"
            << QByteArray("LimiteRegistrazione;SoloAvviso;SogliaChiusura;LimiteAnnuoDanni\n"
                          "2999,99;si;1500;750\n")
            << true << "" << QStringList{"2999.99|SI|1500|750"};
    }

    void readsAndRefuses()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, content);
        QFETCH(bool, replace);
        QFETCH(QString, refusal);
        QFETCH(QStringList, rows);
        const QString file = path(QStringLiteral("dati.csv"));
        writeAll(file, content);
        const QStringList before = desk::test::tableRows(table);
        const CsvLoad load = CsvTransfer::loadTable(*find(table), file, replace);
        if (refusal.isEmpty()) {
            QVERIFY2(load.loaded, qPrintable(load.message));
            QCOMPARE(desk::test::tableRows(table), rows);
            QCOMPARE(desk::test::recordedChanges().size(), 1);
            return;
        }
        QVERIFY(!load.loaded);
        QVERIFY2(load.message.startsWith(refusal) || load.message.contains(refusal),
                 qPrintable(load.message));
        QCOMPARE(desk::test::tableRows(table), before);
        QCOMPARE(desk::test::recordedChanges(), QStringList{});
    }

    // A new agency's record that names no working dates starts working on the day it is
    // entered: desks 1 to 3, 4 and 9 all get today, never an empty date.
    void newAgencyStartsToday()
    {
        const QString file = path(QStringLiteral("agenzia.csv"));
        // The fixture's books hold registrations: counters above them.
        writeAll(file, "DescrizioneAG;MastroContoAgenti;CassaOperativa;NumRegCassa1;"
                       "NumRegCassa2;NumRegCassa3;NumRegCassa4;NumRegCassa9\n"
                       "AGENZIA ROSSI DI PADOVA;2001;1;999;999;999;999;999\n");
        const CsvLoad load =
            CsvTransfer::loadTable(*find(QStringLiteral("IntestazioneAgenzia")), file, true);
        QVERIFY2(load.loaded, qPrintable(load.message));
        for (const int desk : {1, 2, 3, 4, 9})
            QCOMPARE(desk::suite::workingDate(desk), QDate::currentDate());
    }

    // The administrator's commands: a refused load ends with 1 and says where, an unknown table
    // with 2, and the check counts the recorded changes.
    void deskadminCommands()
    {
        const auto run = [](const QStringList &args, QString *output = nullptr) {
            const desk::test::ProgramOutcome deskadmin =
                desk::test::runProgram(QStringLiteral(DESKADMIN_PATH), args);
            if (output)
                *output = deskadmin.out + deskadmin.err;
            return deskadmin.exitCode;
        };
        const QString file = path(QStringLiteral("Zone.csv"));
        QString said;
        QCOMPARE(run({"export", "Zone", file}, &said), 0);
        QVERIFY2(said.contains(QStringLiteral("Zone: 1 righe scritte")), qPrintable(said));
        writeAll(file, "Zona;Descrizione\nTV01;TREVISO CENTRO\nTV02;\n");
        QCOMPARE(run({"load", "Zone", file, "--replace"}, &said), 1);
        QVERIFY2(said.contains(QStringLiteral("Zone.csv, riga 3, campo Descrizione: il campo "
                                              "\"Descrizione\" è obbligatorio")),
                 qPrintable(said));
        QCOMPARE(run({"load", "Movimenti", file}, &said), 2);
        writeAll(file, "Zona;Descrizione\nTV01;TREVISO CENTRO\nTV02;TREVISO SUD\n");
        QCOMPARE(run({"load", "zone", file, "--replace"}, &said), 0);
        QVERIFY2(
            said.contains(QStringLiteral("Zone: lette 2 righe, scritte 2 (sostituite 1 righe)")),
            qPrintable(said));
        run({"check"}, &said);
        QVERIFY2(said.contains(QStringLiteral("Modifiche agli archivi registrate: 1 (ultima il ")),
                 qPrintable(said));
        QCOMPARE(run({"changes", "Zone"}, &said), 0);
        QVERIFY2(said.contains(QStringLiteral(" Zone caricamento Zone.csv")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("dopo:  2 righe dal file Zone.csv")),
                 qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(TestAgencyCsv)
#include "tst_agencycsv.moc"
