#pragma once

#include "settlement/ReaderRecord.h"

#include <QTest>

namespace desk::settlement {

// Lets QCOMPARE show the fields of a record: [cheque number|ABI|CAB].
inline char *toString(const ReaderFields &fields)
{
    return QTest::toString(
        QStringLiteral("[%1|%2|%3]").arg(fields.chequeNumber, fields.abi, fields.cab));
}

} // namespace desk::settlement
