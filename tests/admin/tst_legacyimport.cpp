// Bringing legacy Paradox tables into the aliases: files made with pxlib's own writer, imported
// into SQLite and, when the test script started a server, PostgreSQL; results read back from the
// tables.

#include "admin/LegacyImport.h"

#include "runtime/store/Database.h"
#include "runtime/store/Table.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempAliases.h"
#include "tests/support/TextSearch.h"

#include <QDateTime>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

extern "C" {
#include <paradox.h>
}

#include <memory>

using desk::test::ProgramOutcome;
using desk::test::runProgram;
using namespace desk::store;
using desk::admin::LegacyImport;
using desk::admin::TableImport;
using desk::test::ParadoxWriter;
using desk::test::TempAliases;

namespace {

using Fields = QList<ParadoxWriter::Field>;

const Fields movimentiFields{{"Cassa", pxfLong, 4},
                             {"NumeroRegistrazione", pxfLong, 4},
                             {"DataRegistrazione", pxfDate, 4},
                             {"Agente", pxfAlpha, 10},
                             {"CausaleMastrino", pxfAlpha, 4},
                             {"TotaleOperazione", pxfCurrency, 8},
                             {"DataOperazione", pxfDate, 4},
                             {"OraOperazione", pxfTimestamp, 8},
                             {"DescrizioneOperazione", pxfAlpha, 30},
                             {"Storno", pxfLogical, 1},
                             {"Stornato", pxfLogical, 1}};

const Fields colonneFields{{"Cassa", pxfShort, 2},
                           {"NumeroRegistrazione", pxfLong, 4},
                           {"DataRegistrazione", pxfDate, 4},
                           {"Colonna", pxfAlpha, 10},
                           {"Polizza", pxfAlpha, 8},
                           {"DescrizioneOperazione", pxfAlpha, 30},
                           {"ColonnaEntrata", pxfNumber, 8},
                           {"ColonnaUscita", pxfNumber, 8}};

QVariantList movimento(int desk, int numero, const QDate &date = QDate(2001, 3, 15))
{
    return {desk,      numero, date,      "0042",
            "VS01",    12.5,   date,      QDateTime(date, QTime(10, 30, 15)),
            "INCASSO", false,  QVariant()};
}

QVariantList colonna(int numero, const QVariant &code = "AGEN", const QVariant &entrata = 10.25)
{
    return {1, numero, QDate(2001, 3, 15), code, "00001234", "PREMIO", entrata, QVariant()};
}

int rowCount(const QString &table)
{
    Table t(Schema::aliasOf(table), table);
    t.open();
    return t.recordCount();
}

class LegacyImportTest : public QObject
{
    Q_OBJECT
public:
    explicit LegacyImportTest(TempAliases::Engine engine) : m_engine(engine) {}

private:
    TempAliases::Engine m_engine;
    std::unique_ptr<TempAliases> m_aliases;
    std::unique_ptr<QTemporaryDir> m_legacy; // the old archive's folder
    QString m_progressText;
    QTextStream m_progress{&m_progressText};
    std::unique_ptr<LegacyImport> m_import;

    QString legacyPath(const QString &file) const { return m_legacy->filePath(file); }

    void write(const QString &file, const Fields &fields, const QList<QVariantList> &rows,
               int codePage = 1252)
    {
        ParadoxWriter writer(legacyPath(file), fields, codePage);
        for (const QVariantList &row : rows)
            writer.addRow(row);
    }

    QList<TableImport> importLegacy(bool replace = false)
    {
        m_progressText.clear();
        m_import = std::make_unique<LegacyImport>(m_legacy->path(), replace, m_progress, 2);
        const QList<TableImport> results = m_import->run();
        m_progress.flush();
        return results;
    }

    // The books' Colonne holds one row of its own, which a stopped import must leave alone.
    void keepOneColonneRow()
    {
        m_aliases->insert("Colonne", {{"Cassa", 9},
                                      {"NumeroRegistrazione", 1},
                                      {"DataRegistrazione", QDate(2024, 1, 2)},
                                      {"Colonna", "GIA"}});
    }

