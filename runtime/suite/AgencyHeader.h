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
    int cashDesk = 0;              // CassaOperativa
    QString cashDeskText;          // "Cassa 1 - 14/12/2024"

    static AgencyHeader read();
};

} // namespace desk::suite
