#pragma once

#include <QList>
#include <QString>

namespace desk::closing {

// The seal of a recorded closing: a SHA-256 over its row of Chiusure as stored and over the
// desk's previous closing seal, kept in SigilliChiusure, so that a closing changed or deleted
// by hand is found as a changed registration is.

// Seals the desk's closing with that number, chained to its previous closing. Called inside the
// transaction that records it.
void SealClosing(int cashDesk, int number);
// Seals, marked as sealed later, the closings recorded before the closings were sealed; returns
// how many.
int SealUnsealedClosings();

struct ClosingSealFault
{
    int cashDesk = 0;
    int number = 0;
    QString what;
};

struct ClosingSealCheck
{
    QList<ClosingSealFault> faults;
    QList<int> sealedLater; // the closings whose seal was made later, by number
};

// Recomputes every closing seal of the desk, each by the rule of its version (as a
// registration's); reports each closing that no longer matches its seal or has none, each seal
// whose closing has gone, and where the chain is broken.
ClosingSealCheck VerifyClosingSeals(int cashDesk);

} // namespace desk::closing
