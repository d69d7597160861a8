#pragma once

#include <QStringList>

class QTextStream;

namespace desk::admin {

// `deskadmin export TABLE FILE.csv`, `deskadmin load TABLE FILE.csv [--replace]` and
// `deskadmin changes [TABLE]`: the agency's own tables to and from CSV files, and the record of
// the changes made to them. Each returns the exit status: 0 done, 1 refused or failed (the
// table as it was), 2 wrong arguments.
int runExport(const QStringList &args, QTextStream &out, QTextStream &err);
int runLoad(const QStringList &args, QTextStream &out, QTextStream &err);
int runChanges(const QStringList &args, QTextStream &out, QTextStream &err);

// "Modifiche agli archivi registrate: 12 (ultima il 01/01/2027 alle 10:15, tabella Produttori)"
QString changesSummary();

} // namespace desk::admin
