/*
 * Builds the window shared by the premium collection programs and drives the entry of its header
 * and policy list. The boxes are bound straight to the work tables of PremiumCollectionData, which
 * in turn shows and reads values through this window. Storing a policy row fires the table's
 * beforePost hook, which checks the number, opens the bill window and lets the row through only if
 * its bills are kept. FormCreate must run before the operator starts, since it prepares the tables
 * and releases the confirm lock.
 */
#include "PremiumCollectionFrame.h"

#include "bills/UFrmTitoli.h"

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

namespace desk::bills {

namespace {

const QString EntryLegend =
    QStringLiteral("F2 = Termina - F3 = Modifica riga - F5 = Cancella riga - ESC = Abbandona");

// A value box that is shown but never typed in. The width is a minimum, so a longer text can still
// widen it.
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

// The two queries feed ComputeSquaring: the first sums every bill in the work table, the second
// only those with outcome A, the advances.
PremiumCollectionFrame::PremiumCollectionFrame(const suite::ProgramInfo &program,
                                               const CollectionWindowTexts &texts,
                                               PremiumCollectionData &data, QWidget *parent)
    : suite::MainFrame(program, parent), m_data(data),
      QtitTmp(FondoDatLocale, QStringLiteral("Select Sum(Premio) as TotEntrate From TitoliTmp")),
      QTitaTmp(FondoDatLocale,
               QStringLiteral("Select Sum(Premio) as TotUscite From TitoliTmp Where Esito = 'A'"))
{
    BuildWindow(texts);
    // Every way a policy row is stored (leaving it in the list, F3, a move off it) asks for its
    // bills first.
    m_data.TbPolizzeTmp.beforePost = [this](Table &) { return StorePolicyRow(); };
}

PremiumCollectionFrame::~PremiumCollectionFrame()
{
    // The hook holds a pointer to this window, while the data is only referenced and may live
    // longer. Left in place, a later post would call into a destroyed window.
    m_data.TbPolizzeTmp.beforePost = nullptr;
}

// Lays out the window from top to bottom: title, header, policy list, totals, legend. The header
// grid has three columns; its rows are the registration number, the reason, an optional hint and
// the collection date. The handlers are connected last, when all the boxes they touch exist.
void PremiumCollectionFrame::BuildWindow(const CollectionWindowTexts &texts)
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    QLabel *Panel3 = controls::ScreenTitle(texts.title, central);
    layout->addWidget(Panel3);

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    Panel2 = header;
    m_headerGrid = new QGridLayout(header);
    LbNumero = sunken(header, 90);
    LbData = sunken(header, 90);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(controls::FieldCaption(QStringLiteral("REG. NR."), header));
    numberRow->addWidget(LbNumero);
    numberRow->addWidget(controls::FieldCaption(QStringLiteral("DEL"), header));
    numberRow->addWidget(LbData);
    numberRow->addStretch();
    numberRow->addWidget(controls::FieldCaption(QStringLiteral("Squadratura"), header));
    edSquadratura = sunken(header, 130);
    edSquadratura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    edSquadratura->setText(QStringLiteral("0"));
    numberRow->addWidget(edSquadratura);
    // Spans the three columns, so the long number row does not stretch the caption column of the
    // rows below.
    m_headerGrid->addLayout(numberRow, 0, 0, 1, 3);

    DbCM = new DbEdit(header);
    DbCM->bind(&m_data.TbMovimentiTmp, QStringLiteral("CausaleMastrino"));
    DbCM->setUpperCase(true);
    DbCM->setFixedWidth(70);
    LbMovimento = controls::FieldCaption(texts.reasonCaption, header);
    LbMovimento->setBuddy(DbCM);
    edCM = new Edit(header);
    edCM->setReadOnly(true);
    edCM->setTabStop(false);
    m_headerGrid->addWidget(LbMovimento, 1, 0);
    m_headerGrid->addWidget(DbCM, 1, 1);
    m_headerGrid->addWidget(edCM, 1, 2);

