#include "RowDeskWindow.h"

#include "AgentSearch.h"

#include "ledger/CausaleSearch.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationPosting.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Values.h"
#include "settlement/CashTold.h"
#include "settlement/FinancialTransferDialog.h"
#include "settlement/SquaringDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace desk::store;
using desk::controls::DbEdit;
using desk::controls::Edit;
using desk::controls::FocusEvents;

namespace desk::rowdesk {

namespace {

const QString EntryLegend = QStringLiteral("F2 = Termina - ESC = Abbandona - ALT+U = Uscita");
const QString ConfirmLegend =
    QStringLiteral("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita");
const QString SearchHint = QStringLiteral("Digita F4 per attivare la ricerca");
const QString UnknownReason = QStringLiteral("MOVIMENTO NON CODIFICATO!");
const QString UnknownAgent = QStringLiteral("CODICE AGENTE INESISTENTE!!!");
const QString CarryForward = QStringLiteral("MO01");

QLabel *hint(QWidget *parent)
{
    auto *label = new QLabel(SearchHint, parent);
    label->setStyleSheet(
        QStringLiteral("background: #FFFFE1; border: 1px inset gray; padding: 1px 4px;"));
    // Its line stays when it hides: the screen does not move as the operator goes by.
    QSizePolicy keepPlace = label->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    label->setSizePolicy(keepPlace);
    label->hide();
    return label;
}

QLabel *amountLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(130);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

DbEdit *box(Table &table, const QString &field, QWidget *parent, bool upperCase = true)
{
    auto *edit = new DbEdit(parent);
    edit->bind(&table, field);
    edit->setUpperCase(upperCase);
    return edit;
}

} // namespace

RowDeskWindow::RowDeskWindow(RowDeskData &dm, QWidget *parent)
    : frame::MainFrame(suite::RowDesk, parent), m_dm(dm)
{
    m_dm.setScreen(this);
    buildWindow();
    connect(&m_dm, &RowDeskData::registrationShown, this, &RowDeskWindow::showRegistration);
    connect(&m_dm, &RowDeskData::numberShown, registrationNumberLabel, &QLabel::setText);
    openWorkTables();
    setLeaveCheck([this] { return registrationTyped(); });
    connect(this, &MainFrame::activated, this, &RowDeskWindow::refreshRegistrationNumber);
}

RowDeskWindow::~RowDeskWindow()
{
    m_dm.setScreen(nullptr);
}

void RowDeskWindow::buildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    layout->addWidget(controls::screenTitle(QStringLiteral("OPERAZIONI SULLE COLONNE"), central));

    headerPanel = new QFrame(central);
    static_cast<QFrame *>(headerPanel)->setFrameShape(QFrame::StyledPanel);
    auto *header = new QGridLayout(headerPanel);
    registrationNumberLabel = new QLabel(headerPanel);
    registrationDateLabel = new QLabel(headerPanel);
    for (QLabel *l : {registrationNumberLabel, registrationDateLabel}) {
        l->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold; font-size: 12pt;"));
        l->setMinimumWidth(90);
    }
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(controls::fieldCaption(QStringLiteral("REG. NR."), headerPanel));
    numberRow->addWidget(registrationNumberLabel);
    numberRow->addWidget(controls::fieldCaption(QStringLiteral("DEL"), headerPanel));
    numberRow->addWidget(registrationDateLabel);
    numberRow->addStretch();
    numberRow->addWidget(controls::fieldCaption(QStringLiteral("Squadratura"), headerPanel));
    squaringLabel = amountLabel(headerPanel);
    squaringLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    numberRow->addWidget(squaringLabel);
    header->addLayout(numberRow, 0, 0, 1, 4);
    postingNoticeLabel = new QLabel(headerPanel);
    postingNoticeLabel->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    postingNoticeLabel->setWordWrap(true);
    postingNoticeLabel->hide();
    header->addWidget(postingNoticeLabel, 6, 0, 1, 4);

    causaleBox = box(m_dm.header(), QStringLiteral("CausaleMastrino"), headerPanel);
    causaleBox->setFixedWidth(70);
    auto *reasonLabel =
        controls::fieldCaption(QStringLiteral("&Causale del Mastrino"), headerPanel);
    reasonLabel->setBuddy(causaleBox);
    causaleDescriptionBox = new Edit(headerPanel);
    causaleDescriptionBox->setReadOnly(true);
    causaleDescriptionBox->setTabStop(false);
    causaleHint = hint(headerPanel);
    header->addWidget(reasonLabel, 1, 0);
    header->addWidget(causaleBox, 1, 1);
    header->addWidget(causaleDescriptionBox, 1, 2);
    header->addWidget(causaleHint, 2, 1, 1, 2, Qt::AlignLeft);

