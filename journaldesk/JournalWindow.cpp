#include "JournalWindow.h"

#include "JournalModel.h"
#include "RefundSlipDialog.h"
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
    : frame::MainFrame(suite::JournalDesk, parent), m_pageRows(pageRows),
      m_lines(new JournalModel(pageRows, this))
{
    buildWindow();
    showJournal();
}

JournalWindow::~JournalWindow() = default;

void JournalWindow::buildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(controls::screenTitle(QStringLiteral("GIORNALE DI CASSA"), central));

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(header);
    deskBox = controls::cashDeskBox(agency().desk, header);
    const QDate workingDate = suite::workingDate(agency().desk);
    fromDateBox = new controls::DateEdit(header);
    fromDateBox->setObjectName(QStringLiteral("edDal"));
    toDateBox = new controls::DateEdit(header);
    toDateBox->setObjectName(QStringLiteral("edAl"));
    for (controls::DateEdit *box : {fromDateBox, toDateBox}) {
        box->setFixedWidth(110);
        box->setCompletedByScreen(true);
        box->setDate(workingDate);
    }
    searchKindBox = new QComboBox(header);
    searchKindBox->setObjectName(QStringLiteral("cbRicerca"));
    searchKindBox->addItem(QStringLiteral("Tutte"), int(JournalFilter::Search::All));
    searchKindBox->addItem(QStringLiteral("Numero"), int(JournalFilter::Search::Number));
    searchKindBox->addItem(QStringLiteral("Polizza"), int(JournalFilter::Search::Policy));
    searchKindBox->addItem(QStringLiteral("Nominativo o descrizione"),
                           int(JournalFilter::Search::PayerOrDescription));
    searchKindBox->addItem(QStringLiteral("Importo"), int(JournalFilter::Search::Amount));
    searchKindBox->addItem(QStringLiteral("Codice di autorizzazione"),
                           int(JournalFilter::Search::Approval));
    searchBox = new controls::Edit(header);
    searchBox->setObjectName(QStringLiteral("edRicerca"));
    searchBox->setUpperCase(true);
    searchBox->setMaxLength(30);
    const auto caption = [header, row](const QString &text, QWidget *box) {
        QLabel *label = controls::fieldCaption(text, header);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        row->addSpacing(12);
    };
    caption(QStringLiteral("Cassa"), deskBox);
    caption(QStringLiteral("Dal"), fromDateBox);
    caption(QStringLiteral("Al"), toDateBox);
    caption(QStringLiteral("Cerca per"), searchKindBox);
    caption(QStringLiteral("Testo"), searchBox);
    row->addStretch();
    layout->addWidget(header);
    for (QWidget *box : {static_cast<QWidget *>(deskBox), static_cast<QWidget *>(fromDateBox),
                         static_cast<QWidget *>(toDateBox), static_cast<QWidget *>(searchKindBox)})
        FocusEvents::enterMovesOn(box);
    FocusEvents::onExit(fromDateBox,
                        [this] { completeDate(fromDateBox, suite::workingDate(agency().desk)); });
    FocusEvents::onExit(toDateBox, [this] { completeDate(toDateBox, fromDateBox->date()); });
    // Enter on the searched text shows what it finds.
    connect(searchBox, &QLineEdit::returnPressed, this, [this] { showJournal(); });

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
                                              controls::largestAmountWidth(m_list->font()));
    m_list->setMinimumSize(860, 480);
    connect(m_list, &QTableView::activated, this, [this] { showDetail(); });
    layout->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout;
    legend = new QLabel(QStringLiteral("F2 = Mostra - Invio = Dettaglio - F8 = Storna - "
                                       "F6 = Modifiche archivi - Tab = Cassa, date e "
                                       "ricerca - ESC = Esci"),
                        central);
    legend->setObjectName(QStringLiteral("lbLegenda"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    bottom->addWidget(legend);
    bottom->addStretch();
    auto *exit = new controls::ExitButton(central);
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    // From the list, Tab goes to the search boxes in the order they are read, then to Uscita.
    const QList<QWidget *> tabOrder{m_list,        deskBox,   fromDateBox, toDateBox,
                                    searchKindBox, searchBox, exit};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    const auto key = [this](int k, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(k), this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(Qt::Key_F2, [this] { showJournal(); });
    key(Qt::Key_F8, [this] { reverseSelected(); });
    key(Qt::Key_F6, [this] { showTableChanges(); });
    key(Qt::Key_Escape, [this] { close(); });
}

void JournalWindow::completeDate(controls::DateEdit *box, const QDate &empty)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty())
        box->setDate(empty);
    else if (!box->date().isValid())
        box->setDate(frame::completeDate(typed));
}

