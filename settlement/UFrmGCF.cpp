/*
 * Runs the giro-conto dialog: the upper half edits the cash drawer (cash and cheques, in Euro and
 * Lire), the lower half a grid of bank transfers, and the host's squaring tells what is still
 * open. Control normally runs from the cash boxes over the S/N cheque flag and the cheque amounts
 * to the grid, and ends with F2, which keeps the data, or ESC, which empties drawer and transfers.
 * Focus events drive these steps, so InBankGrid and CanClose tell exit handlers when a focus
 * change must not post or open anything.
 */
#include "UFrmGCF.h"

#include "SettlementHost.h"
#include "UFrmDST.h"
#include "UFrmRicercaCCBancari.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/store/Formats.h"
#include "runtime/store/Table.h"
#include "runtime/suite/Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace desk::settlement {

using controls::DateEdit;
using controls::DbEdit;
using controls::Edit;
using controls::AmountKeyPress;
using controls::FocusEvents;
using controls::KeyFilter;
using store::Table;

namespace {

const QString TotalsFormat = QStringLiteral("##,##0.00");

// The parent passed in owns the label, so callers may drop the returned pointer, as the plain
// captions here do.
QLabel *label(const QString &text, QWidget *parent, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

// A read-only display: never takes the focus.
QLineEdit *display(QWidget *parent, const QRect &place, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setGeometry(place);
    return box;
}

// Matches the bare key only: Shift+F2 fails the test, while the keypad flag is masked out so that
// a keypad key still counts.
bool isKey(const QKeyEvent &key, Qt::Key code)
{
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TFrmGCF::TFrmGCF(SettlementHost &host, QWidget *parent)
    : GuardedDialog(parent), m_host(host),
      DrawerKeys(QStringLiteral("F2 = C/C Bancari Agenzia Generale - ESC = Abbandona")),
      BankKeys(QStringLiteral("F2 = Fine C/C Bancari - F8 = Torna al Cassetto - ESC = Abbandona"))
{
    setWindowTitle(QStringLiteral("GiroConto Finanziario"));
    // With CustomizeWindowHint only the title bar asked for is shown, without a close button; the
    // ways out are the F2 and ESC handling below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(802, 440);
    move(0, host.SettlementTop());

    auto *title = label(QStringLiteral("GIRO/CONTO\nFINANZIARIO"), this, {8, 8, 160, 44});
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);

    buildDrawer();
    buildBankGrid();

    Legenda = label(QString(), this, {8, 376, 786, 22});
    Legenda->setObjectName(QStringLiteral("Legenda"));
    Legenda->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Funzioni = label(DrawerKeys, this, {8, 408, 786, 22});
    Funzioni->setObjectName(QStringLiteral("Funzioni"));
    Funzioni->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Cheques survive an abandoned settlement, so the flag is derived from the table: rows present
    // give S, none gives N. The table is opened for this test alone and closed again.
    Table &cheques = m_host.Tables().cheques;
    cheques.open();
    SetChequeFlag(cheques.isEmpty() ? QStringLiteral("N") : QStringLiteral("S"));
    cheques.close();
    Table &drawer = m_host.Tables().drawer;
    drawer.open();
    drawer.edit();
}

TFrmGCF::~TFrmGCF() = default;

// Qt takes the tab order from the order of creation, so moving a block in here changes the path of
// the cursor through the drawer.
void TFrmGCF::buildDrawer()
{
    label(QStringLiteral("Cassa"), this, {200, 10, 40, 20});
    edCassa = display(this, {240, 8, 40, 22}, "edCassa");
    edCassa->setAlignment(Qt::AlignRight);
    label(QStringLiteral("Rag."), this, {300, 10, 30, 20});
    edRag = display(this, {330, 8, 30, 22}, "edRag");

    label(QStringLiteral("Contanti"), this, {32, 68, 120, 18});
    label(QStringLiteral("Dst"), this, {340, 68, 30, 18});
    label(QStringLiteral("Assegni"), this, {404, 68, 120, 18});
    // In tab order: cash Euro and Lire, the cheque flag, cheques Euro and Lire.
    DBEditN4 = amountBox(QStringLiteral("ContanteEuro"), 0, 8, 86);
    DBEditN4->setObjectName(QStringLiteral("DBEditN4"));
    DBEditN1 = amountBox(QStringLiteral("ContanteLire"), 1, 172, 86);
    DBEditN1->setObjectName(QStringLiteral("DBEditN1"));

    // Not bound to a table field: the text of this box is itself the flag, and the handlers read
    // it from here.
    edDST = new Edit(this);
    edDST->setObjectName(QStringLiteral("edDST"));
    edDST->setGeometry(340, 86, 28, 22);
    edDST->setUpperCase(true);
    edDST->setMaxLength(1);
    edDST->setAlignment(Qt::AlignCenter);
    FocusEvents::enterMovesOn(edDST);
    FocusEvents::onEnter(edDST, [this] { edDSTEnter(); });
    FocusEvents::onExit(edDST, [this] { edDSTExit(); });

    DBEditN2 = amountBox(QStringLiteral("AssegnoEuro"), 3, 380, 86);
    DBEditN2->setObjectName(QStringLiteral("DBEditN2"));
    DBEditN3 = amountBox(QStringLiteral("AssegnoLire"), 4, 544, 86);
    DBEditN3->setObjectName(QStringLiteral("DBEditN3"));

    // These three boxes share the exit that posts the drawer and the handler for F2 and ESC. The
    // handler runs first, and AmountKeyPress sees a key only when the handler has not taken it.
    for (DbEdit *box : {DBEditN4, DBEditN1, DBEditN2}) {
        FocusEvents::onExit(box, [this] { DBEditN4Exit(); });
        KeyFilter::install(box, [this, box](QKeyEvent &key) {
            return DBEditN4KeyDown(key) || AmountKeyPress(*box, key);
        });
    }
    // The last drawer box has its own handlers because leaving it readies the bank grid. The event
    // filter is needed for key releases, which end the Shift tracking.
    FocusEvents::onExit(DBEditN3, [this] { DBEditN3Exit(); });
    DBEditN3->installEventFilter(this);
    KeyFilter::install(DBEditN3, [this](QKeyEvent &key) {
        return DBEditN3KeyDown(key) || AmountKeyPress(*DBEditN3, key);
    });

    LbTotColonne = label(QStringLiteral("TOTALE COLONNE"), this, {8, 118, 200, 20});
    edTotColonne = display(this, {8, 138, 150, 22}, "edTotColonne");
    edTotColonne->setAlignment(Qt::AlignRight);
    label(QStringLiteral("SQUADRATURA COLONNE/GCF"), this, {220, 118, 200, 20});
    edSQColonne = display(this, {220, 138, 150, 22}, "edSQColonne");
    edSQColonne->setAlignment(Qt::AlignRight);
    QPalette red = edSQColonne->palette();
    red.setColor(QPalette::Text, Qt::red);
    edSQColonne->setPalette(red);
}

// The tag is also the index of the help text in ShowFieldHelp, where 2 belongs to the cheque flag.
// The currency caption follows from it: 0 and 3 leave no remainder by 3 and give €, while 1 and 4
// leave 1 and give L.
DbEdit *TFrmGCF::amountBox(const QString &field, int tag, int left, int top)
{
    label(tag % 3 == 0 ? QStringLiteral("€") : QStringLiteral("L."), this,
          {left, top - 18, 20, 18});
    auto *box = new DbEdit(this);
    box->setGeometry(left, top, 150, 22);
    box->setAlignment(Qt::AlignRight);
    box->bind(&m_host.Tables().drawer, field);
    FocusEvents::enterMovesOn(box);
    FocusEvents::onEnter(box, [this, tag] { DBEditN4Enter(tag); });
    return box;
}

void TFrmGCF::buildBankGrid()
{
    // Captions belong to the dialog but boxes to the row panel, so a caption sits further right
    // than its box by 8, the grid's left edge: the value date is at 304 in the row and its caption
    // at 8 + 304 = 312. Move both together.
    const int top = 188;
    label(QStringLiteral("Numero C/C"), this, {10, top - 20, 170, 20});
    label(QStringLiteral("Rag."), this, {184, top - 20, 30, 20});
    label(QStringLiteral("ABI-CAB"), this, {218, top - 20, 90, 20});
    label(QStringLiteral("Data Valuta"), this, {312, top - 20, 90, 20});
    label(QStringLiteral("Data E/C"), this, {406, top - 20, 90, 20});
    label(QStringLiteral("€"), this, {500, top - 20, 20, 20});
    stTotale = display(this, {502, top - 44, 150, 22}, "stTotale");
    stTotale->setAlignment(Qt::AlignRight);

    GrigliaBanche = new controls::RecordGrid(this);
    GrigliaBanche->setObjectName(QStringLiteral("GrigliaBanche"));
    GrigliaBanche->setRowHeight(20);
    GrigliaBanche->setVisibleRows(9);
    GrigliaBanche->setGeometry(8, top, 752, GrigliaBanche->sizeHint().height());
    Table &transfers = m_host.Tables().transfers;
    QWidget *row = GrigliaBanche->rowPanel();

    // Takes a DbEdit, from which DateEdit derives, so the two date boxes need the cast back to
    // their own type.
    const auto box = [&](DbEdit *b, const char *name, const QString &field, int left, int width) {
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 0, width, 20);
        b->bind(&transfers, field);
        return b;
    };
    DBEditN5 = box(new DbEdit(row), "DBEditN5", QStringLiteral("NumeroCC"), 2, 170);
    DBEditN5->setUpperCase(true);
    DBEditN6 = box(new DbEdit(row), "DBEditN6", QStringLiteral("Ragioneria"), 176, 30);
    // TakeAccount fills Ragioneria and ABI-CAB, so Tab skips them and goes from the account number
    // to the value date. That is why the account match hangs on the entry of both DBEditN6 and
    // DBDateEdit1.
    DBEditN6->setTabStop(false);
    DBEditN7 = box(new DbEdit(row), "DBEditN7", QStringLiteral("ABICAB"), 210, 90);
    DBEditN7->setTabStop(false);
    DBDateEdit1 = static_cast<DateEdit *>(
        box(new DateEdit(row), "DBDateEdit1", QStringLiteral("DataValuta"), 304, 90));
    DBDateEdit2 = static_cast<DateEdit *>(
        box(new DateEdit(row), "DBDateEdit2", QStringLiteral("DataEC"), 398, 90));
    dbeditn8 = box(new DbEdit(row), "dbeditn8", QStringLiteral("ContanteEuro"), 492, 150);
    dbeditn8->setAlignment(Qt::AlignRight);
    GrigliaBanche->setTable(&transfers);

    htbanca = new QLabel(QStringLiteral("Digita F4 per attivare la ricerca"), this);
    htbanca->setObjectName(QStringLiteral("htbanca"));
    htbanca->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid black;"));
    htbanca->adjustSize();
    htbanca->hide();

    FocusEvents::onEnter(GrigliaBanche, [this] { GrigliaBancheEnter(); });
    FocusEvents::onExit(GrigliaBanche, [this] { InBankGrid = false; });
    FocusEvents::onEnter(DBEditN5, [this] { DBEditN5Enter(); });
    FocusEvents::onEnter(DBEditN6, [this] { DBEditN6Enter(); });
    FocusEvents::onEnter(DBDateEdit1, [this] { DBEditN6Enter(); });
    // Completing may tell "Data non valida": once the focus has arrived where it was going.
    for (DateEdit *date : {DBDateEdit1, DBDateEdit2}) {
        date->setCompletedByScreen(true);
        FocusEvents::onExit(date, [this, date] {
            FocusEvents::afterFocusChange(this, [this, date] { CompleteDateBox(date); });
        });
    }
    GrigliaBanche->onKeyDown = [this](QKeyEvent *key) { return GrigliaBancheKeyDown(*key); };
}

// --- entry -----------------------------------------------------------------------------------

void TFrmGCF::ShowSettlement(const QString &cassa, const QString &ragioneria, double squaringNow,
                             const QString &totalText)
{
    edCassa->setText(cassa);
    edRag->setText(ragioneria);
    edTotColonne->setText(totalText);
    // The caller's figure stands until the first RefreshSquaring asks the host for a new one.
    edSQColonne->setText(store::formatNumber(squaringNow, TotalsFormat));
    OperationTotal = m_host.OperationTotal();
    Table &drawer = m_host.Tables().drawer;
    // Abandon closes the drawer, so a dialog shown again has to open it and put it in edit before
    // a value is set.
    drawer.open();
    drawer.edit();
    // Text that is not a whole number is stored as 0, the result of a failed toInt.
    drawer.setValue(QStringLiteral("Cassa"), cassa.toInt());
    EuroRate = m_host.EuroRate();
    exec();
    // The dialog has closed by now; events still queued are handled before the caller goes on.
    QApplication::processEvents();
}

// The second figure is the part already covered: with an operation total of 1,000.00 and a
// squaring of 250.00, stTotale shows 750.00. Squaring is kept because OpenChequeList hands it to
// the cheque list.
void TFrmGCF::RefreshSquaring()
{
    Squaring = m_host.ComputeSquaring();
    edSQColonne->setText(store::formatNumber(Squaring, TotalsFormat));
    stTotale->setText(store::formatNumber(OperationTotal - Squaring, TotalsFormat));
}

void TFrmGCF::SetChequeFlag(const QString &flag)
{
    edDST->setText(flag);
}

int TFrmGCF::TotalLabelTop() const
{
    return LbTotColonne->y();
}

// --- cash drawer -----------------------------------------------------------------------------

void TFrmGCF::ShowFieldHelp(int tag)
{
    static const QStringList texts = {
        QStringLiteral("Importo contante in €uro"),
        QStringLiteral("Importo contante in Lire"),
        QStringLiteral("S = Crea (varia se esiste) - N = Salta (annulla se esiste)"),
        QStringLiteral("Importo assegni in €uro"),
        QStringLiteral("Importo assegni in Lire"),
    };
    // GrigliaBancheEnter hides this line, so coming back to the drawer has to show it again. A tag
    // without a text leaves the previous help standing.
    Legenda->show();
    if (tag >= 0 && tag < texts.size())
        Legenda->setText(texts.at(tag));
}

// Shared by the four amount boxes. The drawer goes back into edit because leaving a box posts it,
// and InBankGrid is cleared so that the exits count again.
void TFrmGCF::DBEditN4Enter(int tag)
{
    m_host.Tables().drawer.edit();
    InBankGrid = false;
    ShowFieldHelp(tag);
    Funzioni->setText(DrawerKeys);
}

void TFrmGCF::DBEditN4Exit()
{
    // On F2 ReadyBankGrid has already posted the drawer when the focus leaves, and on ESC the
    // drawer has been emptied; a post here would be one too many in both cases.
    if (InBankGrid || CanClose)
        return;
    m_host.Tables().drawer.post();
    RefreshSquaring();
}

// The end of the cash drawer: on to the bank grid.
void TFrmGCF::DBEditN3Exit()
{
    // With Shift held the cursor is going back by Shift+Tab, so the grid must not be readied, as
    // that would pull the focus forward.
    if (CanClose || ShiftHeld)
        return;
    ReadyBankGrid();
}

// The drawer is posted and the transfers opened on a row ready for typing, the account first.
void TFrmGCF::ReadyBankGrid()
{
    // Posted before the squaring is computed, so that the amounts just typed are in the table by
    // then.
    m_host.Tables().drawer.post();
    RefreshSquaring();
    Table &transfers = m_host.Tables().transfers;
    // An empty table gets a new row, otherwise the current row is put in edit; TakeAccount needs
    // one of the two to write to.
    transfers.open();
    if (transfers.isEmpty())
        transfers.append();
    else
        transfers.edit();
    DBEditN5->setFocus(Qt::OtherFocusReason);
}

bool TFrmGCF::DBEditN4KeyDown(QKeyEvent &key)
{
    if (isKey(key, Qt::Key_F2)) {
        // Set before the focus moves, so that DBEditN4Exit of the box being left does nothing and
        // the drawer is posted once.
        InBankGrid = true;
        DBEditN3Exit();
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        Abandon();
        return true;
    }
    return false;
}

bool TFrmGCF::DBEditN3KeyDown(QKeyEvent &key)
{
    // Tracking runs only when the host asks for it. Pressing Shift sets ShiftHeld, so a following
    // Shift+Tab leaves the box without readying the grid. The release then reaches another box,
    // and the next key typed here without Shift clears the flag. F2 and ESC are swallowed while
    // Shift is held.
    if (m_host.ChequesLireTracksShift()) {
        if (key.key() == Qt::Key_Shift)
            ShiftHeld = true;
        else if (!(key.modifiers() & Qt::ShiftModifier))
            ShiftHeld = false; // a release missed while the focus was elsewhere
        if (ShiftHeld && (key.key() == Qt::Key_F2 || key.key() == Qt::Key_Escape))
            return true;
    }
    if (isKey(key, Qt::Key_F2)) {
        InBankGrid = true;
        focusNextChild(); // leaving the box goes on to the bank grid
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        Abandon();
        return true;
    }
    return false;
}

void TFrmGCF::DBEditN3KeyUp()
{
    ShiftHeld = false;
}

bool TFrmGCF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEditN3 && event->type() == QEvent::KeyRelease)
        DBEditN3KeyUp();
    return GuardedDialog::eventFilter(watched, event);
}

