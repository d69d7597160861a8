#include "UFrmStubDesk.h"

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

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <utility>

using namespace desk::store;
using desk::controls::DbEdit;
using desk::controls::Edit;
using desk::controls::FocusEvents;

namespace desk::postal {

namespace {

const QString EntryLegend =
    QStringLiteral("F2 = Termina - F3 = Modifica riga - F5 = Cancella riga - ESC = Abbandona");
const QString PostalReason = QStringLiteral("MO32");
const QString PostalAbiCab = QStringLiteral("000100001");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return label;
}

QLabel *sunkenLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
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

TFrmStubDesk::TFrmStubDesk(TDmCCPostali &dm, QWidget *parent)
    : suite::MainFrame(suite::StubDesk, parent), m_dm(dm),
      QtitTmp(FondoDatLocale, QStringLiteral("Select Sum(Premio) as TotEntrate From TitoliTmp")),
      QTitaTmp(FondoDatLocale,
               QStringLiteral("Select Sum(Premio) as TotUscite From TitoliTmp Where Esito = 'A'")),
      QSFinTmp(FondoDatLocale,
               QStringLiteral("Select Sum(ContanteEuro) as FCE  from FinanziarioTmp")),
      QSCasTmp(FondoDatLocale,
               QStringLiteral("Select Sum(ContanteLire) as CCL, Sum(ContanteEuro) as CCE, "
                              "Sum(AssegnoLire) as CAL, Sum(AssegnoEuro) as CAE  from CassettoTmp"))
{
    m_dm.SetScreen(this);
    BuildWindow();
    FormCreate();
}

TFrmStubDesk::~TFrmStubDesk()
{
    m_dm.SetScreen(nullptr);
}

void TFrmStubDesk::BuildWindow()
{
    QWidget *central = body();
    auto *layout = new QVBoxLayout(central);

    auto *Panel3 = new QLabel(QStringLiteral("INCASSO CON C/C POSTALE"), central);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setStyleSheet(QStringLiteral("background: #2E6D9C; color: yellow; font-size: 16pt;"
                                         " font-weight: bold; padding: 4px;"));
    layout->addWidget(Panel3);

    auto *header = new QFrame(central);
    header->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(header);
    LbNumero = new QLabel(header);
    LbData = new QLabel(header);
    for (QLabel *l : {LbNumero, LbData}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold; font-size: 12pt;"));
        l->setMinimumWidth(90);
    }
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(caption(QStringLiteral("REG. NR."), header));
    numberRow->addWidget(LbNumero);
    numberRow->addWidget(caption(QStringLiteral("DEL"), header));
    numberRow->addWidget(LbData);
    numberRow->addStretch();
    numberRow->addWidget(caption(QStringLiteral("Squadratura"), header));
    edSquadratura = sunkenLabel(header);
    edSquadratura->setText(QStringLiteral("0"));
    edSquadratura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    numberRow->addWidget(edSquadratura);
    grid->addLayout(numberRow, 0, 0, 1, 3);

    DbCM = box(m_dm.TbMovimentiTmp, QStringLiteral("CausaleMastrino"), header);
    DbCM->setFixedWidth(70);
    auto *reasonLabel = caption(QStringLiteral("&Causale del Mastrino"), header);
    reasonLabel->setBuddy(DbCM);
    edCM = new Edit(header);
    edCM->setReadOnly(true);
    edCM->setTabStop(false);
    grid->addWidget(reasonLabel, 1, 0);
    grid->addWidget(DbCM, 1, 1);
    grid->addWidget(edCM, 1, 2);

    datatitoli = new controls::DateEdit(header);
    datatitoli->setFixedWidth(110);
    datatitoli->setFocusColors(QColor(QStringLiteral("aqua")), QColor());
    QPalette resting = datatitoli->palette();
    resting.setColor(QPalette::Base, QColor(QStringLiteral("silver")));
    datatitoli->setPalette(resting);
    grid->addWidget(caption(QStringLiteral("Data Incasso"), header), 2, 0);
    grid->addWidget(datatitoli, 2, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(header);

    // Policy grid: the payer, the policy number and the total of its bills.
    layout->addWidget(caption(QStringLiteral("POLIZZE"), central));
    auto *titles = new QHBoxLayout;
    const QList<std::pair<QString, int>> heads{{QStringLiteral("Contraente"), 300},
                                               {QStringLiteral("Polizza"), 110},
                                               {QStringLiteral("Importo"), 130}};
    for (const auto &[text, width] : heads) {
        QLabel *l = caption(text, central);
        l->setFixedWidth(width);
        l->setAlignment(Qt::AlignCenter);
        titles->addWidget(l);
    }
    titles->addStretch();
    layout->addLayout(titles);

    GrigliaPolizze = new controls::RecordGrid(central);
    GrigliaPolizze->setTable(&m_dm.TbPolizzeTmp);
    GrigliaPolizze->setAllowInsert(false);
    GrigliaPolizze->setVisibleRows(8);
    GrigliaPolizze->setRowHeight(30);
    QWidget *row = GrigliaPolizze->rowPanel();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    DBEditN3 = box(m_dm.TbPolizzeTmp, QStringLiteral("Descrizione"), row);
    DBEditN6 = box(m_dm.TbPolizzeTmp, QStringLiteral("Polizza"), row);
    DBEditN6->setSelectAllOnEntry(false);
    DBEditN7 = box(m_dm.TbPolizzeTmp, QStringLiteral("Importo"), row, false);
    DBEditN7->setReadOnly(true);
    DBEditN7->setTabStop(false);
    DBEditN7->setAlignment(Qt::AlignRight);
    const QList<std::pair<DbEdit *, int>> widths{{DBEditN3, 300}, {DBEditN6, 110}, {DBEditN7, 130}};
    for (const auto &[e, width] : widths) {
        e->setFixedWidth(width);
        rowLayout->addWidget(e);
    }
    rowLayout->addWidget(new QLabel(QStringLiteral("€"), row));
    rowLayout->addStretch();
    layout->addWidget(GrigliaPolizze);

    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(caption(QStringLiteral("Nr. Titoli"), central));
    stquante = sunkenLabel(central);
    totalRow->addWidget(stquante);
    totalRow->addWidget(caption(QStringLiteral("Totale"), central));
    stTotale = sunkenLabel(central);
    stTotale->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(stTotale);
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
    layout->addStretch();

    // Object names as the screen knows them, for the tests and for anyone inspecting the window.
    const QList<std::pair<QWidget *, const char *>> names{{Panel3, "Panel3"},
                                                          {LbNumero, "LbNumero"},
                                                          {LbData, "LbData"},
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
    GrigliaPolizze->onKeyDown = [this](QKeyEvent *key) { return GrigliaPolizzeKeyDown(key); };
    DBEditN6->installEventFilter(this);
    TF8->installEventFilter(this);
}

bool TFrmStubDesk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == DBEditN6)
            return DBEditN6KeyPress(key);
        if (watched == TF8)
            return GrigliaPolizzeKeyDown(key);
    }
    return suite::MainFrame::eventFilter(watched, event);
}

