#pragma once

#include "posting/RegistrationSeal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>

class QTextStream;

namespace desk::admin {

struct Findings;

// deskadmin check: the engine's own integrity check, the books' invariants, the seal chain of
// every desk and the recorded closings against the books they cover, all read in one snapshot
// of the books. Prints what it checked and each fault with its desk, number and what is wrong;
// progress, on long books, to the second stream when given.
class BooksCheck
{
public:
    explicit BooksCheck(QTextStream &out, QTextStream *progress = nullptr)
        : m_out(out), m_progress(progress)
    {
    }

    // Also: whether the desk's books still lead to a chain head printed on a closing's pages
    // ("N:HASH", or "D/N:HASH" naming the desk).
    void setHead(int desk, const QString &head)
    {
        m_headDesk = desk;
        m_head = head;
    }
    // Also: whether the books still extend the chains of an earlier copy of them (a SQLite copy,
    // or the dump deskadmin backup writes of PostgreSQL books).
    void setAgainst(const QString &copy) { m_against = copy; }

    // Runs every check; true when the books hold (warnings allowed).
    bool run();

    // deskadmin check [--desk N] [--head [D/]N:HASH] [--against COPY]: the exit status.
    static int command(const QStringList &args, QTextStream &out, QTextStream &err);

private:
    void checkPostgresEngine();
    void checkCounter(int desk, int highest);
    void reportSeals(int desk);
    void checkCards();
    static QString headLost(int lastRegistration, const QString &headSeal);
    void checkClosings(int desk);
    void checkClosingsVouched(int desk);
    // The closings of the months and years: their own chain of seals, and each held against the
    // books of its period (PeriodCheck.cpp).
    void checkPeriodClosings(const QList<int> &desks);
    QList<int> closingsResealed(int desk, const QList<int> &sealedLater);
    void checkHead();
    void checkAgainst();
    void sealedLater(int desk, const QString &what, QList<int> numbers);
    void section(const QString &what);
    void error(int desk, int number, const QDate &date, const QString &what);
    void error(const QString &what);
    void report(const Findings &found);

    QTextStream &m_out;
    QTextStream *m_progress;
    int m_headDesk = 0;
    QString m_head;
    QString m_against;
    std::map<int, posting::SealCheck> m_seals; // by desk
    int m_errors = 0;
    int m_warnings = 0;
};

} // namespace desk::admin