    // Row 2 is left to the reason's hint, where the program has one.
    datatitoli = new controls::DateEdit(header);
    datatitoli->setFixedWidth(110);
    datatitoli->setFocusColors(QColor(QStringLiteral("aqua")), QColor());
    // Only the Base colour is changed in a copy of the palette, so the text and the other roles
    // keep their colours.
    QPalette resting = datatitoli->palette();
    resting.setColor(QPalette::Base, QColor(QStringLiteral("silver")));
    datatitoli->setPalette(resting);
    m_headerGrid->addWidget(controls::FieldCaption(texts.dateCaption, header), 3, 0);
    m_headerGrid->addWidget(datatitoli, 3, 1);
    // The spare width goes to the last column, where the reason's description stands.
    m_headerGrid->setColumnStretch(2, 1);
    layout->addWidget(header);

    // Policy list: payer, policy number and the total of its bills, eight rows in view.
    if (!texts.listCaption.isEmpty())
        layout->addWidget(controls::FieldCaption(texts.listCaption, central));
    auto *titles = new QHBoxLayout;
    // These widths repeat those of the boxes built below (300, 110 and 150). Change them together,
    // or the heads no longer stand over their columns.
    const QList<std::pair<QString, int>> heads{
        {texts.payerHead, 300}, {QStringLiteral("Polizza"), 110}, {QStringLiteral("Importo"), 150}};
    for (const auto &[text, width] : heads) {
        QLabel *l = controls::FieldCaption(text, central);
        l->setFixedWidth(width);
        titles->addWidget(l);
    }
    titles->addStretch();
    layout->addLayout(titles);

    GrigliaPolizze = new controls::RecordGrid(central);
    GrigliaPolizze->setTable(&m_data.TbPolizzeTmp);
    GrigliaPolizze->setVisibleRows(8);
    GrigliaPolizze->setRowHeight(30);
    // The boxes are made once, in the grid's row panel, and not once for each of the eight rows.
    QWidget *row = GrigliaPolizze->rowPanel();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    // Captures locals by reference, so it can be used only while the window is being built.
    const auto box = [&](const QString &field, int width) {
        auto *edit = new DbEdit(row);
        edit->bind(&m_data.TbPolizzeTmp, field);
        edit->setFixedWidth(width);
        rowLayout->addWidget(edit);
        return edit;
    };
    DBEditN3 = box(QStringLiteral("Descrizione"), 300);
    DBEditN3->setUpperCase(true);
    DBEditN6 = box(QStringLiteral("Polizza"), 110);
    DBEditN6->setSelectAllOnEntry(false);
    DBEditN7 = box(QStringLiteral("Importo"), 150);
    // The amount is the total of the policy's bills, so it is shown here but cannot be typed.
    DBEditN7->setReadOnly(true);
    DBEditN7->setTabStop(false);
    DBEditN7->setAlignment(Qt::AlignRight);
    rowLayout->addWidget(new QLabel(QStringLiteral("€"), row));
    rowLayout->addStretch();
    layout->addWidget(GrigliaPolizze);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(controls::FieldCaption(texts.countCaption, central));
    stquante = sunken(central, 60);
    totalRow->addWidget(stquante);
    totalRow->addStretch();
    totalRow->addWidget(controls::FieldCaption(texts.totalCaption, central));
    stTotale = sunken(central, 130);
    stTotale->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(stTotale);
    if (texts.euroAfterTotal)
        totalRow->addWidget(controls::FieldCaption(QStringLiteral("€"), central));
    layout->addLayout(totalRow);

    auto *bottom = new QHBoxLayout;
    // This shorter legend stands only until EnterEntryMode or the first entry into the list
    // replaces it.
    Legenda = new QLabel(QStringLiteral("F2 = Termina - ESC = Abbandona"), central);
    Legenda->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    TF8 = new Edit(central);
    TF8->setReadOnly(true);
    TF8->setTabStop(false);
    TF8->setFrame(false);
    // Made tiny, frameless and transparent rather than hidden, because Qt gives no keyboard focus
    // to a hidden widget and this one has to hold it.
    TF8->setFixedSize(9, 10);
    TF8->setFocusColors(QColor(), QColor());
    TF8->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    bottom->addWidget(Legenda, 1);
    bottom->addWidget(TF8);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);
    layout->addStretch();

