#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace desk::test {

// How many rows each registration of a test writes; -1 leaves a count free (column rows: at
// least one, since no program posts a registration that moves no column).
struct RegistrationShape
{
    int columns = -1;
    int settlements = -1; // Finanziario: drawer row and transfers
    int cheques = -1;     // Assegni
};

// The books (FondoDat) read back after kills, concurrent postings or random keys: every
// registration whole, no row without its header, the desk's numbers unique and gap-free from
// the counter the test started with, the counter at the highest number, every posting that
// was reported as done present, and each registration agreeing with itself: its total with its
// column rows (the compensation row left out), its settlement with what its columns owe.
class BooksInvariants
{
public:
    explicit BooksInvariants(int desk = 1, int counterAtStart = 0);

    BooksInvariants &expectShape(const RegistrationShape &shape);
    BooksInvariants &expectPosted(const QList<int> &numbers);
    // slipdesk and stubdesk post F9 after F2 on an empty list: a header with no row and a zero
    // total is then taken as whole.
    BooksInvariants &allowEmptyRegistrations();
    // The operator chose to post this many registrations with their difference open (Forza):
    // at most so many may be settled for other than they owe.
    BooksInvariants &allowForcedSquarings(int count);

    // One line per broken invariant; empty when the books are whole.
    QStringList violations() const;
    // The registrations of the desk posted so far, carry-forwards excluded.
    int postedCount() const;
    // The registrations of the desk that a reversal cancels.
    int reversedCount() const;

private:
    void checkOrphans(QStringList &out) const;
    void checkNumbers(QStringList &out) const;
    void checkWhole(QStringList &out) const;
    void checkAgreement(QStringList &out) const;
    void checkReversals(QStringList &out) const;

    int m_desk;
    int m_counterAtStart;
    RegistrationShape m_shape;
    QList<int> m_reported;
    bool m_allowEmpty = false;
    int m_forcedSquarings = 0;
};

} // namespace desk::test
