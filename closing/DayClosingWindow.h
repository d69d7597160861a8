#pragma once

#include "ClosingReport.h"

#include "runtime/frame/MainFrame.h"

#include <QAbstractSlider>
#include <QPrinter>

#include <memory>

class QLabel;
class QPrintPreviewWidget;

namespace desk::controls {
class DateEdit;
class Edit;
} // namespace desk::controls

namespace desk::closing {

// The closing of a cash desk's day: the operator gives desk and date (the agency's operating desk
// and its working date proposed), F2 shows the report's pages, F5 prints them, F6 saves them as
// a PDF file, ESC closes. Every key reads the books afresh, so what is printed is what they hold.
class DayClosingWindow : public suite::MainFrame
{
    Q_OBJECT
public:
    explicit DayClosingWindow(QWidget *parent = nullptr);
    ~DayClosingWindow() override;

    // The printer F5 prints on: its settings stay for the next print.
    QPrinter &printer() { return m_printer; }
    // The pages shown, 0 before the first F2.
    int shownPages() const;

private:
    // The file F6 proposes: "Chiusura_Cassa<N>_<yyyy-MM-dd>.pdf" in the user's documents.
    QString proposedPdfPath() const;
    // Writes the report shown as PDF; the operator is told where, or that it failed.
    void SavePdf(const QString &path);
    void BuildWindow();
    // Reads the books for the desk and date in the boxes; false when they do not name a day.
    bool ReadReport();
    void ShowReport();
    void PrintReport();
    void SaveReport();
    void CompleteTypedDate();
    void Scroll(QAbstractSlider::SliderAction action);

    controls::Edit *edCassa;
    controls::DateEdit *edData;
    QLabel *lbLegenda;
    QPrintPreviewWidget *m_preview;
    QPrinter m_previewPrinter;
    QPrinter m_printer;
    std::unique_ptr<ClosingReport> m_report;
};

} // namespace desk::closing
