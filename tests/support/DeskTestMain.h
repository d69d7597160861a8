#pragma once

#include "runtime/frame/DeskApplication.h"

#include <QTest>

// A test program on the programs' own application object: Italian locale, and a store error
// escaping a handler shown in the standard error box instead of ending the test.
#define DESK_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        desk::frame::DeskApplication app(argc, argv);                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
