#include "TempAliases.h"

#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QtTest>

using namespace desk::store;

namespace desk::test {

namespace {

// An administrative connection to the test server, for creating and dropping databases.
void adminExec(const QString &sql)
{
    const QString name = QStringLiteral("desk-test-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("DESK_TEST_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("DESK_TEST_PG_PORT"));
        db.setUserName(qEnvironmentVariable("DESK_TEST_PG_USER"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            throw StoreError(QStringLiteral("Server di prova non raggiungibile: ") +
                             db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw StoreError(q.lastError().text() + QStringLiteral(" in ") + sql);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool TempAliases::postgresAvailable()
{
    return !qEnvironmentVariable("DESK_TEST_PG_HOST").isEmpty();
}

TempAliases::TempAliases(Engine engine) : m_engine(engine)
{
    Database::closeAll();
    if (!m_dir.isValid())
        throw StoreError(QStringLiteral("Cartella temporanea non disponibile"));
    const QString iniPath = m_dir.filePath(QStringLiteral("aliases.ini"));
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        throw StoreError(QStringLiteral("Impossibile scrivere ") + iniPath);
    QTextStream out(&ini);
    // A short lock wait keeps the lock tests quick; real installations wait longer.
    if (engine == Engine::Postgres) {
        m_pgDatabase = QStringLiteral("desk_test_%1").arg(QRandomGenerator::global()->generate());
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase));
        out << "[FondoDat]\nDRIVER=postgresql\nHOST=" << qEnvironmentVariable("DESK_TEST_PG_HOST")
            << "\nPORT=" << qEnvironmentVariable("DESK_TEST_PG_PORT")
            << "\nDATABASE=" << m_pgDatabase
            << "\nUSER=" << qEnvironmentVariable("DESK_TEST_PG_USER") << "\nLOCKTIMEOUT=800\n";
    } else {
        out << "[FondoDat]\nDRIVER=sqlite\nPATH=" << m_dir.path() << "\nLOCKTIMEOUT=800\n";
    }
    out << "[FondoDatLocale]\nDRIVER=sqlite\nPATH=" << m_dir.path() << "\n";
    out.flush();
    ini.close();
    qputenv("DESK_ALIASES", iniPath.toLocal8Bit());
    Schema::createMissing(Database::create(FondoDat), AliasKind::Shared);
    Schema::createMissing(Database::create(FondoDatLocale), AliasKind::Work);
}

TempAliases::~TempAliases()
{
    Database::closeAll();
    if (!m_pgDatabase.isEmpty()) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        } catch (const StoreError &) {
            // a database left on the throw-away test server does no harm
        }
    }
}

void TempAliases::addAgency(int desk, int counter, const QString &flagCoge,
                            const QString &flagLettore)
{
    insert(QStringLiteral("IntestazioneAgenzia"), {{"MastroContoAgenti", "2001"},
                                                   {"AnnoDiLavoro", "2024"},
                                                   {"CassaOperativa", desk},
                                                   {"DescrizioneAG", "AGENZIA DI PROVA"},
                                                   {"FlagLettore", flagLettore},
                                                   {"PortaCom", 1},
                                                   {"FlagCoge", flagCoge},
                                                   {"NumRegCassa1", counter},
                                                   {"NumRegCassa2", counter},
                                                   {"NumRegCassa3", counter},
                                                   {"NumRegCassa4", counter},
                                                   {"NumRegCassa9", counter},
                                                   {"DataDiLavoro", QDate(2024, 12, 14)},
                                                   {"DataCassa4", QDate(2024, 12, 4)},
                                                   {"DataCassa9", QDate(2024, 12, 9)},
                                                   {"ValoreEuro", 1936.27}});
}

void TempAliases::addCardTerminals()
{
    for (const char *circuit : {"PAGOBANCOMAT", "VISA", "MASTERCARD"})
        insert(QStringLiteral("CircuitiCarta"),
               {{"Circuito", circuit}, {"Descrizione", QString::fromLatin1(circuit).toLower()}});
    insert(QStringLiteral("TerminaliPos"), {{"Terminale", "30041527"},
                                            {"Descrizione", "POS SPORTELLO"},
                                            {"ABI", "3069"},
                                            {"CAB", "12000"},
                                            {"NumeroCC", "000010045617"},
                                            {"Cassa", 1}});
    insert(QStringLiteral("TerminaliPos"), {{"Terminale", "30041528"},
                                            {"Descrizione", "POS MOBILE"},
                                            {"ABI", "2008"},
                                            {"CAB", "12001"},
                                            {"NumeroCC", "000100372854"},
                                            {"Cassa", 0}});
}

void TempAliases::addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("SQLite") << Engine::Sqlite;
    QTest::newRow("PostgreSQL") << Engine::Postgres;
}

namespace {

void setDeskIn(QSettings &ini, const QString &desk)
{
    ini.beginGroup(QStringLiteral("FondoDatLocale"));
    if (desk.isEmpty())
        ini.remove(QStringLiteral("CASSA"));
    else
        ini.setValue(QStringLiteral("CASSA"), desk);
    ini.endGroup();
    ini.sync();
}

} // namespace

void TempAliases::setWorkstationDesk(const QString &desk)
{
    QSettings ini(m_dir.filePath(QStringLiteral("aliases.ini")), QSettings::IniFormat);
    setDeskIn(ini, desk);
}

QString TempAliases::workstationAliases(const QString &workFolder, int lockTimeoutMs,
                                        const QString &desk) const
{
    const QString file = QDir(workFolder).filePath(QStringLiteral("aliases.ini"));
    QSettings books(m_dir.filePath(QStringLiteral("aliases.ini")), QSettings::IniFormat);
    QSettings ini(file, QSettings::IniFormat);
    books.beginGroup(QStringLiteral("FondoDat"));
    ini.beginGroup(QStringLiteral("FondoDat"));
    for (const QString &key : books.childKeys())
        ini.setValue(key, books.value(key));
    ini.setValue(QStringLiteral("LOCKTIMEOUT"), lockTimeoutMs);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("FondoDatLocale"));
    ini.setValue(QStringLiteral("PATH"), workFolder);
    ini.endGroup();
    setDeskIn(ini, desk);
    return file;
}

void TempAliases::setBooksSetting(const QString &key, const QString &value) const
{
    QSettings ini(m_dir.filePath(QStringLiteral("aliases.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("FondoDat/") + key, value);
    ini.sync();
}

void TempAliases::exec(const QString &alias, const QString &sql)
{
    Database::of(alias).exec(sql);
}

void TempAliases::insert(const QString &table, const QVariantMap &values)
{
    Table t(Schema::aliasOf(table), table);
    t.open();
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.setValue(it.key(), it.value());
    t.post();
    t.close();
}

} // namespace desk::test