    operationDescriptionBox =
        box(m_dm.header(), QStringLiteral("DescrizioneOperazione"), headerPanel);
    header->addWidget(controls::fieldCaption(QStringLiteral("Descrizione Operazione"), headerPanel),
                      3, 0);
    header->addWidget(operationDescriptionBox, 3, 1, 1, 2);

    agentBox = box(m_dm.header(), QStringLiteral("Agente"), headerPanel);
    agentBox->setFixedWidth(70);
    agentNameBox = new Edit(headerPanel);
    agentNameBox->setUpperCase(true);
    agentNameBox->setTabStop(false);
    agentSearchHint = hint(headerPanel);
    auto *agentRow = new QHBoxLayout;
    agentRow->addWidget(agentBox);
    agentRow->addWidget(controls::fieldCaption(QStringLiteral("Nominativo"), headerPanel));
    agentRow->addWidget(agentNameBox, 1);
    header->addWidget(controls::fieldCaption(QStringLiteral("Agente"), headerPanel), 4, 0);
    header->addLayout(agentRow, 4, 1, 1, 2);
    header->addWidget(agentSearchHint, 5, 1, 1, 2, Qt::AlignLeft);
    header->setColumnStretch(2, 1);
    layout->addWidget(headerPanel);

    // Column grid: one panel per catalogue column, nine in view.
    layout->addWidget(controls::fieldCaption(QStringLiteral("COLONNE"), central));
    auto *titles = new QHBoxLayout;
    const QList<std::pair<QString, int>> heads{
        {"Colonna", 70}, {"Descrizione", 260}, {"Entrata", 150}, {"Uscita", 150}, {"Saldo", 150}};
    for (const auto &[text, width] : heads) {
        QLabel *l = controls::fieldCaption(text, central);
        l->setFixedWidth(width);
        l->setAlignment(Qt::AlignCenter);
        titles->addWidget(l);
    }
    titles->addStretch();
    layout->addLayout(titles);

    colonneGrid = new controls::RecordGrid(central);
    colonneGrid->setTable(&m_dm.columnRows());
    colonneGrid->setAllowInsert(false);
    colonneGrid->setVisibleRows(9);
    colonneGrid->setRowHeight(30);
    QWidget *row = colonneGrid->rowPanel();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    auto *colonna = box(m_dm.columnRows(), QStringLiteral("Colonna"), row);
    auto *columnDescriptionBox = box(m_dm.columnRows(), QStringLiteral("DsCol"), row);
    entryAmountBox = box(m_dm.columnRows(), QStringLiteral("ColonnaEntrata"), row, false);
    exitAmountBox = box(m_dm.columnRows(), QStringLiteral("ColonnaUscita"), row, false);
    auto *saldo = box(m_dm.columnRows(), QStringLiteral("SaldoColonna"), row, false);
    saldo->setObjectName(QStringLiteral("balanceBox"));
    for (DbEdit *e : {colonna, columnDescriptionBox, saldo}) {
        e->setReadOnly(true);
        e->setTabStop(false);
    }
    for (DbEdit *e : {entryAmountBox, exitAmountBox, saldo})
        e->setAlignment(Qt::AlignRight);
    const QList<std::pair<DbEdit *, int>> widths{{colonna, 70},
                                                 {columnDescriptionBox, 260},
                                                 {entryAmountBox, 150},
                                                 {exitAmountBox, 150},
                                                 {saldo, 150}};
    for (const auto &[e, width] : widths) {
        e->setFixedWidth(width);
        rowLayout->addWidget(e);
    }
    rowLayout->addWidget(new QLabel(QStringLiteral("€"), row));
    rowLayout->addStretch();
    // The grid is as wide as its row: the boxes never run under each other.
    colonneGrid->setMinimumWidth(rowLayout->minimumSize().width() + 2 * colonneGrid->frameWidth());
    layout->addWidget(colonneGrid);

    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(controls::fieldCaption(QStringLiteral("Totale"), central));
    operationTotalLabel = amountLabel(central);
    operationTotalLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(operationTotalLabel);
    layout->addLayout(totalRow);

