/*
 * The dialog in which the bills of one policy are entered, directly on the host's bill table. Exit
 * rules on the boxes pad, complete or propose values as the operator moves along the row. F2 goes
 * through Finish, which stores a complete bill, and ESC through Abandon, which removes all the
 * bills; both close with accept, so the caller must judge by the table. Abandoning is kept here
 * and on the host alike, to hold back the rules while the bills are thrown away.
 */
#include "UFrmTitoli.h"

#include "PremiumBillHost.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/store/Table.h"
#include "runtime/suite/Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace desk::bills {

using controls::DateEdit;
using controls::DbEdit;
using controls::FocusEvents;
using store::Table;

namespace {

// The keypad flag is ignored, but with Shift, Ctrl or Alt held the key does not count, so Shift+F2
// is not F2.
bool isKey(const QKeyEvent &key, Qt::Key code)
{
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void colour(QWidget *box, const QColor &background)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    box->setPalette(palette);
}

} // namespace

TFrmTitoli::TFrmTitoli(PremiumBillHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("TITOLI"));
    // The title bar gets no close button, so the dialog is meant to end through F2 or ESC, each of
    // which leaves the bill table in a settled state.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setGeometry(9, 190, 785, 356);
    // The grid comes first, because FormCreate puts the focus on it.
    BuildGrid();
    FormCreate();
}

TFrmTitoli::~TFrmTitoli()
{
    // The bill rules apply again outside the window.
    m_host.SetAbandoning(false);
}

void TFrmTitoli::BuildGrid()
{
    // Left edge and width of each heading repeat those of its box below. The grid starts 8 pixels
    // in, so 8 is added: the box at 88 has its heading at 96.
    const QList<std::tuple<const char *, int, int>> headings{
        {"Polizza", 4, 80},    {"Rm", 88, 30},        {"Giacenza", 122, 100},
        {"Scadente", 226, 96}, {"Importo", 326, 120}, {"di cui Mora", 466, 110},
        {"E", 596, 24},        {"Col.", 624, 50}};
    for (const auto &[text, left, width] : headings) {
        auto *heading = new QLabel(QString::fromLatin1(text), this);
        heading->setGeometry(8 + left, 8, width, 18);
    }
    GrigliaPolizze = new controls::RecordGrid(this);
    GrigliaPolizze->setObjectName(QStringLiteral("GrigliaPolizze"));
    GrigliaPolizze->setRowHeight(30);
    GrigliaPolizze->setVisibleRows(8);
    GrigliaPolizze->setGeometry(8, 28, 769, GrigliaPolizze->sizeHint().height());
    Table &bills = m_host.BillTable();
    QWidget *row = GrigliaPolizze->rowPanel();
    // Names, places and binds a box already made by the caller, so that a DateEdit can pass
    // through as well.
    const auto box = [&](DbEdit *b, const char *name, const QString &field, int left, int width) {
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 4, width, 22);
        b->bind(&bills, field);
        return b;
    };
    DBEditN3 = box(new DbEdit(row), "DBEditN3", QStringLiteral("Polizza"), 4, 80);
    DBEditN3->setReadOnly(true);
    DBEditN3->setTabStop(false);
    DBEditN3->setUpperCase(true);
    DBEditN6 = box(new DbEdit(row), "DBEditN6", QStringLiteral("Ramo"), 88, 30);
    DBEditN1 = box(new DbEdit(row), "DBEditN1", QStringLiteral("Quietanza"), 122, 100);
    // The helper returns a DbEdit, and the cast back holds because the object was created as a
    // DateEdit on the next line.
    DBDateEdit1 = static_cast<DateEdit *>(
        box(new DateEdit(row), "DBDateEdit1", QStringLiteral("Scadenza"), 226, 96));
    DBDateEdit1->setCompletedByScreen(true); // a partial date is completed on leaving the box
    DBEditN7 = box(new DbEdit(row), "DBEditN7", QStringLiteral("Premio"), 326, 120);
    (new QLabel(QStringLiteral("€"), row))->setGeometry(450, 4, 12, 22);
    DBEditN2 = box(new DbEdit(row), "DBEditN2", QStringLiteral("Mora"), 466, 110);
    (new QLabel(QStringLiteral("€"), row))->setGeometry(580, 4, 12, 22);
    DBEditN4 = box(new DbEdit(row), "DBEditN4", QStringLiteral("Esito"), 596, 24);
    DBEditN4->setUpperCase(true);
    QFont bold = DBEditN4->font();
    bold.setBold(true);
    DBEditN4->setFont(bold);
    DBEditN5 = box(new DbEdit(row), "DBEditN5", QStringLiteral("Colonna"), 624, 50);
    DBEditN5->setUpperCase(true);
    DBEditN8 = box(new DbEdit(row), "DBEditN8", QStringLiteral("NumeroIP"), 678, 80);
    DBEditN8->setTabStop(false);
    // The box stays bound to its field but is never seen or reached with Tab.
    DBEditN8->hide();
    for (DbEdit *amount : {DBEditN7, DBEditN2})
        amount->setAlignment(Qt::AlignRight);
    GrigliaPolizze->setTable(&bills);

    Legenda =
        new QLabel(QStringLiteral("GIACENZE DELLA POLIZZA: F2 = Termina - ESC = Abbandona"), this);
    Legenda->setObjectName(QStringLiteral("Legenda"));
    Legenda->setGeometry(8, 300, 500, 20);
    stesito =
        new QLabel(QStringLiteral("Digitare: A = Anticipo, I = Incasso, P = Provvisorio"), this);
    stesito->setObjectName(QStringLiteral("stesito"));
    stesito->setGeometry(8, 324, 500, 20);
    stesito->hide();

    FocusEvents::onEnter(GrigliaPolizze, [this] { GrigliaPolizzeEnter(); });
    FocusEvents::onExit(DBEditN6, [this] { DBEditN6Exit(); });
    FocusEvents::onExit(DBEditN1, [this] { DBEditN1Exit(); });
    FocusEvents::onEnter(DBDateEdit1, [this] { DBDateEdit1Enter(); });
    FocusEvents::onExit(DBDateEdit1, [this] { DBDateEdit1Exit(); });
    FocusEvents::onEnter(DBEditN2, [this] { DBEditN2Enter(); });
    FocusEvents::onExit(DBEditN2, [this] { DBEditN2Exit(); });
    FocusEvents::onEnter(DBEditN4, [this] { DBEditN4Enter(); });
    FocusEvents::onExit(DBEditN4, [this] { DBEditN4Exit(); });
    GrigliaPolizze->onKeyDown = [this](QKeyEvent *key) { return GrigliaPolizzeKeyDown(key); };
}

