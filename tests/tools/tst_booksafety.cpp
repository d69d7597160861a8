// Keeping the books safe, as the administrator does it: deskadmin run as a child process on
// temporary aliases copies the books while postings go on, refuses copies it cannot write whole,
// and (on SQLite and a throw-away PostgreSQL server) finds every way the books were altered.

#include "posting/RegistrationPosting.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "tests/support/TempAliases.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace desk::store;
using desk::posting::ColumnRow;
using desk::posting::Registration;
using desk::test::TempAliases;
using Engine = TempAliases::Engine;

namespace {

// What a child process left behind. The exit code keeps its -1 when the child crashed or had to be
// killed, so a crash cannot pass for the exit code 1 of a refused copy.
struct Outcome
{
    int exitCode = -1; // -1: crashed or did not end
    QString out;
    QString err;
};

Outcome finished(QProcess &process)
{
    Outcome outcome;
    // waitForFinished also returns false for a process that has already ended, so the state is
    // looked at first; otherwise a quick child would be taken for a hung one. After two minutes
    // the child is killed, and the second wait collects it.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process.exitCode();
    }
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

void startDeskAdmin(QProcess &process, const QStringList &args)
{
    // The environment is read at this moment, so the child receives the DESK_ALIASES set by
    // TempAliases; the aliases must therefore exist before this call.
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(DESKADMIN_PATH), args);
}

Outcome runDeskAdmin(const QStringList &args)
{
    QProcess process;
    startDeskAdmin(process, args);
    return finished(process);
}

