/*
 * Runs a child process to its end and collects its exit code and both output streams. runProgram
 * starts the process and hands it to finishProgram, which also takes processes started elsewhere.
 */
#include "ProgramRun.h"

#include <QProcess>

namespace desk::test {

ProgramOutcome finishProgram(QProcess &process)
{
    ProgramOutcome outcome;
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120000)) {
        process.kill();
        // The second wait lets the killed process end before its output is read; exitCode keeps
        // its -1 on this path.
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process.exitCode();
    }
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

ProgramOutcome runProgram(const QString &program, const QStringList &args,
                          const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    return finishProgram(process);
}

} // namespace desk::test
