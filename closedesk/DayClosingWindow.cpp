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

namespace desk::closedesk {

using controls::FocusEvents;

namespace {

// A closing that could not be recorded; one whose commit lost its answer is not known to be
// unrecorded, so its own message says it as it is.
void warnNotRecorded(const store::StoreError &error)
{
    if (error.kind() == store::StoreError::Kind::CommitUnknown)
        frame::showWarning(error.message());
    else
        frame::showWarning(
            QStringLiteral("La chiusura non è stata registrata: %1").arg(error.message()));
}

} // namespace

DayClosingWindow::DayClosingWindow(QWidget *parent) : frame::MainFrame(suite::CloseDesk, parent)
{
    buildWindow();
}

DayClosingWindow::~DayClosingWindow() = default;

void DayClosingWindow::buildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    layout->addWidget(controls::screenTitle(QStringLiteral("CHIUSURA DI CASSA"), central));

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QHBoxLayout(header);
    deskBox = controls::cashDeskBox(agency().desk, header);
    dateBox = new controls::DateEdit(header);
    dateBox->setObjectName(QStringLiteral("edData"));
    dateBox->setFixedWidth(110);
    dateBox->setCompletedByScreen(true);
    dateBox->setDate(suite::workingDate(agency().desk));
    QLabel *deskCaption = controls::fieldCaption(QStringLiteral("Cassa"), header);
    deskCaption->setBuddy(deskBox);
    QLabel *dateCaption = controls::fieldCaption(QStringLiteral("Data"), header);
    dateCaption->setBuddy(dateBox);
    grid->addWidget(deskCaption);
    grid->addWidget(deskBox);
    grid->addSpacing(20);
    grid->addWidget(dateCaption);
    grid->addWidget(dateBox);
    grid->addStretch();
    layout->addWidget(header);
    for (QWidget *box : {static_cast<QWidget *>(deskBox), static_cast<QWidget *>(dateBox)})
        FocusEvents::enterMovesOn(box);
    FocusEvents::onExit(dateBox, [this] { completeTypedDate(); });
    // Another desk or day typed: the recorded closing shown is no longer what F5 and F6 print.
    for (QLineEdit *box : {static_cast<QLineEdit *>(deskBox), static_cast<QLineEdit *>(dateBox)})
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
    legend = new QLabel(QStringLiteral("F2 = Mostra - F3 = Conteggio - F9 = Registra chiusura - "
                                       "F7 = Giorno successivo - F8 = Chiusura mese - "
                                       "F10 = Chiusura anno - F5 = Stampa - F6 = Salva PDF - "
                                       "PagSu/PagGiù = Scorre - ESC = Esci"),
                        central);
    legend->setObjectName(QStringLiteral("lbLegenda"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    // On two lines where one would make the window wider than a small screen.
    legend->setWordWrap(true);
    bottom->addWidget(legend, 1);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);

    const auto key = [this](int k, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(k), this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(Qt::Key_F2, [this] { showReport(); });
    key(Qt::Key_F3, [this] { countDrawer(); });
    key(Qt::Key_F9, [this] { recordClosing(); });
    key(Qt::Key_F7, [this] { openNextDay(); });
    key(Qt::Key_F8, [this] { recordPeriodClosing(PeriodClosing::Kind::Month); });
    key(Qt::Key_F10, [this] { recordPeriodClosing(PeriodClosing::Kind::Year); });
    key(Qt::Key_F5, [this] { printReport(); });
    key(Qt::Key_F6, [this] { saveReport(); });
    key(Qt::Key_Escape, [this] { close(); });
    key(Qt::Key_PageDown, [this] { scroll(QAbstractSlider::SliderPageStepAdd); });
    key(Qt::Key_PageUp, [this] { scroll(QAbstractSlider::SliderPageStepSub); });
    deskBox->setFocus();
}

int DayClosingWindow::shownPages() const
{
    return m_report && m_preview ? m_preview->pageCount() : 0;
}

QPrinter &DayClosingWindow::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ReportPages::setA4(*m_printer);
        m_printer->setDocName(QStringLiteral("Chiusura di Cassa"));
    }
    return *m_printer;
}

