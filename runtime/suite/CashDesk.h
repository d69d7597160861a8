#pragma once

#include <QDate>
#include <QList>

namespace desk::suite {

// The cash desks' registration counters and working dates, kept in the agency record; each call
// reads the record as it is now. Desks 1, 2, 3, 4 and 9 have counters; any other desk fails with
// the store's unknown-field error.

// The agency's cash desks, in order: those the agency record keeps a counter for.
QList<int> agencyDesks();
bool isDesk(int desk);
// "1, 2, 3, 4 e 9", for the messages that name the desks there are.
QString desksText();
// The desks given, as desksText says them: "1, 2 e 3".
QString desksText(const QList<int> &desks);

// The number the desk's next registration takes; the record is not changed.
int nextRegistrationNumber(int desk);

// Adds one to the desk's counter as the record holds it now and returns the value written. Inside
// a caller's transaction on FondoDat it joins it, so the posting and the counter commit together.
int advanceRegistrationCounter(int desk);

// The number and date a registration is posted under.
struct PostingKey
{
    int number = 0;
    QDate date;
};

// The number and date a registration is posted under, taken inside the caller's posting
// transaction on FondoDat so that the counter and the rows commit together and the agency record
// stays locked until then: the date is the desk's working date as the record holds it under that
// lock, so a registration opened before the day moved on is not posted onto the day left. A
// carried-forward balance takes 0 and leaves the counter alone. A desk without a working date
// fails with the store's error.
PostingKey takePostingKey(int desk, bool carryForward = false);

// What the operator is told when a registration was posted under another number than the one
// shown (another workstation posted in between), or on another date (the desk's day moved on
// meanwhile); empty otherwise.
QString postedNumberNotice(const QString &shownNumber, int postedNumber, const QDate &shownDate,
                           const QDate &postedDate);
// What the status bar says once a registration is posted: its number and total ("Registrazione
// n. 00045 registrata, totale 215,60"), or the other number it took, and the other day it went to.
QString postingNotice(const QString &shownNumber, int postedNumber, double total,
                      const QDate &shownDate, const QDate &postedDate);

// Takes the agency record as the postings take it, until the caller's transaction on FondoDat
// ends: the closings and the moves of a working date wait for the postings and they for them.
void lockAgencyRecord();

// Moves the desk's counter on by one and returns the new value, in one statement that locks the
// agency record until the caller's transaction ends: the number a posting takes inside it. A
// missing agency record fails with the store's error.
int takeRegistrationNumber(int desk);

// The desk's working date: desks 4 and 9 keep their own, every other desk uses DataDiLavoro.
QDate workingDate(int desk);
// The agency's desks that share the desk's working date, in order, the desk among them: 1, 2 and
// 3 share DataDiLavoro; 4 and 9 are alone.
QList<int> desksSharingWorkingDate(int desk);
// Sets the desk's working date inside the caller's transaction on FondoDat (so for every desk
// sharing it).
void setWorkingDate(int desk, const QDate &date);

} // namespace desk::suite
