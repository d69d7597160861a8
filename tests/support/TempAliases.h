#pragma once

#include "runtime/store/Database.h"

#include <QMetaType>
#include <QTemporaryDir>

namespace desk::test {

// Fresh aliases for one test: a temporary folder, an alias file pointed to by DESK_ALIASES, the
// schema of both aliases and, on request, the agency record. FondoDat is SQLite unless the test
// environment names a PostgreSQL server (DESK_TEST_PG_HOST/PORT/USER) and postgres is asked for.
class TempAliases
{
public:
    enum class Engine { Sqlite, Postgres };
    explicit TempAliases(Engine engine = Engine::Sqlite);
    ~TempAliases();

    static bool postgresAvailable();
    // The "engine" column of a case run on each engine: rows "SQLite" and "PostgreSQL".
    static void addEngineRows();
    QString folder() const { return m_dir.path(); }
    Engine engine() const { return m_engine; }

    // The agency record: cash desk 1, counters at 0, working dates, Euro rate 1936.27.
    void addAgency(int desk = 1, int counter = 0, const QString &flagCoge = "NO",
                   const QString &flagLettore = "NO");
    // The circuits PAGOBANCOMAT, VISA and MASTERCARD, and two POS terminals: 30041527 proposed at
    // desk 1 (account 000010045617, ABI 03069 CAB 12000) and 30041528 at none.
    void addCardTerminals();
    // An alias file for another workstation on these books: its own work folder, a lock wait of
    // its own, and the desk it operates when one is given (CASSA). Returns the file's path,
    // inside the work folder.
    QString workstationAliases(const QString &workFolder, int lockTimeoutMs,
                               const QString &desk = QString()) const;
    // Sets one key of the books' group (FondoDat) of the alias file.
    void setBooksSetting(const QString &key, const QString &value) const;
    // The desk this workstation operates (CASSA of the work alias); an empty text names none.
    void setWorkstationDesk(const QString &desk);
    // Runs one SQL statement on an alias (fixtures only).
    void exec(const QString &alias, const QString &sql);
    // Appends one row to a table: field -> value.
    void insert(const QString &table, const QVariantMap &values);

private:
    QTemporaryDir m_dir;
    Engine m_engine;
    QString m_pgDatabase;
};

} // namespace desk::test

// Declared once here, so that the cases and the rows made for them agree on the type.
Q_DECLARE_METATYPE(desk::test::TempAliases::Engine)

// Skips the running case on PostgreSQL when the test has no server; a macro, since QSKIP leaves
// the test function.
#define DESK_SKIP_WITHOUT_SERVER(engine)                                                           \
    if ((engine) == desk::test::TempAliases::Engine::Postgres &&                                   \
        !desk::test::TempAliases::postgresAvailable())                                             \
    QSKIP("PostgreSQL: nessun server di prova disponibile, caso saltato")
