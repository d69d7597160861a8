#pragma once

#include "tests/support/TempAliases.h"

#include <QObject>
#include <QtTest>

namespace desk::test {

// Two workstations posting on one cash desk at the same time, on each engine: the test program
// started again once per workstation as `--post N` (see DESK_POSTING_TEST_MAIN), each with a
// work folder of its own on the books of the test. Each program's test says what the books hold
// before the race and what every registration of its own writes.
class PostingRaceTest : public QObject
{
    Q_OBJECT
public:
    static constexpr int PerWorkstation = 200;

protected:
    // The agency is there, its counter at 0.
    virtual void prepareBooks(TempAliases &books) = 0;
    // After the numbering is checked, the rows of every registration where the program says.
    virtual void checkRegistrations(int postings) { Q_UNUSED(postings); }

private Q_SLOTS:
    void twoWorkstationsNeverShareANumber_data();
    void twoWorkstationsNeverShareANumber();
};

} // namespace desk::test

// The program's main: a workstation posting N registrations through postRegistrations(N) on its
// own work tables when started as `--post N`, else the tests of the class.
#define DESK_POSTING_TEST_MAIN(TestClass, postRegistrations)                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        desk::frame::DeskApplication app(argc, argv);                                              \
        if (argc == 3 && QByteArray(argv[1]) == "--post") {                                        \
            desk::store::Schema::createMissing(                                                    \
                desk::store::Database::create(desk::store::FondoDatLocale),                        \
                desk::store::AliasKind::Work);                                                     \
            return postRegistrations(QByteArray(argv[2]).toInt());                                 \
        }                                                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
