#pragma once

#include "tests/support/BooksInvariants.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace desk::test {

class TempAliases;

// Another workstation posting on the books of a test: the test program started again as a child
// process with a work folder of its own, posting one settled registration after another through
// the real data module and writing down each number as soon as the posting has returned.
class Workstation
{
public:
    // desk: the desk the workstation operates (CASSA of its alias file); empty, the agency's.
    Workstation(const TempAliases &books, int lockTimeoutMs, const QString &desk = QString());
    ~Workstation();
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;

    // postings 0: until killed. killAtStatement > 0: the process kills itself just before that
    // statement of its second posting, the first one being posted whole. reverseEvery > 0: every
    // that many postings, the registration just posted is reversed too (its number reported as
    // well), as an operator correcting it in the journal would.
    void start(int postings, int killAtStatement = 0, int reverseEvery = 0);
    bool waitForFinished(int timeoutMs);
    void kill(); // SIGKILL, then waits for the end
    bool killed() const;
    bool exitedCleanly() const;
    // Numbers whose posting returned, over every run of this workstation.
    QList<int> reported() const;

    // The books the workstations post on: the agency at counter 0, the columns AGEN and VARI.
    static void prepareBooks(TempAliases &books);
    // What each posting writes: two column rows, the drawer and one transfer, two cheques.
    static RegistrationShape shape();

    // The child's side: true when the program was started as a workstation.
    static bool isWorkstation(int argc, char **argv);
    static int run(int argc, char **argv);

private:
    QTemporaryDir m_work;
    QString m_aliases;
    QString m_report;
    QProcess m_process;
};

// A positive number from the environment variable, else the fallback: the long runs set them.
int stressSetting(const char *name, int fallback);

} // namespace desk::test

// The program's main: a workstation when started as one, else the tests of the class.
#define DESK_WORKSTATION_TEST_MAIN(TestClass)                                                      \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        desk::frame::DeskApplication app(argc, argv);                                              \
        if (desk::test::Workstation::isWorkstation(argc, argv))                                    \
            return desk::test::Workstation::run(argc, argv);                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