    // Object names as the screen knows them, for the tests and for anyone inspecting the window.
    const QList<std::pair<QWidget *, const char *>> names{{Panel3, "Panel3"},
                                                          {Panel2, "Panel2"},
                                                          {LbNumero, "LbNumero"},
                                                          {LbData, "LbData"},
                                                          {LbMovimento, "LbMovimento"},
                                                          {DbCM, "DbCM"},
                                                          {edCM, "edCM"},
                                                          {edSquadratura, "edSquadratura"},
                                                          {datatitoli, "datatitoli"},
                                                          {GrigliaPolizze, "GrigliaPolizze"},
                                                          {DBEditN3, "DBEditN3"},
                                                          {DBEditN6, "DBEditN6"},
                                                          {DBEditN7, "DBEditN7"},
                                                          {stquante, "stquante"},
                                                          {stTotale, "stTotale"},
                                                          {TF8, "TF8"},
                                                          {Legenda, "Legenda"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    confirmLock.setAreas({Panel2, GrigliaPolizze});

    // The chain runs from reason to date to payer to policy number. The description of the reason
    // and the policy amount take no tab stop.
    setTabOrder(DbCM, datatitoli);
    setTabOrder(datatitoli, DBEditN3);
    setTabOrder(DBEditN3, DBEditN6);

    // The handlers are the program's: they run once the window is built and shown.
    FocusEvents::enterMovesOn(DbCM);
    FocusEvents::enterMovesOn(datatitoli);
    FocusEvents::onEnter(DbCM, [this] { DbCMEnter(); });
    FocusEvents::onExit(DbCM, [this] { DbCMExit(); });
    FocusEvents::onEnter(datatitoli, [this] { datatitoliEnter(); });
    FocusEvents::onExit(datatitoli, [this] { datatitoliExit(); });
    FocusEvents::onEnter(GrigliaPolizze, [this] { GrigliaPolizzeEnter(); });
    FocusEvents::onEnter(DBEditN3, [this] { DBEditN3Enter(); });
    // Returning true tells the grid that the key has been dealt with.
    GrigliaPolizze->onKeyDown = [this](QKeyEvent *key) { return GrigliaPolizzeKeyDown(key); };
    // TF8 lies outside the grid, so its keys would not reach the grid's onKeyDown; the filter
    // brings them to the same handler.
    TF8->installEventFilter(this);
}

// Uses the grid row that BuildWindow leaves free, under the reason box and its description. The
// layout gives the label its new parent, so the caller no longer has to place or size it.
void PremiumCollectionFrame::PlaceReasonHint(QLabel *hint)
{
    m_headerGrid->addWidget(hint, 2, 1, 1, 2, Qt::AlignLeft);
}

// While confirming, TF8 holds the focus and its keys are the list's.
bool PremiumCollectionFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TF8 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The confirm lock is asked first, and a key it claims never reaches the list. True stops
        // the key here; false lets TF8 handle it as usual.
        return controls::ConfirmLock::holdsFocus(*key) || GrigliaPolizzeKeyDown(key);
    }
    return suite::MainFrame::eventFilter(watched, event);
}

// The tables are prepared before the entry mode starts, so that the first box entered finds them
// ready.
void PremiumCollectionFrame::FormCreate()
{
    m_data.PrepareWorkTables();
    EnterEntryMode();
}

// Also the way back from confirming: the legend of the list returns and the locked areas can be
// used again.
void PremiumCollectionFrame::EnterEntryMode()
{
    Legenda->setText(EntryLegend);
    confirmLock.release();
}

// --- RegistrationScreen and PremiumCollectionScreen --------------------------------------------

void PremiumCollectionFrame::ShowRegistration(const QString &number, const QDate &date)
{
    LbNumero->setText(number);
    LbData->setText(formatShortDate(date));
}

// The label itself is where the registration date is kept. ShowRegistration writes it with
// formatShortDate and this reads it back, so both must use the same short format.
QDate PremiumCollectionFrame::DateShown() const
{
    return parseShortDate(LbData->text());
}
// The date typed for the collection, not the registration date that DateShown gives.
QDate PremiumCollectionFrame::CollectionDate() const
{
    return datatitoli->date();
}

void PremiumCollectionFrame::FocusPolicyNumber()
{
    DBEditN6->setFocus(Qt::OtherFocusReason);
}

void PremiumCollectionFrame::ShowBillTotals(const QString &count, const QString &total)
{
    stquante->setText(count);
    stTotale->setText(total);
}

