/*
 * Runs the entry screen on which a registration is typed as a header plus amounts per column, all
 * kept in the work tables of TDmColonne until it is posted. F2 stores pending amounts, sums the
 * columns and opens the settlement, or goes straight to confirm mode when the total is zero; there
 * F9 posts and F3 returns to entry, while ESC starts afresh in either mode. GrigliaColonneKeyDown
 * is where the keys from header boxes, grid and TF8 meet, and the flags m_f2On, m_f3On and m_f9On
 * decide which of them act.
 */
#include "UFrmRowDesk.h"

#include "UFrmRicercaZoneDaColonne.h"

#include "ledger/RegistrationLedger.h"
#include "ledger/UFrmRicercaCausaliMastrino.h"
#include "posting/PostingRules.h"
#include "posting/RegistrationPosting.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/Values.h"
#include "settlement/DrawerTable.h"
#include "settlement/UFrmConfermaReg.h"
#include "settlement/UFrmGCF.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace desk::store;
using desk::controls::DbEdit;
using desk::controls::Edit;
using desk::controls::FocusEvents;
using desk::posting::SquaringChoice;

namespace desk::columns {

namespace {

// Each legend names the keys its mode offers. EnterEntryMode and EnterConfirmMode set the text and
// the flags together, so a change to one has to be carried into the other.
const QString EntryLegend = QStringLiteral("F2 = Termina - ESC = Abbandona - ALT+U = Uscita");
const QString ConfirmLegend =
    QStringLiteral("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita");
const QString SearchHint = QStringLiteral("Digita F4 per attivare la ricerca");
const QString UnknownReason = QStringLiteral("MOVIMENTO NON CODIFICATO!");
const QString UnknownAgent = QStringLiteral("CODICE AGENTE INESISTENTE!!!");
// DbCMExit compares the trimmed reason with this code; a registration under it is numbered 0
// instead of taking the next number of the counter.
const QString CarryForward = QStringLiteral("MO01");

// Built hidden: the label is shown on entering its box and hidden again on leaving it or on
// opening the lookup with F4.
QLabel *hint(QWidget *parent)
{
    auto *label = new QLabel(SearchHint, parent);
    label->setStyleSheet(
        QStringLiteral("background: #FFFFE1; border: 1px inset gray; padding: 1px 4px;"));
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

TFrmRowDesk::TFrmRowDesk(TDmColonne &dm, QWidget *parent)
    : suite::MainFrame(suite::RowDesk, parent), m_dm(dm),
      QSquadratura(FondoDatLocale,
                   QStringLiteral("Select Sum(ColonnaEntrata) as TotEntrate, Sum(ColonnaUscita) as "
                                  "TotUscite  from ColonneTmp"))
{
    // The order of these steps matters: the data module's row rules read the screen, so it is set
    // before FormCreate appends the first header row, and the labels and boxes that
    // ShowRegistration and EnterEntryMode write to must exist by then.
    m_dm.SetScreen(this);
    BuildWindow();
    FormCreate();
    SetLeaveCheck([this] { return RegistrationTyped(); });
    connect(this, &MainFrame::activated, this, &TFrmRowDesk::RefreshRegistrationNumber);
}

TFrmRowDesk::~TFrmRowDesk()
{
    // The data module is only borrowed and may live on after the window, so it must not keep a
    // pointer to a destroyed screen.
    m_dm.SetScreen(nullptr);
}

void TFrmRowDesk::BuildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    layout->addWidget(controls::ScreenTitle(QStringLiteral("OPERAZIONI SULLE COLONNE"), central));

    Panel2 = new QFrame(central);
    static_cast<QFrame *>(Panel2)->setFrameShape(QFrame::StyledPanel);
    auto *header = new QGridLayout(Panel2);
    LbNumero = new QLabel(Panel2);
    LbData = new QLabel(Panel2);
    for (QLabel *l : {LbNumero, LbData}) {
        l->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold; font-size: 12pt;"));
        l->setMinimumWidth(90);
    }
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(controls::FieldCaption(QStringLiteral("REG. NR."), Panel2));
    numberRow->addWidget(LbNumero);
    numberRow->addWidget(controls::FieldCaption(QStringLiteral("DEL"), Panel2));
    numberRow->addWidget(LbData);
    numberRow->addStretch();
    numberRow->addWidget(controls::FieldCaption(QStringLiteral("Squadratura"), Panel2));
    edSquadratura = amountLabel(Panel2);
    edSquadratura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    numberRow->addWidget(edSquadratura);
    header->addLayout(numberRow, 0, 0, 1, 4);
    LbAvviso = new QLabel(Panel2);
    LbAvviso->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    LbAvviso->setWordWrap(true);
    // Hidden, it takes no room in the grid layout until ShowPostingNotice gives it a text.
    LbAvviso->hide();
    header->addWidget(LbAvviso, 6, 0, 1, 4);

    DbCM = box(m_dm.TbMovimentiTmp, QStringLiteral("CausaleMastrino"), Panel2);
    DbCM->setFixedWidth(70);
    auto *reasonLabel = controls::FieldCaption(QStringLiteral("&Causale del Mastrino"), Panel2);
    reasonLabel->setBuddy(DbCM);
    edCM = new Edit(Panel2);
    // Read-only because the description follows from the reason code: DbCMExit or the lookup fills
    // it.
    edCM->setReadOnly(true);
    edCM->setTabStop(false);
    htCausale = hint(Panel2);
    header->addWidget(reasonLabel, 1, 0);
    header->addWidget(DbCM, 1, 1);
    header->addWidget(edCM, 1, 2);
    header->addWidget(htCausale, 2, 1, 1, 2, Qt::AlignLeft);

    dbDsOperazione = box(m_dm.TbMovimentiTmp, QStringLiteral("DescrizioneOperazione"), Panel2);
    header->addWidget(controls::FieldCaption(QStringLiteral("Descrizione Operazione"), Panel2), 3,
                      0);
    header->addWidget(dbDsOperazione, 3, 1, 1, 2);

    DbAgente = box(m_dm.TbMovimentiTmp, QStringLiteral("Agente"), Panel2);
    DbAgente->setFixedWidth(70);
    edDsAgente = new Edit(Panel2);
    edDsAgente->setUpperCase(true);
    edDsAgente->setTabStop(false);
    htRZ = hint(Panel2);
    auto *agentRow = new QHBoxLayout;
    agentRow->addWidget(DbAgente);
    agentRow->addWidget(controls::FieldCaption(QStringLiteral("Nominativo"), Panel2));
    agentRow->addWidget(edDsAgente, 1);
    header->addWidget(controls::FieldCaption(QStringLiteral("Agente"), Panel2), 4, 0);
    header->addLayout(agentRow, 4, 1, 1, 2);
    header->addWidget(htRZ, 5, 1, 1, 2, Qt::AlignLeft);
    header->setColumnStretch(2, 1);
    layout->addWidget(Panel2);

    // Column grid: one panel per catalogue column, nine in view.
    layout->addWidget(controls::FieldCaption(QStringLiteral("COLONNE"), central));
    auto *titles = new QHBoxLayout;
    const QList<std::pair<QString, int>> heads{
        {"Colonna", 70}, {"Descrizione", 260}, {"Entrata", 150}, {"Uscita", 150}, {"Saldo", 150}};
    for (const auto &[text, width] : heads) {
        QLabel *l = controls::FieldCaption(text, central);
        l->setFixedWidth(width);
        l->setAlignment(Qt::AlignCenter);
        titles->addWidget(l);
    }
    titles->addStretch();
    layout->addLayout(titles);

    GrigliaColonne = new controls::RecordGrid(central);
    GrigliaColonne->setTable(&m_dm.TbColonneTmp);
    // The rows come from BuildColumnList, one set per registration; the operator fills in amounts
    // but adds no rows.
    GrigliaColonne->setAllowInsert(false);
    GrigliaColonne->setVisibleRows(9);
    GrigliaColonne->setRowHeight(30);
    QWidget *row = GrigliaColonne->rowPanel();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    auto *colonna = box(m_dm.TbColonneTmp, QStringLiteral("Colonna"), row);
    auto *dsCol = box(m_dm.TbColonneTmp, QStringLiteral("DsCol"), row);
    dbeditn4 = box(m_dm.TbColonneTmp, QStringLiteral("ColonnaEntrata"), row, false);
    dbeditn6 = box(m_dm.TbColonneTmp, QStringLiteral("ColonnaUscita"), row, false);
    auto *saldo = box(m_dm.TbColonneTmp, QStringLiteral("SaldoColonna"), row, false);
    for (DbEdit *e : {colonna, dsCol, saldo}) {
        e->setReadOnly(true);
        e->setTabStop(false);
    }
    for (DbEdit *e : {dbeditn4, dbeditn6, saldo})
        e->setAlignment(Qt::AlignRight);
    const QList<std::pair<DbEdit *, int>> widths{
        {colonna, 70}, {dsCol, 260}, {dbeditn4, 150}, {dbeditn6, 150}, {saldo, 150}};
    for (const auto &[e, width] : widths) {
        e->setFixedWidth(width);
        rowLayout->addWidget(e);
    }
    rowLayout->addWidget(new QLabel(QStringLiteral("€"), row));
    rowLayout->addStretch();
    layout->addWidget(GrigliaColonne);

    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(controls::FieldCaption(QStringLiteral("Totale"), central));
    edTotale = amountLabel(central);
    edTotale->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(edTotale);
    layout->addLayout(totalRow);

    auto *bottom = new QHBoxLayout;
    Legenda = new QLabel(central);
    Legenda->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    // A tiny, borderless, read-only box that holds the keyboard focus in confirm mode. It lies
    // outside both locked areas, and its keys go through eventFilter to the same handler as the
    // grid's.
    TF8 = new Edit(central);
    TF8->setReadOnly(true);
    TF8->setTabStop(false);
    TF8->setFrame(false);
    TF8->setFixedSize(9, 10);
    TF8->setFocusColors(QColor(), QColor());
    TF8->setStyleSheet(
        QStringLiteral("background: transparent; border: none;")); // in the window's colour
    bottom->addWidget(Legenda, 1);
    bottom->addWidget(TF8);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);

