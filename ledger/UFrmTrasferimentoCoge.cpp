#include "UFrmTrasferimentoCoge.h"

#include "UDMCoge.h"
#include "URPCN.h"
#include "URicercaCausaliCoge.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/frame/MessageBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace desk::ledger {

using controls::DbEdit;
using controls::Edit;
using controls::FocusEvents;
using store::Table;

namespace {

const QString ReasonHelp = QStringLiteral("Con <F4> attiva ricerca Causali");
const QString AccountHelp = QStringLiteral("Con <F4> attiva ricerca Piano dei Conti");
const QString RoundingHelp = QStringLiteral("s = saldo, a = abbuono, vuoto: non significativo");

// Wide enough for chars characters of the box's font.
void fitWidth(QWidget *box, int chars)
{
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 12);
}

QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return layout;
}

} // namespace

QString TFrmTrasferimentoCoge::AccountBoxes::joined() const
{
    return mastro->text() + conto->text() + sottoconto->text();
}

TFrmTrasferimentoCoge::TFrmTrasferimentoCoge(TDmCoge &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Aggancio Contabile"));
    setFixedSize(786, 326);
    move(1, 202);
    buildControls();
}

DbEdit *TFrmTrasferimentoCoge::boundBox(const QString &name, const QString &field)
{
    auto *box = new DbEdit(this);
    box->setObjectName(name);
    box->bind(&m_dm.TbCogeTmp, field);
    return box;
}

Edit *TFrmTrasferimentoCoge::codeBox(const QString &name, int maxLength)
{
    auto *box = new Edit(this);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setIntegerEntry(true);
    fitWidth(box, maxLength);
    return box;
}