    // Enough rows for a dozen data blocks.
    static QList<QVariantList> colonneRows()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 300; ++i)
            rows << colonna(i);
        return rows;
    }

    // Imports with --replace and checks that Colonne stopped with a message holding every part
    // and that the books' row is still the only one.
    void checkColonneStoppedAndKept(const QStringList &messageParts)
    {
        const TableImport r = resultFor(importLegacy(true), "Colonne");
        QCOMPARE(int(r.outcome), int(TableImport::Outcome::Stopped));
        for (const QString &part : messageParts)
            QVERIFY2(r.message.contains(part), qPrintable(r.message));
        QCOMPARE(r.rowsWritten, 0);
        Table cols(FondoDat, "Colonne");
        cols.open();
        QCOMPARE(cols.recordCount(), 1);
        QCOMPARE(cols.value("Colonna").toString(), QString("GIA"));
    }

    // Damages a written file: block 0 stands for the header's record count, any other block for
    // the "next block" pointer at its head.
    void damage(const QString &file, int block, quint32 value)
    {
        if (block == 0)
            ParadoxWriter::setHeaderRecordCount(legacyPath(file), value);
        else
            ParadoxWriter::setNextBlock(legacyPath(file), block, quint16(value));
    }

    // The one result for a table, or an empty one when the table was not seen.
    static TableImport resultFor(const QList<TableImport> &results, const QString &table)
    {
        for (const TableImport &r : results)
            if (r.table == table)
                return r;
        return {};
    }