// Both flags are lowered before the table is touched. A policy without bills starts on a new row,
// one that has some starts on an existing bill in edit.
void TFrmTitoli::FormCreate()
{
    Abandoning = false;
    m_host.SetAbandoning(false);
    Table &bills = m_host.BillTable();
    if (!bills.isOpen())
        bills.open();
    if (bills.recordCount() == 0)
        bills.append();
    else
        bills.edit();
    GrigliaPolizze->setFocus(Qt::OtherFocusReason);
}

void TFrmTitoli::GrigliaPolizzeEnter()
{
    // The policy number before it is read-only, so typing starts at the branch.
    DBEditN6->setFocus(Qt::OtherFocusReason);
}

// Every key typed in a box of the grid comes here first.
bool TFrmTitoli::GrigliaPolizzeKeyDown(QKeyEvent *key)
{
    if (isKey(*key, Qt::Key_F2)) {
        // In the column box F2 is swallowed without effect.
        if (QApplication::focusWidget() != DBEditN5) // the operator leaves the column box first
            Finish();
        return true;
    }
    if (isKey(*key, Qt::Key_Escape)) {
        Abandon();
        return true;
    }
    QWidget *box = QApplication::focusWidget();
    if (box == DBEditN4)
        return DBEditN4KeyPress(key);
    // These boxes share one character filter; the date, the column and the other boxes take their
    // keys unfiltered.
    for (DbEdit *numeric : {DBEditN3, DBEditN6, DBEditN7, DBEditN1, DBEditN2})
        if (box == numeric)
            return DBEditN3KeyPress(*numeric, key);
    return false;
}

bool TFrmTitoli::DBEditN3KeyPress(DbEdit &box, QKeyEvent *key)
{
    return controls::AmountKeyPress(box, *key);
}

void TFrmTitoli::DBEditN6Exit()
{
    Table &bills = m_host.BillTable();
    if (Abandoning || !bills.isEditing())
        return;
    // An empty branch becomes 00, a single character is cleared and sends the operator back, and
    // two characters stay as typed.
    const QString branch = DBEditN6->text().trimmed();
    if (branch.isEmpty()) {
        bills.setValue(QStringLiteral("Ramo"), QStringLiteral("00"));
    } else if (branch.size() == 1) {
        bills.setValue(QStringLiteral("Ramo"), QString());
        DBEditN6->setFocus(Qt::OtherFocusReason);
    }
}

void TFrmTitoli::DBEditN1Exit()
{
    Table &bills = m_host.BillTable();
    const QString number = DBEditN1->text().trimmed();
    // An empty number stays empty: F2 then knows the bill is incomplete.
    if (Abandoning || !bills.isEditing() || number.isEmpty())
        return;
    // Padded to ten characters: 4521 becomes 0000004521.
    bills.setValue(QStringLiteral("Quietanza"), number.rightJustified(10, QLatin1Char('0')));
}

void TFrmTitoli::DBDateEdit1Enter()
{
    colour(DBDateEdit1, Qt::cyan);
}

void TFrmTitoli::DBDateEdit1Exit()
{
    colour(DBDateEdit1, Qt::lightGray);
    // Completing may tell "Data non valida": once the focus has arrived where it was going.
    FocusEvents::afterFocusChange(this, [this] {
        // Tested when the call finally runs, not when the box is left: by then ESC may have
        // emptied the table or the row may have been stored.
        if (!Abandoning && m_host.BillTable().isEditing())
            DBDateEdit1->setDate(suite::CompleteDate(DBDateEdit1->text()));
    });
}