    // Object names as the screen knows them, for the tests and for anyone inspecting the window.
    const QList<std::pair<QWidget *, const char *>> names{{LbNumero, "LbNumero"},
                                                          {LbData, "LbData"},
                                                          {DbCM, "DbCM"},
                                                          {htCausale, "htCausale"},
                                                          {edCM, "edCM"},
                                                          {edSquadratura, "edSquadratura"},
                                                          {dbDsOperazione, "dbDsOperazione"},
                                                          {DbAgente, "DbAgente"},
                                                          {htRZ, "htRZ"},
                                                          {edDsAgente, "edDsAgente"},
                                                          {GrigliaColonne, "GrigliaColonne"},
                                                          {dbeditn4, "dbeditn4"},
                                                          {dbeditn6, "dbeditn6"},
                                                          {edTotale, "edTotale"},
                                                          {TF8, "TF8"},
                                                          {Legenda, "Legenda"},
                                                          {Panel2, "Panel2"},
                                                          {LbAvviso, "LbAvviso"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // These two areas hold everything the operator can type into, so locking them freezes the
    // registration between F2 and F9.
    m_confirmLock.setAreas({Panel2, GrigliaColonne});

    setTabOrder(DbCM, dbDsOperazione);
    setTabOrder(dbDsOperazione, DbAgente);
    setTabOrder(DbAgente, dbeditn4);
    setTabOrder(dbeditn4, dbeditn6);

    for (QWidget *w : {static_cast<QWidget *>(DbCM), static_cast<QWidget *>(DbAgente),
                       static_cast<QWidget *>(dbDsOperazione)})
        FocusEvents::enterMovesOn(w);
    FocusEvents::onEnter(DbCM, [this] { DbCMEnter(); });
    FocusEvents::onExit(DbCM, [this] { DbCMExit(); });
    FocusEvents::onEnter(DbAgente, [this] { DbAgenteEnter(); });
    FocusEvents::onExit(DbAgente, [this] { dbAgenteExit(); });
    FocusEvents::onEnter(GrigliaColonne, [this] { GrigliaColonneEnter(); });
    FocusEvents::onExit(dbeditn4, [this] { AmountExit(); });
    FocusEvents::onExit(dbeditn6, [this] { AmountExit(); });
    // Keys reach GrigliaColonneKeyDown by two routes: the grid calls this hook, while DbCM,
    // DbAgente and TF8 pass through the window's event filter installed below.
    GrigliaColonne->onKeyDown = [this](QKeyEvent *key) { return GrigliaColonneKeyDown(key); };
    DbCM->installEventFilter(this);
    DbAgente->installEventFilter(this);
    TF8->installEventFilter(this);
}

bool TFrmRowDesk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true swallows the key, false lets the box handle it as ordinary typing. For
        // TF8 the lock is asked first, and a key it holds back never reaches
        // GrigliaColonneKeyDown.
        if (watched == DbCM)
            return DbCMKeyDown(key);
        if (watched == DbAgente)
            return DbAgenteKeyDown(key);
        if (watched == TF8)
            return controls::ConfirmLock::holdsFocus(*key) || GrigliaColonneKeyDown(key);
    }
    return suite::MainFrame::eventFilter(watched, event);
}

void TFrmRowDesk::FormCreate()
{
    // The work tables have to be ready before the header row is appended and the column rows are
    // laid out.
    m_dm.PrepareWorkTables();
    m_dm.TbMovimentiTmp.append();
    m_dm.BuildColumnList();
    EnterEntryMode();
}

// --- RegistrationScreen and ColumnScreen ------------------------------------------------------

void TFrmRowDesk::ShowRegistration(const QString &number, const QDate &date)
{
    LbNumero->setText(number);
    LbData->setText(formatShortDate(date));
}

QString TFrmRowDesk::DescriptionText() const
{
    return dbDsOperazione->text();
}
QString TFrmRowDesk::ReasonText() const
{
    return DbCM->text();
}

void TFrmRowDesk::ShowPostingNotice(const QString &text)
{
    ShowNotice(text);
    LbAvviso->setText(text);
    // An empty text takes the previous notice off the screen.
    LbAvviso->setVisible(!text.isEmpty());
}

// Anything the operator typed into the registration being composed, stored or still in a box.
bool TFrmRowDesk::RegistrationTyped() const
{
    // Blanks alone do not count as typed. The boxes cover the header and the current column row,
    // including text not yet stored.
    for (const DbEdit *box : {DbCM, dbDsOperazione, DbAgente, dbeditn4, dbeditn6})
        if (!box->text().trimmed().isEmpty())
            return true;
    // The amount boxes show one row only; amounts stored in the other rows are found by asking the
    // table.
    return m_dm.ColumnsMoved();
}

void TFrmRowDesk::ClearDisplay()
{
    // Only the display is emptied: Squaring and m_operationTotal keep their last values until they
    // are worked out again. Number and date are left out because ShowRegistration rewrites them.
    edSquadratura->clear();
    edTotale->clear();
    edDsAgente->clear();
    edCM->clear();
}

// --- squaring and modes ----------------------------------------------------------------------

double TFrmRowDesk::ComputeSquaring()
{
    // The query is opened and closed on each call so that the sums are read afresh. It sees only
    // what is stored in ColonneTmp, which is why the function keys call StorePendingAmounts first.
    QSquadratura.open();
    const double in = QSquadratura.number(QStringLiteral("TotEntrate"));
    const double out = QSquadratura.number(QStringLiteral("TotUscite"));
    QSquadratura.close();
    // A side effect that callers rely on: Settle, ShowSquaring and RegisterOperation read the
    // total from here. With 500.00 in and 120.00 out it becomes 380.00, and the same 380.00 goes
    // into the squaring returned below.
    m_operationTotal = in - out;
    return m_settled.Squaring(in - out, EuroRate());
}

void TFrmRowDesk::ShowSquaring()
{
    Squaring = ComputeSquaring();
    edSquadratura->setText(formatNumber(Squaring, QStringLiteral("#,##0.00")));
    edTotale->setText(formatNumber(m_operationTotal, QStringLiteral("#,##0.00")));
}

void TFrmRowDesk::EnterConfirmMode()
{
    // F2 is switched off so that a second press cannot open the settlement again; it still stores
    // and shows the amounts.
    m_f2On = false;
    m_f3On = true;
    m_f9On = true;
    Legenda->setText(ConfirmLegend);
    // The focus goes to TF8 before the lock closes over the header and the grid, so F3, F9 and ESC
    // still have a box to arrive in.
    TF8->setFocus(Qt::OtherFocusReason);
    m_confirmLock.engage();
}

void TFrmRowDesk::EnterEntryMode()
{
    m_f2On = true;
    m_f3On = false;
    m_f9On = false;
    Legenda->setText(EntryLegend);
    // The focus is left to the caller, which sets it after this call, once the areas are released.
    m_confirmLock.release();
}

void TFrmRowDesk::ShowSquaringText(const QString &text)
{
    // Changes the label alone; the Squaring member and the column total stay as computed.
    edSquadratura->setText(text);
}

int TFrmRowDesk::SettlementTop() const
{
    // Gives a screen coordinate, not one of this window: with the header panel's top at 80 and a
    // height of 200, the result is 290, ten pixels below the panel.
    return Panel2->mapToGlobal(QPoint(0, Panel2->height())).y() + 10;
}

// --- header boxes ----------------------------------------------------------------------------

void TFrmRowDesk::DbCMEnter()
{
    // A header already being edited is left alone, so that entering the box does not disturb what
    // it holds.
    if (!m_dm.TbMovimentiTmp.isEditing())
        m_dm.TbMovimentiTmp.edit();
    htCausale->show();
}

bool TFrmRowDesk::DbCMKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F4: {
        // The lookup works directly on the header work row and on edCM, so there is no result to
        // read after exec. Returning true keeps F4 from the box.
        htCausale->hide();
        ledger::TFrmRicercaCausaliMastrino lookup(m_dm.TbCausaliMastrino, m_dm.TbMovimentiTmp,
                                                  *edCM, this);
        const QPoint below = DbCM->mapToGlobal(QPoint(0, DbCM->height() + 15));
        lookup.move(below);
        lookup.exec();
        return true;
    }
    default:
        return ForwardFunctionKey(DbCM, key);
    }
}

