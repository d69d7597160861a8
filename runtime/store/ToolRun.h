#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace desk::store {

// One run of a tool of the system (pg_dump, pg_restore, restic, age, deskadmin itself): the
// program and an argument list, never a shell, and never a password among the arguments.
struct ToolRun
{
    ToolRun(const QString &program, const QString &package, const QStringList &arguments)
        : program(program), package(package), arguments(arguments)
    {
    }

    QString program; // a name looked up on the PATH, or a path
    QString package; // the Debian package that brings it, for the message when missing
    QStringList arguments;
    QString input;  // a file given as its standard input; none: an empty input
    QString output; // a file its standard output goes to; none: returned
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// Makes the process's child die with the thread that starts it: a restore or a dump must never
// finish on its own after the command that started it was killed, with nobody told.
void dieWithParent(QProcess &process);

// Runs the tool to its end and returns its standard output (empty when it went to a file).
// Throws StoreError "<tool>: <what it said>" when it is missing, cannot start or fails.
QByteArray runTool(const ToolRun &run);

} // namespace desk::store
