#include "DayClosingWindow.h"

#include "CountTables.h"
#include "DayClosing.h"
#include "DrawerCountDialog.h"
#include "NextDayDialog.h"
#include "RecordedClosing.h"
#include "RecordedPeriodClosing.h"
#include "ReportPages.h"

#include "runtime/controls/CashDeskBox.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Formats.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Programs.h"
#include "runtime/suite/Values.h"
#include "runtime/suite/WorkingDay.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace desk::closing {

using controls::FocusEvents;

DayClosingWindow::DayClosingWindow(QWidget *parent) : suite::MainFrame(suite::CloseDesk, parent)
{
    BuildWindow();
}

DayClosingWindow::~DayClosingWindow() = default;

void DayClosingWindow::BuildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    layout->addWidget(controls::ScreenTitle(QStringLiteral("CHIUSURA DI CASSA"), central));

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QHBoxLayout(header);
    edCassa = controls::CashDeskBox(agency().cashDesk, header);
    edData = new controls::DateEdit(header);
    edData->setObjectName(QStringLiteral("edData"));
    edData->setFixedWidth(110);
    edData->setCompletedByScreen(true);
    edData->setDate(suite::WorkingDate(agency().cashDesk));
    QLabel *deskCaption = controls::FieldCaption(QStringLiteral("Cassa"), header);
    deskCaption->setBuddy(edCassa);
    QLabel *dateCaption = controls::FieldCaption(QStringLiteral("Data"), header);
    dateCaption->setBuddy(edData);
    grid->addWidget(deskCaption);
    grid->addWidget(edCassa);
    grid->addSpacing(20);
    grid->addWidget(dateCaption);
    grid->addWidget(edData);
    grid->addStretch();
    layout->addWidget(header);
    for (QWidget *box : {static_cast<QWidget *>(edCassa), static_cast<QWidget *>(edData)})
        FocusEvents::enterMovesOn(box);
    FocusEvents::onExit(edData, [this] { CompleteTypedDate(); });
    // Another desk or day typed: the recorded closing shown is no longer what F5 and F6 print.
    for (QLineEdit *box : {static_cast<QLineEdit *>(edCassa), static_cast<QLineEdit *>(edData)})
        connect(box, &QLineEdit::textEdited, this, [this] { m_reportRecorded = false; });

    // A printer loads the system's printing support, the largest part of the start: until the
    // first key that shows pages, the empty page area stands in the preview's place, drawn as the
    // preview draws itself with no page (a sunken frame, grey inside).
    auto *pageArea = new QFrame(central);
    pageArea->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *grey = new QWidget(pageArea);
    grey->setAutoFillBackground(true);
    QPalette greyPalette = grey->palette();
    greyPalette.setColor(QPalette::Window, Qt::gray);
    grey->setPalette(greyPalette);
    auto *fill = new QVBoxLayout(pageArea);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(grey);
    m_previewPlace = pageArea;
    m_previewPlace->setFocusPolicy(Qt::NoFocus);
    m_previewPlace->setMinimumSize(PreviewMinimumSize);
    layout->addWidget(m_previewPlace, 1);

    auto *bottom = new QHBoxLayout;
    lbLegenda = new QLabel(QStringLiteral("F2 = Mostra - F3 = Conteggio - F9 = Registra chiusura - "
                                          "F7 = Giorno successivo - F8 = Chiusura mese - "
                                          "F10 = Chiusura anno - F5 = Stampa - F6 = Salva PDF - "
                                          "PagSu/PagGiù = Scorre - ESC = Esci"),
                           central);
    lbLegenda->setObjectName(QStringLiteral("lbLegenda"));
    lbLegenda->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    // On two lines where one would make the window wider than a small screen.
    lbLegenda->setWordWrap(true);
    bottom->addWidget(lbLegenda, 1);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);

    const auto key = [this](int k, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(k), this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(Qt::Key_F2, [this] { ShowReport(); });
    key(Qt::Key_F3, [this] { CountDrawer(); });
    key(Qt::Key_F9, [this] { RecordClosing(); });
    key(Qt::Key_F7, [this] { OpenNextDay(); });
    key(Qt::Key_F8, [this] { recordPeriodClosing(PeriodClosing::Kind::Month); });
    key(Qt::Key_F10, [this] { recordPeriodClosing(PeriodClosing::Kind::Year); });
    key(Qt::Key_F5, [this] { PrintReport(); });
    key(Qt::Key_F6, [this] { SaveReport(); });
    key(Qt::Key_Escape, [this] { close(); });
    key(Qt::Key_PageDown, [this] { Scroll(QAbstractSlider::SliderPageStepAdd); });
    key(Qt::Key_PageUp, [this] { Scroll(QAbstractSlider::SliderPageStepSub); });
    edCassa->setFocus();
}

int DayClosingWindow::shownPages() const
{
    return m_report && m_preview ? m_preview->pageCount() : 0;
}

QPrinter &DayClosingWindow::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ReportPages::SetA4(*m_printer);
        m_printer->setDocName(QStringLiteral("Chiusura di Cassa"));
    }
    return *m_printer;
}

