#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;

namespace desk::admin {

// What the import did with one legacy table.
struct TableImport
{
    enum class Outcome { Imported, Refused, Stopped };

    QString table; // layout name ("Colonne")
    QString file;  // file found in the folder ("COLONNE.DB")
    Outcome outcome = Outcome::Imported;
    int rowsRead = 0;
    int rowsWritten = 0;
    QString message;   // why the table was refused or stopped
    QStringList notes; // fields left out or left empty, code page assumed
};

// Brings an agency's legacy Paradox tables into the tables of the aliases: each table of the
// layouts found in the folder in one transaction of its own, so a table that cannot be brought
// over whole stays as it was.
class LegacyImport
{
public:
    // progress receives a line every progressEvery rows of a table.
    LegacyImport(const QString &folder, bool replace, QTextStream &progress,
                 int progressEvery = 50000);

    QList<TableImport> run();

    // After run(): the counters of the agency record that are below the highest registration
    // number imported for their cash desk, and desks without a counter. Counters are never changed.
    QStringList counterWarnings() const { return m_counterWarnings; }
    // After run(): the .db files of the folder that are no table of the layouts.
    QStringList unknownFiles() const { return m_unknownFiles; }

private:
    TableImport importTable(const QString &file, const QString &table);
    void checkCounters();

    QString m_folder;
    bool m_replace;
    QTextStream &m_progress;
    int m_progressEvery;
    QMap<int, int> m_highestNumber; // cash desk -> highest registration number imported
    QStringList m_counterWarnings;
    QStringList m_unknownFiles;
};

// `deskadmin import FOLDER [--replace]`: prints rows read and written per table and the counter
// check; returns the exit status (0 when every table came over).
int runImport(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace desk::admin
