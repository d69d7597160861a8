#include "UFrmDST.h"

#include "SettlementHost.h"
#include "SettlementRules.h"
#include "UFrmGCF.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/DbEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/RecordGrid.h"
#include "runtime/frame/DateCompletion.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Database.h"
#include "runtime/suite/Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace desk::settlement {

using controls::DateEdit;
using controls::DbEdit;
using controls::AmountKeyPress;
using controls::FocusEvents;
using controls::KeyFilter;
using controls::TypesCharacter;
using store::Table;

namespace {

TFrmDSTdaColonne *openList = nullptr;

const QString AbiHelp = QStringLiteral("ABI della Banca trassata");
const QString ReaderPrompt = QStringLiteral("Inserire documento nel Lettore!");

QLabel *label(const QString &text, QWidget *parent, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

bool isKey(const QKeyEvent &key, Qt::Key code)
{
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TFrmDSTdaColonne::TFrmDSTdaColonne(SettlementHost &host, TFrmGCF &transfer)
    : GuardedDialog(&transfer), m_host(host), m_transfer(transfer),
      TbAgenzia(store::FondoDat, QStringLiteral("IntestazioneAgenzia.DB")),
      QAssegniTmp(store::FondoDatLocale, QStringLiteral("Select Sum(ImportoLire) as LireAssegni, "
                                                        "Sum(ImportoEuro) as EuroAssegni ") +
                                             QStringLiteral("From AssegniTmp"))
{
    setWindowTitle(QStringLiteral("Distinta Assegni"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(transfer.width(), 385);
    move(0, transfer.y() + transfer.TotalLabelTop() + 10);

    buildGrid();

    auto *keys = label(QStringLiteral("<F2> Fine distinta assegni    <ESC> Abbandona"), this,
                       {8, 300, 500, 22});
    keys->setObjectName(QStringLiteral("stFunzioni"));
    keys->setTextFormat(Qt::PlainText);
    Legenda = label(QStringLiteral("legenda"), this, {8, 330, width() - 16, 22});
    Legenda->setObjectName(QStringLiteral("Legenda"));
    Legenda->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stAttenzione = label(QStringLiteral("ATTENZIONE!!! Totale Assegni > Totale Colonne"), this,
                         {8, 270, width() - 16, 24});
    stAttenzione->setObjectName(QStringLiteral("stAttenzione"));
    stAttenzione->setAlignment(Qt::AlignCenter);
    stAttenzione->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    stAttenzione->hide();

    Timer1.setInterval(400);
    connect(&Timer1, &QTimer::timeout, this,
            [this] { stAttenzione->setVisible(!stAttenzione->isVisible()); });
    connect(&lacom, &ChequeReader::recordRead, this, &TFrmDSTdaColonne::ParseReaderRecord);
    // Queued: an error of reception is told from inside the port's own notification.
    connect(
        &lacom, &ChequeReader::errorOccurred, this,
        [](const QString &message) { suite::ShowStandardError(message); }, Qt::QueuedConnection);
    // Told where the reader's prompt blinks: the operator, at the reader, goes on without a key.
    connect(&lacom, &ChequeReader::recordDropped, this, [this](const QString &message) {
        if (Reading)
            stAttenzione->setText(message);
    });

    openList = this;
}

TFrmDSTdaColonne::~TFrmDSTdaColonne()
{
    if (openList == this)
        openList = nullptr;
}

TFrmDSTdaColonne *TFrmDSTdaColonne::Current()
{
    return openList;
}

void TFrmDSTdaColonne::buildGrid()
{
    const int top = 40;
    label(QStringLiteral("Importo in Euro"), this, {26, top - 34, 110, 16});
    label(QStringLiteral("Importo in Lire"), this, {156, top - 34, 110, 16});
    label(QStringLiteral("Tipo"), this, {272, top - 34, 30, 16});
    label(QStringLiteral("Data"), this, {302, top - 34, 90, 16});
    label(QStringLiteral("ABI"), this, {398, top - 34, 50, 16});
    label(QStringLiteral("Descrizione della Banca Trassata"), this, {454, top - 34, 330, 16});
    label(QStringLiteral("Nr. Assegno"), this, {26, top - 18, 120, 16});
    label(QStringLiteral("CAB"), this, {152, top - 18, 60, 16});
    label(QStringLiteral("Sportello Filiale"), this, {218, top - 18, 330, 16});

    GrigliaPGM = new controls::RecordGrid(this);
    GrigliaPGM->setObjectName(QStringLiteral("GrigliaPGM"));
    GrigliaPGM->setRowHeight(52);
    GrigliaPGM->setVisibleRows(4);
    GrigliaPGM->setGeometry(8, top, width() - 16, GrigliaPGM->sizeHint().height());
    QWidget *row = GrigliaPGM->rowPanel();

    // Created in tab order: amounts, type, date, ABI, cheque number, CAB; the names are skipped.
    label(QStringLiteral("€"), row, {4, 2, 12, 22});
    DBEditN5 = box(new DbEdit(row), "DBEditN5", QStringLiteral("ImportoEuro"), {18, 2, 110, 22});
    label(QStringLiteral("L."), row, {134, 2, 14, 22});
    DBEditN3 = box(new DbEdit(row), "DBEditN3", QStringLiteral("ImportoLire"), {148, 2, 110, 22});
    dbTipo = box(new DbEdit(row), "dbTipo", QStringLiteral("TipoPagamento"), {264, 2, 26, 22});
    DBDateEdit1 = static_cast<DateEdit *>(
        box(new DateEdit(row), "DBDateEdit1", QStringLiteral("DataAssegno"), {294, 2, 96, 22}));
    DBEditN2 = box(new DbEdit(row), "DBEditN2", QStringLiteral("ABI"), {396, 2, 52, 22});
    DBEditN4 = box(new DbEdit(row), "DBEditN4", QStringLiteral("Banca"), {454, 2, 330, 22});
    DBEditN6 = box(new DbEdit(row), "DBEditN6", QStringLiteral("NumeroAssegno"), {18, 27, 126, 22});
    DBEditN7 = box(new DbEdit(row), "DBEditN7", QStringLiteral("CAB"), {150, 27, 62, 22});
    DBEditN8 = box(new DbEdit(row), "DBEditN8", QStringLiteral("Filiale"), {218, 27, 330, 22});
    for (DbEdit *amount : {DBEditN5, DBEditN3}) {
        amount->setAlignment(Qt::AlignRight);
        KeyFilter::install(amount,
                           [amount](QKeyEvent &key) { return AmountKeyPress(*amount, key); });
    }
    for (DbEdit *name : {DBEditN4, DBEditN8}) {
        name->setReadOnly(true);
        name->setTabStop(false);
    }
    // While a cheque is being read its identification comes from the reader only.
    for (DbEdit *code : {DBEditN2, DBEditN6, DBEditN7})
        KeyFilter::install(code, [this](QKeyEvent &key) { return Reading && TypesCharacter(key); });
    GrigliaPGM->setTable(&m_host.Tables().cheques);

    FocusEvents::onEnter(GrigliaPGM, [this] { GrigliaPGMEnter(); });
    FocusEvents::onEnter(DBEditN5, [this] {
        if (m_host.Tables().cheques.state() == Table::State::Browse)
            m_host.Tables().cheques.edit();
        Legenda->setText(QStringLiteral("Importo dell'assegno in €uro"));
    });
    FocusEvents::onExit(DBEditN5, [this] { DBEditN5Exit(); });
    help(DBEditN3, QStringLiteral(" Importo dell'assegno in Lire"));
    FocusEvents::onExit(DBEditN3, [this] { DBEditN3Exit(); });
    help(dbTipo, QStringLiteral("Tipo assegno: B = Bancario, C = Circolare, V = Vaglia"));
    FocusEvents::onExit(dbTipo, [this] { dbTipoExit(); });
    help(DBDateEdit1, QStringLiteral("Data di emissione"));
    DBDateEdit1->setCompletedByScreen(true);
    FocusEvents::onExit(DBDateEdit1, [this] { DBDateEdit1Exit(); });
    FocusEvents::onEnter(DBEditN2, [this] { ShowAbiHelp(); });
    FocusEvents::onExit(DBEditN2, [this] { DBEditN2Exit(); });
    help(DBEditN6, QStringLiteral("Numero dell'assegno"));
    help(DBEditN7, QStringLiteral("CAB della Banca trassata"));

    GrigliaPGM->onKeyDown = [this](QKeyEvent *key) { return GrigliaPGMKeyDown(*key); };
    GrigliaPGM->onKeyUp = [this](QKeyEvent *) { ShiftHeld = false; };
}

DbEdit *TFrmDSTdaColonne::box(DbEdit *edit, const char *name, const QString &field,
                              const QRect &place)
{
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setUpperCase(true);
    edit->bind(&m_host.Tables().cheques, field);
    return edit;
}

void TFrmDSTdaColonne::ShowAbiHelp()
{
    Legenda->setText(Reading ? QStringLiteral("Lettura in corso (ESC = Annulla lettura)")
                             : AbiHelp);
}

void TFrmDSTdaColonne::help(QWidget *box, const QString &text)
{
    FocusEvents::onEnter(box, [this, text] { Legenda->setText(text); });
}

// --- entry and totals ------------------------------------------------------------------------

void TFrmDSTdaColonne::ShowChequeList(double remaining)
{
    Remaining = remaining;
    Table &cheques = m_host.Tables().cheques;
    cheques.open();
    cheques.append();
    TbAgenzia.open();
    ReaderEnabled =
        TbAgenzia.value(QStringLiteral("FlagLettore")).toString() == QLatin1String("SI");
    if (ReaderEnabled)
        m_port = TbAgenzia.value(QStringLiteral("PortaCom")).toInt();
    TbAgenzia.close();
    exec(); // the Euro box is the first in tab order
}

void TFrmDSTdaColonne::UpdateChequeTotals()
{
    QAssegniTmp.open();
    Table &drawer = m_host.Tables().drawer;
    drawer.open();
    drawer.edit();
    drawer.setValue(QStringLiteral("AssegnoLire"),
                    QAssegniTmp.number(QStringLiteral("LireAssegni")));
    drawer.setValue(QStringLiteral("AssegnoEuro"),
                    QAssegniTmp.number(QStringLiteral("EuroAssegni")));
    drawer.post();
    QAssegniTmp.close();
}

void TFrmDSTdaColonne::ShowOverpayment(bool shown)
{
    stAttenzione->setVisible(shown);
    if (shown)
        Timer1.start();
    else
        Timer1.stop();
}

// --- row handlers ----------------------------------------------------------------------------

void TFrmDSTdaColonne::GrigliaPGMEnter()
{
    m_host.Tables().cheques.edit();
    DBEditN5->setFocus(Qt::OtherFocusReason);
}

// A cheque in Euro has no Lire amount and skips the Lire box; a cheque without Euro amount is
// offered in Lire.
void TFrmDSTdaColonne::DBEditN5Exit()
{
    Table &cheques = m_host.Tables().cheques;
    if (!cheques.isEditing())
        return;
    if (cheques.fieldByName(QStringLiteral("ImportoEuro")).asFloat() != 0.0) {
        cheques.setValue(QStringLiteral("ImportoLire"), 0.0);
        dbTipo->setFocus(Qt::TabFocusReason);
        return;
    }
    // Halves go to the even number of Lire.
    cheques.setValue(QStringLiteral("ImportoLire"),
                     std::nearbyint(Remaining * m_transfer.EuroRate));
}

void TFrmDSTdaColonne::DBEditN3Exit()
{
    Table &cheques = m_host.Tables().cheques;
    if (!cheques.isEditing() || cheques.fieldByName(QStringLiteral("ImportoLire")).asFloat() != 0.0)
        return;
    cheques.setValue(QStringLiteral("ImportoEuro"), Remaining);
    DBEditN5->setFocus(Qt::BacktabFocusReason);
}

void TFrmDSTdaColonne::dbTipoExit()
{
    Table &cheques = m_host.Tables().cheques;
    if (Abandoning || ShiftHeld || !cheques.isEditing())
        return;
    const QString type = cheques.value(QStringLiteral("TipoPagamento")).toString();
    if (type == QLatin1String("B") || type == QLatin1String("C") || type == QLatin1String("V"))
        return;
    if (type.isEmpty()) {
        cheques.setValue(QStringLiteral("TipoPagamento"), QStringLiteral("B"));
        return;
    }
    cheques.setValue(QStringLiteral("TipoPagamento"), QVariant());
    dbTipo->setFocus(Qt::OtherFocusReason);
}

// Completing may tell "Data non valida", and a reading may tell that the port cannot be opened:
// both once the focus has arrived where it was going.
void TFrmDSTdaColonne::DBDateEdit1Exit()
{
    if (!m_host.Tables().cheques.isEditing())
        return;
    FocusEvents::afterFocusChange(this, [this, back = ShiftHeld] { DateCompleted(back); });
}

void TFrmDSTdaColonne::DateCompleted(bool back)
{
    Table &cheques = m_host.Tables().cheques;
    if (!cheques.isEditing())
        return;
    DBDateEdit1->setDate(suite::CompleteDate(DBDateEdit1->text()));
    if (back)
        return;
    if (ReaderEnabled) {
        StartReading();
        return;
    }
    // Without reader the missing identification is marked for typing.
    const auto mark = [&cheques](const QString &field, int width) {
        if (cheques.value(field).toString().isEmpty())
            cheques.setValue(field, QString(width, QLatin1Char('!')));
    };
    mark(QStringLiteral("ABI"), 4);
    mark(QStringLiteral("CAB"), 5);
    mark(QStringLiteral("NumeroAssegno"), 10);
    DBEditN2->setFocus(Qt::TabFocusReason);
    DBEditN2->selectAll(); // typed over, as when the box is entered
}

void TFrmDSTdaColonne::DBEditN2Exit()
{
    Table &cheques = m_host.Tables().cheques;
    if (Reading || !cheques.isEditing())
        return;
    cheques.setValue(
        QStringLiteral("Banca"),
        BankName(m_host.Tables().bankRegister, cheques.value(QStringLiteral("ABI")).toString()));
}

bool TFrmDSTdaColonne::GrigliaPGMKeyDown(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Shift || (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)
        ShiftHeld = true;
    if (isKey(key, Qt::Key_F2)) {
        EndList();
        return true;
    }
    if (isKey(key, Qt::Key_Escape)) {
        if (Reading)
            CancelReading();
        else
            AbandonList();
        return true;
    }
    return false;
}

// F2: the row being typed is stored when it identifies a cheque with an amount.
void TFrmDSTdaColonne::EndList()
{
    CanClose = true;
    Table &cheques = m_host.Tables().cheques;
    if (QApplication::focusWidget() == DBDateEdit1)
        DBDateEdit1->setDate(suite::CompleteDate(DBDateEdit1->text()));
    for (DbEdit *edit : GrigliaPGM->rowPanel()->findChildren<DbEdit *>())
        edit->commit();
    cheques.edit();
    const bool cheque = !cheques.value(QStringLiteral("ABI")).toString().isEmpty() &&
                        (cheques.fieldByName(QStringLiteral("ImportoEuro")).asFloat() != 0.0 ||
                         cheques.fieldByName(QStringLiteral("ImportoLire")).asFloat() != 0.0);
    if (cheque)
        cheques.post();
    else
        cheques.cancel();
    UpdateChequeTotals();
    close();
}

// ESC: every cheque of the registration goes, also those of an earlier opening.
void TFrmDSTdaColonne::AbandonList()
{
    Abandoning = true;
    CanClose = true;
    Table &cheques = m_host.Tables().cheques;
    cheques.close();
    cheques.emptyTable();
    UpdateChequeTotals();
    m_transfer.SetChequeFlag(QStringLiteral("N"));
    close();
}

// --- reader link -----------------------------------------------------------------------------

void TFrmDSTdaColonne::StartReading()
{
    // A second start while reading keeps the warning text saved by the first.
    if (!Reading)
        SavedWarning = stAttenzione->text();
    Reading = true;
    if (DBEditN2->hasFocus())
        ShowAbiHelp();
    stAttenzione->setText(ReaderPrompt);
    if (lacom.start(m_port))
        Timer1.start();
}

void TFrmDSTdaColonne::ParseReaderRecord(const ReaderFields &fields)
{
    Table &cheques = m_host.Tables().cheques;
    cheques.setValue(QStringLiteral("NumeroAssegno"), fields.chequeNumber);
    cheques.setValue(QStringLiteral("ABI"), fields.abi);
    cheques.setValue(QStringLiteral("CAB"), fields.cab);
    cheques.setValue(QStringLiteral("Banca"), BankName(m_host.Tables().bankRegister, fields.abi));
    cheques.post();
    DBEditN5->setFocus(Qt::OtherFocusReason);
    Reading = false;
    Timer1.stop();
    stAttenzione->setText(SavedWarning);
    stAttenzione->hide();
}

void TFrmDSTdaColonne::CancelReading()
{
    Reading = false;
    lacom.cancel();
    Legenda->setText(AbiHelp);
    Timer1.stop();
    stAttenzione->setText(SavedWarning);
    stAttenzione->hide();
}

} // namespace desk::settlement
