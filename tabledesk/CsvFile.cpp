#include "CsvFile.h"

#include <QStringDecoder>

namespace desk::tabledesk::Csv {

namespace {

constexpr QChar Separator = QLatin1Char(';');
constexpr QChar Quote = QLatin1Char('"');

bool endsLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

QByteArray byteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

Parsed parse(const QByteArray &bytes)
{
    Parsed parsed;
    QByteArray body = bytes;
    if (body.startsWith(byteOrderMark()))
        body.remove(0, byteOrderMark().size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError()) {
        parsed.problem = QStringLiteral("il file non è scritto in UTF-8");
        return parsed;
    }
    const auto fail = [&parsed](int line, const QString &why) {
        parsed.problem = why;
        parsed.problemLine = line;
        parsed.lines.clear();
        return parsed;
    };
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // A line end here, with nothing before it, is an empty line.
        if (endsLine(text[i])) {
            if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
            ++line;
            continue;
        }
        Line record;
        record.number = line;
        bool recordEnded = false;
        while (!recordEnded) {
            QString field;
            if (i < n && text[i] == Quote) {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == Quote) {
                        if (i + 1 < n && text[i + 1] == Quote) {
                            field += Quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (text[i] == QLatin1Char('\n'))
                        ++line;
                    field += text[i++];
                }
                if (!closed)
                    return fail(record.number,
                                QStringLiteral("le virgolette aperte non sono mai chiuse"));
                if (i < n && text[i] != Separator && !endsLine(text[i]))
                    return fail(line, QStringLiteral("dopo le virgolette di chiusura di un campo "
                                                     "deve venire \";\" o la fine della riga"));
            } else {
                while (i < n && text[i] != Separator && !endsLine(text[i])) {
                    if (text[i] == Quote)
                        return fail(line, QStringLiteral("virgolette dentro un campo non "
                                                         "racchiuso tra virgolette"));
                    field += text[i++];
                }
            }
            record.fields << field;
            if (i < n && text[i] == Separator) {
                ++i;
                continue;
            }
            recordEnded = true;
            if (i < n) { // a line end
                if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                ++i;
                ++line;
            }
        }
        parsed.lines << record;
    }
    return parsed;
}

QByteArray line(const QStringList &fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString &field : fields) {
        const bool quoted = field.contains(Separator) || field.contains(Quote) ||
                            field.contains(QLatin1Char('\n')) ||
                            field.contains(QLatin1Char('\r')) || field != field.trimmed();
        if (!quoted) {
            written << field;
            continue;
        }
        QString doubled = field;
        doubled.replace(Quote, QStringLiteral("\"\""));
        written << Quote + doubled + Quote;
    }
    return written.join(Separator).toUtf8() + '\n';
}

} // namespace desk::tabledesk::Csv
