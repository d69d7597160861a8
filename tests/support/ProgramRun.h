#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace desk::test {

// How a program of the suite run by a test ended, and what it wrote.
struct ProgramOutcome
{
    int exitCode = -1; // -1: crashed or did not end in time
    QString out;
    QString err;
};

// Runs a program to its end in the environment given (this process's when none), killing it
// when it does not end within two minutes.
ProgramOutcome
runProgram(const QString &program, const QStringList &args,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
// Waits for a program already started to end, as runProgram does.
ProgramOutcome finishProgram(QProcess &process);

} // namespace desk::test