QPrintPreviewWidget &DayClosingWindow::preview()
{
    if (m_preview)
        return *m_preview;
    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ReportPages::setA4(*m_previewPrinter);
    m_preview = new QPrintPreviewWidget(m_previewPrinter.get(), body());
    m_preview->setObjectName(QStringLiteral("anteprima"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setMinimumSize(PreviewMinimumSize);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        if (m_report)
            ReportPages(*m_report).paint(*printer);
    });
    delete body()->layout()->replaceWidget(m_previewPlace, m_preview);
    delete m_previewPlace;
    m_previewPlace = nullptr;
    return *m_preview;
}

void DayClosingWindow::completeTypedDate()
{
    const QString typed = dateBox->text().trimmed();
    if (typed.isEmpty())
        dateBox->setDate(suite::workingDate(agency().desk));
    else if (!dateBox->date().isValid())
        dateBox->setDate(frame::completeDate(typed));
}

int DayClosingWindow::typedDesk() const
{
    bool ok = false;
    const int desk = deskBox->text().toInt(&ok);
    return ok && suite::isDesk(desk) ? desk : 0;
}

int DayClosingWindow::askedDesk()
{
    const int desk = typedDesk();
    if (desk == 0) {
        frame::showWarning(deskBox->text().toInt() > 0
                               ? QStringLiteral("Cassa inesistente: le casse dell'agenzia sono %1.")
                                     .arg(suite::desksText())
                               : QStringLiteral("Indicare il numero della cassa."));
        deskBox->setFocus();
    }
    return desk;
}

bool DayClosingWindow::readReport()
{
    completeTypedDate();
    m_reportRecorded = false;
    m_periodPdfName.clear();
    const int desk = askedDesk();
    if (desk == 0) {
        // A report shown before is of another desk: nothing is printed or saved in this one's name.
        m_report.reset();
        if (m_preview)
            m_preview->updatePreview();
        return false;
    }
    const DayClosing day = DayClosing::read(desk, dateBox->date());
    const bool counted = m_count && m_count->desk == desk && m_count->date == day.date;
    m_report = std::make_unique<ClosingReport>(
        counted
            ? countedReport(day, m_count->count, QStringLiteral("Conteggio non ancora registrato"))
            : ClosingReport::of(day));
    return true;
}

void DayClosingWindow::showReport()
{
    if (!readReport())
        return;
    preview().updatePreview();
    m_preview->setCurrentPage(1);
    showNotice(QString());
}

// The pages stand one under the other: the keys move through them a screenful at a time, while
// the focus stays in the boxes.
void DayClosingWindow::scroll(QAbstractSlider::SliderAction action)
{
    if (!m_preview)
        return; // no pages shown yet
    if (auto *view = m_preview->findChild<QGraphicsView *>())
        view->verticalScrollBar()->triggerAction(action);
}

void DayClosingWindow::countDrawer()
{
    if (!readReport())
        return;
    const DayClosing day = DayClosing::read(typedDesk(), dateBox->date());
    const bool again = m_count && m_count->desk == day.desk && m_count->date == day.date;
    DrawerCountDialog dialog(day, again ? m_count->count : m_lastCount, this);
    if (dialog.exec() != QDialog::Accepted) {
        showReport();
        return;
    }
    m_count = DayCount{day.desk, day.date, dialog.count()};
    m_lastCount = dialog.count();
    showReport();
    showNotice(QStringLiteral("Conteggio fatto: F9 registra la chiusura."));
}

void DayClosingWindow::recordClosing()
{
    completeTypedDate();
    const int desk = typedDesk();
    if (!m_count || m_count->desk != desk || m_count->date != dateBox->date()) {
        frame::showWarning(QStringLiteral("Prima di registrare la chiusura contare il cassetto "
                                          "di questa cassa e giornata (F3)."));
        return;
    }
    RecordedClosing closing;
    try {
        closing = RecordedClosing::record(desk, m_count->date, m_count->count);
    } catch (const store::StoreError &error) {
        // The count is kept for the retry.
        warnNotRecorded(error);
        return;
    }
    // Each closing has a count of its own: a later one of the same day is counted again.
    m_count.reset();
    m_periodPdfName.clear();
    m_report = std::make_unique<ClosingReport>(closing.report);
    m_reportRecorded = true;
    preview().updatePreview();
    m_preview->setCurrentPage(1);
    showNotice(closing.follows > 0
                   ? QStringLiteral("Chiusura n. %1 registrata; segue la chiusura n. %2.")
                         .arg(closing.number)
                         .arg(closing.follows)
                   : QStringLiteral("Chiusura n. %1 registrata.").arg(closing.number));
}

