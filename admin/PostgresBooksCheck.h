#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace desk::admin {

// One part of deskadmin check: what it checks and each fault found.
struct BooksCheckPart
{
    QString what;
    QStringList errors;
};

// What only PostgreSQL books hold (none on SQLite, whose file anyone writing it rewrites whole):
// the signatures of the seals, checked with the key only the books' owner reads, naming for each
// desk the first registration (and closing) whose signature fails; and the rights of the
// workstations' role (WORKSTATION_ROLE), which must change no table of the books itself nor read
// the key.
QList<BooksCheckPart> postgresBooksChecks();

} // namespace desk::admin