// A rowdesk registration of desk 1: an entry on the agents' column paid in cash.
Registration cashEntry(double amount)
{
    Registration r;
    r.desk = 1;
    r.date = QDate(2024, 12, 14);
    r.reason = QStringLiteral("VS01");
    r.agent = QStringLiteral("12");
    r.description = QStringLiteral("VERSAMENTO");
    // The amount is entered as total, as the single column row and as cash in the drawer, so both
    // sides agree: cashEntry(10.0) has 10 in all three. Keep it to one column row, because
    // expectWholeSqliteCopy expects as many rows in Colonne as there are registrations.
    r.total = amount;
    r.euroRate = 1936.27;
    ColumnRow row;
    row.column = QStringLiteral("AGEN");
    row.policy = QStringLiteral("00000000");
    row.bill = QStringLiteral("0000000000");
    row.description = QStringLiteral("VERSAMENTO");
    row.entry = amount;
    row.reason = QStringLiteral("VS01");
    r.columnRows << row;
    r.settlement.drawer.cashEuro = amount;
    return r;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are included so that a leftover file with a leading dot is noticed, and
    // sorting by name makes two listings comparable. A folder that does not exist gives an empty
    // list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The SQLite copy read by the engine itself: integrity, and a counter that agrees with the
// registrations it holds (a copy taken half-way through a posting would not).
void expectWholeSqliteCopy(const QString &file, int atLeast)
{
    const QString name = QStringLiteral("copia-letta");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A failed check in this helper leaves only the helper: the calling test is marked as
        // failed but goes on.
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        // The counter starts at 0 and each cashEntry posting raises it by one and adds one row to
        // each of the three tables. A copy taken after 23 postings must therefore read 23 four
        // times; a posting caught half-way would make one of the numbers differ.
        QVERIFY(q.exec(QStringLiteral("SELECT NumRegCassa1, (SELECT COUNT(*) FROM Movimenti), "
                                      "(SELECT COUNT(*) FROM Colonne), (SELECT COUNT(*) FROM "
                                      "Finanziario) FROM IntestazioneAgenzia")) &&
                q.next());
        const int counter = q.value(0).toInt();
        // Postings completed before the copy began must be in it; later ones may or may not be.
        QVERIFY2(counter >= atLeast, qPrintable(QString::number(counter)));
        QCOMPARE(q.value(1).toInt(), counter);
        QCOMPARE(q.value(2).toInt(), counter);
        QCOMPARE(q.value(3).toInt(), counter);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Each test makes its own books, posts in this process and runs the copy in another, so posting
// and copying meet only through the database, as they do between two programs.
class BackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupWhilePostingsRun_data() { TempAliases::addEngineRows(); }
    void backupWhilePostingsRun()
    {
        QFETCH(Engine, engine);
        DESK_SKIP_WITHOUT_SERVER(engine);
        // Made only after the skip, because for PostgreSQL the constructor already creates a
        // database on the server.
        TempAliases aliases(engine);
        aliases.addAgency();
        for (int i = 0; i < 20; ++i)
            desk::posting::PostRegistration(cashEntry(10.0 + i));

        const QString target = aliases.folder() + QStringLiteral("/copia");
        QProcess backup;
        startDeskAdmin(backup, {QStringLiteral("backup"), target});
        int posted = 20;
        // Postings go on for as long as the copy runs, and up to 25 in any case: even if the copy
        // ends at once, five come after its start.
        while (backup.state() != QProcess::NotRunning || posted < 25) {
            desk::posting::PostRegistration(cashEntry(1.0 + posted));
            ++posted;
            // No event loop runs here, so this call is what lets QProcess notice that the child
            // has ended; without it state() would stay at Running and the loop would not end. It
            // waits at most one millisecond, so postings follow each other closely.
            backup.waitForFinished(1);
        }
        const Outcome outcome = finished(backup);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        QVERIFY2(outcome.out.contains(target), qPrintable(outcome.out));
        if (engine == Engine::Sqlite) {
            expectWholeSqliteCopy(target, 20);
        } else {
            QProcess list;
            // Listing the archive's contents needs no server and fails on a file that is not a
            // readable archive.
            list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), target});
            QVERIFY(list.waitForFinished(60000));
            QCOMPARE(list.exitCode(), 0);
            const QString contents = QString::fromLocal8Bit(list.readAllStandardOutput());
            // The table name is in lower case because PostgreSQL folds unquoted names that way.
            QVERIFY2(contents.contains(QLatin1String("TABLE DATA public movimenti")),
                     qPrintable(contents));
        }
        // The target lies in the test folder, so a partial file left beside it under such a name
        // would be listed here.
        QCOMPARE(entriesOf(aliases.folder()).filter(QStringLiteral("parziale")), QStringList());
    }

    // Without a file name the copy takes a dated name in the backup folder: beside the books,
    // or where BACKUP (any case) says.
    void backupGoesToTheBackupFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expectedFolder");
        // An empty setting leaves the alias file as it is, which tests the default folder; both
        // folder columns are relative to the test folder.
        QTest::newRow("accanto all'archivio") << QString() << QStringLiteral("copie");
        QTest::newRow("BACKUP") << QStringLiteral("BACKUP") << QStringLiteral("altrove/copie");
        QTest::newRow("backup minuscolo")
            << QStringLiteral("backup") << QStringLiteral("altrove/copie");
    }
    void backupGoesToTheBackupFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expectedFolder);
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::PostRegistration(cashEntry(10.0));
        const QString folder = aliases.folder() + QLatin1Char('/') + expectedFolder;
        if (!setting.isEmpty()) {
            QFile ini(aliases.folder() + QStringLiteral("/aliases.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QByteArray text = ini.readAll();
            ini.close();
            // Placed just before the next section header, the new line becomes the last one of
            // [FondoDat]; at the end of the file it would belong to [FondoDatLocale] instead.
            text.replace("[FondoDatLocale]",
                         setting.toLatin1() + '=' + folder.toLocal8Bit() + "\n[FondoDatLocale]");
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file object ends with this block, which flushes and closes it before deskadmin
            // reads the settings.
            ini.write(text);
        }
        const Outcome outcome = runDeskAdmin({QStringLiteral("backup")});
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
        const QStringList copies = entriesOf(folder);
        // This test never creates the folder, so finding exactly one entry shows that the command
        // made it and left nothing else there, hidden files included.
        QCOMPARE(copies.size(), 1);
        // A matching name is FondoDat-2024-12-14-093005.sqlite: date, then six digits. The anchors
        // refuse any added prefix or suffix.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^FondoDat-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.sqlite$"))
                .match(copies.first())
                .hasMatch(),
            qPrintable(copies.first()));
        QVERIFY2(outcome.out.contains(copies.first()), qPrintable(outcome.out));
        expectWholeSqliteCopy(QDir(folder).filePath(copies.first()), 1);
    }

    // A copy that cannot be written whole: exit 1, the reason in Italian, nothing left under the
    // name asked for nor beside it, and whatever was there untouched.
    void unwritableCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("target"); // relative to the test folder, or absolute
        QTest::addColumn<QString>("reason");
        QTest::newRow("cartella mancante")
            << QStringLiteral("manca/copia.sqlite") << QStringLiteral("non esiste");
        // The alias file exists as a plain file, so the path has a parent that is present but is
        // not a folder.
        QTest::newRow("cartella che è un file")
            << QStringLiteral("aliases.ini/copia.sqlite") << QStringLiteral("non esiste");
        QTest::newRow("una cartella")
            << QStringLiteral("cartella") << QStringLiteral("non è un file normale");
        QTest::newRow("un dispositivo")
            << QStringLiteral("/dev/null") << QStringLiteral("non è un file normale");
    }
    void unwritableCopyLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TempAliases aliases;
        aliases.addAgency();
        desk::posting::PostRegistration(cashEntry(10.0));
        QVERIFY(QDir(aliases.folder()).mkdir(QStringLiteral("cartella")));
        // filePath returns an absolute argument unchanged, so /dev/null stays itself while the
        // other targets land in the test folder.
        const QString path = QDir(aliases.folder()).filePath(target);
        const QString folder = QFileInfo(path).absolutePath();
        // For the missing folder this list is empty, and the comparison after the run then shows
        // that no folder with files in it has appeared.
        const QStringList before = entriesOf(folder);
        const QStringList testFolderBefore = entriesOf(aliases.folder());

        const Outcome outcome = runDeskAdmin({QStringLiteral("backup"), path});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(QLatin1String("Copia dell'archivio FondoDat non riuscita")),
                 qPrintable(outcome.err));
        QVERIFY2(outcome.err.contains(reason), qPrintable(outcome.err));
        // The refusal goes to the error stream alone; a success message on the output would
        // contradict the exit code.
        QVERIFY(outcome.out.isEmpty());
        QCOMPARE(entriesOf(folder), before);
        // Needed besides the check above, because the target's folder is not always the test
        // folder: here a newly created "manca" would show.
        QCOMPARE(entriesOf(aliases.folder()), testFolderBefore);
        if (path.startsWith(QLatin1String("/dev/"))) {
            struct stat info
            {
            };
            // Comparing names is not enough for the device: a copy renamed over it would keep the
            // name but leave a regular file, so its type is checked as well.
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        }
        // When the target is a folder, the copy must not have been put inside it under some other
        // name.
        if (QFileInfo(path).isDir())
            QCOMPARE(entriesOf(path), QStringList());
    }
};

// QProcess needs the application object, which outlives the test object thanks to the inner block.
// Results are combined with OR, so a failure is kept if further test objects are run after this
// one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        BackupTest backup;
        status |= QTest::qExec(&backup, argc, argv);
    }
    return status;
}

#include "tst_booksafety.moc"