// F2, F3, F9 and ESC act in the header boxes as they do in the grid. All but ESC take the box's
// text first, as leaving it would: a text the header refuses stops the key in the box, instead of
// reaching the header unchecked when a settlement or the posting stores it.
bool TFrmRowDesk::ForwardFunctionKey(DbEdit *box, QKeyEvent *key)
{
    // Returning false for any other key is what lets normal typing through, since eventFilter
    // passes this result on unchanged.
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F9:
        box->commit();
        return GrigliaColonneKeyDown(key);
    case Qt::Key_Escape:
        return GrigliaColonneKeyDown(key);
    default:
        return false;
    }
}

void TFrmRowDesk::DbCMExit()
{
    // Leaving the reason box lifts the block that GrigliaColonneEnter puts on the column grid.
    ReasonPending = false;
    htCausale->hide();
    Table &header = m_dm.TbMovimentiTmp;
    const QString code = DbCM->text().trimmed();
    // An empty code skips the table search and counts as unknown. An unknown reason is only
    // reported beside the box; it neither holds the focus here nor clears the header.
    const bool known = !code.isEmpty() && m_dm.TbCausaliMastrino.findKey({code});
    edCM->setText(known ? m_dm.ReasonDescription(code) : UnknownReason);
    const bool carryForward = known && code == CarryForward;
    if (!carryForward) {
        RestoreOrdinaryNumber();
        return;
    }
    if (m_dm.CarryForwardDone()) {
        // The message and the reset both move the focus, so they wait until the change that called
        // this handler is over. The number is not touched on this path because the whole
        // registration is dropped.
        FocusEvents::afterFocusChange(this, [this] {
            suite::ShowInfo(QStringLiteral("Riporto saldi già effettuato!"));
            AbandonRegistration();
        });
        return;
    }
    // Number 0 also marks the header for the other methods: RefreshRegistrationNumber leaves it
    // alone, and RestoreOrdinaryNumber replaces it once another reason is entered.
    header.setValue(QStringLiteral("NumeroRegistrazione"), 0);
    LbNumero->setText(QStringLiteral("0"));
}