void TFrmTrasferimentoCoge::buildControls()
{
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    const auto description = [this](const QString &name) {
        auto *box = new Edit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setTabStop(false);
        return box;
    };

    dbCau = boundBox(QStringLiteral("dbCau"), QStringLiteral("Causale"));
    DBDESCAU = boundBox(QStringLiteral("DBDESCAU"), QStringLiteral("DescrizioneCausale"));
    dbDesAggiuntiva =
        boundBox(QStringLiteral("dbDesAggiuntiva"), QStringLiteral("DescrizioneAggiuntiva"));
    for (Edit *box : {static_cast<Edit *>(dbCau), static_cast<Edit *>(DBDESCAU),
                      static_cast<Edit *>(dbDesAggiuntiva)})
        box->setUpperCase(true);
    dbDAP = boundBox(QStringLiteral("dbDAP"), QStringLiteral("DaAvConto"));
    m_partita = {codeBox(QStringLiteral("edMastroP"), 2), codeBox(QStringLiteral("EdContoP"), 2),
                 codeBox(QStringLiteral("edScontoP"), 4), description(QStringLiteral("edDesP")),
                 false};
    dbDAC = boundBox(QStringLiteral("dbDAC"), QStringLiteral("DaAvContropartita"));
    m_contropartita = {
        codeBox(QStringLiteral("edMastroC"), 2), codeBox(QStringLiteral("edContoC"), 2),
        codeBox(QStringLiteral("edScontoC"), 4), description(QStringLiteral("edDesC")), true};
    dbEntrata = boundBox(QStringLiteral("dbEntrata"), QStringLiteral("ImportoEntrata"));
    dbUscita = boundBox(QStringLiteral("dbUscita"), QStringLiteral("ImportoUscita"));
    dbvarie = boundBox(QStringLiteral("dbvarie"), QStringLiteral("Varie"));
    dbAbbuono = boundBox(QStringLiteral("dbAbbuono"), QStringLiteral("Abbuono"));
    dbdoc = boundBox(QStringLiteral("dbdoc"), QStringLiteral("NumeroDocumento"));
    dbdatadoc = new controls::DateEdit(this);
    dbdatadoc->setObjectName(QStringLiteral("dbdatadoc"));
    dbdatadoc->bind(&m_dm.TbCogeTmp, QStringLiteral("DataDocumento"));
    dbdatadoc->setCalendarButton(true);
    dbRif = boundBox(QStringLiteral("dbRif"), QStringLiteral("Riferimento"));
    dbAnno = boundBox(QStringLiteral("dbAnno"), QStringLiteral("Anno"));

    fitWidth(dbCau, 3);
    DBDESCAU->setFixedWidth(300);
    dbDesAggiuntiva->setFixedWidth(160);
    fitWidth(dbDAP, 1);
    fitWidth(dbDAC, 1);
    m_partita.description->setFixedWidth(330);
    m_contropartita.description->setFixedWidth(330);
    for (QWidget *box : {dbEntrata, dbUscita, dbvarie, dbdoc, dbRif})
        box->setFixedWidth(110);
    fitWidth(dbAbbuono, 1);
    dbdatadoc->setFixedWidth(120);
    fitWidth(dbAnno, 4);

    auto *title = label(QStringLiteral("AGGANCIO CONTABILE"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    const auto accountColumn = [&](const QString &caption, DbEdit *letter,
                                   const AccountBoxes &side) {
        auto *column = new QVBoxLayout;
        column->addWidget(label(caption));
        column->addLayout(
            row({letter, label(QStringLiteral("(d/a)")), label(QStringLiteral("Codice")),
                 side.mastro, side.conto, side.sottoconto}));
        column->addWidget(side.description);
        return column;
    };
    auto *accounts = new QHBoxLayout;
    accounts->addLayout(accountColumn(QStringLiteral("PARTITA"), dbDAP, m_partita));
    accounts->addLayout(accountColumn(QStringLiteral("CONTROPARTITA"), dbDAC, m_contropartita));

    lg = label(QString());
    lg->setObjectName(QStringLiteral("lg"));
    QSizePolicy keepPlace = lg->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    lg->setSizePolicy(keepPlace);
    lg->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(row({label(QStringLiteral("Causale di Contabilità")), dbCau,
                           label(QStringLiteral("Descrizione")), DBDESCAU}));
    layout->addLayout(row({label(QStringLiteral("Descrizione aggiuntiva")), dbDesAggiuntiva}));
    layout->addLayout(accounts);
    layout->addWidget(label(QStringLiteral("IMPORTI DELL'OPERAZIONE")));
    layout->addLayout(
        row({label(QStringLiteral("Entrata")), dbEntrata, label(QStringLiteral("Uscita")), dbUscita,
             label(QStringLiteral("Varie")), dbvarie, label(QStringLiteral("Abbuono (s/a)")),
             dbAbbuono}));
    layout->addLayout(row(
        {label(QStringLiteral("N. Documento")), dbdoc, label(QStringLiteral("Data")), dbdatadoc,
         label(QStringLiteral("N. Riferimento")), dbRif, label(QStringLiteral("Anno")), dbAnno}));
    layout->addWidget(lg);
    layout->addWidget(label(
        QStringLiteral("FUNZIONI: <F2> Fine inserimento  <F5> Pulizia campi  <ESC> Abbandona")));

    // The search hint floats over the window, below the box being entered.
    htCau = label(QStringLiteral("Digita F4 per attivare la ricerca"));
    htCau->setObjectName(QStringLiteral("htCau"));
    htCau->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    htCau->setAutoFillBackground(true);
    QPalette hintColours = htCau->palette();
    hintColours.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    htCau->setPalette(hintColours);
    htCau->adjustSize();
    htCau->hide();

    const QList<QWidget *> entryOrder{dbCau,
                                      DBDESCAU,
                                      dbDesAggiuntiva,
                                      dbDAP,
                                      m_partita.mastro,
                                      m_partita.conto,
                                      m_partita.sottoconto,
                                      dbDAC,
                                      m_contropartita.mastro,
                                      m_contropartita.conto,
                                      m_contropartita.sottoconto,
                                      dbEntrata,
                                      dbUscita,
                                      dbvarie,
                                      dbAbbuono,
                                      dbdoc,
                                      dbdatadoc,
                                      dbRif,
                                      dbAnno};
    for (int i = 0; i < entryOrder.size(); ++i) {
        if (i > 0)
            setTabOrder(entryOrder[i - 1], entryOrder[i]);
        FocusEvents::enterMovesOn(entryOrder[i]);
        // After the Enter filter, so this one sees the keys first.
        entryOrder[i]->installEventFilter(this);
    }

    FocusEvents::onEnter(dbCau, [this] { dbCauEnter(); });
    FocusEvents::onExit(dbCau, [this] { dbCauExit(); });
    wireCodeBoxes(m_partita);
    wireCodeBoxes(m_contropartita);
    FocusEvents::onEnter(dbAbbuono, [this] { dbAbbuonoEnter(); });
}

void TFrmTrasferimentoCoge::wireCodeBoxes(AccountBoxes &side)
{
    for (Edit *box : {side.mastro, side.conto, side.sottoconto}) {
        FocusEvents::onEnter(box, [this, box] { edMastroPEnter(box); });
        if (side.contropartita)
            FocusEvents::onExit(box, [this] { edMastroCExit(); });
        else
            FocusEvents::onExit(box, [this] { edMastroPExit(); });
    }
}

const TFrmTrasferimentoCoge::AccountBoxes *TFrmTrasferimentoCoge::sideOf(const QObject *box) const
{
    for (const AccountBoxes *side : {&m_partita, &m_contropartita})
        if (box == side->mastro || box == side->conto || box == side->sottoconto)
            return side;
    return nullptr;
}

void TFrmTrasferimentoCoge::EnterLedgerEntry(int cassa, int numeroRegistrazione,
                                             const QDate &dataRegistrazione, double entrata,
                                             double uscita, const QString &agente)
{
    AgentCode = agente;
    Table &entry = m_dm.TbCogeTmp;
    entry.append();
    entry.setValue(QStringLiteral("Cassa"), cassa);
    entry.setValue(QStringLiteral("NumeroRegistrazione"), numeroRegistrazione);
    entry.setValue(QStringLiteral("DataRegistrazione"), dataRegistrazione);
    entry.setValue(QStringLiteral("ImportoEntrata"), entrata);
    entry.setValue(QStringLiteral("ImportoUscita"), uscita);
    entry.setValue(QStringLiteral("Flag"), 0);
    entry.setValue(QStringLiteral("DataDocumento"), dataRegistrazione);
    dbCau->setFocus();
    exec();
}

// --- keys ------------------------------------------------------------------------------------

bool TFrmTrasferimentoCoge::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
        if (watched == dbCau) {
            dbCauKeyDown();
            return true;
        }
        if (sideOf(watched)) {
            edMastroPKeyDown(watched);
            return true;
        }
    }
    if (FormKeyDown(key))
        return true;
    if (watched == dbDAP || watched == dbDAC)
        return dbDAPKeyPress(watched, key);
    return false;
}