void TFrmStubDesk::FormCreate()
{
    const suite::AgencyHeader &agency = this->agency();
    m_accountingLinkOn = agency.accountingLinkOn;
    m_euroRate = agency.euroRate;
    m_cashDesk = agency.cashDesk;
    m_dm.PrepareWorkTables();
    EnterEntryMode();
}

void TFrmStubDesk::EnterEntryMode()
{
    Legenda->setText(EntryLegend);
}

// --- PostalScreen ----------------------------------------------------------------------------

void TFrmStubDesk::ShowRegistration(const QString &number, const QDate &date)
{
    LbNumero->setText(number);
    LbData->setText(formatShortDate(date));
}

QString TFrmStubDesk::NumberText() const
{
    return LbNumero->text();
}
QDate TFrmStubDesk::DateShown() const
{
    return parseShortDate(LbData->text());
}
QDate TFrmStubDesk::CollectionDate() const
{
    return datatitoli->date();
}
QString TFrmStubDesk::PolicyNumberText() const
{
    return DBEditN6->text();
}

void TFrmStubDesk::FocusPolicyNumber()
{
    DBEditN6->setFocus(Qt::OtherFocusReason);
}

void TFrmStubDesk::ShowBillTotals(const QString &count, const QString &total)
{
    stquante->setText(count);
    stTotale->setText(total);
}

double TFrmStubDesk::ComputeSquaring()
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

// --- reason and collection date --------------------------------------------------------------

void TFrmStubDesk::DbCMEnter()
{
    m_dm.TbMovimentiTmp.open();
    m_dm.TbMovimentiTmp.edit(); // on an empty header table this starts a registration
}

// The postal reason is the only one: an empty box takes it, anything else is wiped.
void TFrmStubDesk::DbCMExit()
{
    Table &header = m_dm.TbMovimentiTmp;
    const QString code = DbCM->text().trimmed();
    if (code.isEmpty()) {
        header.setValue(QStringLiteral("CausaleMastrino"), PostalReason);
        edCM->setText(m_dm.ReasonDescription(PostalReason));
    } else if (code != PostalReason) {
        header.setValue(QStringLiteral("CausaleMastrino"), QString());
        DbCM->setFocus(Qt::OtherFocusReason);
    }
}

void TFrmStubDesk::datatitoliEnter()
{
    datatitoli->setDate(DateShown());
}

// An impossible date is told in a message box: the completion waits until the focus has settled.
void TFrmStubDesk::datatitoliExit()
{
    FocusEvents::afterFocusChange(this, [this] {
        datatitoli->setDate(suite::CompleteDate(datatitoli->text()));
        if (!GrigliaPolizze->isAncestorOf(QApplication::focusWidget()))
            GrigliaPolizze->setFocus(Qt::OtherFocusReason);
    });
}

// --- policy grid -----------------------------------------------------------------------------

