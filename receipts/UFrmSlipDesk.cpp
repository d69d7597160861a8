#include "UFrmSlipDesk.h"

#include "ledger/UFrmRicercaCausaliMastrino.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/ExitButton.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/store/Database.h"
#include "runtime/store/Formats.h"
#include "runtime/suite/MessageBoxes.h"
#include "runtime/suite/Values.h"
#include "settlement/UFrmConfermaReg.h"
#include "settlement/UFrmGCF.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace desk::store;
using desk::controls::DateEdit;
using desk::controls::DbEdit;
using desk::controls::Edit;
using desk::controls::FocusEvents;

namespace desk::receipts {

namespace {

const QString EntryLegend =
    QStringLiteral("F2 = Termina - F3 = Modifica riga - F5 = Cancella riga - ESC = Abbandona");
const QString ConfirmLegend =
    QStringLiteral("F3 = Modifica - F9 = Registra - ESC = Abbandona - ALT+U = Uscita");
const QString DefaultReason = QStringLiteral("MO30");
const QString CarryForward = QStringLiteral("MO01");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return label;
}

QLabel *sunken(QWidget *parent, int width)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(width);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

void colour(QWidget *box, const QColor &background)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    box->setPalette(palette);
}

bool isKey(const QKeyEvent &key, Qt::Key code)
{
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TFrmSlipDesk::TFrmSlipDesk(TDmQuietanze &dm, QWidget *parent)
    : suite::MainFrame(suite::SlipDesk, parent), m_dm(dm),
      QtitTmp(FondoDatLocale, QStringLiteral("Select Sum(Premio) as TotEntrate From TitoliTmp")),
      QTitaTmp(FondoDatLocale,
               QStringLiteral("Select Sum(Premio) as TotUscite From TitoliTmp Where Esito = 'A'")),
      QSFinTmp(FondoDatLocale,
               QStringLiteral("Select Sum(ContanteEuro) as FCE  from FinanziarioTmp")),
      QSCasTmp(FondoDatLocale,
               QStringLiteral("Select Sum(ContanteLire) as CCL, Sum(ContanteEuro) as CCE, "
                              "Sum(AssegnoLire) as CAL, Sum(AssegnoEuro) as CAE  "
                              "from CassettoTmp"))
{
    m_dm.SetScreen(this);
    BuildWindow();
    FormCreate();
}

TFrmSlipDesk::~TFrmSlipDesk()
{
    m_dm.SetScreen(nullptr);
}

void TFrmSlipDesk::BuildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    auto *Panel3 = new QLabel(QStringLiteral("INCASSO QUIETANZE"), central);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setStyleSheet(QStringLiteral("background: #2E6D9C; color: yellow; font-size: 16pt;"
                                         " font-weight: bold; padding: 4px;"));
    layout->addWidget(Panel3);

    Panel2 = new QFrame(central);
    static_cast<QFrame *>(Panel2)->setFrameShape(QFrame::StyledPanel);
    auto *header = new QGridLayout(Panel2);
    LbNumero = sunken(Panel2, 90);
    LbData = sunken(Panel2, 90);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(caption(QStringLiteral("REG. NR."), Panel2));
    numberRow->addWidget(LbNumero);
    numberRow->addWidget(caption(QStringLiteral("DEL"), Panel2));
    numberRow->addWidget(LbData);
    numberRow->addStretch();
    numberRow->addWidget(caption(QStringLiteral("Squadratura"), Panel2));
    edSquadratura = sunken(Panel2, 130);
    edSquadratura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    edSquadratura->setText(QStringLiteral("0"));
    numberRow->addWidget(edSquadratura);
    header->addLayout(numberRow, 0, 0, 1, 4);

    DbCM = new DbEdit(Panel2);
    DbCM->bind(&m_dm.TbMovimentiTmp, QStringLiteral("CausaleMastrino"));
    DbCM->setUpperCase(true);
    DbCM->setFixedWidth(70);
    auto *reasonLabel = caption(QStringLiteral("MOVIMENTO"), Panel2);
    reasonLabel->setObjectName(QStringLiteral("LbMovimento"));
    reasonLabel->setBuddy(DbCM);
    edCM = new Edit(Panel2);
    edCM->setReadOnly(true);
    edCM->setTabStop(false);
    htCausale = new QLabel(QStringLiteral("Digita F4 per attivare la ricerca"), Panel2);
    htCausale->setStyleSheet(
        QStringLiteral("background: #FFFFE1; border: 1px inset gray; padding: 1px 4px;"));
    htCausale->hide();
    header->addWidget(reasonLabel, 1, 0);
    header->addWidget(DbCM, 1, 1);
    header->addWidget(edCM, 1, 2);
    header->addWidget(htCausale, 2, 1, 1, 2, Qt::AlignLeft);

    datatitoli = new DateEdit(Panel2);
    datatitoli->setFixedWidth(110);
    header->addWidget(caption(QStringLiteral("Data"), Panel2), 3, 0);
    header->addWidget(datatitoli, 3, 1);
    header->setColumnStretch(2, 1);
    layout->addWidget(Panel2);

    // Policy list: payer, policy number and the total of its bills, eight rows in view.
    auto *titles = new QHBoxLayout;
    const QList<std::pair<QString, int>> heads{
        {"Descrizione/Nominativo", 300}, {"Polizza", 110}, {"Importo", 150}};
    for (const auto &[text, width] : heads) {
        QLabel *l = caption(text, central);
        l->setFixedWidth(width);
        titles->addWidget(l);
    }
    titles->addStretch();
    layout->addLayout(titles);

    GrigliaPolizze = new controls::RecordGrid(central);
    GrigliaPolizze->setTable(&m_dm.TbPolizzeTmp);
    GrigliaPolizze->setVisibleRows(8);
    GrigliaPolizze->setRowHeight(30);
    QWidget *row = GrigliaPolizze->rowPanel();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    const auto box = [&](const QString &field, int width) {
        auto *edit = new DbEdit(row);
        edit->bind(&m_dm.TbPolizzeTmp, field);
        edit->setFixedWidth(width);
        rowLayout->addWidget(edit);
        return edit;
    };
    DBEditN3 = box(QStringLiteral("Descrizione"), 300);
    DBEditN3->setUpperCase(true);
    DBEditN6 = box(QStringLiteral("Polizza"), 110);
    DBEditN6->setSelectAllOnEntry(false);
    DBEditN7 = box(QStringLiteral("Importo"), 150);
    DBEditN7->setReadOnly(true);
    DBEditN7->setTabStop(false);
    DBEditN7->setAlignment(Qt::AlignRight);
    rowLayout->addWidget(new QLabel(QStringLiteral("€"), row));
    rowLayout->addStretch();
    layout->addWidget(GrigliaPolizze);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(caption(QStringLiteral("Quietanze N."), central));
    stquante = sunken(central, 60);
    totalRow->addWidget(stquante);
    totalRow->addStretch();
    totalRow->addWidget(caption(QStringLiteral("Per Importo Totale"), central));
    stTotale = sunken(central, 130);
    stTotale->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(stTotale);
    totalRow->addWidget(caption(QStringLiteral("€"), central));
    layout->addLayout(totalRow);

    auto *bottom = new QHBoxLayout;
    Legenda = new QLabel(QStringLiteral("F2 = Termina - ESC = Abbandona"), central);
    Legenda->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    TF8 = new Edit(central);
    TF8->setReadOnly(true);
    TF8->setTabStop(false);
    TF8->setFrame(false);
    TF8->setFixedSize(9, 10);
    TF8->setFocusColors(QColor(), QColor());
    TF8->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    bottom->addWidget(Legenda, 1);
    bottom->addWidget(TF8);
    bottom->addWidget(new controls::ExitButton(central));
    layout->addLayout(bottom);

    // Object names as the screen knows them, for the tests and for anyone inspecting the window.
    const QList<std::pair<QWidget *, const char *>> names{{Panel2, "Panel2"},
                                                          {LbNumero, "LbNumero"},
                                                          {LbData, "LbData"},
                                                          {DbCM, "DbCM"},
                                                          {edCM, "edCM"},
                                                          {htCausale, "htCausale"},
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

    setTabOrder(DbCM, datatitoli);
    setTabOrder(datatitoli, DBEditN3);
    setTabOrder(DBEditN3, DBEditN6);

    FocusEvents::enterMovesOn(DbCM);
    FocusEvents::enterMovesOn(datatitoli);
    FocusEvents::onEnter(DbCM, [this] { DbCMEnter(); });
    FocusEvents::onExit(DbCM, [this] { DbCMExit(); });
    FocusEvents::onEnter(datatitoli, [this] { datatitoliEnter(); });
    FocusEvents::onExit(datatitoli, [this] { datatitoliExit(); });
    FocusEvents::onEnter(GrigliaPolizze, [this] { GrigliaPolizzeEnter(); });
    FocusEvents::onEnter(DBEditN3, [this] { DBEditN3Enter(); });
    FocusEvents::onExit(DBEditN3, [this] { DBEditN3Exit(); });
    GrigliaPolizze->onKeyDown = [this](QKeyEvent *key) { return GrigliaPolizzeKeyDown(key); };
    DbCM->installEventFilter(this);
    TF8->installEventFilter(this);
}

bool TFrmSlipDesk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == DbCM)
            return DbCMKeyDown(key);
        if (watched == TF8)
            return GrigliaPolizzeKeyDown(key);
    }
    return suite::MainFrame::eventFilter(watched, event);
}

