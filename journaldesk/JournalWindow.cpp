#include "JournalWindow.h"

#include "JournalModel.h"
#include "RegistrationDetailDialog.h"
#include "TableChangesDialog.h"

#include "posting/RegistrationCheck.h"
#include "posting/RegistrationPosting.h"
#include "posting/Reversal.h"
#include "runtime/controls/CashDeskBox.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Programs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace desk::journaldesk {

using controls::FocusEvents;
using posting::BooksRegistration;

namespace {

QString numberText(int number)
{
    return store::formatNumber(number, QStringLiteral("00000"));
}

} // namespace

JournalWindow::JournalWindow(int pageRows, QWidget *parent)
    : suite::MainFrame(suite::JournalDesk, parent), m_pageRows(pageRows),
      m_lines(new JournalModel(pageRows, this))
{
    BuildWindow();
    ShowJournal();
}

JournalWindow::~JournalWindow() = default;

void JournalWindow::BuildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(controls::ScreenTitle(QStringLiteral("GIORNALE DI CASSA"), central));

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(header);
    edCassa = controls::CashDeskBox(agency().cashDesk, header);
    const QDate workingDate = suite::WorkingDate(agency().cashDesk);
    edDal = new controls::DateEdit(header);
    edDal->setObjectName(QStringLiteral("edDal"));
    edAl = new controls::DateEdit(header);
    edAl->setObjectName(QStringLiteral("edAl"));
    for (controls::DateEdit *box : {edDal, edAl}) {
        box->setFixedWidth(110);
        box->setCompletedByScreen(true);
        box->setDate(workingDate);
    }
    cbRicerca = new QComboBox(header);
    cbRicerca->setObjectName(QStringLiteral("cbRicerca"));
    cbRicerca->addItem(QStringLiteral("Tutte"), int(JournalFilter::Search::All));
    cbRicerca->addItem(QStringLiteral("Numero"), int(JournalFilter::Search::Number));
    cbRicerca->addItem(QStringLiteral("Polizza"), int(JournalFilter::Search::Policy));
    cbRicerca->addItem(QStringLiteral("Nominativo o descrizione"),
                       int(JournalFilter::Search::PayerOrDescription));
    cbRicerca->addItem(QStringLiteral("Importo"), int(JournalFilter::Search::Amount));
    cbRicerca->addItem(QStringLiteral("Codice di autorizzazione"),
                       int(JournalFilter::Search::Approval));
    edRicerca = new controls::Edit(header);
    edRicerca->setObjectName(QStringLiteral("edRicerca"));
    edRicerca->setUpperCase(true);
    edRicerca->setMaxLength(30);
    const auto caption = [header, row](const QString &text, QWidget *box) {
        QLabel *label = controls::FieldCaption(text, header);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        row->addSpacing(12);
    };
    caption(QStringLiteral("Cassa"), edCassa);
    caption(QStringLiteral("Dal"), edDal);
    caption(QStringLiteral("Al"), edAl);
    caption(QStringLiteral("Cerca per"), cbRicerca);
    caption(QStringLiteral("Testo"), edRicerca);
    row->addStretch();
    layout->addWidget(header);
    for (QWidget *box : {static_cast<QWidget *>(edCassa), static_cast<QWidget *>(edDal),
                         static_cast<QWidget *>(edAl), static_cast<QWidget *>(cbRicerca)})
        FocusEvents::enterMovesOn(box);
    FocusEvents::onExit(edDal,
                        [this] { CompleteDate(edDal, suite::WorkingDate(agency().cashDesk)); });
    FocusEvents::onExit(edAl, [this] { CompleteDate(edAl, edDal->date()); });
    // Enter on the searched text shows what it finds.
    connect(edRicerca, &QLineEdit::returnPressed, this, [this] { ShowJournal(); });

    m_list = new QTableView(central);
    m_list->setObjectName(QStringLiteral("giornale"));
    m_list->setModel(m_lines);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(JournalModel::Description,
                                                     QHeaderView::Stretch);
    m_list->horizontalHeader()->resizeSection(JournalModel::Total,
                                              controls::LargestAmountWidth(m_list->font()));
    m_list->setMinimumSize(860, 480);
    connect(m_list, &QTableView::activated, this, [this] { ShowDetail(); });
    layout->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout;
    lbLegenda = new QLabel(QStringLiteral("F2 = Mostra - Invio = Dettaglio - F8 = Storna - "
                                          "F6 = Modifiche archivi - Tab = Cassa, date e "
                                          "ricerca - ESC = Esci"),
                           central);
    lbLegenda->setObjectName(QStringLiteral("lbLegenda"));
    lbLegenda->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    bottom->addWidget(lbLegenda);
    bottom->addStretch();
    auto *exit = new controls::ExitButton(central);
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    // From the list, Tab goes to the search boxes in the order they are read, then to Uscita.
    const QList<QWidget *> tabOrder{m_list, edCassa, edDal, edAl, cbRicerca, edRicerca, exit};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    const auto key = [this](int k, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(k), this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(Qt::Key_F2, [this] { ShowJournal(); });
    key(Qt::Key_F8, [this] { ReverseSelected(); });
    key(Qt::Key_F6, [this] { ShowTableChanges(); });
    key(Qt::Key_Escape, [this] { close(); });
}