// Remembers whether the flag stood at S before it was edited, which lets edDSTExit tell a change
// from S to N from an N left alone. The drawer goes into edit because edDSTExit may write to it.
void TFrmGCF::edDSTEnter()
{
    HadCheques = edDST->text() == QLatin1String("S");
    m_host.Tables().drawer.edit();
    InBankGrid = false;
    ShowFieldHelp(2);
    Funzioni->setText(DrawerKeys);
}

void TFrmGCF::edDSTExit()
{
    if (CanClose)
        return;
    const QString flag = edDST->text();
    const bool hadCheques = HadCheques; // entering the flag again below recomputes it
    if (flag != QLatin1String("S") && flag != QLatin1String("N")) {
        edDST->clear();
        edDST->setFocus(Qt::OtherFocusReason);
    }
    if (flag == QLatin1String("S")) {
        // The list is modal, so it is opened after the focus has settled and not from inside the
        // exit event.
        FocusEvents::afterFocusChange(this, [this] { OpenChequeList(); });
        return;
    }
    // After a change from S to N the cheque table is closed, then emptied, and both drawer amounts
    // become null rather than zero. An N that was there before only refreshes the squaring.
    if (hadCheques) {
        Table &cheques = m_host.Tables().cheques;
        cheques.close();
        cheques.emptyTable();
        Table &drawer = m_host.Tables().drawer;
        drawer.setValue(QStringLiteral("AssegnoEuro"), QVariant());
        drawer.setValue(QStringLiteral("AssegnoLire"), QVariant());
    }
    RefreshSquaring();
}

