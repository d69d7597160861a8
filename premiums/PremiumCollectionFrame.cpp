/*
 * Lays out the premium collection window and ties it to PremiumCollectionData: signals from the
 * data module fill the labels, while focus and key handlers carry the operator's moves back to it.
 * The constructor builds the widgets, connects the signals, then hands over the policy store rule,
 * which the destructor withdraws. Storing a policy row therefore comes back here: the number is
 * checked, the bill dialog runs, and the data module says whether the row is kept. What happens on
 * leaving the reason or the date, and on keys in the list, is left to the deriving program through
 * virtual handlers.
 */
#include "PremiumCollectionFrame.h"

#include "premiums/PremiumBillDialog.h"
#include "premiums/PremiumBillRules.h"

#include "posting/PostingRules.h"
#include "posting/RegistrationPosting.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/Values.h"
#include "settlement/CashTold.h"
#include "settlement/SquaringDialog.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace desk::store;
using desk::controls::DbEdit;
using desk::controls::Edit;
using desk::controls::FocusEvents;

namespace desk::premiums {

namespace {

// Set by enterEntryMode() and on entering the policy list. Until then buildWindow() shows a
// shorter legend without the row keys F3 and F5.
const QString EntryLegend =
    QStringLiteral("F2 = Termina - F3 = Modifica riga - F5 = Cancella riga - ESC = Abbandona");

QLabel *sunken(QWidget *parent, int width)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(width);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace

// The widgets come first because the connected slots write into labels that buildWindow() creates.
// The data module is held by reference and is still called in the destructor, so it must outlive
// the window.
PremiumCollectionFrame::PremiumCollectionFrame(const suite::ProgramInfo &program,
                                               const CollectionWindowTexts &texts,
                                               PremiumCollectionData &data, QWidget *parent)
    : frame::MainFrame(program, parent), m_data(data)
{
    buildWindow(texts);
    connect(&m_data, &PremiumCollectionData::billTotalsChanged, this,
            &PremiumCollectionFrame::showBillTotals);
    connect(&m_data, &PremiumCollectionData::registrationShown, this,
            &PremiumCollectionFrame::showRegistration);
    // Every way a policy row is stored (leaving it in the list, F3, a move off it) asks for its
    // bills first.
    m_data.setPolicyStoreRule([this] { return storePolicyRow(); });
}

PremiumCollectionFrame::~PremiumCollectionFrame()
{
    // The rule captured this window; an empty one takes its place so that the data module cannot
    // call into a destroyed frame.
    m_data.setPolicyStoreRule({});
}

void PremiumCollectionFrame::buildWindow(const CollectionWindowTexts &texts)
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    QLabel *titlePanel = controls::screenTitle(texts.title, central);
    layout->addWidget(titlePanel);

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    headerPanel = header;
    // Kept as a member because placeReasonHint() adds to it later. Row 0 holds the number line,
    // row 1 the reason, row 3 the date.
    m_headerGrid = new QGridLayout(header);
    registrationNumberLabel = sunken(header, 90);
    registrationDateLabel = sunken(header, 90);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(controls::fieldCaption(QStringLiteral("REG. NR."), header));
    numberRow->addWidget(registrationNumberLabel);
    numberRow->addWidget(controls::fieldCaption(QStringLiteral("DEL"), header));
    numberRow->addWidget(registrationDateLabel);
    numberRow->addStretch();
    numberRow->addWidget(controls::fieldCaption(QStringLiteral("Squadratura"), header));
    squaringLabel = sunken(header, 130);
    squaringLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Only the starting zero is set here; computeSquaring() returns its figure without touching
    // this label.
    squaringLabel->setText(store::formatNumber(0.0, QStringLiteral("#,##0.00")));
    numberRow->addWidget(squaringLabel);
    m_headerGrid->addLayout(numberRow, 0, 0, 1, 3);

    causaleBox = new DbEdit(header);
    // Bound to a field of the header table, unlike the date box below, which is filled by
    // onCollectionDateEnter() and read through collectionDate().
    causaleBox->bind(&m_data.header(), QStringLiteral("CausaleMastrino"));
    causaleBox->setUpperCase(true);
    causaleBox->setFixedWidth(70);
    causaleCaption = controls::fieldCaption(texts.reasonCaption, header);
    causaleCaption->setBuddy(causaleBox);
    causaleDescriptionBox = new Edit(header);
    causaleDescriptionBox->setReadOnly(true);
    causaleDescriptionBox->setTabStop(false);
    m_headerGrid->addWidget(causaleCaption, 1, 0);
    m_headerGrid->addWidget(causaleBox, 1, 1);
    m_headerGrid->addWidget(causaleDescriptionBox, 1, 2);