std::optional<JournalFilter> JournalWindow::typedFilter()
{
    completeDate(fromDateBox, suite::workingDate(agency().desk));
    completeDate(toDateBox, fromDateBox->date());
    bool ok = false;
    const int desk = deskBox->text().toInt(&ok);
    if (!ok || !suite::isDesk(desk)) {
        frame::showWarning(desk > 0
                               ? QStringLiteral("Cassa inesistente: le casse dell'agenzia sono %1.")
                                     .arg(suite::desksText())
                               : QStringLiteral("Indicare il numero della cassa."));
        deskBox->setFocus();
        return std::nullopt;
    }
    if (fromDateBox->date() > toDateBox->date()) {
        frame::showWarning(QStringLiteral("La data \"Dal\" viene dopo la data \"Al\": "
                                          "correggere le date."));
        fromDateBox->setFocus();
        return std::nullopt;
    }
    JournalFilter filter;
    filter.desk = desk;
    filter.from = fromDateBox->date();
    filter.to = toDateBox->date();
    filter.search = JournalFilter::Search(searchKindBox->currentData().toInt());
    filter.searched = searchBox->text();
    return filter;
}

void JournalWindow::showJournal()
{
    const std::optional<JournalFilter> filter = typedFilter();
    if (!filter)
        return;
    m_readDetail.reset();
    m_lines->setFilter(*filter);
    m_list->setFocus();
    if (m_lines->rowCount() > 0)
        m_list->setCurrentIndex(m_lines->index(0, JournalModel::Number));
    showNotice(m_lines->rowCount() > 0 ? QString()
                                       : QStringLiteral("Nessuna registrazione trovata."));
}

std::optional<BooksRegistration> JournalWindow::chosenRegistration()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        frame::showWarning(QStringLiteral("Scegliere prima una registrazione dell'elenco."));
        return std::nullopt;
    }
    const JournalLine &line = m_lines->line(current.row());
    if (m_readDetail && m_readDetail->desk == line.desk && m_readDetail->number == line.number &&
        m_readDetail->date == line.date)
        return m_readDetail;
    std::optional<BooksRegistration> read =
        posting::readBooksRegistration(line.desk, line.number, line.date);
    if (!read)
        frame::showWarning(QStringLiteral("La registrazione n. %1 non è più nei libri: "
                                          "premere F2 per rileggere l'elenco.")
                               .arg(numberText(line.number)));
    return read;
}

void JournalWindow::showDetail()
{
    m_readDetail.reset();
    m_readDetail = chosenRegistration();
    if (!m_readDetail)
        return;
    RegistrationDetailDialog detail(*m_readDetail, posting::reversingNumber(*m_readDetail),
                                    posting::reversedNumber(*m_readDetail), this);
    if (detail.exec() == RegistrationDetailDialog::ReversalAsked)
        reverseSelected();
}

void JournalWindow::showTableChanges()
{
    TableChangesDialog changes(m_pageRows, this);
    changes.exec();
}

void JournalWindow::reverseSelected()
{
    const std::optional<BooksRegistration> original = chosenRegistration();
    if (!original)
        return;
    posting::Reversal reversal;
    try {
        // The refusals that need no question come first.
        reversal = posting::reversalOf(*original, agency().desk);
    } catch (const posting::RegistrationRefused &refusal) {
        frame::showWarning(refusal.message());
        return;
    }
    QStringList about;
    if (!original->description.isEmpty())
        about << original->description;
    about << QStringLiteral("totale ") +
                 store::formatNumber(original->total, QStringLiteral("#,##0.00"));
    if (!frame::askConfirmation(QStringLiteral("Stornare la registrazione n. %1 del %2 (%3)?")
                                    .arg(numberText(original->number),
                                         store::formatShortDate(original->date),
                                         about.join(QStringLiteral(", ")))))
        return;
    // A refund onto each card, with its own slip; ESC there cancels the reversal.
    QList<posting::CardPayment> &refunds = reversal.registration.settlement.cards;
    if (!refunds.isEmpty()) {
        RefundSlipDialog slips(refunds, this);
        if (slips.exec() != QDialog::Accepted)
            return;
        refunds = slips.refunds();
    }
    posting::PostedRegistration posted;
    try {
        posted = posting::postReversal(reversal);
    } catch (const posting::RegistrationRefused &refusal) {
        // Whatever made it refused, what was read is no longer to be trusted.
        m_readDetail.reset();
        frame::showWarning(refusal.message());
        return;
    }
    m_readDetail.reset();
    m_lines->reload();
    showNotice(QStringLiteral("Registrazione n. %1 stornata con la registrazione n. %2.")
                   .arg(numberText(original->number), numberText(posted.number)));
}

} // namespace desk::journaldesk