void TFrmSlipDesk::FormCreate()
{
    const suite::AgencyHeader &agency = this->agency();
    m_accountingLinkOn = agency.accountingLinkOn;
    m_euroRate = agency.euroRate;
    m_cashDesk = agency.cashDesk;
    m_dm.PrepareWorkTables();
    LastDescription.clear();
    EnterEntryMode();
}

// --- ReceiptScreen ---------------------------------------------------------------------------

void TFrmSlipDesk::ShowRegistration(const QString &number, const QDate &date)
{
    LbNumero->setText(number);
    LbData->setText(formatShortDate(date));
}

QString TFrmSlipDesk::NumberText() const
{
    return LbNumero->text();
}
QDate TFrmSlipDesk::DateShown() const
{
    return parseShortDate(LbData->text());
}
QDate TFrmSlipDesk::CollectionDate() const
{
    return datatitoli->date();
}

void TFrmSlipDesk::FocusPolicyNumber()
{
    DBEditN6->setFocus(Qt::OtherFocusReason);
}

void TFrmSlipDesk::ShowBillTotals(const QString &count, const QString &total)
{
    stquante->setText(count);
    stTotale->setText(total);
}

void TFrmSlipDesk::ClearDisplay()
{
    datatitoli->clear();
    stquante->clear();
    stTotale->clear();
    edSquadratura->setText(QStringLiteral("0"));
    LastDescription.clear();
}