// Another reason in place of the carry-forward gives the registration its ordinary number back:
// number 0 belongs to the day's carry-forward only.
void TFrmRowDesk::RestoreOrdinaryNumber()
{
    Table &header = m_dm.TbMovimentiTmp;
    // A number other than 0 is already an ordinary one and stands, so leaving the reason box does
    // not read the counter each time.
    if (!header.isOpen() ||
        header.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger() != 0)
        return;
    ShowNextNumber();
}

// The number shown is the counter as it was read when the registration opened; other
// workstations posting on the same cash desk meanwhile make it stale. It is read again whenever
// the window comes back to the operator. The carry-forward keeps its 0.
void TFrmRowDesk::RefreshRegistrationNumber()
{
    Table &header = m_dm.TbMovimentiTmp;
    if (!header.isOpen() ||
        header.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger() == 0)
        return;
    try {
        ShowNextNumber();
    } catch (const StoreError &) {
        // Only a preview, the posting takes the number under the lock: an error box here would
        // come back with every activation, the one after closing it included.
    }
}

void TFrmRowDesk::ShowNextNumber()
{
    // The value is only looked at for display, for example 42 shown as 00042; the number finally
    // given may be higher.
    const int next = suite::NextRegistrationNumber(CashDesk());
    LbNumero->setText(formatNumber(next, QStringLiteral("00000")));
    Table &header = m_dm.TbMovimentiTmp;
    // Writing only on a difference keeps a mere activation of the window from touching the header
    // row.
    if (header.fieldByName(QStringLiteral("NumeroRegistrazione")).asInteger() != next)
        header.setValue(QStringLiteral("NumeroRegistrazione"), next);
}