void JournalWindow::CompleteDate(controls::DateEdit *box, const QDate &empty)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty())
        box->setDate(empty);
    else if (!box->date().isValid())
        box->setDate(suite::CompleteDate(typed));
}

std::optional<JournalFilter> JournalWindow::TypedFilter()
{
    CompleteDate(edDal, suite::WorkingDate(agency().cashDesk));
    CompleteDate(edAl, edDal->date());
    bool ok = false;
    const int cashDesk = edCassa->text().toInt(&ok);
    if (!ok || !suite::IsCashDesk(cashDesk)) {
        suite::ShowWarning(cashDesk > 0
                               ? QStringLiteral("Cassa inesistente: le casse dell'agenzia sono %1.")
                                     .arg(suite::CashDesksText())
                               : QStringLiteral("Indicare il numero della cassa."));
        edCassa->setFocus();
        return std::nullopt;
    }
    if (edDal->date() > edAl->date()) {
        suite::ShowWarning(QStringLiteral("La data \"Dal\" viene dopo la data \"Al\": "
                                          "correggere le date."));
        edDal->setFocus();
        return std::nullopt;
    }
    JournalFilter filter;
    filter.desk = cashDesk;
    filter.from = edDal->date();
    filter.to = edAl->date();
    filter.search = JournalFilter::Search(cbRicerca->currentData().toInt());
    filter.searched = edRicerca->text();
    return filter;
}

void JournalWindow::ShowJournal()
{
    const std::optional<JournalFilter> filter = TypedFilter();
    if (!filter)
        return;
    m_readDetail.reset();
    m_lines->setFilter(*filter);
    m_list->setFocus();
    if (m_lines->rowCount() > 0)
        m_list->setCurrentIndex(m_lines->index(0, JournalModel::Number));
    ShowNotice(m_lines->rowCount() > 0 ? QString()
                                       : QStringLiteral("Nessuna registrazione trovata."));
}

std::optional<BooksRegistration> JournalWindow::ChosenRegistration()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        suite::ShowWarning(QStringLiteral("Scegliere prima una registrazione dell'elenco."));
        return std::nullopt;
    }
    const JournalLine &line = m_lines->line(current.row());
    if (m_readDetail && m_readDetail->desk == line.desk && m_readDetail->number == line.number &&
        m_readDetail->date == line.date)
        return m_readDetail;
    std::optional<BooksRegistration> read =
        posting::ReadBooksRegistration(line.desk, line.number, line.date);
    if (!read)
        suite::ShowWarning(QStringLiteral("La registrazione n. %1 non è più nei libri: "
                                          "premere F2 per rileggere l'elenco.")
                               .arg(numberText(line.number)));
    return read;
}

void JournalWindow::ShowDetail()
{
    m_readDetail.reset();
    m_readDetail = ChosenRegistration();
    if (!m_readDetail)
        return;
    RegistrationDetailDialog detail(*m_readDetail, posting::ReversingNumber(*m_readDetail),
                                    posting::ReversedNumber(*m_readDetail), this);
    if (detail.exec() == RegistrationDetailDialog::ReversalAsked)
        ReverseSelected();
}

void JournalWindow::ShowTableChanges()
{
    TableChangesDialog changes(m_pageRows, this);
    changes.exec();
}

void JournalWindow::ReverseSelected()
{
    const std::optional<BooksRegistration> original = ChosenRegistration();
    if (!original)
        return;
    posting::Reversal reversal;
    try {
        // The refusals that need no question come first.
        reversal = posting::ReversalOf(*original, agency().cashDesk);
    } catch (const posting::RegistrationRefused &refusal) {
        suite::ShowWarning(refusal.message());
        return;
    }
    QStringList about;
    if (!original->description.isEmpty())
        about << original->description;
    about << QStringLiteral("totale ") +
                 store::formatNumber(original->total, QStringLiteral("#,##0.00"));
    if (!suite::AskConfirmation(QStringLiteral("Stornare la registrazione n. %1 del %2 (%3)?")
                                    .arg(numberText(original->number),
                                         store::formatShortDate(original->date),
                                         about.join(QStringLiteral(", ")))))
        return;
    posting::PostedRegistration posted;
    try {
        posted = posting::PostReversal(reversal);
    } catch (const posting::RegistrationRefused &refusal) {
        // Whatever made it refused, what was read is no longer to be trusted.
        m_readDetail.reset();
        suite::ShowWarning(refusal.message());
        return;
    }
    m_readDetail.reset();
    m_lines->reload();
    ShowNotice(QStringLiteral("Registrazione n. %1 stornata con la registrazione n. %2.")
                   .arg(numberText(original->number), numberText(posted.number)));
}

} // namespace desk::journaldesk