    auto *bottom = new QHBoxLayout;
    legend = new QLabel(central);
    legend->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    confirmFocusBox = new Edit(central);
    confirmFocusBox->setReadOnly(true);
    confirmFocusBox->setTabStop(false);
    confirmFocusBox->setFrame(false);
    confirmFocusBox->setFixedSize(9, 10);
    confirmFocusBox->setFocusColors(QColor(), QColor());
    confirmFocusBox->setStyleSheet(
        QStringLiteral("background: transparent; border: none;")); // in the window's colour
    bottom->addWidget(legend, 1);
    bottom->addWidget(confirmFocusBox);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);

    // Object names as the screen knows them, for the tests and for anyone inspecting the window.
    const QList<std::pair<QWidget *, const char *>> names{
        {registrationNumberLabel, "registrationNumberLabel"},
        {registrationDateLabel, "registrationDateLabel"},
        {causaleBox, "causaleBox"},
        {causaleHint, "causaleHint"},
        {causaleDescriptionBox, "causaleDescriptionBox"},
        {squaringLabel, "squaringLabel"},
        {operationDescriptionBox, "operationDescriptionBox"},
        {agentBox, "agentBox"},
        {agentSearchHint, "agentSearchHint"},
        {agentNameBox, "agentNameBox"},
        {colonneGrid, "colonneGrid"},
        {entryAmountBox, "entryAmountBox"},
        {exitAmountBox, "exitAmountBox"},
        {operationTotalLabel, "operationTotalLabel"},
        {confirmFocusBox, "confirmFocusBox"},
        {legend, "Legenda"},
        {headerPanel, "headerPanel"},
        {postingNoticeLabel, "postingNoticeLabel"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    m_confirmLock.setAreas({headerPanel, colonneGrid});

    setTabOrder(causaleBox, operationDescriptionBox);
    setTabOrder(operationDescriptionBox, agentBox);
    setTabOrder(agentBox, entryAmountBox);
    setTabOrder(entryAmountBox, exitAmountBox);

    for (QWidget *w : {static_cast<QWidget *>(causaleBox), static_cast<QWidget *>(agentBox),
                       static_cast<QWidget *>(operationDescriptionBox)})
        FocusEvents::enterMovesOn(w);
    FocusEvents::onEnter(causaleBox, [this] { onCausaleEnter(); });
    FocusEvents::onExit(causaleBox, [this] { onCausaleExit(); });
    FocusEvents::onEnter(agentBox, [this] { onAgentEnter(); });
    FocusEvents::onExit(agentBox, [this] { onAgentExit(); });
    FocusEvents::onEnter(colonneGrid, [this] { onColonneGridEnter(); });
    FocusEvents::onExit(entryAmountBox, [this] { amountExit(); });
    FocusEvents::onExit(exitAmountBox, [this] { amountExit(); });
    using controls::KeyFilter;
    KeyFilter::install(colonneGrid, [this](QKeyEvent &key) { return colonneGridKeyDown(&key); });
    KeyFilter::install(causaleBox, [this](QKeyEvent &key) { return causaleKeyDown(&key); });
    KeyFilter::install(agentBox, [this](QKeyEvent &key) { return agentKeyDown(&key); });
    KeyFilter::install(confirmFocusBox, [this](QKeyEvent &key) {
        return controls::ConfirmLock::holdsFocus(key) || colonneGridKeyDown(&key);
    });
}

void RowDeskWindow::openWorkTables()
{
    m_dm.openFirstRegistration();
    enterEntryMode();
}

// --- RegistrationScreen and ColumnScreen ------------------------------------------------------

void RowDeskWindow::showRegistration(const QString &number, const QDate &date)
{
    registrationNumberLabel->setText(number);
    registrationDateLabel->setText(formatShortDate(date));
}

QString RowDeskWindow::descriptionText() const
{
    return operationDescriptionBox->text();
}
QString RowDeskWindow::reasonText() const
{
    return causaleBox->text();
}

posting::SquaringChoice RowDeskWindow::askSquaring(double squaring)
{
    return settlement::askSquaringChoice(squaring, this);
}

QString RowDeskWindow::compensationDescription(const posting::Registration &)
{
    return suite::fixedWidthDescription(operationDescriptionBox->text());
}

// What was posted in the status bar; another number than the one shown also beside the header.
void RowDeskWindow::showPostingNotice(const posting::Registration &registration,
                                      const posting::PostedRegistration &posted)
{
    showNotice(posting::postedNotice(registration, posted));
    const QString moved =
        suite::postedNumberNotice(formatNumber(registration.shownNumber, QStringLiteral("00000")),
                                  posted.numberChanged ? posted.number : registration.shownNumber,
                                  registration.date, posted.date);
    postingNoticeLabel->setText(moved);
    postingNoticeLabel->setVisible(!moved.isEmpty());
    if (!moved.isEmpty()) // a notice may tell a new day
        refreshDesk();
}

// Anything the operator typed into the registration being composed, stored or still in a box.
bool RowDeskWindow::registrationTyped() const
{
    for (const DbEdit *box :
         {causaleBox, operationDescriptionBox, agentBox, entryAmountBox, exitAmountBox})
        if (!box->text().trimmed().isEmpty())
            return true;
    return m_dm.columnsMoved();
}

void RowDeskWindow::clearDisplay()
{
    squaringLabel->clear();
    operationTotalLabel->clear();
    agentNameBox->clear();
    causaleDescriptionBox->clear();
}

// --- squaring and modes ----------------------------------------------------------------------

double RowDeskWindow::computeSquaring()
{
    const posting::Registration moved = m_dm.readMovements();
    m_operationTotal = moved.total;
    return posting::squaringOf(moved);
}

void RowDeskWindow::showSquaring()
{
    shownSquaring = computeSquaring();
    squaringLabel->setText(formatNumber(shownSquaring, QStringLiteral("#,##0.00")));
    operationTotalLabel->setText(formatNumber(m_operationTotal, QStringLiteral("#,##0.00")));
}

void RowDeskWindow::enterConfirmMode()
{
    m_f2On = false;
    m_f3On = true;
    m_f9On = true;
    legend->setText(ConfirmLegend);
    confirmFocusBox->setFocus(Qt::OtherFocusReason);
    m_confirmLock.engage();
}

void RowDeskWindow::enterEntryMode()
{
    m_f2On = true;
    m_f3On = false;
    m_f9On = false;
    legend->setText(EntryLegend);
    m_confirmLock.release();
}

void RowDeskWindow::showSquaringText(const QString &text)
{
    squaringLabel->setText(text);
}

int RowDeskWindow::settlementTop() const
{
    return headerPanel->mapToGlobal(QPoint(0, headerPanel->height())).y() + 10;
}

// --- header boxes ----------------------------------------------------------------------------

void RowDeskWindow::onCausaleEnter()
{
    m_dm.editHeader();
    causaleHint->show();
}

bool RowDeskWindow::causaleKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F4: {
        causaleHint->hide();
        ledger::CausaleSearch lookup(
            m_dm.reasons(), [this](const QString &code) { m_dm.setReason(code); },
            *causaleDescriptionBox, this);
        const QPoint below = causaleBox->mapToGlobal(QPoint(0, causaleBox->height() + 15));
        lookup.move(below);
        lookup.exec();
        return true;
    }
    default:
        return forwardFunctionKey(causaleBox, key);
    }
}