void TFrmRowDesk::DbAgenteEnter()
{
    htRZ->show();
}

bool TFrmRowDesk::DbAgenteKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F4: {
        // The agent lookup expects an open table, so it is opened before the dialog is built and
        // closed only after exec has returned.
        m_dm.TbProduttori.open();
        htRZ->hide();
        TFrmRicercaZoneDaColonne lookup(m_dm, *edDsAgente, this);
        lookup.move(DbAgente->mapToGlobal(QPoint(0, DbAgente->height() + 15)));
        lookup.exec();
        m_dm.TbProduttori.close();
        return true;
    }
    default:
        return ForwardFunctionKey(DbAgente, key);
    }
}

void TFrmRowDesk::dbAgenteExit()
{
    htRZ->hide();
    Table &header = m_dm.TbMovimentiTmp;
    const QString text = DbAgente->text().trimmed();
    // An empty box gets the same text as an unknown code and stores an empty agent; returning
    // before the table is opened leaves nothing to close.
    if (text.isEmpty()) {
        edDsAgente->setText(UnknownAgent);
        header.setValue(QStringLiteral("Agente"), QString());
        return;
    }
    Table &agents = m_dm.TbProduttori;
    agents.open();
    // A code that is no whole number was refused when the box stored it.
    if (agents.findKey({text.toInt()})) {
        // The header takes the code as the agent table writes it, not as typed: 007 is looked up
        // as 7 and stored in the form found in Codice. The withholding fields are filled from the
        // same row while the table is still open.
        header.setValue(QStringLiteral("Agente"),
                        agents.fieldByName(QStringLiteral("Codice")).asString());
        edDsAgente->setText(agents.fieldByName(QStringLiteral("Nominativo")).asString());
        header.setValue(QStringLiteral("AliR"), QStringLiteral("10"));
        header.setValue(QStringLiteral("ImpR"),
                        numberToText(agents.fieldByName(QStringLiteral("Ritenuta")).asFloat()));
    } else {
        edDsAgente->setText(UnknownAgent);
        header.setValue(QStringLiteral("Agente"), QString());
    }
    agents.close();
}

