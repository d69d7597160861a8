#include "PremiumBillDialog.h"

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

namespace desk::premiums {

using controls::isKey;

using controls::DateEdit;
using controls::DbEdit;
using controls::FocusEvents;
using store::Table;

namespace {

void colour(QWidget *box, const QColor &background)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    box->setPalette(palette);
}

} // namespace

PremiumBillDialog::PremiumBillDialog(PremiumBillHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("TITOLI"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setGeometry(9, 190, 785, 356);
    buildGrid();
    openWorkTables();
}

PremiumBillDialog::~PremiumBillDialog()
{
    // The bill rules apply again outside the window.
    m_host.setAbandoning(false);
}

void PremiumBillDialog::buildGrid()
{
    const QList<std::tuple<const char *, int, int>> headings{
        {"Polizza", 4, 80},    {"Rm", 88, 30},        {"Giacenza", 122, 100},
        {"Scadente", 226, 96}, {"Importo", 326, 120}, {"di cui Mora", 466, 110},
        {"E", 596, 24},        {"Col.", 624, 50}};
    for (const auto &[text, left, width] : headings) {
        auto *heading = new QLabel(QString::fromLatin1(text), this);
        heading->setGeometry(8 + left, 8, width, 18);
    }
    billGrid = new controls::RecordGrid(this);
    billGrid->setObjectName(QStringLiteral("billGrid"));
    billGrid->setRowHeight(30);
    billGrid->setVisibleRows(8);
    billGrid->setGeometry(8, 28, 769, billGrid->sizeHint().height());
    Table &bills = m_host.billTable();
    QWidget *row = billGrid->rowPanel();
    const auto box = [&](DbEdit *b, const char *name, const QString &field, int left, int width) {
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 4, width, 22);
        b->bind(&bills, field);
        return b;
    };
    policyBox = box(new DbEdit(row), "policyBox", QStringLiteral("Polizza"), 4, 80);
    policyBox->setReadOnly(true);
    policyBox->setTabStop(false);
    policyBox->setUpperCase(true);
    branchBox = box(new DbEdit(row), "branchBox", QStringLiteral("Ramo"), 88, 30);
    quietanzaBox = box(new DbEdit(row), "quietanzaBox", QStringLiteral("Quietanza"), 122, 100);
    dueDateBox = static_cast<DateEdit *>(
        box(new DateEdit(row), "dueDateBox", QStringLiteral("Scadenza"), 226, 96));
    dueDateBox->setCompletedByScreen(true); // a partial date is completed on leaving the box
    premiumBox = box(new DbEdit(row), "premiumBox", QStringLiteral("Premio"), 326, 120);
    (new QLabel(QStringLiteral("€"), row))->setGeometry(450, 4, 12, 22);
    lateFeeBox = box(new DbEdit(row), "lateFeeBox", QStringLiteral("Mora"), 466, 110);
    (new QLabel(QStringLiteral("€"), row))->setGeometry(580, 4, 12, 22);
    outcomeBox = box(new DbEdit(row), "outcomeBox", QStringLiteral("Esito"), 596, 24);
    outcomeBox->setUpperCase(true);
    QFont bold = outcomeBox->font();
    bold.setBold(true);
    outcomeBox->setFont(bold);
    colonnaBox = box(new DbEdit(row), "colonnaBox", QStringLiteral("Colonna"), 624, 50);
    colonnaBox->setUpperCase(true);
    ipNumberBox = box(new DbEdit(row), "ipNumberBox", QStringLiteral("NumeroIP"), 678, 80);
    ipNumberBox->setTabStop(false);
    ipNumberBox->hide();
    for (DbEdit *amount : {premiumBox, lateFeeBox})
        amount->setAlignment(Qt::AlignRight);
    billGrid->setTable(&bills);

    legend =
        new QLabel(QStringLiteral("GIACENZE DELLA POLIZZA: F2 = Termina - ESC = Abbandona"), this);
    legend->setObjectName(QStringLiteral("Legenda"));
    legend->setGeometry(8, 300, 500, 20);
    outcomeHint =
        new QLabel(QStringLiteral("Digitare: A = Anticipo, I = Incasso, P = Provvisorio"), this);
    outcomeHint->setObjectName(QStringLiteral("outcomeHint"));
    outcomeHint->setGeometry(8, 324, 500, 20);
    outcomeHint->hide();

    FocusEvents::onEnter(billGrid, [this] { onBillGridEnter(); });
    FocusEvents::onExit(branchBox, [this] { onBranchExit(); });
    FocusEvents::onExit(quietanzaBox, [this] { onQuietanzaExit(); });
    FocusEvents::onEnter(dueDateBox, [this] { onDueDateEnter(); });
    FocusEvents::onExit(dueDateBox, [this] { onDueDateExit(); });
    FocusEvents::onEnter(lateFeeBox, [this] { onLateFeeEnter(); });
    FocusEvents::onExit(lateFeeBox, [this] { onLateFeeExit(); });
    FocusEvents::onEnter(outcomeBox, [this] { onOutcomeEnter(); });
    FocusEvents::onExit(outcomeBox, [this] { onOutcomeExit(); });
    controls::KeyFilter::install(billGrid,
                                 [this](QKeyEvent &key) { return billGridKeyDown(&key); });
}

