#pragma once

#include "ClosingReport.h"
#include "DrawerCount.h"
#include "PeriodClosing.h"

#include "runtime/frame/MainFrame.h"

#include <QAbstractSlider>
#include <QPrinter>

#include <memory>
#include <optional>

class QLabel;
class QPrintPreviewWidget;

namespace desk::controls {
class DateEdit;
class Edit;
} // namespace desk::controls

namespace desk::closedesk {

// The closing of a cash desk's day: the operator gives desk and date (the workstation's operating
// desk and its working date proposed), F2 shows the report's pages, F3 counts the drawer against
// the books, F9 records the counted closing, F7 opens the desk's next working day, F8 and F10
// record the closing of the month and of the year of the date given, F5 prints the pages, F6
// saves them as a PDF file, ESC closes. Every key reads the books afresh, so what is
// printed is what they hold; once a closing is recorded, F5 and F6 print it as it was recorded
// until another key reads the books again.
class DayClosingWindow : public frame::MainFrame
{
    Q_OBJECT
public:
    explicit DayClosingWindow(QWidget *parent = nullptr);
    ~DayClosingWindow() override;

    // The printer F5 prints on, made at its first use: its settings stay for the next print.
    QPrinter &printer();
    // The pages shown, 0 before the first F2.
    int shownPages() const;

private:
    // The file F6 proposes: "Chiusura_Cassa<N>_<yyyy-MM-dd>.pdf" in the user's documents, or
    // "ChiusuraMese_Cassa<N>_<yyyy-MM>.pdf", "ChiusuraAnno_Cassa<N>_<yyyy>.pdf" for the month's
    // or year's closing just recorded.
    QString proposedPdfPath() const;
    // Writes the report shown into a PDF file, whole or not at all; false, the operator told so,
    // when it could not be written. A printer printing to a file comes here too: the printer's
    // own PDF output would leave a cut file behind on a full disk and call it printed.
    bool writePdfFile(const QString &path, const QPageLayout &layout);
    void buildWindow();
    // The page preview, made at the first key that shows pages in place of the empty page area.
    QPrintPreviewWidget &preview();
    // Reads the books for the desk and date in the boxes; false when they do not name a day.
    bool readReport();
    void showReport();
    void countDrawer();
    void recordClosing();
    // The desk in the box, 0 when it names no desk of the agency.
    int typedDesk() const;
    // The desk in the box; 0, the operator told why, when it names none of the agency's.
    int askedDesk();
    // Moves the desk's working date on to the day the operator confirms, once its day is closed.
    void openNextDay();
    // Records the closing of the month or year holding the date in the box and shows its pages;
    // the operator told why when it is refused.
    void recordPeriodClosing(PeriodClosing::Kind kind);
    void printReport();
    void saveReport();
    void completeTypedDate();
    void scroll(QAbstractSlider::SliderAction action);

    controls::Edit *deskBox;
    controls::DateEdit *dateBox;
    QLabel *legend;
    // The whole window, title bar and a desktop panel included, within a 1024 by 768 screen.
    static constexpr QSize PreviewMinimumSize{760, 540};
    QWidget *m_previewPlace = nullptr; // the empty page area, until the preview is made
    QPrintPreviewWidget *m_preview = nullptr;
    std::unique_ptr<QPrinter> m_previewPrinter;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<ClosingReport> m_report;
    bool m_reportRecorded = false; // the pages shown are those of the closing just recorded
    // The PDF file F6 proposes for the month's or year's closing just recorded; empty for a day.
    QString m_periodPdfName;
    // The drawer counted, for the desk and day it was counted for, until it is recorded.
    struct DayCount
    {
        int desk = 0;
        QDate date;
        DrawerCount count;
    };
    std::optional<DayCount> m_count;
    DrawerCount m_lastCount; // proposed by the next count
};

} // namespace desk::closedesk