private Q_SLOTS:
    void init()
    {
        if (m_engine == TempAliases::Engine::Postgres && !TempAliases::postgresAvailable())
            QSKIP("PostgreSQL non disponibile (DESK_TEST_PG_HOST non impostato)");
        m_aliases = std::make_unique<TempAliases>(m_engine);
        m_legacy = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        m_import.reset();
        m_aliases.reset();
        m_legacy.reset();
    }

    // Every kind of legacy field the layouts meet arrives in the stored types.
    void fieldTypesArriveInStoredTypes_data()
    {
        QTest::addColumn<int>("timeType");
        QTest::newRow("time kept as a timestamp") << int(pxfTimestamp);
        QTest::newRow("time kept as a time") << int(pxfTime);
    }
    void fieldTypesArriveInStoredTypes()
    {
        QFETCH(int, timeType);
        Fields fields = movimentiFields;
        fields[7].type = timeType;
        QVariantList first = movimento(1, 7);
        if (timeType == pxfTime)
            first[7] = QTime(10, 30, 15);
        QVariantList second = movimento(2, 0, QDate(1999, 12, 31));
        second[5] = -1234567.89;
        second[9] = true;
        second[10] = false;
        second[3] = QVariant(); // empty text
        write("Movimenti.db", fields, {first, second});
        write("Produttori.DB",
              {{"Codice", pxfShort, 2}, {"Nominativo", pxfAlpha, 40}, {"Ritenuta", pxfNumber, 8}},
              {{-3, "ROSSI MARIO", 20.0}, {1042, "BIANCHI", QVariant()}});
        write("FinanziarioTmp.db",
              {{"Riga", pxfAutoInc, 4}, {"Cassa", pxfLong, 4}, {"NumeroCC", pxfAlpha, 20}},
              {{5, 1, "000000001234"}});

        const QList<TableImport> results = importLegacy();
        QCOMPARE(results.size(), 3);
        for (const TableImport &r : results)
            QVERIFY2(r.outcome == TableImport::Outcome::Imported, qPrintable(r.message));
        QCOMPARE(resultFor(results, "Movimenti").rowsWritten, 2);

        Table mov(FondoDat, "Movimenti");
        mov.open();
        QVERIFY(mov.findKey({1, 7, QDate(2001, 3, 15)}));
        QCOMPARE(mov.value("Agente").toString(), QString("0042"));
        QCOMPARE(mov.value("TotaleOperazione").toDouble(), 12.5);
        QCOMPARE(mov.value("DataOperazione").toDate(), QDate(2001, 3, 15));
        QCOMPARE(mov.value("OraOperazione").toTime(), QTime(10, 30, 15));
        QCOMPARE(mov.value("Storno").toBool(), false);
        QVERIFY(mov.value("Stornato").isNull());
        QVERIFY(mov.findKey({2, 0, QDate(1999, 12, 31)}));
        QCOMPARE(mov.value("TotaleOperazione").toDouble(), -1234567.89);
        QCOMPARE(mov.value("Storno").toBool(), true);
        QCOMPARE(mov.value("Stornato").toBool(), false);
        QVERIFY(mov.value("Agente").isNull());

        Table agents(FondoDat, "Produttori");
        agents.open();
        QVERIFY(agents.findKey({-3}));
        QCOMPARE(agents.value("Ritenuta").toDouble(), 20.0);
        QVERIFY(agents.findKey({1042}));
        QVERIFY(agents.value("Ritenuta").isNull());

        Table transfers(FondoDatLocale, "FinanziarioTmp");
        transfers.open();
        QCOMPARE(transfers.value("Riga").toInt(), 5);
        QCOMPARE(transfers.value("NumeroCC").toString(), QString("000000001234"));

        if (m_engine == TempAliases::Engine::Sqlite) {
            // Readable by sqlite3 as the stored types say: ISO dates, HH:MM:SS, 0/1, REAL.
            QSqlQuery q(Database::of(FondoDat).connection());
            QVERIFY(q.exec("SELECT DataRegistrazione, OraOperazione, Stornato, TotaleOperazione, "
                           "typeof(TotaleOperazione) FROM Movimenti WHERE Cassa = 2"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("1999-12-31"));
            QCOMPARE(q.value(1).toString(), QString("10:30:15"));
            QCOMPARE(q.value(2).toInt(), 0);
            QCOMPARE(q.value(3).toDouble(), -1234567.89);
            QCOMPARE(q.value(4).toString(), QString("real"));
        }
    }

    void accentedTextArrivesIntact_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("CP1252") << 1252 << QByteArray("CITT\xC0 PERCH\xC9 \xE0\xE8\xE9\xEC\xF2\xF9")
                                << QString::fromUtf8("CITTÀ PERCHÉ àèéìòù");
        QTest::newRow("CP850") << 850 << QByteArray("CITT\xB7 PERCH\x90 \x85\x8A\x82\x8D\x95\x97")
                               << QString::fromUtf8("CITTÀ PERCHÉ àèéìòù");
    }
    void accentedTextArrivesIntact()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        write("CausaliMastrino.db", {{"Causale", pxfAlpha, 4}, {"Descrizione", pxfAlpha, 40}},
              {{"VS01", bytes}}, codePage);

        const TableImport r = resultFor(importLegacy(), "CausaliMastrino");
        QVERIFY2(r.outcome == TableImport::Outcome::Imported, qPrintable(r.message));
        Table reasons(FondoDat, "CausaliMastrino");
        reasons.open();
        QCOMPARE(reasons.value("Descrizione").toString(), text);
        // Stored as UTF-8 text, not as the code page's bytes.
        QSqlQuery q(Database::of(FondoDat).connection());
        QVERIFY(q.exec("SELECT Descrizione FROM CausaliMastrino"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), text);
    }

    void emptyFileImportsNoRows()
    {
        write("Colonne.db", colonneFields, {});
        const TableImport r = resultFor(importLegacy(), "Colonne");
        QVERIFY2(r.outcome == TableImport::Outcome::Imported, qPrintable(r.message));
        QCOMPARE(r.rowsRead, 0);
        QCOMPARE(r.rowsWritten, 0);
        QCOMPARE(rowCount("Colonne"), 0);
    }

    // A table that cannot come over whole stays as it was, even when --replace had emptied it.
    void faultStopsTableAndLeavesItAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messageParts");
        QTest::newRow("truncated data")
            << "truncated" << QStringList{"File Colonne.db", "troncato"};
        QTest::newRow("truncated header")
            << "header" << QStringList{"File Colonne.db", "intestazione"};
        QTest::newRow("text too long")
            << "long" << QStringList{"File Colonne.db, riga 3, campo Colonna", "TROPPOLUNG"};
        QTest::newRow("kind of field")
            << "kind" << QStringList{"File Colonne.db, campo ColonnaEntrata", "alfanumerico"};
        QTest::newRow("byte missing from the code page")
            << "byte" << QStringList{"File Colonne.db, riga 2, campo Colonna", "0x81"};
    }
    void faultStopsTableAndLeavesItAsItWas()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, messageParts);
        keepOneColonneRow();
        QList<QVariantList> rows = colonneRows();
        Fields fields = colonneFields;
        if (fault == "long")
            rows[2][3] = "TROPPOLUNG";
        if (fault == "byte")
            rows[1][3] = QByteArray("A\x81");
        if (fault == "kind") {
            fields[6] = {"ColonnaEntrata", pxfAlpha, 8};
            rows[0][6] = "10";
        }
        write("Colonne.db", fields, fault == "kind" ? QList<QVariantList>{rows[0]} : rows);
        QFile file(legacyPath("Colonne.db"));
        if (fault == "truncated")
            QVERIFY(file.resize(file.size() - 4096));
        if (fault == "header")
            QVERIFY(file.resize(60));

        checkColonneStoppedAndKept(messageParts);
    }

    // A file whose header and chain of data blocks disagree is refused before anything is read
    // from it; a chain that turns back on itself would otherwise be followed for ever.
    void damagedFileIsRefused_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QStringList>("messageParts");
        const QString damaged = "File Colonne.db: file danneggiato";
        QTest::newRow("header announces no rows")
            << 0 << 0u << QStringList{damaged, "annuncia 0 righe", "contengono 300"};
        QTest::newRow("header count all ones")
            << 0 << 0xFFFFFFFFu << QStringList{damaged, "annuncia 4294967295 righe"};
        QTest::newRow("header announces one row more")
            << 0 << 301u << QStringList{damaged, "annuncia 301 righe"};
        QTest::newRow("first block points to itself")
            << 1 << 1u << QStringList{damaged, "dal blocco 1 al blocco 1"};
        QTest::newRow("chain loops back to an earlier block")
            << 5 << 2u << QStringList{damaged, "dal blocco 5 al blocco 2"};
        QTest::newRow("last block points to the first")
            << 12 << 1u << QStringList{damaged, "dal blocco 12 al blocco 1"};
        QTest::newRow("pointer beyond the file")
            << 3 << 200u << QStringList{damaged, "blocco di dati 3 rimanda al blocco 200"};
        QTest::newRow("chain ends early") << 6 << 0u << QStringList{damaged, "annuncia 300 righe"};
    }
    void damagedFileIsRefused()
    {
        QFETCH(int, block);
        QFETCH(quint32, value);
        QFETCH(QStringList, messageParts);
        keepOneColonneRow();
        write("Colonne.db", colonneFields, colonneRows());
        damage("Colonne.db", block, value);

        checkColonneStoppedAndKept(messageParts);
    }

    // A value that no field of the books can hold as it is stops the table like any other
    // misfit, on every engine, instead of arriving as NULL, as "inf" or as an engine's error.
    void valueOutOfRangeStopsTable_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("messageParts");
        const QString amount = "File Colonne.db, riga 5, campo ColonnaEntrata";
        const QString date = "File Colonne.db, riga 5, campo DataRegistrazione";
        QTest::newRow("NaN amount")
            << 6 << int(pxfNumber) << QVariant(qQNaN()) << QStringList{amount, "NaN"};
        QTest::newRow("infinite amount") << 6 << int(pxfNumber) << QVariant(qInf())
                                         << QStringList{amount, "inf non è un importo"};
        QTest::newRow("minus infinite currency")
            << 7 << int(pxfCurrency) << QVariant(-qInf())
            << QStringList{"riga 5, campo ColonnaUscita", "-inf non è un importo"};
        QTest::newRow("huge amount") << 6 << int(pxfNumber) << QVariant(1e308)
                                     << QStringList{amount, "1e+308", "mille miliardi"};
        QTest::newRow("amount at the limit")
            << 6 << int(pxfCurrency) << QVariant(-1e12) << QStringList{amount, "mille miliardi"};
        QTest::newRow("NaN registration number")
            << 1 << int(pxfNumber) << QVariant(qQNaN())
            << QStringList{"riga 5, campo NumeroRegistrazione", "non è un numero intero"};
        QTest::newRow("date 100 million days out")
            << 2 << int(pxfDate) << QVariant(100000000) << QStringList{date, "anni 1-9999"};
        QTest::newRow("date the day after 9999")
            << 2 << int(pxfDate) << QVariant(3652060) << QStringList{date, "anni 1-9999"};
        QTest::newRow("date before year 1")
            << 2 << int(pxfDate) << QVariant(-1) << QStringList{date, "anni 1-9999"};
        QTest::newRow("NaN timestamp")
            << 2 << int(pxfTimestamp) << QVariant(qQNaN()) << QStringList{date, "anni 1-9999"};
        QTest::newRow("timestamp far out")
            << 2 << int(pxfTimestamp) << QVariant(1e300) << QStringList{date, "anni 1-9999"};
        QTest::newRow("infinite timestamp")
            << 2 << int(pxfTimestamp) << QVariant(-qInf()) << QStringList{date, "anni 1-9999"};
    }
    void valueOutOfRangeStopsTable()
    {
        QFETCH(int, column);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QStringList, messageParts);
        keepOneColonneRow();
        Fields fields = colonneFields;
        fields[column].type = type;
        fields[column].length = type == pxfDate ? 4 : 8;
        QList<QVariantList> rows = colonneRows();
        if (type == pxfTimestamp)
            for (QVariantList &row : rows)
                row[column] = QDateTime(row[column].toDate(), QTime(9, 30));
        rows[4][column] = value;
        write("Colonne.db", fields, rows);

        checkColonneStoppedAndKept(messageParts);
    }

    // The bounds refuse damage, not the extremes of real values.
    void valuesAtTheLimitsArrive()
    {
        QVariantList first = colonna(1, "AGEN", 999999999999.99);
        first[2] = QDate(1, 1, 1);
        first[7] = -999999999999.99;
        QVariantList last = colonna(2, "AGEN", 0.01);
        last[2] = QDate(9999, 12, 31);
        write("Colonne.db", colonneFields, {first, last});

        const TableImport r = resultFor(importLegacy(), "Colonne");
        QVERIFY2(r.outcome == TableImport::Outcome::Imported, qPrintable(r.message));
        Table cols(FondoDat, "Colonne");
        cols.open();
        const auto rows = cols.rows();
        QCOMPARE(rows.size(), 2);
        for (const auto &row : rows) {
            const bool isFirst = cols.valueIn(row, "NumeroRegistrazione").toInt() == 1;
            QCOMPARE(cols.valueIn(row, "DataRegistrazione").toDate(),
                     isFirst ? QDate(1, 1, 1) : QDate(9999, 12, 31));
            QCOMPARE(cols.valueIn(row, "ColonnaEntrata").toDouble(),
                     isFirst ? 999999999999.99 : 0.01);
            if (isFirst)
                QCOMPARE(cols.valueIn(row, "ColonnaUscita").toDouble(), -999999999999.99);
        }
    }

    void keyClashStopsTable()
    {
        write("Movimenti.db", movimentiFields,
              {movimento(1, 4), movimento(1, 5), movimento(1, 5), movimento(1, 6)});
        write("Colonne.db", colonneFields, {colonna(4), colonna(5)});

        const QList<TableImport> results = importLegacy();
        const TableImport mov = resultFor(results, "Movimenti");
        QCOMPARE(int(mov.outcome), int(TableImport::Outcome::Stopped));
        QVERIFY2(mov.message.contains("File Movimenti.db, riga 3"), qPrintable(mov.message));
        QVERIFY2(
            mov.message.contains("Cassa=1, NumeroRegistrazione=5, DataRegistrazione=2001-03-15"),
            qPrintable(mov.message));
        QCOMPARE(rowCount("Movimenti"), 0);
        // The other tables go their own way.
        QCOMPARE(int(resultFor(results, "Colonne").outcome), int(TableImport::Outcome::Imported));
        QCOMPARE(rowCount("Colonne"), 2);
    }

    void tableHoldingRowsNeedsReplace_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("refused without --replace") << false;
        QTest::newRow("replaced with --replace") << true;
    }
    void tableHoldingRowsNeedsReplace()
    {
        QFETCH(bool, replace);
        m_aliases->insert("CausaliMastrino", {{"Causale", "XX01"}, {"Descrizione", "NUOVA"}});
        write("CAUSALIMASTRINO.DB", {{"Causale", pxfAlpha, 4}, {"Descrizione", pxfAlpha, 40}},
              {{"MO01", "RIPORTO"}, {"VS01", "VERSAMENTO"}});

        const TableImport r = resultFor(importLegacy(replace), "CausaliMastrino");
        QCOMPARE(r.file, QString("CAUSALIMASTRINO.DB"));
        Table reasons(FondoDat, "CausaliMastrino");
        reasons.open();
        if (replace) {
            QVERIFY2(r.outcome == TableImport::Outcome::Imported, qPrintable(r.message));
            QCOMPARE(reasons.recordCount(), 2);
            QVERIFY(reasons.findKey({"MO01"}));
            QVERIFY(!reasons.findKey({"XX01"}));
        } else {
            QCOMPARE(int(r.outcome), int(TableImport::Outcome::Refused));
            QVERIFY2(r.message.contains("--replace"), qPrintable(r.message));
            QCOMPARE(reasons.recordCount(), 1);
            QVERIFY(reasons.findKey({"XX01"}));
        }
    }

    // Registrations replaced by the import are searched by their new texts only: on SQLite the
    // index of the texts holds none of the rows replaced.
    void replacedRegistrationsAreSearchedByText()
    {
        m_aliases->insert("Movimenti", {{"Cassa", 1},
                                        {"NumeroRegistrazione", 1},
                                        {"DataRegistrazione", QDate(2001, 3, 15)},
                                        {"DescrizioneOperazione", "VECCHIA"}});
        QCOMPARE(desk::test::foundByText(1, "vecchia"), QList<int>{1});
        write("MOVIMENTI.DB", movimentiFields, {movimento(1, 1), movimento(1, 2)});

        const TableImport r = resultFor(importLegacy(true), "Movimenti");
        QVERIFY2(r.outcome == TableImport::Outcome::Imported, qPrintable(r.message));
        QCOMPARE(desk::test::foundByText(1, "vecchia"), QList<int>{});
        QCOMPARE(desk::test::foundByText(1, "incasso"), (QList<int>{2, 1}));
        if (m_engine == TempAliases::Engine::Sqlite) {
            QSqlQuery texts(Database::of(FondoDat).connection());
            QVERIFY(texts.exec("SELECT COUNT(*) FROM TestiMovimenti"));
            QVERIFY(texts.next());
            QCOMPARE(texts.value(0).toInt(), 2);
        }
    }

    // A counter below the numbers brought over is reported and left as it is.
    void lowCounterIsReported()
    {
        m_aliases->addAgency(1, 5);
        write("Movimenti.db", movimentiFields,
              {movimento(1, 4), movimento(1, 9), movimento(2, 3), movimento(5, 1)});
        write("Colonne.db", colonneFields, {colonna(12)});

        const QList<TableImport> results = importLegacy();
        QCOMPARE(results.size(), 2);
        const QStringList warnings = m_import->counterWarnings();
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[0].contains("NumRegCassa1 vale 5") && warnings[0].contains("è la 12"),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[1].contains("cassa 5 non ha un contatore"), qPrintable(warnings[1]));
        Table agency(FondoDat, "IntestazioneAgenzia");
        agency.open();
        QCOMPARE(agency.value("NumRegCassa1").toInt(), 5);
        QCOMPARE(agency.value("NumRegCassa2").toInt(), 5);
        // Progress every two rows on the progress stream.
        QVERIFY2(m_progressText.contains("Movimenti: 4 righe su 4"), qPrintable(m_progressText));
    }

    // The administrator's command: case-insensitive names, a summary, an exit status.
    void commandPrintsRowsPerTable()
    {
        write("COLONNE.DB", colonneFields, {colonna(1), colonna(2)});
        write("Movimenti.db", movimentiFields, {movimento(1, 1), movimento(1, 1)});
        write("Vecchia.db", {{"Campo", pxfAlpha, 4}}, {{"X"}});
        Database::closeAll(); // the child process writes the tables

        const ProgramOutcome imported =
            runProgram(QStringLiteral(DESKADMIN_PATH), {"import", m_legacy->path()});
        const QString &out = imported.out;
        QCOMPARE(imported.exitCode, 1); // Movimenti did not come over
        // The key clash is told once, in its own words: no driver noise before it.
        QCOMPARE(imported.err, QString());
        QVERIFY2(out.contains("Colonne (COLONNE.DB): lette 2 righe, scritte 2"), qPrintable(out));
        QVERIFY2(out.contains("Movimenti (Movimenti.db): lette 2 righe, scritte 0"),
                 qPrintable(out));
        QVERIFY2(out.contains("Vecchia.db: non è una tabella dell'archivio"), qPrintable(out));
        QCOMPARE(rowCount("Colonne"), 2);

        const ProgramOutcome usage = runProgram(QStringLiteral(DESKADMIN_PATH), {"import"});
        QCOMPARE(usage.exitCode, 2);
        QVERIFY(usage.err.contains("uso: deskadmin import"));
    }

    // A damaged file fails the command, in Italian and nowhere else: pxlib never gets to print
    // its own English complaint. With --replace the table keeps its row; without, it stays empty.
    void commandRefusesDamagedFile_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<bool>("replace");
        QTest::newRow("header announces no rows, --replace") << 0 << 0u << true;
        QTest::newRow("header count all ones, into an empty table") << 0 << 0xFFFFFFFFu << false;
        QTest::newRow("block pointing to itself") << 1 << 1u << false;
    }
    void commandRefusesDamagedFile()
    {
        QFETCH(int, block);
        QFETCH(quint32, value);
        QFETCH(bool, replace);
        if (replace)
            keepOneColonneRow();
        write("Colonne.db", colonneFields, colonneRows());
        damage("Colonne.db", block, value);
        Database::closeAll(); // the child process writes the tables

        QStringList args{"import", m_legacy->path()};
        if (replace)
            args << "--replace";
        const ProgramOutcome imported = runProgram(QStringLiteral(DESKADMIN_PATH), args);
        const QString &out = imported.out;
        QCOMPARE(imported.exitCode, 1);
        QVERIFY2(out.contains("Colonne (Colonne.db): lette 0 righe, scritte 0 - importazione "
                              "interrotta, la tabella è rimasta com'era:\n  File Colonne.db: "
                              "file danneggiato: "),
                 qPrintable(out));
        QCOMPARE(imported.err, QString());
        Table cols(FondoDat, "Colonne");
        cols.open();
        QCOMPARE(cols.recordCount(), replace ? 1 : 0);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        LegacyImportTest sqlite(TempAliases::Engine::Sqlite);
        status |= QTest::qExec(&sqlite, argc, argv);
    }
    {
        if (!TempAliases::postgresAvailable())
            qWarning("SKIP: PostgreSQL non disponibile (DESK_TEST_PG_HOST non impostato): "
                     "i casi del motore condiviso non sono stati eseguiti");
        LegacyImportTest postgres(TempAliases::Engine::Postgres);
        status |= QTest::qExec(&postgres, argc, argv);
    }
    return status;
}

#include "tst_legacyimport.moc"