// Leaving the flag with "S" opens the list every time, showing the cheques already entered.
void TFrmGCF::OpenChequeList()
{
    // Squaring must be current here, because the list receives it as the amount still to be
    // settled.
    RefreshSquaring();
    {
        // The inner block destroys the list before the cheque table is opened and checked below.
        TFrmDSTdaColonne list(m_host, *this);
        list.ShowChequeList(Squaring);
    }
    Table &cheques = m_host.Tables().cheques;
    cheques.open(); // a new row the list left pending is dropped by the close below
    // A list that ended without a cheque turns the flag back to N, so that flag and table agree.
    if (cheques.isEmpty())
        SetChequeFlag(QStringLiteral("N"));
    cheques.close();
    RefreshSquaring();
}

// --- bank grid -------------------------------------------------------------------------------

// Shift+Tab from the first cash box and a click reach the grid without passing the cheques-Lire
// box: the grid is readied here as leaving that box readies it.
void TFrmGCF::GrigliaBancheEnter()
{
    InBankGrid = true;
    Legenda->hide();
    Funzioni->setText(BankKeys);
    // ReadyBankGrid opens the table before it moves the focus, so the entry it causes takes the
    // first branch and does not call it again.
    if (m_host.Tables().transfers.isOpen())
        m_host.Tables().transfers.edit();
    else
        ReadyBankGrid();
}