// --- column grid -----------------------------------------------------------------------------

void TFrmRowDesk::GrigliaColonneEnter()
{
    // While the reason is pending, entering the grid sends the operator back to the reason box,
    // and no column row is put into edit.
    if (ReasonPending) {
        DbCM->setFocus(Qt::OtherFocusReason);
        return;
    }
    Table &rows = m_dm.TbColonneTmp;
    // Entry into the grid starts at the first column, with its row already in edit so that the
    // amount can be typed at once.
    rows.first();
    rows.edit();
    dbeditn4->setFocus(Qt::TabFocusReason);
}

void TFrmRowDesk::AmountExit()
{
    // An abandoned registration has no squaring worth showing; recomputing while the boxes lose
    // the focus would refill the labels that ClearDisplay has just emptied.
    if (Abandoning)
        return;
    ShowSquaring();
}

bool TFrmRowDesk::GrigliaColonneKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F2:
        // Storing comes before the sums, and the sums before Settle, which decides by the total
        // ShowSquaring has just left. Outside entry mode F2 stops after refreshing the figures.
        StorePendingAmounts();
        ShowSquaring();
        if (m_f2On)
            Settle();
        return true;
    case Qt::Key_F9:
        // A key that is off in the current mode is still consumed, so it does nothing instead of
        // reaching the box.
        if (m_f9On) {
            StorePendingAmounts();
            RegisterOperation();
        }
        return true;
    case Qt::Key_F3:
        if (m_f3On) {
            EnterEntryMode();
            DbCM->setFocus(Qt::OtherFocusReason);
        }
        return true;
    case Qt::Key_Escape:
        AbandonRegistration();
        return true;
    default:
        return false;
    }
}

