#include "Workstation.h"

#include "posting/RegistrationPosting.h"
#include "posting/Reversal.h"
#include "rowdesk/RowDeskData.h"
#include "rowdesk/RowDeskWindow.h"
#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempAliases.h"
#include "tests/support/UnattendedPosting.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace desk::store;

namespace desk::test {

namespace {

const char *const Flag = "--workstation";

int statementsLeft = 0;

// Before every statement of the armed posting: the process dies at the chosen one, as it would
// at a power cut or a kill, with nothing flushed or rolled back by the program itself.
void countDown(const Database &)
{
    if (--statementsLeft == 0)
        std::raise(SIGKILL);
}

// The registration every posting writes: an entry and an exit on two columns, settled with cash,
// two cheques and one transfer.
void layOut(rowdesk::RowDeskData &dm, rowdesk::RowDeskWindow &screen)
{
    Table &rows = dm.columnRows();
    rows.first();
    rows.setValue(QStringLiteral("ColonnaEntrata"), 100.0);
    rows.post();
    rows.next();
    rows.setValue(QStringLiteral("ColonnaUscita"), 30.0);
    rows.post();

    Table &drawer = dm.settlementTables().drawer();
    drawer.open();
    drawer.edit();
    drawer.setValue(QStringLiteral("ContanteEuro"), 20.0);
    drawer.setValue(QStringLiteral("AssegnoEuro"), 20.0);
    drawer.post();

    Table &cheques = dm.settlementTables().cheques();
    cheques.open();
    for (const char *number : {"0000000001", "0000000002"}) {
        cheques.append();
        cheques.setValue(QStringLiteral("ABI"), QStringLiteral("0306"));
        cheques.setValue(QStringLiteral("CAB"), QStringLiteral("01600"));
        cheques.setValue(QStringLiteral("NumeroAssegno"), QString::fromLatin1(number));
        cheques.setValue(QStringLiteral("TipoPagamento"), QStringLiteral("B"));
        cheques.setValue(QStringLiteral("ImportoEuro"), 10.0);
        cheques.post();
    }

    Table &transfers = dm.settlementTables().transfers();
    transfers.open();
    transfers.append();
    transfers.setValue(QStringLiteral("ABICAB"), QStringLiteral("030601600"));
    transfers.setValue(QStringLiteral("NumeroCC"), QStringLiteral("1000"));
    transfers.setValue(QStringLiteral("Ragioneria"), 1);
    transfers.setValue(QStringLiteral("ContanteEuro"), 30.0);
    transfers.post();

    screen.computeSquaring();
}

} // namespace

Workstation::Workstation(const TempAliases &books, int lockTimeoutMs, const QString &desk)
    : m_aliases(books.workstationAliases(m_work.path(), lockTimeoutMs, desk)),
      m_report(m_work.filePath(QStringLiteral("posted.txt")))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESK_ALIASES"), m_aliases);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

Workstation::~Workstation()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

void Workstation::start(int postings, int killAtStatement, int reverseEvery)
{
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(Flag), m_report, QString::number(postings),
                     QString::number(killAtStatement), QString::number(reverseEvery)});
    m_process.waitForStarted();
}

bool Workstation::waitForFinished(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

void Workstation::kill()
{
    m_process.kill();
    m_process.waitForFinished(30000);
}

bool Workstation::killed() const
{
    return m_process.exitStatus() == QProcess::CrashExit;
}

bool Workstation::exitedCleanly() const
{
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QList<int> Workstation::reported() const
{
    QList<int> numbers;
    QFile file(m_report);
    if (!file.open(QIODevice::ReadOnly))
        return numbers;
    // A line cut short by the kill was never a whole report.
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool ok = false;
        const int number = line.toInt(&ok);
        if (ok)
            numbers << number;
    }
    return numbers;
}

void Workstation::prepareBooks(TempAliases &books)
{
    books.addAgency(1, 0);
    books.insert(
        "DsColonne",
        {{"Colonna", "AGEN"}, {"Descrizione", "AGENZIA GENERALE"}, {"Visualizzazione", 1}});
    books.insert("DsColonne",
                 {{"Colonna", "VARI"}, {"Descrizione", "VARIE"}, {"Visualizzazione", 2}});
}

RegistrationShape Workstation::shape()
{
    return {2, 2, 2};
}

bool Workstation::isWorkstation(int argc, char **argv)
{
    return argc == 6 && qstrcmp(argv[1], Flag) == 0;
}

int Workstation::run(int argc, char **argv)
{
    Q_UNUSED(argc);
    const int postings = QByteArray(argv[3]).toInt();
    const int killAt = QByteArray(argv[4]).toInt();
    const int reverseEvery = QByteArray(argv[5]).toInt();
    try {
        Schema::createMissing(Database::create(FondoDatLocale), AliasKind::Work);
        ModalAnswerer answers; // "posted under number ..." notices
        rowdesk::RowDeskData dm;
        rowdesk::RowDeskWindow screen(dm);
        const int report = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (report < 0) {
            std::perror(argv[2]);
            return 2;
        }
        for (int i = 0; postings == 0 || i < postings; ++i) {
            layOut(dm, screen);
            if (i == 1 && killAt > 0) {
                statementsLeft = killAt;
                Database::setStatementHook(&countDown);
            }
            const int number = postUnattended(dm);
            Database::setStatementHook(nullptr);
            QList<int> posted{number};
            if (reverseEvery > 0 && (i + 1) % reverseEvery == 0) {
                const int desk = screen.desk();
                const auto original =
                    posting::readBooksRegistration(desk, number, suite::workingDate(desk));
                if (!original)
                    throw StoreError(QStringLiteral("registrazione %1 non trovata").arg(number));
                posted << posting::postReversal(posting::reversalOf(*original, desk)).number;
            }
            for (int each : posted) {
                const QByteArray line = QByteArray::number(each) + '\n';
                if (::write(report, line.constData(), line.size()) != line.size()) {
                    std::perror(argv[2]);
                    return 2;
                }
            }
        }
        ::close(report);
    } catch (const StoreError &error) {
        std::fprintf(stderr, "workstation: %s\n", qPrintable(error.message()));
        return 3;
    }
    return 0;
}

int stressSetting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace desk::test