    // Row 2 is left to the reason's hint, where the program has one.
    collectionDateBox = new controls::DateEdit(header);
    collectionDateBox->setFixedWidth(110);
    collectionDateBox->setFocusColors(QColor(QStringLiteral("aqua")), QColor());
    // palette() returns a const reference, so a copy takes the silver base and is set back; its
    // other colours stay as they were.
    QPalette resting = collectionDateBox->palette();
    resting.setColor(QPalette::Base, QColor(QStringLiteral("silver")));
    collectionDateBox->setPalette(resting);
    m_headerGrid->addWidget(controls::fieldCaption(texts.dateCaption, header), 3, 0);
    m_headerGrid->addWidget(collectionDateBox, 3, 1);
    m_headerGrid->setColumnStretch(2, 1);
    layout->addWidget(header);

    // Policy list: payer, policy number and the total of its bills, eight rows in view.
    if (!texts.listCaption.isEmpty())
        layout->addWidget(controls::fieldCaption(texts.listCaption, central));
    auto *titles = new QHBoxLayout;
    // These widths repeat those of the row's boxes below (300, 110 and 150). Change both together,
    // or the heads no longer stand over their columns.
    const QList<std::pair<QString, int>> heads{
        {texts.payerHead, 300}, {QStringLiteral("Polizza"), 110}, {QStringLiteral("Importo"), 150}};
    for (const auto &[text, width] : heads) {
        QLabel *l = controls::fieldCaption(text, central);
        l->setFixedWidth(width);
        titles->addWidget(l);
    }
    titles->addStretch();
    layout->addLayout(titles);

    policyGrid = new controls::RecordGrid(central);
    policyGrid->setTable(&m_data.policies());
    policyGrid->setVisibleRows(8);
    policyGrid->setRowHeight(30);
    QWidget *row = policyGrid->rowPanel();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    // Makes a box bound to one field of the policy table and adds it to the row at once, so the
    // order of the calls below is the order from left to right.
    const auto box = [&](const QString &field, int width) {
        auto *edit = new DbEdit(row);
        edit->bind(&m_data.policies(), field);
        edit->setFixedWidth(width);
        rowLayout->addWidget(edit);
        return edit;
    };
    payerBox = box(QStringLiteral("Descrizione"), 300);
    payerBox->setUpperCase(true);
    policyNumberBox = box(QStringLiteral("Polizza"), 110);
    policyNumberBox->setSelectAllOnEntry(false);
    policyAmountBox = box(QStringLiteral("Importo"), 150);
    // The amount comes from the policy's bills, so it is shown but not typed, and Tab passes over
    // it.
    policyAmountBox->setReadOnly(true);
    policyAmountBox->setTabStop(false);
    policyAmountBox->setAlignment(Qt::AlignRight);
    rowLayout->addWidget(new QLabel(QStringLiteral("€"), row));
    rowLayout->addStretch();
    layout->addWidget(policyGrid);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(controls::fieldCaption(texts.countCaption, central));
    billCountLabel = sunken(central, 60);
    totalRow->addWidget(billCountLabel);
    totalRow->addStretch();
    totalRow->addWidget(controls::fieldCaption(texts.totalCaption, central));
    billTotalLabel = sunken(central, 130);
    billTotalLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(billTotalLabel);
    if (texts.euroAfterTotal)
        totalRow->addWidget(controls::fieldCaption(QStringLiteral("€"), central));
    layout->addLayout(totalRow);

    auto *bottom = new QHBoxLayout;
    legend = new QLabel(QStringLiteral("F2 = Termina - ESC = Abbandona"), central);
    legend->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    confirmFocusBox = new Edit(central);
    // A focus holder rather than a field: 9 by 10 pixels, without frame or background, and no tab
    // stop, so that Tab does not land on it during entry.
    confirmFocusBox->setReadOnly(true);
    confirmFocusBox->setTabStop(false);
    confirmFocusBox->setFrame(false);
    confirmFocusBox->setFixedSize(9, 10);
    confirmFocusBox->setFocusColors(QColor(), QColor());
    confirmFocusBox->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    bottom->addWidget(legend, 1);
    bottom->addWidget(confirmFocusBox);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);
    layout->addStretch();