void TFrmGCF::DBEditN5Enter()
{
    // The box lives in the row panel while the hint belongs to the dialog, so the position is
    // mapped; the hint lands 4 pixels to the right of the box.
    const QPoint at = DBEditN5->mapTo(this, QPoint(DBEditN5->width() + 4, 0));
    htbanca->move(at);
    htbanca->raise();
    htbanca->show();
    if (m_host.Tables().transfers.isOpen())
        m_host.Tables().transfers.edit();
}

// The account match: an account number typed in full takes its ABI-CAB and Ragioneria; any
// other opens the lookup.
void TFrmGCF::DBEditN6Enter()
{
    htbanca->hide();
    if (CanClose || !InBankGrid)
        return;
    Table &accounts = m_host.Tables().bankAccounts;
    // The key search needs IdxNumeroCC set beforehand, and both paths clear it again. On a miss
    // the table stays open, because the lookup lists it and closes it when it finishes.
    accounts.setIndexName(QStringLiteral("IdxNumeroCC"));
    accounts.open();
    const QString number = m_host.Tables().transfers.value(QStringLiteral("NumeroCC")).toString();
    if (accounts.findKey({number})) {
        TakeAccount();
        accounts.close();
        accounts.setIndexName(QString());
        FocusAccountWhenEmpty();
        return;
    }
    accounts.setIndexName(QString());
    // This runs inside a focus entry, and the lookup is modal, so it waits until the focus change
    // is over.
    FocusEvents::afterFocusChange(this, [this] {
        ShowAccountLookup();
        FocusAccountWhenEmpty();
    });
}

