#pragma once

#include "ClosingReport.h"

class QPagedPaintDevice;
class QPainter;

namespace desk::closing {

// The report painted on pages: the heading (agency, title, desk and day, registrations covered)
// and "Pagina N di M" on every page, each table with its captions repeated on the page it goes on
// to. The same pages go to the screen, the printer and the PDF file.
class ReportPages
{
public:
    explicit ReportPages(const ClosingReport &report) : m_report(report) {}

    // A4 portrait with the report's margins; set before the device is painted on (a printer's
    // dialog may still change it).
    static void SetA4(QPagedPaintDevice &device);

    // Paints every page on the device (new pages taken from it) and returns how many there are.
    int Paint(QPagedPaintDevice &device) const;
    // Writes the pages into a PDF file; returns how many, 0 when the file cannot be written.
    int WritePdf(const QString &path, const QString &creator) const;
    // How many pages the report takes on the device, without painting.
    int CountPages(const QPagedPaintDevice &device) const;

private:
    int Run(const QPagedPaintDevice &device, QPagedPaintDevice *target, int pageCount) const;

    const ClosingReport &m_report;
};

} // namespace desk::closing
