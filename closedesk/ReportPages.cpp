#include "ReportPages.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace desk::closedesk {

namespace {

using Row = ClosingReport::Row;
using RowKind = ClosingReport::RowKind;
using Table = ClosingReport::Table;

constexpr double MarginMm = 15;

QFont reportFont(double points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Unshaped text keeps "ff" and "fi" as letters: the PDF's text stays searchable.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Lays the report out line by line. Without a painter it only moves down the pages, which is how
// the pages are counted; with one it paints them.
class PageWriter
{
public:
    PageWriter(const ClosingReport &report, const QPagedPaintDevice &device, QPainter *painter,
               QPagedPaintDevice *target, int pageCount)
        : m_report(report), m_device(device), m_painter(painter), m_target(target),
          m_pageCount(pageCount), m_width(device.width()), m_height(device.height()),
          m_printedAt(QDateTime::currentDateTime())
    {
    }

    int write()
    {
        startPage();
        for (const Table &table : m_report.tables)
            writeTable(table);
        endPage();
        return m_page;
    }

private:
    double lineHeight(const QFont &font) const
    {
        return QFontMetricsF(font, &m_device).height() * 1.3;
    }

    double footerTop() const { return m_height - lineHeight(reportFont(8)); }

    void text(const QRectF &rect, const QFont &font, const QString &text, Qt::Alignment align)
    {
        if (!m_painter)
            return;
        m_painter->setFont(font);
        const QFontMetricsF metrics(font, &m_device);
        m_painter->drawText(rect, int(align | Qt::AlignVCenter),
                            metrics.elidedText(text, Qt::ElideRight, rect.width()));
    }

    void rule(double y, double thickness = 1)
    {
        if (!m_painter)
            return;
        QPen pen(Qt::black);
        pen.setWidthF(thickness * m_device.logicalDpiY() / 144.0);
        m_painter->setPen(pen);
        m_painter->drawLine(QPointF(0, y), QPointF(m_width, y));
    }

    void startPage()
    {
        ++m_page;
        m_y = 0;
        const QFont title = reportFont(12, true);
        const QFont normal = reportFont(9);
        double h = lineHeight(title);
        text({0, m_y, m_width * 0.6, h}, title, m_report.agency, Qt::AlignLeft);
        text({m_width * 0.6, m_y, m_width * 0.4, h}, title, m_report.title, Qt::AlignRight);
        m_y += h;
        h = lineHeight(normal);
        text({0, m_y, m_width * 0.5, h}, normal, m_report.day, Qt::AlignLeft);
        text({m_width * 0.5, m_y, m_width * 0.5, h}, normal, m_report.range, Qt::AlignRight);
        m_y += h;
        if (!m_report.record.isEmpty()) {
            text({0, m_y, m_width, h}, reportFont(9, true), m_report.record, Qt::AlignLeft);
            m_y += h;
        }
        // On paper, what the books must still lead to: deskadmin check --head is given it back.
        if (!m_report.head.isEmpty()) {
            text({0, m_y, m_width, h}, normal, m_report.head, Qt::AlignLeft);
            m_y += h;
        }
        rule(m_y + h * 0.2, 2);
        m_y += h * 0.6;
    }

    void endPage()
    {
        const QFont small = reportFont(8);
        const double top = footerTop();
        const double h = lineHeight(small);
        text({0, top, m_width / 2, h}, small,
             QStringLiteral("Stampato il %1")
                 .arg(m_printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm"))),
             Qt::AlignLeft);
        const QString page = m_pageCount > 0
                                 ? QStringLiteral("Pagina %1 di %2").arg(m_page).arg(m_pageCount)
                                 : QStringLiteral("Pagina %1").arg(m_page);
        text({m_width / 2, top, m_width / 2, h}, small, page, Qt::AlignRight);
        // Every page says whether the day's seals hold, where the page's own marks are.
        text({m_width / 4, top, m_width / 2, h}, small, m_report.seals, Qt::AlignHCenter);
    }

    void newPage()
    {
        endPage();
        if (m_target)
            m_target->newPage();
        startPage();
    }

    bool fits(double height) const
    {
        return m_y + height <= footerTop() - lineHeight(reportFont(8)) * 0.3;
    }

    QList<double> columnEdges(const Table &table) const
    {
        int chars = 0;
        for (const ClosingReport::Column &c : table.columns)
            chars += c.width;
        QList<double> edges{0};
        for (const ClosingReport::Column &c : table.columns)
            edges.append(edges.last() + m_width * c.width / chars);
        return edges;
    }

    void writeCaptions(const Table &table, const QString &title)
    {
        const QFont heading = reportFont(10.5, true);
        const QFont caption = reportFont(8.5, true);
        double h = lineHeight(heading);
        m_y += h * 0.4;
        text({0, m_y, m_width, h}, heading, title, Qt::AlignLeft);
        m_y += h;
        h = lineHeight(caption);
        if (m_painter)
            m_painter->fillRect(QRectF(0, m_y, m_width, h), QColor(225, 225, 225));
        const QList<double> edges = columnEdges(table);
        for (int i = 0; i < table.columns.size(); ++i)
            text(cellRect(edges, i, i + 1, h), caption, table.columns[i].caption,
                 table.columns[i].number ? Qt::AlignRight : Qt::AlignLeft);
        m_y += h;
    }

    QRectF cellRect(const QList<double> &edges, int from, int to, double h) const
    {
        const double pad = m_device.logicalDpiX() / 25.4; // one millimetre each side
        return {edges[from] + pad, m_y, edges[to] - edges[from] - 2 * pad, h};
    }

    QFont rowFont(RowKind kind) const
    {
        switch (kind) {
        case RowKind::Group:
        case RowKind::Total:
            return reportFont(8.5, true);
        case RowKind::Subtotal:
            return reportFont(8.5, true, true);
        case RowKind::Note:
            return reportFont(8.5, false, true);
        case RowKind::Plain:
            break;
        }
        return reportFont(8.5);
    }

    void writeRow(const Table &table, const Row &row)
    {
        const QFont font = rowFont(row.kind);
        const double h = lineHeight(font);
        if (!fits(h)) {
            newPage();
            writeCaptions(table, table.title + QStringLiteral(" (segue)"));
        }
        if (row.kind == RowKind::Total)
            rule(m_y);
        const QList<double> edges = columnEdges(table);
        for (int i = 0; i < table.columns.size();) {
            const int end = table.cellEnd(row, i);
            text(cellRect(edges, i, end, h), font, row.cells.value(i),
                 table.columns[i].number ? Qt::AlignRight : Qt::AlignLeft);
            i = end;
        }
        m_y += h;
    }

    void writeTable(const Table &table)
    {
        // The title stays with its captions and at least the first row.
        const double opening =
            lineHeight(reportFont(10.5, true)) * 1.4 + lineHeight(reportFont(8.5, true)) * 2;
        if (!fits(opening))
            newPage();
        writeCaptions(table, table.title);
        if (table.rows.isEmpty()) {
            const QFont note = rowFont(RowKind::Note);
            text({0, m_y, m_width, lineHeight(note)}, note, table.emptyText, Qt::AlignLeft);
            m_y += lineHeight(note);
        }
        for (const Row &row : table.rows)
            writeRow(table, row);
    }

    const ClosingReport &m_report;
    const QPagedPaintDevice &m_device;
    QPainter *m_painter;
    QPagedPaintDevice *m_target;
    int m_pageCount;
    double m_width;
    double m_height;
    QDateTime m_printedAt;
    int m_page = 0;
    double m_y = 0;
};

} // namespace

QPageLayout ReportPages::a4Layout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

void ReportPages::setA4(QPagedPaintDevice &device)
{
    device.setPageLayout(a4Layout());
}

namespace {

// Puts the bytes into the file named, whole or not at all: a file in a folder is replaced only
// once its new content is all on disk (a temporary file beside it takes its name), so a full disk
// leaves no cut file behind. A device named (/dev/full, a printer's port) is no file to replace,
// though QSaveFile would rename its temporary file over it: it is written as it is, every byte
// checked.
QFileDevice::FileError saveWhole(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly))
            return QFileDevice::OpenError;
        const bool written = device.write(bytes) == bytes.size() && device.flush();
        return written ? QFileDevice::NoError : QFileDevice::WriteError;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QFileDevice::OpenError;
    const bool written = file.write(bytes) == bytes.size() && file.commit();
    return written ? QFileDevice::NoError : QFileDevice::WriteError;
}

} // namespace