    // Object names as the screen knows them, for the tests and for anyone inspecting the window.
    const QList<std::pair<QWidget *, const char *>> names{
        {titlePanel, "titlePanel"},
        {headerPanel, "headerPanel"},
        {registrationNumberLabel, "registrationNumberLabel"},
        {registrationDateLabel, "registrationDateLabel"},
        {causaleCaption, "causaleCaption"},
        {causaleBox, "causaleBox"},
        {causaleDescriptionBox, "causaleDescriptionBox"},
        {squaringLabel, "squaringLabel"},
        {collectionDateBox, "collectionDateBox"},
        {policyGrid, "policyGrid"},
        {payerBox, "payerBox"},
        {policyNumberBox, "policyNumberBox"},
        {policyAmountBox, "policyAmountBox"},
        {billCountLabel, "billCountLabel"},
        {billTotalLabel, "billTotalLabel"},
        {confirmFocusBox, "confirmFocusBox"},
        {legend, "Legenda"}};
    // Lookups by object name match these strings exactly, so renaming a member does not change its
    // string; legend, for one, goes by Legenda.
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // The legend, confirmFocusBox and the exit button lie outside both areas, so the lock does not
    // cover them.
    confirmLock.setAreas({headerPanel, policyGrid});

    // Each call places its second widget right after its first, so the three must follow the path
    // itself: reason, date, payer, policy number.
    setTabOrder(causaleBox, collectionDateBox);
    setTabOrder(collectionDateBox, payerBox);
    setTabOrder(payerBox, policyNumberBox);

    // The handlers are the program's: they run once the window is built and shown.
    FocusEvents::enterMovesOn(causaleBox);
    FocusEvents::enterMovesOn(collectionDateBox);
    FocusEvents::onEnter(causaleBox, [this] { onCausaleEnter(); });
    FocusEvents::onExit(causaleBox, [this] { onCausaleExit(); });
    FocusEvents::onEnter(collectionDateBox, [this] { onCollectionDateEnter(); });
    FocusEvents::onExit(collectionDateBox, [this] { onCollectionDateExit(); });
    FocusEvents::onEnter(policyGrid, [this] { onPolicyGridEnter(); });
    FocusEvents::onEnter(payerBox, [this] { onPayerEnter(); });
    controls::KeyFilter::install(policyGrid,
                                 [this](QKeyEvent &key) { return policyGridKeyDown(&key); });
    // holdsFocus() is asked first; when it answers true, the key stops there and
    // policyGridKeyDown() does not see it. Other keys get the same handling as in the list.
    controls::KeyFilter::install(confirmFocusBox, [this](QKeyEvent &key) {
        return controls::ConfirmLock::holdsFocus(key) || policyGridKeyDown(&key);
    });
}

void PremiumCollectionFrame::placeReasonHint(QLabel *hint)
{
    // Row 2, columns 1 and 2: under the reason's box and its description. A second hint would land
    // in the same cells.
    m_headerGrid->addWidget(hint, 2, 1, 1, 2, Qt::AlignLeft);
}

// While confirming, confirmFocusBox holds the focus and its keys are the list's.
void PremiumCollectionFrame::openWorkTables()
{
    // enterEntryMode() is virtual, so the program's override takes part. Called from this class's
    // constructor, only the version here would run.
    m_data.prepareWorkTables();
    enterEntryMode();
}

// The way back from confirming to typing. The legend and the lock change together, so an override
// that skips this version has to do both itself.
void PremiumCollectionFrame::enterEntryMode()
{
    legend->setText(EntryLegend);
    confirmLock.release();
}

// --- RegistrationScreen and PremiumCollectionScreen --------------------------------------------

void PremiumCollectionFrame::showRegistration(const QString &number, const QDate &date)
{
    registrationNumberLabel->setText(number);
    registrationDateLabel->setText(formatShortDate(date));
}

QDate PremiumCollectionFrame::collectionDate() const
{
    return collectionDateBox->date();
}

void PremiumCollectionFrame::focusPolicyNumber()
{
    policyNumberBox->setFocus(Qt::OtherFocusReason);
}

void PremiumCollectionFrame::showBillTotals(qsizetype count, double total)
{
    billCountLabel->setText(QString::number(count));
    billTotalLabel->setText(formatNumber(total, QStringLiteral("#,##0.00")));
}

double PremiumCollectionFrame::computeSquaring()
{
    // Worked out afresh from the movements at each call; no earlier result is kept.
    return posting::squaringOf(m_data.readMovements());
}

bool PremiumCollectionFrame::goOnDespiteCash(const posting::CashVerdict &verdict)
{
    return settlement::tellCashVerdict(verdict);
}