// All bills, less the advances, less what the drawer and the transfers settle (Lire at the rate).
double PremiumCollectionFrame::ComputeSquaring()
{
    // Bills of 1000 in all, 300 of them advances, leave 700 owed; m_settled then takes off what
    // has been settled. Both sums are read afresh on each call, so bills just entered or removed
    // already count.
    QtitTmp.open();
    QTitaTmp.open();
    const double owed =
        QtitTmp.number(QStringLiteral("TotEntrate")) - QTitaTmp.number(QStringLiteral("TotUscite"));
    QtitTmp.close();
    QTitaTmp.close();
    return m_settled.Squaring(owed, agency().euroRate);
}

// --- header and policy list ------------------------------------------------------------------

void PremiumCollectionFrame::DbCMEnter()
{
    Table &header = m_data.TbMovimentiTmp;
    header.open();
    header.edit(); // on an empty header table this starts a registration
}

void PremiumCollectionFrame::datatitoliEnter()
{
    // Each entry into the box proposes the registration date again, in place of any date typed
    // there earlier.
    datatitoli->setDate(DateShown());
}

// The list is never entered without a row to write on: an empty table gets a new row, otherwise
// the current one is put in edit.
void PremiumCollectionFrame::GrigliaPolizzeEnter()
{
    Legenda->setText(EntryLegend);
    Table &policies = m_data.TbPolizzeTmp;
    policies.open();
    if (policies.isEmpty())
        policies.append();
    else
        policies.edit();
    // Entry begins at the payer box, whichever part of the list took the focus.
    if (QApplication::focusWidget() != DBEditN3)
        DBEditN3->setFocus(Qt::OtherFocusReason);
}

// Throws away the whole registration, settlement and header included, and leaves a new header row
// open. The number and date on the screen are not touched here.
void PremiumCollectionFrame::ResetRegistration()
{
    m_data.EmptyRegistrationTables();
    Table &header = m_data.TbMovimentiTmp;
    header.close();
    header.emptyTable();
    header.open();
    header.append();
}

// Reads the field of the current row, not the text of the box.
QString PremiumCollectionFrame::TypedPolicyNumber() const
{
    return m_data.TbPolizzeTmp.fieldByName(QStringLiteral("Polizza")).asString();
}

// Runs as the beforePost hook of the policy table, and false refuses the post. The result of exec
// is not looked at, because F2 and ESC both end the bill window with accept; KeepPolicyBills gives
// the verdict from what the window has left behind.
bool PremiumCollectionFrame::StorePolicyRow()
{
    const std::optional<QString> policy = m_data.PolicyRowToStore(TypedPolicyNumber());
    if (!policy)
        return false;
    {
        // The inner block destroys the window before KeepPolicyBills runs. Its destructor takes
        // back the abandoning state on the host, so the bill rules are in force again by then.
        TFrmTitoli window(m_data, this);
        window.exec();
    }
    return m_data.KeepPolicyBills(*policy);
}

// Takes a stored row through edit and post once more, which fires the hook and so opens its bills
// again. ModifyingRow is up meanwhile because the number is already in the table and must not
// count as a duplicate.
void PremiumCollectionFrame::StorePolicyRowAgain()
{
    Table &policies = m_data.TbPolizzeTmp;
    ModifyingRow = true;
    try {
        policies.edit();
        policies.post();
    } catch (...) {
        // The flag must come down on an exception too, or the next new policy would pass for a
        // modified one.
        ModifyingRow = false;
        throw;
    }
    ModifyingRow = false;
}

// The number of a policy whose bills are entered can no longer change: F3 or F5 only.
bool PremiumCollectionFrame::PolicyNumberKeyPress(QKeyEvent *key)
{
    // Tab, arrows and function keys type no character and go on to their usual handling.
    if (!controls::TypesCharacter(*key))
        return false;
    // Tested before the character filter, so that a digit which would otherwise be accepted is
    // stopped as well. True means the key is swallowed.
    if (PolicyBillsEntered()) {
        suite::ShowWarning(
            QStringLiteral("Le funzioni possibili sono F3 Modifica Riga e F5 Cancella Riga"));
        return true;
    }
    return controls::AmountKeyPress(*DBEditN6, *key);
}

} // namespace desk::bills