QPrintPreviewWidget &DayClosingWindow::preview()
{
    if (m_preview)
        return *m_preview;
    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ReportPages::SetA4(*m_previewPrinter);
    m_preview = new QPrintPreviewWidget(m_previewPrinter.get(), body());
    m_preview->setObjectName(QStringLiteral("anteprima"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setMinimumSize(PreviewMinimumSize);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        if (m_report)
            ReportPages(*m_report).Paint(*printer);
    });
    delete body()->layout()->replaceWidget(m_previewPlace, m_preview);
    delete m_previewPlace;
    m_previewPlace = nullptr;
    return *m_preview;
}

void DayClosingWindow::CompleteTypedDate()
{
    const QString typed = edData->text().trimmed();
    if (typed.isEmpty())
        edData->setDate(suite::WorkingDate(agency().cashDesk));
    else if (!edData->date().isValid())
        edData->setDate(suite::CompleteDate(typed));
}

int DayClosingWindow::TypedCashDesk() const
{
    bool ok = false;
    const int cashDesk = edCassa->text().toInt(&ok);
    return ok && suite::IsCashDesk(cashDesk) ? cashDesk : 0;
}

int DayClosingWindow::AskedCashDesk()
{
    const int cashDesk = TypedCashDesk();
    if (cashDesk == 0) {
        suite::ShowWarning(edCassa->text().toInt() > 0
                               ? QStringLiteral("Cassa inesistente: le casse dell'agenzia sono %1.")
                                     .arg(suite::CashDesksText())
                               : QStringLiteral("Indicare il numero della cassa."));
        edCassa->setFocus();
    }
    return cashDesk;
}

bool DayClosingWindow::ReadReport()
{
    CompleteTypedDate();
    m_reportRecorded = false;
    m_periodPdfName.clear();
    const int cashDesk = AskedCashDesk();
    if (cashDesk == 0) {
        // A report shown before is of another desk: nothing is printed or saved in this one's name.
        m_report.reset();
        if (m_preview)
            m_preview->updatePreview();
        return false;
    }
    const DayClosing day = DayClosing::read(cashDesk, edData->date());
    const bool counted = m_count && m_count->cashDesk == cashDesk && m_count->date == day.date;
    m_report = std::make_unique<ClosingReport>(
        counted
            ? CountedReport(day, m_count->count, QStringLiteral("Conteggio non ancora registrato"))
            : ClosingReport::of(day));
    return true;
}

void DayClosingWindow::ShowReport()
{
    if (!ReadReport())
        return;
    preview().updatePreview();
    m_preview->setCurrentPage(1);
    ShowNotice(QString());
}

// The pages stand one under the other: the keys move through them a screenful at a time, while
// the focus stays in the boxes.
void DayClosingWindow::Scroll(QAbstractSlider::SliderAction action)
{
    if (!m_preview)
        return; // no pages shown yet
    if (auto *view = m_preview->findChild<QGraphicsView *>())
        view->verticalScrollBar()->triggerAction(action);
}

void DayClosingWindow::CountDrawer()
{
    if (!ReadReport())
        return;
    const DayClosing day = DayClosing::read(TypedCashDesk(), edData->date());
    const bool again = m_count && m_count->cashDesk == day.cashDesk && m_count->date == day.date;
    DrawerCountDialog dialog(day, again ? m_count->count : m_lastCount, this);
    if (dialog.exec() != QDialog::Accepted) {
        ShowReport();
        return;
    }
    m_count = DayCount{day.cashDesk, day.date, dialog.count()};
    m_lastCount = dialog.count();
    ShowReport();
    ShowNotice(QStringLiteral("Conteggio fatto: F9 registra la chiusura."));
}

void DayClosingWindow::RecordClosing()
{
    CompleteTypedDate();
    const int cashDesk = TypedCashDesk();
    if (!m_count || m_count->cashDesk != cashDesk || m_count->date != edData->date()) {
        suite::ShowWarning(QStringLiteral("Prima di registrare la chiusura contare il cassetto "
                                          "di questa cassa e giornata (F3)."));
        return;
    }
    RecordedClosing closing;
    try {
        closing = RecordedClosing::Record(cashDesk, m_count->date, m_count->count);
    } catch (const store::StoreError &error) {
        // Not known to be unrecorded: said as it is, the count kept for the retry.
        if (error.kind() == store::StoreError::Kind::CommitUnknown)
            suite::ShowWarning(error.message());
        else
            suite::ShowWarning(
                QStringLiteral("La chiusura non è stata registrata: %1").arg(error.message()));
        return;
    }
    // Each closing has a count of its own: a later one of the same day is counted again.
    m_count.reset();
    m_periodPdfName.clear();
    m_report = std::make_unique<ClosingReport>(closing.report);
    m_reportRecorded = true;
    preview().updatePreview();
    m_preview->setCurrentPage(1);
    ShowNotice(closing.follows > 0
                   ? QStringLiteral("Chiusura n. %1 registrata; segue la chiusura n. %2.")
                         .arg(closing.number)
                         .arg(closing.follows)
                   : QStringLiteral("Chiusura n. %1 registrata.").arg(closing.number));
}

