#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace desk::tabledesk {

// The CSV form of the agency's tables, as Italian spreadsheets write it: UTF-8 (a byte order
// mark at the start allowed, and written, so spreadsheets read accented letters right), fields
// separated by ";", a field holding ";", a quote or a line end enclosed in quotes with each
// quote doubled, lines ended by LF or CR LF. Empty lines are skipped.
namespace Csv {

struct Line
{
    int number = 0; // in the file, from 1: where the record starts
    QStringList fields;
};

struct Parsed
{
    QList<Line> lines;
    QString problem; // empty when the whole file was read
    int problemLine = 0;
};

Parsed parse(const QByteArray &bytes);

// One record as a line of the file, line end included.
QByteArray line(const QStringList &fields);
// What a file starts with.
QByteArray byteOrderMark();

} // namespace Csv

} // namespace desk::tabledesk