void TFrmTrasferimentoCoge::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

bool TFrmTrasferimentoCoge::FormKeyDown(QKeyEvent *event)
{
    if (event->modifiers() != Qt::NoModifier)
        return false;
    Table &entry = m_dm.TbCogeTmp;
    switch (event->key()) {
    case Qt::Key_Escape:
        entry.cancel();
        QDialog::done(Rejected);
        return true;
    case Qt::Key_F2:
        // The box being typed in has not been left yet: its text counts.
        if (auto *box = qobject_cast<DbEdit *>(focusWidget()))
            box->commit();
        if (entry.fieldByName(QStringLiteral("Causale")).asString().isEmpty()) {
            suite::ShowMessage(QStringLiteral("Manca la causale!"));
            dbCau->setFocus();
        } else if (AskConfirmation(QStringLiteral("Confermi la registrazione?"))) {
            m_dm.PostLedgerEntry();
            QDialog::done(Accepted);
        }
        return true;
    case Qt::Key_F5:
        ClearEntry();
        return true;
    default:
        return false;
    }
}

void TFrmTrasferimentoCoge::ClearEntry()
{
    // The focus goes first, so a code box being left writes its account before the clearing;
    // the contropartita thus keeps its value whichever box the operator was in.
    dbCau->setFocus();
    Table &entry = m_dm.TbCogeTmp;
    for (const char *field : {"Conto", "NumeroDocumento", "DataDocumento", "Riferimento", "Causale",
                              "DescrizioneCausale", "DescrizioneAggiuntiva", "DaAvConto",
                              "DaAvContropartita", "Abbuono"})
        entry.fieldByName(QLatin1String(field)).clear();
    for (const AccountBoxes *side : {&m_partita, &m_contropartita})
        for (Edit *box : {side->mastro, side->conto, side->sottoconto, side->description})
            box->clear();
}

bool TFrmTrasferimentoCoge::dbDAPKeyPress(QObject *box, QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false; // backspace and Enter go on
    const QChar c = typed.at(0);
    if (c == QLatin1Char('a') || c == QLatin1Char('d'))
        return false;
    if (c == QLatin1Char('A') || c == QLatin1Char('D')) {
        QKeyEvent lower(QEvent::KeyPress, event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        QString(c.toLower()));
        QCoreApplication::sendEvent(box, &lower);
    }
    return true;
}

void TFrmTrasferimentoCoge::dbCauKeyDown()
{
    htCau->hide();
    TFrmRCau search(m_dm, this);
    placeSearch(&search, y(), height());
    search.exec();
}

void TFrmTrasferimentoCoge::edMastroPKeyDown(QObject *box)
{
    htCau->hide();
    const AccountBoxes &side = *sideOf(box);
    TFrmRPCN search(m_dm, this);
    search.ForContropartita = side.contropartita;
    placeSearch(&search, y(), height());
    search.AccountFilter = {store::textAtLeast(QStringLiteral("Mastro"), side.mastro->text())};
    if (box == side.conto)
        search.AccountFilter << store::textAtLeast(QStringLiteral("Conto"), side.conto->text());
    else if (box == side.sottoconto)
        search.AccountFilter << store::textAtLeast(QStringLiteral("Conto"),
                                                   side.conto->text() + side.sottoconto->text());
    search.exec();
    const Table &entry = m_dm.TbCogeTmp;
    ShowAccounts(entry.value(QStringLiteral("Conto")).toString(),
                 entry.value(QStringLiteral("Contropartita")).toString());
}

