#pragma once

#include <QString>

namespace desk::suite {

// What the main screens take from the agency record when they are created.
struct AgencyHeader
{
    bool found = false;            // the agency table holds a record
    bool accountingLinkOn = false; // FlagCoge is "SI"
    double euroRate = 0;           // ValoreEuro, Lire per Euro
    QString agencyName;            // DescrizioneAG
    // The desk this workstation operates: CASSA of the alias file when it names one, else the
    // agency record's CassaOperativa.
    int desk = 0;
    QString deskText; // "Cassa 1 - 14/12/2024"; empty when the desk is refused
    // Why the programs cannot work on that desk (the agency has no such desk); empty when they can.
    QString deskRefusal;

    static AgencyHeader read();
    // "Cassa 1 - 14/12/2024": the desk and its working date as the agency record holds it now.
    static QString currentDeskText(int desk);
};

} // namespace desk::suite