// The amount always includes the late fee: entering the fee's box takes the old fee out, leaving
// it adds the new one.
void TFrmTitoli::DBEditN2Enter()
{
    Table &bills = m_host.BillTable();
    if (!bills.isEditing())
        bills.edit();
    // The fee is read before it is zeroed. An amount of 120 with a fee of 20 becomes 100 and 0; if
    // 15 is then typed, leaving the box makes the amount 115.
    const double fee = bills.fieldByName(QStringLiteral("Mora")).asFloat();
    bills.setValue(QStringLiteral("Premio"),
                   bills.fieldByName(QStringLiteral("Premio")).asFloat() - fee);
    bills.setValue(QStringLiteral("Mora"), 0.0);
    m_lateFeeOut = true;
}

void TFrmTitoli::DBEditN2Exit()
{
    Table &bills = m_host.BillTable();
    // m_lateFeeOut lets the fee be added once for each time it was taken out. F2 calls this
    // itself, and the box loses the focus again when the dialog closes; without the flag the fee
    // would count twice.
    if (!m_lateFeeOut || !bills.isEditing())
        return;
    m_lateFeeOut = false;
    bills.setValue(QStringLiteral("Premio"),
                   bills.fieldByName(QStringLiteral("Premio")).asFloat() +
                       bills.fieldByName(QStringLiteral("Mora")).asFloat());
}

void TFrmTitoli::DBEditN4Enter()
{
    stesito->show();
}

bool TFrmTitoli::DBEditN4KeyPress(QKeyEvent *key)
{
    if (!controls::TypesCharacter(*key))
        return false;
    // True swallows the key. Small letters pass, since they are compared in upper case, and the
    // length is tested because a text such as AI would also be found in the string.
    return !QStringLiteral("AIP").contains(key->text().toUpper()) || key->text().size() != 1;
}

void TFrmTitoli::DBEditN4Exit()
{
    Table &bills = m_host.BillTable();
    if (Abandoning || !bills.isEditing())
        return;
    // The outcome cannot be left empty; the hint stays in view and the focus returns.
    if (DBEditN4->text().trimmed().isEmpty()) {
        DBEditN4->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Branch 00 proposes column IORD and any other ASSI. The proposal is written each time the
    // outcome is left, over any column already there, and can be changed in the next box.
    const bool ordinary =
        bills.fieldByName(QStringLiteral("Ramo")).asString() == QLatin1String("00");
    bills.setValue(QStringLiteral("Colonna"),
                   ordinary ? QStringLiteral("IORD") : QStringLiteral("ASSI"));
    stesito->hide();
}

// F2: a complete bill is stored and ends the list; the empty row after stored bills ends it too.
void TFrmTitoli::Finish()
{
    Table &bills = m_host.BillTable();
    QWidget *focused = QApplication::focusWidget();
    // The box in use has not lost the focus, so its text may not be in the record yet; the exit
    // rules and checks below read the fields.
    for (DbEdit *box : GrigliaPolizze->rowPanel()->findChildren<DbEdit *>())
        box->commit();
    // The box being left applies its exit rules as Tab would: the branch and the bill number
    // padded, the column proposed, the date completed, the fee added to the premium.
    if (focused == DBEditN6)
        DBEditN6Exit();
    else if (focused == DBEditN1)
        DBEditN1Exit();
    else if (focused == DBDateEdit1)
        DBDateEdit1->setDate(suite::CompleteDate(DBDateEdit1->text()));
    else if (focused == DBEditN2)
        DBEditN2Exit();
    else if (focused == DBEditN4)
        DBEditN4Exit();
    if (!bills.isEditing())
        bills.edit();
    // A premium of zero marks the row as empty, whatever else was typed on it.
    if (bills.fieldByName(QStringLiteral("Premio")).asFloat() != 0.0) {
        // With one of these missing the window stays open and nothing is stored. A branch typed as
        // 5 ends here too, because its exit rule has just cleared it.
        for (const char *f : {"Ramo", "Quietanza", "Esito", "Colonna"})
            if (bills.fieldByName(QString::fromLatin1(f)).asString().trimmed().isEmpty())
                return;
        // A refused post keeps the window open with the bill still there to correct.
        if (!bills.post())
            return;
    } else if (bills.recordCount() == 0) {
        // With no premium and no stored bill there is nothing to end with, so F2 does nothing and
        // only ESC leaves.
        return;
    }
    // The empty row that follows the stored bills is not kept.
    bills.cancel();
    QDialog::accept();
}

// ESC: every bill of the policy goes, from the first.
void TFrmTitoli::Abandon()
{
    // Raised here and on the host before anything changes, as cancelling and removing rows can
    // move the focus and the exit rules would otherwise write to the table.
    Abandoning = true;
    m_host.SetAbandoning(true);
    Table &bills = m_host.BillTable();
    // The row being typed is dropped first, so that only stored bills are left to remove.
    bills.cancel();
    bills.first();
    while (!bills.isEmpty())
        bills.remove();
    QDialog::accept();
}

} // namespace desk::bills