void TFrmTrasferimentoCoge::placeSearch(QDialog *search, int top, int height)
{
    search->move(search->x(), top);
    search->resize(search->width(), height);
}

// --- focus -----------------------------------------------------------------------------------

void TFrmTrasferimentoCoge::dbCauEnter()
{
    ShowSearchHint(dbCau);
    ShowLegend(ReasonHelp);
}

void TFrmTrasferimentoCoge::dbCauExit()
{
    HideLegend();
    htCau->hide();
    const Table &reason = m_dm.TbCauCoge;
    if (!m_dm.TbCauCoge.findKey({dbCau->text()})) {
        // The search opens once the focus has settled, and the operator comes back here.
        FocusEvents::afterFocusChange(this, [this] {
            if (!isVisible())
                return;
            TFrmRCau search(m_dm, this);
            placeSearch(&search, htCau->mapToGlobal(QPoint(0, 0)).y(), search.height());
            search.exec();
            dbCau->setFocus();
        });
        return;
    }
    Table &entry = m_dm.TbCogeTmp;
    entry.setValue(QStringLiteral("DescrizioneCausale"),
                   reason.value(QStringLiteral("Descrizione")));
    entry.setValue(QStringLiteral("DaAvConto"), reason.value(QStringLiteral("DaAv1")));
    entry.setValue(QStringLiteral("DaAvContropartita"), reason.value(QStringLiteral("DaAv2")));
    const QString partita = reason.value(QStringLiteral("Conto1")).toString();
    const QString &prefix = m_dm.AgentsAccountPrefix();
    entry.setValue(QStringLiteral("Conto"),
                   partita.left(4) == prefix ? prefix + AgentCode : partita);
    entry.setValue(QStringLiteral("Contropartita"), reason.value(QStringLiteral("Conto2")));
    ShowAccounts(entry.value(QStringLiteral("Conto")).toString(),
                 entry.value(QStringLiteral("Contropartita")).toString());
}

void TFrmTrasferimentoCoge::edMastroPEnter(QWidget *box)
{
    ShowSearchHint(box);
    ShowLegend(AccountHelp);
}

void TFrmTrasferimentoCoge::edMastroPExit()
{
    htCau->hide();
    HideLegend();
    m_dm.TbCogeTmp.setValue(QStringLiteral("Conto"), m_partita.joined());
    RefreshAccountDescriptions();
}

void TFrmTrasferimentoCoge::edMastroCExit()
{
    htCau->hide();
    HideLegend();
    m_dm.TbCogeTmp.setValue(QStringLiteral("Contropartita"), m_contropartita.joined());
    RefreshAccountDescriptions();
}

void TFrmTrasferimentoCoge::dbAbbuonoEnter()
{
    ShowLegend(RoundingHelp);
}

// --- display ---------------------------------------------------------------------------------

void TFrmTrasferimentoCoge::ShowSearchHint(QWidget *box)
{
    htCau->move(box->mapTo(this, QPoint(0, box->height())));
    htCau->raise();
    htCau->show();
}

void TFrmTrasferimentoCoge::ShowAccounts(const QString &conto, const QString &contropartita)
{
    for (const auto &[side, code] :
         {std::pair{&m_partita, conto}, std::pair{&m_contropartita, contropartita}}) {
        side->mastro->setText(code.mid(0, 2));
        side->conto->setText(code.mid(2, 2));
        side->sottoconto->setText(code.mid(4, 4));
    }
    RefreshAccountDescriptions();
}

void TFrmTrasferimentoCoge::RefreshAccountDescriptions()
{
    for (const AccountBoxes *side : {&m_partita, &m_contropartita})
        side->description->setText(m_dm.AccountDescription(
            true, side->mastro->text(), side->conto->text() + side->sottoconto->text()));
}

void TFrmTrasferimentoCoge::ShowLegend(const QString &text)
{
    lg->setText(text);
    lg->show();
}

void TFrmTrasferimentoCoge::HideLegend()
{
    lg->hide();
}

bool TFrmTrasferimentoCoge::AskConfirmation(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Aggancio contabile"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// ---------------------------------------------------------------------------------------------

void LinkLedgerEntry(int cassa, int numeroRegistrazione, const QDate &dataRegistrazione,
                     double entrata, double uscita, const QString &agente)
{
    try {
        TDmCoge dataModule;
        TFrmTrasferimentoCoge screen(dataModule, QApplication::activeWindow());
        screen.EnterLedgerEntry(cassa, numeroRegistrazione, dataRegistrazione, entrata, uscita,
                                agente);
    } catch (...) {
        suite::ShowCurrentException();
    }
}

} // namespace desk::ledger
