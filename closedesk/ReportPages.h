#pragma once

#include "ClosingReport.h"

#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

namespace desk::closedesk {

// The report painted on pages: the heading (agency, title, desk and day, registrations covered)
// and "Pagina N di M" on every page, each table with its captions repeated on the page it goes on
// to. The same pages go to the screen, the printer and the PDF file.
class ReportPages
{
public:
    explicit ReportPages(const ClosingReport &report) : m_report(report) {}

    // What writing a PDF file came to.
    struct PdfOutcome
    {
        int pages = 0;   // 0 when the file was not written
        QString failure; // why not, in the operator's words ("impossibile scrivere il file ...")
        bool written() const { return pages > 0; }
    };

    // A4 portrait with the report's margins: the pages' layout unless a printer's dialog changes
    // it. setA4 gives it to a device before it is painted on.
    static QPageLayout a4Layout();
    static void setA4(QPagedPaintDevice &device);

    // Paints every page on the device (new pages taken from it) and returns how many there are.
    int paint(QPagedPaintDevice &device) const;
    // Writes the pages into a PDF file, whole or not at all: a file that cannot be created or
    // written to the end (a missing folder, a full disk) leaves nothing under its name, and a
    // file that was there before stays as it was.
    PdfOutcome writePdf(const QString &path, const QString &creator,
                        const QPageLayout &layout = a4Layout()) const;
    // How many pages the report takes on the device, without painting.
    int countPages(const QPagedPaintDevice &device) const;

private:
    int run(const QPagedPaintDevice &device, QPagedPaintDevice *target, int pageCount) const;

    const ClosingReport &m_report;
};

} // namespace desk::closedesk