// F2, F3, F9 and ESC act in the header boxes as they do in the grid. All but ESC take the box's
// text first, as leaving it would: a text the header refuses stops the key in the box, instead of
// reaching the header unchecked when a settlement or the posting stores it.
bool RowDeskWindow::forwardFunctionKey(DbEdit *box, QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F9:
        box->commit();
        return colonneGridKeyDown(key);
    case Qt::Key_Escape:
        return colonneGridKeyDown(key);
    default:
        return false;
    }
}

void RowDeskWindow::onCausaleExit()
{
    reasonPending = false;
    causaleHint->hide();
    const QString code = causaleBox->text().trimmed();
    const bool known = !code.isEmpty() && m_dm.knowsReason(code);
    causaleDescriptionBox->setText(known ? m_dm.reasonDescription(code) : UnknownReason);
    const bool carryForward = known && code == CarryForward;
    if (!carryForward) {
        restoreOrdinaryNumber();
        return;
    }
    if (m_dm.carryForwardDone()) {
        FocusEvents::afterFocusChange(this, [this] {
            frame::showInfo(QStringLiteral("Riporto saldi già effettuato!"));
            abandonRegistration();
        });
        return;
    }
    m_dm.markCarryForward();
}

// Another reason in place of the carry-forward gives the registration its ordinary number back:
// number 0 belongs to the day's carry-forward only.
void RowDeskWindow::restoreOrdinaryNumber()
{
    if (m_dm.shownNumber() != 0)
        return;
    m_dm.takeNextNumber();
}