void TFrmGCF::ShowAccountLookup()
{
    // The lookup opened once the focus has settled may find the bank grid already left (F8, F2,
    // ESC typed meanwhile): the account it picks would have no transfer row to go to.
    if (CanClose || !InBankGrid || !m_host.Tables().transfers.isOpen())
        return;
    TFrmRicercaCCBancari lookup(m_host, *this);
    lookup.exec();
}

// Without an account number the cursor goes back to its box, for example after a lookup left with
// ESC. A number typed but not found stays in the row when the lookup is abandoned, and the cursor
// is then left where it is.
void TFrmGCF::FocusAccountWhenEmpty()
{
    Table &transfers = m_host.Tables().transfers;
    if (transfers.isOpen() && transfers.value(QStringLiteral("NumeroCC")).toString().isEmpty())
        DBEditN5->setFocus(Qt::OtherFocusReason);
}

// Copies the account on which the register stands, so bankAccounts must be open and positioned, by
// findKey or by the lookup's grid, and the transfer row in edit. ABI and CAB are joined as text:
// 12345 and 67890 give 1234567890. The cursor then goes on to the value date.
void TFrmGCF::TakeAccount()
{
    Table &accounts = m_host.Tables().bankAccounts;
    Table &transfers = m_host.Tables().transfers;
    transfers.setValue(QStringLiteral("NumeroCC"), accounts.value(QStringLiteral("NumeroCC")));
    transfers.setValue(QStringLiteral("ABICAB"),
                       accounts.value(QStringLiteral("ABI")).toString() +
                           accounts.value(QStringLiteral("CAB")).toString());
    transfers.setValue(QStringLiteral("Ragioneria"),
                       accounts.value(QStringLiteral("Ragioneria")).toString());
    DBDateEdit1->setFocus(Qt::OtherFocusReason);
}