posting::SquaringChoice PremiumCollectionFrame::askSquaring(double squaring)
{
    return settlement::askSquaringChoice(squaring, this);
}

QString PremiumCollectionFrame::compensationDescription(const posting::Registration &registration)
{
    // first() needs a non-empty list, so a registration without policies passes an empty payer
    // through the same formatting.
    return suite::fixedWidthDescription(
        registration.policies.isEmpty() ? QString() : registration.policies.first().payer);
}

void PremiumCollectionFrame::showPostingNotice(const posting::Registration &registration,
                                               const posting::PostedRegistration &posted)
{
    showNotice(posting::postedNotice(registration, posted));
    // A registration dated the 4th and posted under the 5th refreshes the desk; with equal dates
    // nothing more happens.
    if (posted.date != registration.date) // the desk's day moved on meanwhile
        refreshDesk();
}

// --- header and policy list ------------------------------------------------------------------

void PremiumCollectionFrame::onCausaleEnter()
{
    m_data.editHeader();
}

void PremiumCollectionFrame::onCollectionDateEnter()
{
    // Runs at every entry, so a different date typed earlier gives way to the registration's own
    // when the focus comes back.
    collectionDateBox->setDate(m_data.registrationDate());
}

void PremiumCollectionFrame::onPolicyGridEnter()
{
    legend->setText(EntryLegend);
    // The list is opened before the focus goes to payerBox, which shows a field of the policy
    // table. The test below leaves the focus alone when payerBox already has it.
    m_data.openPolicyList();
    if (QApplication::focusWidget() != payerBox)
        payerBox->setFocus(Qt::OtherFocusReason);
}

// True means the caller must stop: the warning has been shown and the operator is back in the
// reason box. One collected bill is enough to go on.
bool PremiumCollectionFrame::refusedWithoutBills()
{
    if (m_data.collectedBills() > 0)
        return false;
    frame::showWarning(QStringLiteral("Non è stato incassato nessun titolo!"));
    // The lock is released before the focus moves, because causaleBox lies in headerPanel, one of
    // the locked areas.
    enterEntryMode();
    causaleBox->setFocus(Qt::OtherFocusReason);
    return true;
}

void PremiumCollectionFrame::resetRegistration()
{
    m_data.resetRegistration();
}

// Reads the policy table's field, not the text of policyNumberBox. storePolicyRow() goes through
// this virtual, so a program's override also decides which number is checked.
QString PremiumCollectionFrame::typedPolicyNumber() const
{
    return m_data.policies().fieldByName(QStringLiteral("Polizza")).asString();
}

bool PremiumCollectionFrame::storePolicyRow()
{
    // The answer may hold a refusal to tell the operator, a policy to go on with, or neither.
    // Without a policy the row stays unstored, whether or not a message was shown.
    const PremiumCollectionData::PolicyRow row = m_data.policyRowToStore(typedPolicyNumber());
    if (!row.refusal.isEmpty()) {
        frame::showWarning(row.refusal);
        focusPolicyNumber();
    }
    if (!row.policy)
        return false;
    {
        // exec() returns once the dialog is closed, and the inner block destroys it before the
        // bills are kept. Its result is not used: keepPolicyBills() decides, however the dialog
        // was left.
        PremiumBillDialog window(m_data, this);
        window.exec();
    }
    return m_data.keepPolicyBills(*row.policy);
}

void PremiumCollectionFrame::storePolicyRowAgain()
{
    // isModifyingRow() answers true just while the row is stored again. The flag is also cleared
    // when storing throws; otherwise the next ordinary store would pass for a modification.
    modifyingRow = true;
    try {
        m_data.storePolicyRowAgain();
    } catch (...) {
        modifyingRow = false;
        throw;
    }
    modifyingRow = false;
}

// The number of a policy whose bills are entered can no longer change: F3 or F5 only.
bool PremiumCollectionFrame::policyNumberKeyPress(QKeyEvent *key)
{
    // Keys that type no character are left to the box, even on a row with bills, so the operator
    // can still move out of it.
    if (!controls::typesCharacter(*key))
        return false;
    // Tested before the amount check, so that on a row with bills even a digit is refused; true
    // tells the caller the key is used up.
    if (policyBillsEntered()) {
        frame::showWarning(
            QStringLiteral("Le funzioni possibili sono F3 Modifica Riga e F5 Cancella Riga"));
        return true;
    }
    return controls::amountKeyPress(*policyNumberBox, *key);
}

} // namespace desk::premiums