// --- squaring and modes ----------------------------------------------------------------------

// All bills, less the advances, less what the drawer and the transfers settle (Lire at the rate).
double TFrmSlipDesk::ComputeSquaring()
{
    for (Query *q : {&QtitTmp, &QTitaTmp, &QSFinTmp, &QSCasTmp})
        q->open();
    const double squaring = suite::RoundAmount(
        QtitTmp.number(QStringLiteral("TotEntrate")) -
        QTitaTmp.number(QStringLiteral("TotUscite")) - QSFinTmp.number(QStringLiteral("FCE")) -
        QSCasTmp.number(QStringLiteral("CCE")) - QSCasTmp.number(QStringLiteral("CAE")) -
        QSCasTmp.number(QStringLiteral("CCL")) / m_euroRate -
        QSCasTmp.number(QStringLiteral("CAL")) / m_euroRate);
    for (Query *q : {&QtitTmp, &QTitaTmp, &QSFinTmp, &QSCasTmp})
        q->close();
    return squaring;
}

void TFrmSlipDesk::EnterEntryMode()
{
    m_entryMode = true;
    Legenda->setText(EntryLegend);
}

void TFrmSlipDesk::EnterConfirmMode()
{
    m_entryMode = false;
    Legenda->setText(ConfirmLegend);
    TF8->setFocus(Qt::OtherFocusReason);
}

void TFrmSlipDesk::ShowSquaringText(const QString &text)
{
    edSquadratura->setText(text);
}

int TFrmSlipDesk::SettlementTop() const
{
    return Panel2->mapToGlobal(QPoint(0, Panel2->height())).y() + 10;
}

// --- ledger reason ---------------------------------------------------------------------------

void TFrmSlipDesk::DbCMEnter()
{
    Table &header = m_dm.TbMovimentiTmp;
    if (!header.isOpen())
        header.open();
    header.edit(); // on an empty header table this starts a registration
    htCausale->show();
}

bool TFrmSlipDesk::DbCMKeyDown(QKeyEvent *key)
{
    if (key->key() != Qt::Key_F4 || key->modifiers() == Qt::AltModifier)
        return false;
    htCausale->hide();
    OpenReasonLookup();
    return true;
}

