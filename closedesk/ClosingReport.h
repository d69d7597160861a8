#pragma once

#include "DayClosing.h"

#include <QByteArray>

#include <QList>
#include <QString>
#include <QStringList>

namespace desk::closedesk {

// The closing of a day laid out for reading: the heading every page repeats and the report's
// tables with their texts already formatted, the same for the printed pages, the screen and the
// administrator's text.
struct ClosingReport
{
    struct Column
    {
        QString caption;
        int width = 10;      // in characters; the pages share their width out in this proportion
        bool number = false; // right-aligned
    };

    enum class RowKind { Plain, Group, Subtotal, Total, Note };

    struct Row
    {
        QStringList cells;
        RowKind kind = RowKind::Plain;
    };

    struct Table
    {
        QString title;
        QList<Column> columns;
        QList<Row> rows;
        QString emptyText; // in place of the rows when there is none

        // The column after the last one that a row's cell runs over: a group heading runs the
        // whole width, the caption of a total or note over the empty text cells after it.
        int cellEnd(const Row &row, int column) const;
    };

    QString title;  // "Chiusura di Cassa"
    QString agency; // the agency's name
    QString day;    // "Cassa 1 - Giornata del 15/12/2026"
    QString range;  // which registrations it covers
    QString record; // a counted closing: its number and when it was recorded, or that it is not
    QString seals;  // whether the seals of the day's registrations hold
    QString head;   // the desk's chain of seals after the day's last registration
    QList<Table> tables;

    static ClosingReport of(const DayClosing &closing);

    // The report kept whole with a recorded closing, and read back from there; reading text that
    // is no such report gives an empty report.
    QByteArray toStored() const;
    static ClosingReport fromStored(const QByteArray &stored);

    // The whole report as plain text, tables in fixed-width columns.
    QString toText() const;
};

// The tables of a closing's columns and of its settlement: a month's or a year's closing lays
// out its figures as the day's.
ClosingReport::Table columnsTable(const DayClosing &closing);
ClosingReport::Table settlementTable(const DayClosing &closing);
// The line of the desk's chain head the pages print, and the check is given back; nothing for
// an empty head.
QString headText(int desk, const posting::ChainHead &head);

// An amount as the reports show it: "1.234,50", "-12,00".
QString formatAmount(double amount);
// An amount in Lire, which had no cents, as the programs' Lire boxes show it: "19.363"; nothing
// for 0.
QString formatLire(double lire);

} // namespace desk::closedesk
