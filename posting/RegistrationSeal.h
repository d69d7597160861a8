#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace desk::posting {

// The seal of a registration: a SHA-256 over the text of its rows as the books hold them
// (Movimenti, Colonne, Titoli, Finanziario, Assegni, each in its stored order) and over the
// previous seal of the same desk, kept in SigilliRegistrazioni. The text is the same on SQLite
// and PostgreSQL: numbers in their shortest exact form, dates ISO, times to the second, logicals
// 0/1, an empty field empty.
struct SealedRegistration
{
    int desk = 0;
    int number = 0;
    QDate date;
};

enum class SealMoment { AtPosting, Later };

// Seals the registration as its rows stand now, chained to the desk's last seal. Called inside
// the transaction that writes the rows, so that the seal commits with them or not at all.
void SealRegistration(const SealedRegistration &registration, SealMoment moment);

// Seals, in number order per desk and marked as sealed later, every registration of the books
// that has no seal, in one transaction. Returns how many were sealed.
int SealUnsealedRegistrations();

// The text a registration's seal is computed over, read from the books.
QByteArray SealedText(const SealedRegistration &registration);
// The same text for the rows of any table of the books chosen by a condition on bound values
// (in their stored form), in RecId order.
QByteArray SealedRowsText(const QString &table, const QString &where, const QVariantList &values);
// The seal of a text chained to the previous seal, as 64 hexadecimal digits.
QString SealOf(const QString &previousSeal, const QByteArray &sealedText);

// A seal that does not hold: the registration and what is wrong with it.
struct SealFault
{
    int desk = 0;
    int number = 0;
    QDate date;
    QString what;
};

// Recomputes the seals of a desk (of one day only, when given) and reports every registration
// whose rows no longer match its seal, whose seal is missing, or whose sealed registration has
// gone, and the links where the chain is broken (a seal row edited or deleted).
QList<SealFault> VerifySeals(int desk, std::optional<QDate> day = std::nullopt);

} // namespace desk::posting