void TFrmSlipDesk::OpenReasonLookup()
{
    ledger::TFrmRicercaCausaliMastrino lookup(m_dm.TbCausaliMastrino, m_dm.TbMovimentiTmp, *edCM,
                                              this);
    QWidget *movement = findChild<QWidget *>(QStringLiteral("LbMovimento"));
    lookup.move(movement->mapToGlobal(QPoint(0, 0)).x(),
                DbCM->mapToGlobal(QPoint(0, DbCM->height() + 15)).y());
    lookup.exec();
}

void TFrmSlipDesk::DbCMExit()
{
    htCausale->hide();
    Table &header = m_dm.TbMovimentiTmp;
    const QString code = DbCM->text().trimmed();
    if (code.isEmpty()) {
        if (!header.isEditing())
            header.edit();
        header.setValue(QStringLiteral("CausaleMastrino"), DefaultReason);
        edCM->setText(m_dm.ReasonDescription(DefaultReason));
        return;
    }
    if (code == CarryForward) {
        FocusEvents::afterFocusChange(this, [this] {
            suite::ShowWarning(
                QStringLiteral("Impossibile effettuare una registrazione di Riporto "
                               "Saldi con questo Programma!\rUtilizzare il programma "
                               "'Operazioni sulle Colonne'."));
            DbCM->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    m_dm.TbCausaliMastrino.open();
    if (m_dm.TbCausaliMastrino.findKey({code})) {
        edCM->setText(m_dm.ReasonDescription(code));
        return;
    }
    edCM->setText(QStringLiteral("MOVIMENTO NON CODIFICATO!"));
    FocusEvents::afterFocusChange(this, [this] { OpenReasonLookup(); });
}

// --- collection date -------------------------------------------------------------------------

void TFrmSlipDesk::datatitoliEnter()
{
    colour(datatitoli, Qt::cyan);
    datatitoli->setText(LbData->text());
    datatitoli->selectAll();
}

void TFrmSlipDesk::datatitoliExit()
{
    colour(datatitoli, Qt::lightGray);
    // Completing may tell "Data non valida": once the focus has arrived where it was going.
    FocusEvents::afterFocusChange(this, [this] {
        datatitoli->setDate(suite::CompleteDate(datatitoli->text()));
        GrigliaPolizze->setFocus(Qt::OtherFocusReason);
    });
}

// --- policy list -----------------------------------------------------------------------------

void TFrmSlipDesk::GrigliaPolizzeEnter()
{
    Legenda->setText(EntryLegend);
    Table &policies = m_dm.TbPolizzeTmp;
    if (!policies.isOpen())
        policies.open();
    if (policies.isEmpty())
        policies.append();
    else
        policies.edit();
    DBEditN3->setFocus(Qt::OtherFocusReason);
}

// One payer paying several policies is typed once.
void TFrmSlipDesk::DBEditN3Enter()
{
    Table &policies = m_dm.TbPolizzeTmp;
    if (!policies.isOpen())
        return;
    if (!policies.isEditing())
        policies.edit();
    if (LastDescription.isEmpty())
        return;
    if (policies.fieldByName(QStringLiteral("Descrizione")).asString() != LastDescription)
        policies.setValue(QStringLiteral("Descrizione"), LastDescription);
    DBEditN3->selectAll();
}

void TFrmSlipDesk::DBEditN3Exit()
{
    LastDescription = DBEditN3->text();
}

// The number of a policy whose bills are entered can no longer change: F3 or F5 only.
bool TFrmSlipDesk::DBEditN6KeyPress(QKeyEvent *key)
{
    if (!controls::TypesCharacter(*key))
        return false;
    Table &bills = m_dm.TbTitoliTmp;
    if (!bills.isOpen())
        bills.open();
    if (bills.recordCount() > 0) {
        suite::ShowWarning(
            QStringLiteral("Le funzioni possibili sono F3 Modifica Riga e F5 Cancella Riga"));
        return true;
    }
    return controls::AmountKeyPress(*DBEditN6, *key);
}

bool TFrmSlipDesk::GrigliaPolizzeKeyDown(QKeyEvent *key)
{
    if (isKey(*key, Qt::Key_Escape)) {
        AbandonRegistration();
        return true;
    }
    if (isKey(*key, Qt::Key_F5)) {
        DeletePolicy();
        return true;
    }
    if (isKey(*key, Qt::Key_F3)) {
        if (m_entryMode) {
            ModifyPolicy();
        } else {
            EnterEntryMode();
            DbCM->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (isKey(*key, Qt::Key_F2)) {
        if (m_entryMode)
            CloseList();
        return true;
    }
    if (isKey(*key, Qt::Key_F9)) {
        if (!m_entryMode)
            RegisterOperation();
        return true;
    }
    if (QApplication::focusWidget() == DBEditN6)
        return DBEditN6KeyPress(key);
    return false;
}

void TFrmSlipDesk::AbandonRegistration()
{
    m_dm.EmptyRegistrationTables();
    Table &header = m_dm.TbMovimentiTmp;
    header.close();
    header.emptyTable();
    header.open();
    header.append();
    m_dm.RefreshBillTotals();
    edCM->clear();
    DbCM->setFocus(Qt::OtherFocusReason);
}

// F5: the current policy and its bills go; a row not yet stored is simply dropped.
void TFrmSlipDesk::DeletePolicy()
{
    Table &policies = m_dm.TbPolizzeTmp;
    Table &bills = m_dm.TbTitoliTmp;
    GrigliaPolizze->setUpdatesEnabled(false);
    if (!policies.isOpen())
        policies.open();
    if (!bills.isOpen())
        bills.open();
    bills.cancel();
    for (bills.first(); !bills.isEmpty(); bills.first())
        bills.remove();
    if (policies.state() == Table::State::Insert)
        policies.cancel();
    else if (!policies.isEmpty())
        policies.remove();
    m_dm.RefreshBillTotals();
    policies.append();
    DBEditN3->setFocus(Qt::OtherFocusReason);
    GrigliaPolizze->setUpdatesEnabled(true);
}

// F3: the stored policy row is stored again, which reopens the window on its bills.
void TFrmSlipDesk::ModifyPolicy()
{
    Table &policies = m_dm.TbPolizzeTmp;
    if (!policies.isOpen() || policies.state() == Table::State::Insert ||
        policies.fieldByName(QStringLiteral("Polizza")).asString().isEmpty())
        return;
    GrigliaPolizze->setUpdatesEnabled(false);
    ModifyingRow = true;
    try {
        policies.edit();
        policies.post();
    } catch (...) {
        ModifyingRow = false;
        GrigliaPolizze->setUpdatesEnabled(true);
        throw;
    }
    ModifyingRow = false;
    GrigliaPolizze->setUpdatesEnabled(true);
    DBEditN3->setFocus(Qt::OtherFocusReason);
}

// F2: the list is closed and the registration settled.
void TFrmSlipDesk::CloseList()
{
    ListClosed = true;
    Table &policies = m_dm.TbPolizzeTmp;
    if (policies.isOpen())
        policies.cancel();
    if (m_dm.RegistrationTotal == 0.0) {
        EnterConfirmMode();
        return;
    }
    settlement::TFrmGCF transfer(*this, this);
    transfer.ShowSettlement(QString::number(m_cashDesk), QStringLiteral("1"), ComputeSquaring(),
                            stTotale->text());
}

void TFrmSlipDesk::RegisterOperation()
{
    QString description;
    Squaring = ComputeSquaring();
    const double total = m_dm.RegistrationTotal;
    int choice = 3;
    if (Squaring != 0.0) {
        settlement::TFrmConfermaReg dialog(this);
        dialog.AskSquaring(numberToText(Squaring));
        choice = dialog.Choice;
    }
    switch (choice) {
    case 1: { // Resto: the difference goes back as change in cash
        Table &drawer = m_dm.CassettoTmp;
        drawer.open();
        drawer.edit();
        drawer.setValue(QStringLiteral("ContanteEuro"),
                        drawer.fieldByName(QStringLiteral("ContanteEuro")).asFloat() + Squaring);
        drawer.post();
        drawer.close();
        break;
    }
    case 2: { // Compensa: a compensation row on the agents' column
        Table &policies = m_dm.TbPolizzeTmp;
        if (!policies.isOpen())
            policies.open();
        policies.first();
        description = suite::FixedWidthDescription(
            policies.fieldByName(QStringLiteral("Descrizione")).asString());
        break;
    }
    case 3: // Forza, or nothing to square
        break;
    default: // Torna
        EnterEntryMode();
        DbCM->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_dm.PostRegistration(choice, description, total);
    EnterEntryMode();
    DbCM->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::receipts
