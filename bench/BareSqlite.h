#pragma once

// The bare side of the SQLite posting benchmarks: the sqlite3 C API itself on connections of its
// own to the same files, with the same pragmas as the suite's aliases (the books durable, the work
// tables not), every statement prepared once (BEGIN and COMMIT included) and every value bound.
// The seal row is written as the posting writes it: the desk's last seal read under the lock and
// a SHA-256 over it and the registration's rows, the rows' text made while they are bound.

#include <QCryptographicHash>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <type_traits>

namespace desk::bench {

[[noreturn]] inline void bareFailure(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "bare sqlite3: %s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
}

class BareConnection
{
public:
    // durable: the books (synchronous FULL); otherwise the work tables (synchronous OFF).
    BareConnection(const QString &file, bool durable, int busyTimeoutMs = 5000)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            bareFailure(m_db, "open");
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        exec("PRAGMA journal_mode=WAL");
        exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    }
    ~BareConnection() { sqlite3_close_v2(m_db); }
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            bareFailure(m_db, sql);
    }

private:
    sqlite3 *m_db = nullptr;
};

class BareStatement
{
public:
    BareStatement(BareConnection &db, const char *sql) : m_db(db.handle())
    {
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) !=
            SQLITE_OK)
            bareFailure(m_db, sql);
    }
    ~BareStatement() { sqlite3_finalize(m_statement); }
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    // Parameters count from 1, as in the C API.
    void bind(int i, int value) { check(sqlite3_bind_int(m_statement, i, value)); }
    void bind(int i, double value) { check(sqlite3_bind_double(m_statement, i, value)); }
    void bind(int i, const std::string &value)
    {
        check(value.empty() ? sqlite3_bind_null(m_statement, i)
                            : sqlite3_bind_text(m_statement, i, value.data(), int(value.size()),
                                                SQLITE_STATIC));
    }

    // Runs it to its end; the first row is left readable through column*() until reset().
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            bareFailure(m_db, sqlite3_sql(m_statement));
        return rc == SQLITE_ROW;
    }
    void run()
    {
        while (step()) {
        }
        reset();
    }
    void reset() { sqlite3_reset(m_statement); }
    int columnInt(int i) const { return sqlite3_column_int(m_statement, i); }
    std::string columnText(int i) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, i));
        return text ? std::string(text) : std::string();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            bareFailure(m_db, "bind");
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// One row of the books: binds its values in order and keeps their text for the seal.
class BareRow
{
public:
    BareRow(BareStatement &insert, std::string &sealedText, const char *table)
        : m_insert(insert), m_text(sealedText)
    {
        m_text += table;
    }
    template <typename Value> BareRow &operator<<(const Value &value)
    {
        m_insert.bind(++m_index, value);
        m_text += '|';
        if constexpr (std::is_same_v<Value, std::string>)
            m_text += value;
        else
            m_text += std::to_string(value);
        return *this;
    }
    void insert()
    {
        m_text += '\n';
        m_insert.run();
    }

private:
    BareStatement &m_insert;
    std::string &m_text;
    int m_index = 0;
};

// Today and now in the stored forms, as a bare program formats them.
struct BareClock
{
    std::string today; // YYYY-MM-DD
    std::string now;   // HH:MM:SS

    static BareClock read()
    {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        char day[16], time[16];
        std::strftime(day, sizeof day, "%Y-%m-%d", &local);
        std::strftime(time, sizeof time, "%H:%M:%S", &local);
        return {day, time};
    }
};

// The seal of the desk's next registration: the chain's end read under the lock, the new row
// inserted.
class BareSeal
{
public:
    explicit BareSeal(BareConnection &books)
        : m_end(books, "SELECT Progressivo, Sigillo FROM SigilliRegistrazioni WHERE Cassa = ? "
                       "ORDER BY Progressivo DESC LIMIT 1"),
          m_insert(books, "INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, "
                          "NumeroRegistrazione, DataRegistrazione, SigilloPrecedente, Sigillo, "
                          "SigillatoDopo) VALUES (?, ?, ?, ?, ?, ?, ?)")
    {
    }

    void write(int desk, int number, const std::string &date, const std::string &sealedText)
    {
        m_end.bind(1, desk);
        int sequence = 0;
        std::string previous;
        if (m_end.step()) {
            sequence = m_end.columnInt(0);
            previous = m_end.columnText(1);
        }
        m_end.reset();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView(previous.data(), qsizetype(previous.size())));
        hash.addData("\n");
        hash.addData(QByteArrayView(sealedText.data(), qsizetype(sealedText.size())));
        const std::string seal = hash.result().toHex().toStdString();
        m_insert.bind(1, desk);
        m_insert.bind(2, sequence + 1);
        m_insert.bind(3, number);
        m_insert.bind(4, date);
        m_insert.bind(5, previous);
        m_insert.bind(6, seal);
        m_insert.bind(7, 0);
        m_insert.run();
    }

private:
    BareStatement m_end;
    BareStatement m_insert;
};

// The books' side every bare posting shares: its own connection, BEGIN IMMEDIATE and COMMIT
// prepared once, the desk's counter, the inserts of the header, column and settlement rows, the
// seal, and the read of the next number and working date.
struct BareBooks
{
    explicit BareBooks(const QString &file)
        : connection(file, true), begin(connection, "BEGIN IMMEDIATE"),
          commit(connection, "COMMIT"),
          counter(connection, "UPDATE IntestazioneAgenzia SET NumRegCassa1 = "
                              "COALESCE(NumRegCassa1, 0) + 1 RETURNING NumRegCassa1"),
          movimenti(connection, "INSERT INTO Movimenti (Cassa, NumeroRegistrazione, "
                                "DataRegistrazione, Agente, Zona, CausaleMastrino, CausaleC, "
                                "TotaleOperazione, ImpR, AliR, DataOperazione, OraOperazione, "
                                "DescrizioneOperazione, Storno, Stornato) VALUES (?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          colonne(connection, "INSERT INTO Colonne (Cassa, NumeroRegistrazione, "
                              "DataRegistrazione, Colonna, Polizza, Quietanza, "
                              "DescrizioneOperazione, ColonnaEntrata, ColonnaUscita, Spef, "
                              "CausaleMastrino) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          finanziario(connection, "INSERT INTO Finanziario (Cassa, NumeroRegistrazione, "
                                  "DataRegistrazione, ABICAB, NumeroCC, Ragioneria, "
                                  "CausaleMastrino, DataValuta, DataEC, ContanteLire, "
                                  "ContanteEuro, AssegnoLire, AssegnoEuro) VALUES (?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          seal(connection), next(connection, "SELECT NumRegCassa1, DataDiLavoro FROM "
                                             "IntestazioneAgenzia ORDER BY RecId LIMIT 1")
    {
    }

    // Opens the posting's transaction and takes the desk's next number under its lock.
    int beginAndTakeNumber()
    {
        begin.run();
        counter.step();
        const int number = counter.columnInt(0);
        counter.reset();
        return number;
    }

    BareConnection connection;
    BareStatement begin, commit, counter, movimenti, colonne, finanziario;
    BareSeal seal;
    BareStatement next;
};

} // namespace desk::bench
