#include "ToolRun.h"

#include "StoreError.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace desk::store {

void dieWithParent(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have gone between the fork and the line above.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

QByteArray runTool(const ToolRun &run)
{
    const QString name = QFileInfo(run.program).fileName();
    const QString program = run.program.contains(QLatin1Char('/'))
                                ? run.program
                                : QStandardPaths::findExecutable(run.program);
    if (program.isEmpty())
        throw StoreError(
            run.package.isEmpty()
                ? QStringLiteral("%1 non trovato nel PATH.").arg(name)
                : QStringLiteral("%1 non trovato nel PATH (pacchetto %2).").arg(name, run.package));
    QProcess tool;
    dieWithParent(tool);
    tool.setProcessEnvironment(run.environment);
    tool.setStandardInputFile(run.input.isEmpty() ? QProcess::nullDevice() : run.input);
    if (!run.output.isEmpty())
        tool.setStandardOutputFile(run.output, QIODevice::Truncate);
    tool.start(program, run.arguments);
    if (!tool.waitForStarted(-1))
        throw StoreError(QStringLiteral("%1 non avviato (%2).").arg(name, tool.errorString()));
    tool.waitForFinished(-1);
    const QByteArray output = tool.readAllStandardOutput();
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        QString said = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
        if (said.isEmpty())
            said = tool.exitStatus() == QProcess::NormalExit
                       ? QStringLiteral("uscito con codice %1").arg(tool.exitCode())
                       : QStringLiteral("interrotto");
        throw StoreError(QStringLiteral("%1: %2").arg(name, said));
    }
    return output;
}

} // namespace desk::store