// An amount still in its box counts before the squaring is worked out, whatever key ends the step:
// the squaring, its dialog and the posting all follow what the columns hold.
void TFrmRowDesk::StorePendingAmounts()
{
    // With no row in edit there is nothing pending. Otherwise both boxes hand over their text
    // before the row is posted, so 250 typed and followed directly by F9 is in the sums without
    // the box having been left.
    if (!m_dm.TbColonneTmp.isEditing())
        return;
    dbeditn4->commit();
    dbeditn6->commit();
    m_dm.TbColonneTmp.post();
}

void TFrmRowDesk::Settle()
{
    // Relies on a fresh m_operationTotal, which the F2 branch provides. Columns with 200.00 in and
    // 200.00 out give 0.0 and need no settlement, so confirm mode follows at once.
    if (m_operationTotal == 0.0) {
        EnterConfirmMode(); // nothing to settle
        return;
    }
    settlement::TFrmGCF transfer(*this, this);
    transfer.ShowSettlement(QString::number(CashDesk()), QStringLiteral("1"), ComputeSquaring(),
                            edTotale->text());
}

void TFrmRowDesk::AbandonRegistration()
{
    // Set for the whole reset, so that AmountExit stays quiet when an amount box loses the focus
    // on the way.
    Abandoning = true;
    m_confirmLock.release(); // the new registration is typed; the keys' mode stays as it was
    Table &header = m_dm.TbMovimentiTmp;
    // The header is closed, emptied and reopened, so the append leaves exactly one fresh row; the
    // column rows are laid out anew after it.
    header.close();
    ClearDisplay();
    header.emptyTable();
    header.open();
    header.append();
    m_dm.BuildColumnList();
    DbCM->setFocus(Qt::OtherFocusReason);
    Abandoning = false;
}

void TFrmRowDesk::RegisterOperation()
{
    QSquadratura.open();
    // Both sums are tested, not their difference: 200.00 in against 200.00 out also totals zero
    // but is a real operation and goes on, while 0 and 0 is refused.
    const bool nothingMoved = QSquadratura.number(QStringLiteral("TotEntrate")) == 0.0 &&
                              QSquadratura.number(QStringLiteral("TotUscite")) == 0.0;
    QSquadratura.close();
    if (nothingMoved) {
        suite::ShowWarning(QStringLiteral("Non è stata movimentata nessuna colonna!"));
        EnterEntryMode();
        dbeditn4->setFocus(Qt::OtherFocusReason);
        return;
    }
    Squaring = ComputeSquaring();
    // Taken straight after ComputeSquaring, so the total composed into the registration belongs to
    // the same reading of the columns as the squaring put to the operator.
    const double total = m_operationTotal;
    const std::optional<SquaringChoice> choice =
        settlement::AskSquaringChoice(Squaring, m_dm.CassettoTmp, this);
    // Going back leaves the work tables as they are, so the operator can correct the amounts. No
    // choice at all, the case of a registration that squares, equals neither Torna nor Compensa
    // and goes on to the posting.
    if (choice == SquaringChoice::Torna) {
        EnterEntryMode();
        DbCM->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString compensationDescription; // a compensation row on the agents' column
    if (choice == SquaringChoice::Compensa)
        compensationDescription = suite::FixedWidthDescription(dbDsOperazione->text());
    posting::Registration registration = m_dm.ComposeRegistration(total);
    // The choice and the compensation text are added after composing, as ComposeRegistration is
    // given only the total; both must be in place before the posting reads them.
    registration.squaring = choice;
    registration.compensationDescription = compensationDescription;
    const posting::PostedRegistration posted = posting::PostRegistration(registration);
    // With several workstations on one cash desk this happens on most postings: the operator is
    // told where the eye already is, and the work goes on.
    ShowPostingNotice(suite::PostedNumberNotice(
        formatNumber(registration.shownNumber, QStringLiteral("00000")), posted.number));
    // The link uses the number the posting returned, which can differ from the one shown, and so
    // has to follow it. Number 0, the carry-forward, is not linked.
    if (agency().accountingLinkOn && posted.number != 0)
        ledger::LinkRegistration(registration, posted.number, posting::Withholding(registration));
    // The work tables are renewed only now, after posting and linking are through. EnterEntryMode
    // then releases the lock before the reason box takes the focus for the next registration.
    m_dm.OpenNextRegistration(posted, [this] { ClearDisplay(); });
    EnterEntryMode();
    DbCM->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::columns