void TFrmStubDesk::GrigliaPolizzeEnter()
{
    EnterEntryMode();
    Table &policies = m_dm.TbPolizzeTmp;
    policies.open();
    if (policies.isEmpty())
        policies.append();
    else
        policies.edit();
    if (QApplication::focusWidget() != DBEditN3)
        DBEditN3->setFocus(Qt::OtherFocusReason);
}

// A stored policy with its bills is complete: reaching its payer box posts it.
bool TFrmStubDesk::PolicyStored()
{
    Table &policies = m_dm.TbPolizzeTmp;
    return policies.isOpen() && policies.recordCount() > 0 &&
           m_dm.PolicyBillCount(policies.fieldByName(QStringLiteral("Polizza")).asString()) > 0;
}

void TFrmStubDesk::DBEditN3Enter()
{
    Table &policies = m_dm.TbPolizzeTmp;
    policies.open();
    if (!policies.isEditing())
        policies.edit();
    if (!PolicyStored() || m_postingQueued)
        return;
    // The posting opens windows of its own: it runs once the focus has settled.
    m_postingQueued = true;
    FocusEvents::afterFocusChange(this, [this] {
        m_postingQueued = false;
        // A window opened meanwhile (F3 reopening the bills) owns the work tables until it closes.
        if (PolicyStored() && !QApplication::activeModalWidget())
            RegisterPostalSlip();
    });
}

bool TFrmStubDesk::DBEditN6KeyPress(QKeyEvent *key)
{
    if (!controls::TypesCharacter(*key))
        return false;
    const QString policy = m_dm.TbPolizzeTmp.fieldByName(QStringLiteral("Polizza")).asString();
    if (!policy.isEmpty() && m_dm.PolicyBillCount(policy) > 0) {
        suite::ShowWarning(
            QStringLiteral("Le funzioni possibili sono F3 Modifica Riga e F5 Cancella Riga"));
        return true;
    }
    return controls::AmountKeyPress(*DBEditN6, *key);
}

bool TFrmStubDesk::GrigliaPolizzeKeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        AbandonRegistration();
        return true;
    case Qt::Key_F5:
        DeletePolicyRow();
        return true;
    case Qt::Key_F3:
        ModifyPolicyRow();
        return true;
    case Qt::Key_F2:
        ListClosed = true;
        m_dm.TbPolizzeTmp.cancel();
        return true;
    default:
        return false;
    }
}

void TFrmStubDesk::AbandonRegistration()
{
    m_dm.EmptyRegistrationTables();
    Table &header = m_dm.TbMovimentiTmp;
    header.close();
    header.emptyTable();
    header.open();
    header.append();
    edCM->clear();
    // The totals of the registration thrown away are no longer true.
    stquante->clear();
    stTotale->clear();
    DbCM->setFocus(Qt::OtherFocusReason);
}

void TFrmStubDesk::DeletePolicyRow()
{
    m_dm.DeleteCurrentPolicy();
    m_dm.TbPolizzeTmp.append();
    DBEditN3->setFocus(Qt::OtherFocusReason);
}

void TFrmStubDesk::ModifyPolicyRow()
{
    Table &policies = m_dm.TbPolizzeTmp;
    if (!policies.isOpen() || policies.state() == Table::State::Insert ||
        DBEditN6->text().trimmed().isEmpty())
        return;
    ModifyingRow = true;
    try {
        policies.edit();
        policies.post(); // reopens the premium-bill window on the policy's bills
    } catch (...) {
        ModifyingRow = false;
        throw;
    }
    ModifyingRow = false;
    if (QApplication::focusWidget() == DBEditN3)
        DBEditN3Enter(); // already there: the posting follows all the same
    else
        DBEditN3->setFocus(Qt::OtherFocusReason);
}

// The settlement of this program is always one transfer onto the postal account, for the bills
// less the advances; then the registration is posted.
void TFrmStubDesk::RegisterPostalSlip()
{
    Table &transfers = m_dm.TbFinanziarioTmp;
    // A transfer left by a posting that failed is not counted twice.
    transfers.close();
    transfers.emptyTable();
    Squaring = ComputeSquaring();
    const double total = m_dm.RegistrationTotal;
    transfers.open();
    transfers.append();
    transfers.setValue(QStringLiteral("ABICAB"), PostalAbiCab);
    const std::optional<QString> account = m_dm.PostalAccountNumber();
    if (!account) {
        transfers.cancel();
        suite::ShowWarning(QStringLiteral("Non risulta nessun C/C Postale nell'archivio Banche!!!\n"
                                          "Operazione abortita!!!"));
        close(); // the program ends
        return;
    }
    transfers.setValue(QStringLiteral("NumeroCC"), *account);
    transfers.setValue(QStringLiteral("ContanteEuro"), Squaring);
    transfers.post();
    m_dm.PostRegistration(total);
    datatitoli->clear();
    stquante->clear();
    stTotale->clear();
    DbCM->setFocus(Qt::OtherFocusReason);
}

} // namespace desk::postal