// Only a row being typed is completed: after F8, F2 or ESC the table was closed or reopened.
void TFrmGCF::CompleteDateBox(DateEdit *box)
{
    if (CanClose || !m_host.Tables().transfers.isEditing())
        return;
    box->setDate(suite::CompleteDate(box->text()));
}

bool TFrmGCF::GrigliaBancheKeyDown(QKeyEvent &key)
{
    if (isKey(key, Qt::Key_F2)) {
        EndTransfers();
        return true;
    }
    // F4 is consumed wherever the cursor is in the grid but opens the lookup only from the account
    // box. The register is opened here because the lookup shows the table without opening it.
    if (isKey(key, Qt::Key_F4)) {
        if (QApplication::focusWidget() == DBEditN5) {
            Table &accounts = m_host.Tables().bankAccounts;
            accounts.setIndexName(QString());
            accounts.open();
            ShowAccountLookup();
        }
        return true;
    }
    if (isKey(key, Qt::Key_F8)) {
        BackToDrawer();
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        Abandon();
        return true;
    }
    return false;
}

// F2 in the bank grid: the transfers are kept, including a row still being typed, and the host
// goes on to its confirmation step.
void TFrmGCF::EndTransfers()
{
    QWidget *focused = QApplication::focusWidget();
    // F2 does not move the focus, so the date being typed has not been completed by its exit. This
    // must come before CanClose is set, which makes CompleteDateBox return at once.
    if (focused == DBDateEdit1 || focused == DBDateEdit2)
        CompleteDateBox(static_cast<DateEdit *>(focused));
    CanClose = true;
    Table &transfers = m_host.Tables().transfers;
    if (transfers.isOpen()) {
        // Text still in the boxes is committed before the row is judged: with an account number it
        // is posted, without one it is dropped. The search finds the date boxes too, since they
        // derive from DbEdit.
        for (DbEdit *box : GrigliaBanche->rowPanel()->findChildren<DbEdit *>())
            box->commit();
        if (!transfers.value(QStringLiteral("NumeroCC")).toString().isEmpty())
            transfers.post();
        else if (transfers.isEditing() || !transfers.isEmpty())
            transfers.remove(); // an empty table has no row to drop
    }
    transfers.close();
    PostHeader();
    m_host.EnterConfirmMode();
    // Computed after the posts above, so the text takes in the last transfer row.
    m_host.ShowSquaringText(
        store::formatNumber(m_host.ComputeSquaring(), QStringLiteral("#,##0.00")));
    close();
}

void TFrmGCF::BackToDrawer()
{
    // A lookup still waiting for the focus to settle checks this flag and then does not open.
    InBankGrid = false;
    Table &transfers = m_host.Tables().transfers;
    // Closing drops a row not yet posted; the table is reopened at once, so a later entry into the
    // grid finds it open.
    transfers.close();
    GrigliaBanche->update();
    transfers.open();
    DBEditN4->setFocus(Qt::OtherFocusReason);
}

// ESC: the drawer and the transfers are emptied; the cheques stay for the next opening.
void TFrmGCF::Abandon()
{
    // Set first, because the focus changes that come with closing would otherwise let the exit
    // handlers post the drawer or ready the grid again.
    CanClose = true;
    Table &transfers = m_host.Tables().transfers;
    transfers.close();
    transfers.emptyTable();
    Table &drawer = m_host.Tables().drawer;
    drawer.close();
    drawer.emptyTable();
    PostHeader();
    close();
}

// Both F2 and ESC come through here, so pending header changes are kept even when the settlement
// is abandoned. Without a pending edit nothing is posted.
void TFrmGCF::PostHeader()
{
    Table &header = m_host.Tables().header;
    if (header.isEditing())
        header.post();
}

} // namespace desk::settlement
