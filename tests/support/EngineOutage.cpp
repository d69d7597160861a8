#include "EngineOutage.h"

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <utility>

#include <unistd.h>

namespace desk::test {

namespace {

// Runs a command to its end; throws StoreError with its output when it fails.
void run(QStringList command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = command.takeFirst();
    process.start(program, command);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw store::StoreError(QStringLiteral("%1 %2 non riuscito: %3")
                                    .arg(program, command.join(QLatin1Char(' ')),
                                         QString::fromLocal8Bit(process.readAll())));
}

} // namespace

EngineOutage::EngineOutage(const TempAliases &aliases)
    : m_engine(aliases.engine()),
      m_booksFile(QDir(aliases.folder()).filePath(QStringLiteral("FondoDat.sqlite")))
{
}

EngineOutage::~EngineOutage()
{
    if (s_waiting == this) {
        store::Database::setStatementHook(nullptr);
        s_waiting = nullptr;
    }
    if (s_committing == this) {
        store::Database::setCommitHook(nullptr);
        s_committing = nullptr;
    }
    if (!m_away)
        return;
    try {
        end();
    } catch (const store::StoreError &) {
        // the later cases report the missing engine themselves
    }
}

bool EngineOutage::available() const
{
    if (m_engine == TempAliases::Engine::Postgres)
        return TempAliases::postgresAvailable() &&
               !qEnvironmentVariable("DESK_TEST_PG_CTL").isEmpty() &&
               !qEnvironmentVariable("DESK_TEST_PG_DATA").isEmpty();
    if (geteuid() != 0)
        return true;
    // Permissions do not stop root; the immutable flag does, where the system lets us set it.
    try {
        setBooksWritable(false);
        const bool stopped = !QFileInfo(m_booksFile).isWritable();
        setBooksWritable(true);
        return stopped;
    } catch (const store::StoreError &) {
        return false;
    }
}

void EngineOutage::begin()
{
    if (m_engine == TempAliases::Engine::Postgres)
        pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    else
        setBooksWritable(false);
    m_away = true;
}

void EngineOutage::end()
{
    if (m_engine == TempAliases::Engine::Postgres) {
        QStringList args{QStringLiteral("start")};
        const QString log = qEnvironmentVariable("DESK_TEST_PG_LOG");
        if (!log.isEmpty())
            args = QStringList{QStringLiteral("-l"), log} + args;
        pgCtl(args);
    } else {
        setBooksWritable(true);
    }
    m_away = false;
}

void EngineOutage::beginBeforeStatement(int statement)
{
    m_statementsLeft = statement;
    m_dropOnly = false;
    s_waiting = this;
    store::Database::setStatementHook(&EngineOutage::countStatement);
}

void EngineOutage::dropBeforeStatement(int statement)
{
    beginBeforeStatement(statement);
    m_dropOnly = true;
}

void EngineOutage::dropAfterNextCommit(bool engineGoesToo)
{
    m_dropOnly = !engineGoesToo;
    s_committing = this;
    store::Database::setCommitHook(&EngineOutage::loseCommitAnswer);
}

void EngineOutage::countStatement(const store::Database &)
{
    if (!s_waiting || --s_waiting->m_statementsLeft > 0)
        return;
    EngineOutage *outage = s_waiting;
    s_waiting = nullptr;
    store::Database::setStatementHook(nullptr);
    if (outage->m_dropOnly)
        outage->dropConnections();
    else
        outage->begin();
}

bool EngineOutage::loseCommitAnswer(store::Database &)
{
    EngineOutage *outage = std::exchange(s_committing, nullptr);
    store::Database::setCommitHook(nullptr);
    if (!outage)
        return false;
    if (outage->m_dropOnly)
        outage->dropConnections();
    else
        outage->begin();
    return true;
}

// Through a connection of its own, which goes with the call.
void EngineOutage::dropConnections() const
{
    std::unique_ptr<store::Database> admin(
        store::Database::openExtra(QString::fromLatin1(store::FondoDat), QStringLiteral("outage")));
    admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                               "datname = current_database() AND pid <> pg_backend_pid()"));
}

// As root the server runs as the system user that owns its data folder.
void EngineOutage::pgCtl(const QStringList &args) const
{
    QStringList command{qEnvironmentVariable("DESK_TEST_PG_CTL"), QStringLiteral("-D"),
                        qEnvironmentVariable("DESK_TEST_PG_DATA"), QStringLiteral("-w")};
    command += args;
    const QString osUser = qEnvironmentVariable("DESK_TEST_PG_OS_USER");
    if (!osUser.isEmpty())
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), osUser,
                              QStringLiteral("--")} +
                  command;
    run(command);
}

void EngineOutage::setBooksWritable(bool writable) const
{
    if (geteuid() == 0) {
        run({QStringLiteral("chattr"), writable ? QStringLiteral("-i") : QStringLiteral("+i"),
             m_booksFile});
        return;
    }
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser;
    const QFile::Permissions now = QFile::permissions(m_booksFile);
    if (!QFile::setPermissions(m_booksFile, writable ? now | write : now & ~write))
        throw store::StoreError(QStringLiteral("Permessi di %1 non cambiati").arg(m_booksFile));
}

} // namespace desk::test