void DayClosingWindow::openNextDay()
{
    const int desk = askedDesk();
    if (desk == 0)
        return;
    NextDayDialog dialog(desk, suite::workingDate(desk), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    suite::WorkingDayMove move;
    try {
        move = suite::openNextWorkingDay(desk, dialog.date());
    } catch (const store::StoreError &error) {
        frame::showWarning(
            QStringLiteral("La giornata non è stata cambiata: %1").arg(error.message()));
        return;
    }
    if (!move.moved()) {
        frame::showWarning(move.refusal);
        return;
    }
    dateBox->setDate(move.to);
    refreshDesk();
    showReport();
    showNotice(QStringLiteral("%1 %2: giornata di lavoro passata dal %3 al %4.")
                   .arg(move.desks.size() == 1 ? QStringLiteral("Cassa") : QStringLiteral("Casse"),
                        suite::desksText(move.desks), store::formatShortDate(move.from),
                        store::formatShortDate(move.to)));
}

void DayClosingWindow::recordPeriodClosing(PeriodClosing::Kind kind)
{
    completeTypedDate();
    const int desk = askedDesk();
    if (desk == 0 || !dateBox->date().isValid())
        return;
    PeriodRecording recording;
    try {
        recording = RecordedPeriodClosing::record(desk, kind, dateBox->date());
    } catch (const store::StoreError &error) {
        // Recorded or not, the same key again says.
        warnNotRecorded(error);
        return;
    }
    if (!recording.closing) {
        frame::showWarning(recording.refusal);
        return;
    }
    m_report = std::make_unique<ClosingReport>(recording.closing->report);
    m_reportRecorded = true;
    m_periodPdfName = kind == PeriodClosing::Kind::Month
                          ? QStringLiteral("ChiusuraMese_Cassa%1_%2.pdf")
                                .arg(QString::number(desk),
                                     recording.closing->from.toString(QStringLiteral("yyyy-MM")))
                          : QStringLiteral("ChiusuraAnno_Cassa%1_%2.pdf")
                                .arg(desk)
                                .arg(recording.closing->from.year());
    preview().updatePreview();
    m_preview->setCurrentPage(1);
    showNotice(QStringLiteral("%1 n. %2 registrata.")
                   .arg(PeriodClosing::closingTitle(kind))
                   .arg(recording.closing->number));
}

void DayClosingWindow::printReport()
{
    if (!m_reportRecorded)
        showReport();
    if (!m_report)
        return;
    QPrinter &target = printer();
    QPrintDialog dialog(&target, this);
    dialog.setWindowTitle(QStringLiteral("Stampa della chiusura di cassa"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty()) {
        if (writePdfFile(target.outputFileName(), target.pageLayout()))
            showNotice(
                QStringLiteral("Chiusura stampata nel file %1.").arg(target.outputFileName()));
        return;
    }
    if (ReportPages(*m_report).paint(target) == 0) {
        frame::showWarning(QStringLiteral("La stampa non è riuscita: controllare la stampante."));
        return;
    }
    showNotice(QStringLiteral("Chiusura inviata alla stampante %1.").arg(target.printerName()));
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
            .arg(deskBox->text().trimmed(), dateBox->date().toString(Qt::ISODate)));
}

void DayClosingWindow::saveReport()
{
    if (!m_reportRecorded)
        showReport();
    if (!m_report)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salva la chiusura in PDF"), proposedPdfPath(),
        QStringLiteral("Documenti PDF (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty() && writePdfFile(path, ReportPages::a4Layout()))
        showNotice(QStringLiteral("Chiusura salvata nel file %1.").arg(path));
}

bool DayClosingWindow::writePdfFile(const QString &path, const QPageLayout &layout)
{
    const ReportPages::PdfOutcome pdf =
        ReportPages(*m_report).writePdf(path, QString::fromUtf8(suite::CloseDesk.caption), layout);
    if (!pdf.written())
        frame::showWarning(QStringLiteral("La chiusura non è stata salvata: %1.").arg(pdf.failure));
    return pdf.written();
}

} // namespace desk::closedesk
