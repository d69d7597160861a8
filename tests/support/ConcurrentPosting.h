#pragma once

#include <QtTest>

namespace desk::test {

class TempAliases;

// Several workstations posting on one cash desk at once: the test program started again once per
// workstation as `--post N`, each with a work folder of its own on the books of the test. Fails
// the running case when a workstation does not end well.
void RunPostingWorkstations(const TempAliases &books, int workstations, int postingsEach);
// The books after `postings` registrations: numbered 1 to `postings` without a number twice, the
// counter of cash desk 1 at the last.
void CheckNumbering(int postings);

} // namespace desk::test

// The program's main: a workstation posting N registrations through postRegistrations(N) on its
// own work tables when started as `--post N`, else the tests of the class.
#define DESK_POSTING_TEST_MAIN(TestClass, postRegistrations)                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        desk::suite::DeskApplication app(argc, argv);                                              \
        if (argc == 3 && QByteArray(argv[1]) == "--post") {                                        \
            desk::store::Schema::createMissing(                                                    \
                desk::store::Database::of(desk::store::FondoDatLocale),                            \
                desk::store::AliasKind::Work);                                                     \
            return postRegistrations(QByteArray(argv[2]).toInt());                                 \
        }                                                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