ReportPages::PdfOutcome ReportPages::writePdf(const QString &path, const QString &creator,
                                              const QPageLayout &layout) const
{
    // The PDF writer never reports a failed write: the pages are made in memory first, and only
    // then written out, where every step can be checked.
    QByteArray bytes;
    int pages = 0;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(layout);
        pdf.setTitle(QStringLiteral("%1 - %2").arg(m_report.title, m_report.day));
        pdf.setCreator(creator);
        pages = paint(pdf);
    }
    switch (pages == 0 ? QFileDevice::WriteError : saveWhole(path, bytes)) {
    case QFileDevice::NoError:
        return {pages, QString()};
    case QFileDevice::OpenError:
        return {0, QStringLiteral("impossibile scrivere il file %1 (la cartella non esiste o non "
                                  "vi si può scrivere)")
                       .arg(path)};
    default:
        return {0, QStringLiteral("impossibile scrivere il file %1 (scrittura non riuscita: il "
                                  "disco potrebbe essere pieno)")
                       .arg(path)};
    }
}

int ReportPages::countPages(const QPagedPaintDevice &device) const
{
    return run(device, nullptr, 0);
}

int ReportPages::paint(QPagedPaintDevice &device) const
{
    return run(device, &device, countPages(device));
}

int ReportPages::run(const QPagedPaintDevice &device, QPagedPaintDevice *target,
                     int pageCount) const
{
    if (!target)
        return PageWriter(m_report, device, nullptr, nullptr, 0).write();
    QPainter painter;
    if (!painter.begin(target))
        return 0; // a file that cannot be written, a printer that cannot be reached
    return PageWriter(m_report, device, &painter, target, pageCount).write();
}

} // namespace desk::closedesk
