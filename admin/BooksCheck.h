#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QTextStream;

namespace desk::admin {

// deskadmin check: the engine's own integrity check, the books' invariants and the seal chain of
// every desk. Prints what it checked and each fault with its desk, number and what is wrong.
class BooksCheck
{
public:
    explicit BooksCheck(QTextStream &out) : m_out(out) {}

    // Runs every check; true when the books hold (warnings allowed).
    bool run();

private:
    void checkEngine();
    void checkSqliteEngine();
    void checkPostgresEngine();
    void checkNumbers(int desk);
    void checkOrphans();
    void checkAgreement();
    void checkCheques();
    void checkSeals(int desk);
    void section(const QString &what);
    void error(int desk, int number, const QDate &date, const QString &what);
    void error(const QString &what);
    void warning(int desk, int number, const QDate &date, const QString &what);

    QTextStream &m_out;
    int m_errors = 0;
    int m_warnings = 0;
};

} // namespace desk::admin