void DayClosingWindow::OpenNextDay()
{
    const int cashDesk = AskedCashDesk();
    if (cashDesk == 0)
        return;
    NextDayDialog dialog(cashDesk, suite::WorkingDate(cashDesk), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    suite::WorkingDayMove move;
    try {
        move = suite::OpenNextWorkingDay(cashDesk, dialog.date());
    } catch (const store::StoreError &error) {
        suite::ShowWarning(
            QStringLiteral("La giornata non è stata cambiata: %1").arg(error.message()));
        return;
    }
    if (!move.moved()) {
        suite::ShowWarning(move.refusal);
        return;
    }
    edData->setDate(move.to);
    RefreshCashDesk();
    ShowReport();
    ShowNotice(QStringLiteral("%1 %2: giornata di lavoro passata dal %3 al %4.")
                   .arg(move.desks.size() == 1 ? QStringLiteral("Cassa") : QStringLiteral("Casse"),
                        suite::DesksText(move.desks), store::formatShortDate(move.from),
                        store::formatShortDate(move.to)));
}

void DayClosingWindow::recordPeriodClosing(PeriodClosing::Kind kind)
{
    CompleteTypedDate();
    const int cashDesk = AskedCashDesk();
    if (cashDesk == 0 || !edData->date().isValid())
        return;
    PeriodRecording recording;
    try {
        recording = RecordedPeriodClosing::record(cashDesk, kind, edData->date());
    } catch (const store::StoreError &error) {
        // Not known to be unrecorded: said as it is; recorded or not, the same key again says.
        if (error.kind() == store::StoreError::Kind::CommitUnknown)
            suite::ShowWarning(error.message());
        else
            suite::ShowWarning(
                QStringLiteral("La chiusura non è stata registrata: %1").arg(error.message()));
        return;
    }
    if (!recording.closing) {
        suite::ShowWarning(recording.refusal);
        return;
    }
    m_report = std::make_unique<ClosingReport>(recording.closing->report);
    m_reportRecorded = true;
    m_periodPdfName = kind == PeriodClosing::Kind::Month
                          ? QStringLiteral("ChiusuraMese_Cassa%1_%2.pdf")
                                .arg(QString::number(cashDesk),
                                     recording.closing->from.toString(QStringLiteral("yyyy-MM")))
                          : QStringLiteral("ChiusuraAnno_Cassa%1_%2.pdf")
                                .arg(cashDesk)
                                .arg(recording.closing->from.year());
    preview().updatePreview();
    m_preview->setCurrentPage(1);
    ShowNotice(QStringLiteral("%1 n. %2 registrata.")
                   .arg(PeriodClosing::closingTitle(kind))
                   .arg(recording.closing->number));
}

void DayClosingWindow::PrintReport()
{
    if (!m_reportRecorded)
        ShowReport();
    if (!m_report)
        return;
    QPrinter &target = printer();
    QPrintDialog dialog(&target, this);
    dialog.setWindowTitle(QStringLiteral("Stampa della chiusura di cassa"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty()) {
        if (WritePdfFile(target.outputFileName(), target.pageLayout()))
            ShowNotice(
                QStringLiteral("Chiusura stampata nel file %1.").arg(target.outputFileName()));
        return;
    }
    if (ReportPages(*m_report).Paint(target) == 0) {
        suite::ShowWarning(QStringLiteral("La stampa non è riuscita: controllare la stampante."));
        return;
    }
    ShowNotice(QStringLiteral("Chiusura inviata alla stampante %1.").arg(target.printerName()));
}

QString DayClosingWindow::proposedPdfPath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    if (m_reportRecorded && !m_periodPdfName.isEmpty())
        return QDir(folder).filePath(m_periodPdfName);
    return QDir(folder).filePath(
        QStringLiteral("Chiusura_Cassa%1_%2.pdf")
            .arg(edCassa->text().trimmed(), edData->date().toString(Qt::ISODate)));
}

void DayClosingWindow::SaveReport()
{
    if (!m_reportRecorded)
        ShowReport();
    if (!m_report)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salva la chiusura in PDF"), proposedPdfPath(),
        QStringLiteral("Documenti PDF (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty() && WritePdfFile(path, ReportPages::A4Layout()))
        ShowNotice(QStringLiteral("Chiusura salvata nel file %1.").arg(path));
}

bool DayClosingWindow::WritePdfFile(const QString &path, const QPageLayout &layout)
{
    const ReportPages::PdfOutcome pdf =
        ReportPages(*m_report).WritePdf(path, QString::fromUtf8(suite::CloseDesk.caption), layout);
    if (!pdf.written())
        suite::ShowWarning(QStringLiteral("La chiusura non è stata salvata: %1.").arg(pdf.failure));
    return pdf.written();
}

} // namespace desk::closing