// The number shown is the counter as it was read when the registration opened; other
// workstations posting on the same cash desk meanwhile make it stale. It is read again whenever
// the window comes back to the operator. The carry-forward keeps its 0.
void RowDeskWindow::refreshRegistrationNumber()
{
    const std::optional<int> shown = m_dm.shownNumber();
    if (!shown || *shown == 0)
        return;
    try {
        m_dm.takeNextNumber();
    } catch (const StoreError &) {
        // Only a preview, the posting takes the number under the lock: an error box here would
        // come back with every activation, the one after closing it included.
    }
}

void RowDeskWindow::onAgentEnter()
{
    agentSearchHint->show();
}

bool RowDeskWindow::agentKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F4: {
        agentSearchHint->hide();
        AgentSearch lookup(m_dm, *agentNameBox, this);
        lookup.move(agentBox->mapToGlobal(QPoint(0, agentBox->height() + 15)));
        lookup.exec();
        return true;
    }
    default:
        return forwardFunctionKey(agentBox, key);
    }
}

void RowDeskWindow::onAgentExit()
{
    agentSearchHint->hide();
    const std::optional<QString> name = m_dm.setAgent(agentBox->text().trimmed());
    agentNameBox->setText(name ? *name : UnknownAgent);
}

// --- column grid -----------------------------------------------------------------------------

void RowDeskWindow::onColonneGridEnter()
{
    if (reasonPending) {
        causaleBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The header is typed by now, so the rows proposed carry its description and reason.
    if (m_dm.shownNumber() == 0) {
        m_dm.proposeCarriedBalances();
        showSquaring();
    }
    m_dm.editFirstColumnRow();
    entryAmountBox->setFocus(Qt::TabFocusReason);
}

// Each amount is stored with its row as the box is left, so the row's balance, the total and the
// squaring follow it at once, not when the row is left.
void RowDeskWindow::amountExit()
{
    if (abandoning)
        return;
    m_dm.storeChangedColumnRow();
    showSquaring();
}

bool RowDeskWindow::colonneGridKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F2:
        storePendingAmounts();
        showSquaring();
        if (m_f2On)
            settle();
        return true;
    case Qt::Key_F9:
        if (m_f9On) {
            storePendingAmounts();
            registerOperation();
        }
        return true;
    case Qt::Key_F3:
        if (m_f3On) {
            enterEntryMode();
            causaleBox->setFocus(Qt::OtherFocusReason);
        }
        return true;
    case Qt::Key_Escape:
        abandonRegistration();
        return true;
    default:
        return false;
    }
}

// An amount still in its box counts before the squaring is worked out, whatever key ends the step:
// the squaring, its dialog and the posting all follow what the columns hold.
void RowDeskWindow::storePendingAmounts()
{
    if (!m_dm.editingColumnRow())
        return;
    entryAmountBox->commit();
    exitAmountBox->commit();
    m_dm.storeColumnRow();
}

void RowDeskWindow::settle()
{
    if (m_operationTotal == 0.0) {
        enterConfirmMode(); // nothing to settle
        return;
    }
    const double squaring = computeSquaring(); // the total too, as the window shows it
    settlement::FinancialTransferDialog transfer(*this, this);
    transfer.showSettlement(QString::number(desk()), QStringLiteral("1"), squaring,
                            formatNumber(m_operationTotal, QStringLiteral("#,##0.00")));
}

bool RowDeskWindow::goOnDespiteCash(const posting::CashVerdict &verdict)
{
    return settlement::goOnDespiteCash(verdict, *this, [this] { settle(); });
}

void RowDeskWindow::abandonRegistration()
{
    abandoning = true;
    m_confirmLock.release(); // the new registration is typed; the keys' mode stays as it was
    clearDisplay();
    m_dm.abandonRegistration();
    causaleBox->setFocus(Qt::OtherFocusReason);
    abandoning = false;
}

void RowDeskWindow::registerOperation()
{
    if (!m_dm.columnsMoved()) {
        frame::showWarning(QStringLiteral("Non è stata movimentata nessuna colonna!"));
        enterEntryMode();
        entryAmountBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Gone back to the registration (Torna) or posted, the operator types from the reason on.
    settlement::postAndShow(m_dm, *this);
    enterEntryMode();
    causaleBox->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::rowdesk