void PremiumBillDialog::openWorkTables()
{
    abandoning = false;
    m_host.setAbandoning(false);
    m_host.openBills();
    billGrid->setFocus(Qt::OtherFocusReason);
}

void PremiumBillDialog::onBillGridEnter()
{
    branchBox->setFocus(Qt::OtherFocusReason);
}

// Every key typed in a box of the grid comes here first.
bool PremiumBillDialog::billGridKeyDown(QKeyEvent *key)
{
    if (isKey(*key, Qt::Key_F2)) {
        if (QApplication::focusWidget() != colonnaBox) // the operator leaves the column box first
            finish();
        return true;
    }
    if (isKey(*key, Qt::Key_Escape)) {
        abandon();
        return true;
    }
    QWidget *box = QApplication::focusWidget();
    if (box == outcomeBox)
        return outcomeKeyPress(key);
    for (DbEdit *numeric : {policyBox, branchBox, quietanzaBox})
        if (box == numeric)
            return policyKeyPress(*numeric, key);
    return false;
}

bool PremiumBillDialog::policyKeyPress(DbEdit &box, QKeyEvent *key)
{
    return controls::amountKeyPress(box, *key);
}

void PremiumBillDialog::onBranchExit()
{
    if (abandoning || !m_host.billTable().isEditing())
        return;
    if (!m_host.takeBranch(branchBox->text().trimmed()))
        branchBox->setFocus(Qt::OtherFocusReason);
}

void PremiumBillDialog::onQuietanzaExit()
{
    const QString number = quietanzaBox->text().trimmed();
    // An empty number stays empty: F2 then knows the bill is incomplete.
    if (abandoning || !m_host.billTable().isEditing() || number.isEmpty())
        return;
    m_host.padBillNumber(number);
}

void PremiumBillDialog::onDueDateEnter()
{
    colour(dueDateBox, Qt::cyan);
}

void PremiumBillDialog::onDueDateExit()
{
    colour(dueDateBox, Qt::lightGray);
    // Completing may tell "Data non valida": once the focus has arrived where it was going.
    FocusEvents::afterFocusChange(this, [this] {
        if (!abandoning && m_host.billTable().isEditing())
            dueDateBox->setDate(frame::completeDate(dueDateBox->text()));
    });
}

// The amount always includes the late fee: entering the fee's box takes the old fee out, leaving
// it adds the new one.
void PremiumBillDialog::onLateFeeEnter()
{
    m_host.takeLateFeeOut();
    m_lateFeeOut = true;
}

void PremiumBillDialog::onLateFeeExit()
{
    if (!m_lateFeeOut || !m_host.billTable().isEditing())
        return;
    m_lateFeeOut = false;
    m_host.addLateFee();
}

void PremiumBillDialog::onOutcomeEnter()
{
    outcomeHint->show();
}

bool PremiumBillDialog::outcomeKeyPress(QKeyEvent *key)
{
    if (!controls::typesCharacter(*key))
        return false;
    return !QStringLiteral("AIP").contains(key->text().toUpper()) || key->text().size() != 1;
}

void PremiumBillDialog::onOutcomeExit()
{
    if (abandoning || !m_host.billTable().isEditing())
        return;
    if (outcomeBox->text().trimmed().isEmpty()) {
        outcomeBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_host.proposeColumn();
    outcomeHint->hide();
}

// F2: a complete bill is stored and ends the list; the empty row after stored bills ends it too.
void PremiumBillDialog::finish()
{
    QWidget *focused = QApplication::focusWidget();
    for (DbEdit *box : billGrid->rowPanel()->findChildren<DbEdit *>())
        box->commit();
    // The box being left applies its exit rules as Tab would: the branch and the bill number
    // padded, the column proposed, the date completed, the fee added to the premium.
    if (focused == branchBox)
        onBranchExit();
    else if (focused == quietanzaBox)
        onQuietanzaExit();
    else if (focused == dueDateBox)
        dueDateBox->setDate(frame::completeDate(dueDateBox->text()));
    else if (focused == lateFeeBox)
        onLateFeeExit();
    else if (focused == outcomeBox)
        onOutcomeExit();
    if (m_host.storeBills())
        QDialog::accept();
}

// ESC: every bill of the policy goes, from the first.
void PremiumBillDialog::abandon()
{
    abandoning = true;
    m_host.dropBills();
    QDialog::accept();
}

} // namespace desk::premiums
