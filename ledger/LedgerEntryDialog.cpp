#include "LedgerEntryDialog.h"

#include "AccountSearch.h"
#include "LedgerEntryData.h"
#include "LedgerReasonSearch.h"

#include "runtime/controls/DateEdit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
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

QString LedgerEntryDialog::AccountBoxes::joined() const
{
    return mastro->text() + conto->text() + sottoconto->text();
}

LedgerEntryDialog::LedgerEntryDialog(LedgerEntryData &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Aggancio Contabile"));
    setFixedSize(786, 326);
    move(1, 202);
    buildControls();
    connect(&m_dm, &LedgerEntryData::accountsChanged, this, &LedgerEntryDialog::showAccounts);
}

DbEdit *LedgerEntryDialog::boundBox(const QString &name, const QString &field)
{
    auto *box = new DbEdit(this);
    box->setObjectName(name);
    box->bind(&m_dm.entry(), field);
    return box;
}

Edit *LedgerEntryDialog::codeBox(const QString &name, int maxLength)
{
    auto *box = new Edit(this);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setIntegerEntry(true);
    fitWidth(box, maxLength);
    return box;
}

void LedgerEntryDialog::buildControls()
{
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    const auto description = [this](const QString &name) {
        auto *box = new Edit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setTabStop(false);
        return box;
    };

    causaleBox = boundBox(QStringLiteral("causaleBox"), QStringLiteral("Causale"));
    causaleDescriptionBox =
        boundBox(QStringLiteral("causaleDescriptionBox"), QStringLiteral("DescrizioneCausale"));
    extraDescriptionBox =
        boundBox(QStringLiteral("extraDescriptionBox"), QStringLiteral("DescrizioneAggiuntiva"));
    for (Edit *box : {static_cast<Edit *>(causaleBox), static_cast<Edit *>(causaleDescriptionBox),
                      static_cast<Edit *>(extraDescriptionBox)})
        box->setUpperCase(true);
    partitaSignBox = boundBox(QStringLiteral("partitaSignBox"), QStringLiteral("DaAvConto"));
    m_partita = {codeBox(QStringLiteral("partitaMastroBox"), 2),
                 codeBox(QStringLiteral("partitaContoBox"), 2),
                 codeBox(QStringLiteral("partitaSottocontoBox"), 4),
                 description(QStringLiteral("partitaDescriptionBox")), false};
    contropartitaSignBox =
        boundBox(QStringLiteral("contropartitaSignBox"), QStringLiteral("DaAvContropartita"));
    m_contropartita = {codeBox(QStringLiteral("contropartitaMastroBox"), 2),
                       codeBox(QStringLiteral("contropartitaContoBox"), 2),
                       codeBox(QStringLiteral("contropartitaSottocontoBox"), 4),
                       description(QStringLiteral("contropartitaDescriptionBox")), true};
    entryAmountBox = boundBox(QStringLiteral("entryAmountBox"), QStringLiteral("ImportoEntrata"));
    exitAmountBox = boundBox(QStringLiteral("exitAmountBox"), QStringLiteral("ImportoUscita"));
    sundryAmountBox = boundBox(QStringLiteral("sundryAmountBox"), QStringLiteral("Varie"));
    allowanceBox = boundBox(QStringLiteral("allowanceBox"), QStringLiteral("Abbuono"));
    documentNumberBox =
        boundBox(QStringLiteral("documentNumberBox"), QStringLiteral("NumeroDocumento"));
    documentDateBox = new controls::DateEdit(this);
    documentDateBox->setObjectName(QStringLiteral("documentDateBox"));
    documentDateBox->bind(&m_dm.entry(), QStringLiteral("DataDocumento"));
    documentDateBox->setCalendarButton(true);
    referenceBox = boundBox(QStringLiteral("referenceBox"), QStringLiteral("Riferimento"));
    yearBox = boundBox(QStringLiteral("yearBox"), QStringLiteral("Anno"));

    fitWidth(causaleBox, 3);
    causaleDescriptionBox->setFixedWidth(300);
    extraDescriptionBox->setFixedWidth(160);
    fitWidth(partitaSignBox, 1);
    fitWidth(contropartitaSignBox, 1);
    m_partita.description->setFixedWidth(330);
    m_contropartita.description->setFixedWidth(330);
    for (QWidget *box :
         {entryAmountBox, exitAmountBox, sundryAmountBox, documentNumberBox, referenceBox})
        box->setFixedWidth(110);
    fitWidth(allowanceBox, 1);
    documentDateBox->setFixedWidth(120);
    fitWidth(yearBox, 4);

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
    accounts->addLayout(accountColumn(QStringLiteral("PARTITA"), partitaSignBox, m_partita));
    accounts->addLayout(
        accountColumn(QStringLiteral("CONTROPARTITA"), contropartitaSignBox, m_contropartita));

    legendLabel = label(QString());
    legendLabel->setObjectName(QStringLiteral("legendLabel"));
    QSizePolicy keepPlace = legendLabel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    legendLabel->setSizePolicy(keepPlace);
    legendLabel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(row({label(QStringLiteral("Causale di Contabilità")), causaleBox,
                           label(QStringLiteral("Descrizione")), causaleDescriptionBox}));
    layout->addLayout(row({label(QStringLiteral("Descrizione aggiuntiva")), extraDescriptionBox}));
    layout->addLayout(accounts);
    layout->addWidget(label(QStringLiteral("IMPORTI DELL'OPERAZIONE")));
    layout->addLayout(
        row({label(QStringLiteral("Entrata")), entryAmountBox, label(QStringLiteral("Uscita")),
             exitAmountBox, label(QStringLiteral("Varie")), sundryAmountBox,
             label(QStringLiteral("Abbuono (s/a)")), allowanceBox}));
    layout->addLayout(row({label(QStringLiteral("N. Documento")), documentNumberBox,
                           label(QStringLiteral("Data")), documentDateBox,
                           label(QStringLiteral("N. Riferimento")), referenceBox,
                           label(QStringLiteral("Anno")), yearBox}));
    // The search hint has its own place beside the legend, kept while hidden: it covers no box
    // and nothing moves when it shows.
    causaleSearchHint = label(QStringLiteral("Digita F4 per attivare la ricerca"));
    causaleSearchHint->setObjectName(QStringLiteral("causaleSearchHint"));
    causaleSearchHint->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    causaleSearchHint->setAutoFillBackground(true);
    QPalette hintColours = causaleSearchHint->palette();
    hintColours.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    causaleSearchHint->setPalette(hintColours);
    causaleSearchHint->setSizePolicy(keepPlace);
    causaleSearchHint->hide();
    layout->addLayout(row({legendLabel, causaleSearchHint}));
    layout->addWidget(label(
        QStringLiteral("FUNZIONI: <F2> Fine inserimento  <F5> Pulizia campi  <ESC> Abbandona")));

    const QList<QWidget *> entryOrder{causaleBox,
                                      causaleDescriptionBox,
                                      extraDescriptionBox,
                                      partitaSignBox,
                                      m_partita.mastro,
                                      m_partita.conto,
                                      m_partita.sottoconto,
                                      contropartitaSignBox,
                                      m_contropartita.mastro,
                                      m_contropartita.conto,
                                      m_contropartita.sottoconto,
                                      entryAmountBox,
                                      exitAmountBox,
                                      sundryAmountBox,
                                      allowanceBox,
                                      documentNumberBox,
                                      documentDateBox,
                                      referenceBox,
                                      yearBox};
    for (int i = 0; i < entryOrder.size(); ++i) {
        if (i > 0)
            setTabOrder(entryOrder[i - 1], entryOrder[i]);
        FocusEvents::enterMovesOn(entryOrder[i]);
        // After the Enter filter, so this one sees the keys first.
        controls::KeyFilter::install(entryOrder[i], [this, box = entryOrder[i]](QKeyEvent &key) {
            return entryKeyDown(box, &key);
        });
    }

    FocusEvents::onEnter(causaleBox, [this] { onCausaleEnter(); });
    FocusEvents::onExit(causaleBox, [this] { onCausaleExit(); });
    wireCodeBoxes(m_partita);
    wireCodeBoxes(m_contropartita);
    FocusEvents::onEnter(allowanceBox, [this] { onAllowanceEnter(); });
}

void LedgerEntryDialog::wireCodeBoxes(AccountBoxes &side)
{
    for (Edit *box : {side.mastro, side.conto, side.sottoconto}) {
        FocusEvents::onEnter(box, [this] { onAccountCodeEnter(); });
        if (side.contropartita)
            FocusEvents::onExit(box, [this] { onContropartitaCodeExit(); });
        else
            FocusEvents::onExit(box, [this] { onPartitaCodeExit(); });
    }
}

const LedgerEntryDialog::AccountBoxes *LedgerEntryDialog::sideOf(const QObject *box) const
{
    for (const AccountBoxes *side : {&m_partita, &m_contropartita})
        if (box == side->mastro || box == side->conto || box == side->sottoconto)
            return side;
    return nullptr;
}

void LedgerEntryDialog::enterLedgerEntry(int desk, int numeroRegistrazione,
                                         const QDate &dataRegistrazione, double entrata,
                                         double uscita, const QString &agente)
{
    m_dm.startEntry(desk, numeroRegistrazione, dataRegistrazione, entrata, uscita, agente);
    causaleBox->setFocus();
    exec();
}

// --- keys ------------------------------------------------------------------------------------

bool LedgerEntryDialog::entryKeyDown(QObject *watched, QKeyEvent *key)
{
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
        if (watched == causaleBox) {
            causaleKeyDown();
            return true;
        }
        if (sideOf(watched)) {
            accountCodeKeyDown(watched);
            return true;
        }
    }
    if (handleWindowKey(key))
        return true;
    if (watched == partitaSignBox || watched == contropartitaSignBox)
        return signKeyPress(watched, key);
    return false;
}

void LedgerEntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (!handleWindowKey(event))
        QDialog::keyPressEvent(event);
}

bool LedgerEntryDialog::handleWindowKey(QKeyEvent *event)
{
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_dm.dropEntry();
        QDialog::done(Rejected);
        return true;
    case Qt::Key_F2:
        // The box being typed in has not been left yet: its text counts.
        if (auto *box = qobject_cast<DbEdit *>(focusWidget()))
            box->commit();
        if (!m_dm.hasReason()) {
            frame::showMessage(QStringLiteral("Manca la causale!"));
            causaleBox->setFocus();
        } else if (askConfirmation(QStringLiteral("Confermi la registrazione?"))) {
            m_dm.postLedgerEntry();
            QDialog::done(Accepted);
        }
        return true;
    case Qt::Key_F5:
        clearEntry();
        return true;
    default:
        return false;
    }
}

void LedgerEntryDialog::clearEntry()
{
    // The focus goes first, so a code box being left writes its account before the clearing;
    // the contropartita thus keeps its value whichever box the operator was in.
    causaleBox->setFocus();
    m_dm.clearEntry();
    for (const AccountBoxes *side : {&m_partita, &m_contropartita})
        for (Edit *box : {side->mastro, side->conto, side->sottoconto, side->description})
            box->clear();
}

bool LedgerEntryDialog::signKeyPress(QObject *box, QKeyEvent *event)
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

void LedgerEntryDialog::causaleKeyDown()
{
    causaleSearchHint->hide();
    LedgerReasonSearch search(m_dm, this);
    placeSearch(&search, y(), height());
    search.exec();
}

void LedgerEntryDialog::accountCodeKeyDown(QObject *box)
{
    causaleSearchHint->hide();
    const AccountBoxes &side = *sideOf(box);
    AccountSearch search(m_dm, this);
    search.forContropartita = side.contropartita;
    placeSearch(&search, y(), height());
    search.accountFilter = {store::textAtLeast(QStringLiteral("Mastro"), side.mastro->text())};
    if (box == side.conto)
        search.accountFilter << store::textAtLeast(QStringLiteral("Conto"), side.conto->text());
    else if (box == side.sottoconto)
        search.accountFilter << store::textAtLeast(QStringLiteral("Conto"),
                                                   side.conto->text() + side.sottoconto->text());
    // A chosen account is shown as the data module tells it; ESC shows the entry's own again,
    // over the codes typed.
    if (search.exec() != Accepted) {
        const Table &entry = m_dm.entry();
        showAccounts(entry.value(QStringLiteral("Conto")).toString(),
                     entry.value(QStringLiteral("Contropartita")).toString());
    }
}

void LedgerEntryDialog::placeSearch(QDialog *search, int top, int height)
{
    search->move(search->x(), top);
    search->resize(search->width(), height);
}

// --- focus -----------------------------------------------------------------------------------

void LedgerEntryDialog::onCausaleEnter()
{
    causaleSearchHint->show();
    showLegend(ReasonHelp);
}

void LedgerEntryDialog::onCausaleExit()
{
    hideLegend();
    causaleSearchHint->hide();
    if (!m_dm.takeReason(causaleBox->text())) {
        // The search opens once the focus has settled, and the operator comes back here.
        FocusEvents::afterFocusChange(this, [this] {
            if (!isVisible())
                return;
            LedgerReasonSearch search(m_dm, this);
            placeSearch(&search, causaleBox->mapToGlobal(QPoint(0, causaleBox->height())).y(),
                        search.height());
            search.exec();
            causaleBox->setFocus();
        });
    }
}

void LedgerEntryDialog::onAccountCodeEnter()
{
    causaleSearchHint->show();
    showLegend(AccountHelp);
}

void LedgerEntryDialog::onPartitaCodeExit()
{
    causaleSearchHint->hide();
    hideLegend();
    m_dm.setAccount(m_partita.joined());
    refreshAccountDescriptions();
}

void LedgerEntryDialog::onContropartitaCodeExit()
{
    causaleSearchHint->hide();
    hideLegend();
    m_dm.setCounterAccount(m_contropartita.joined());
    refreshAccountDescriptions();
}

void LedgerEntryDialog::onAllowanceEnter()
{
    showLegend(RoundingHelp);
}

// --- display ---------------------------------------------------------------------------------

void LedgerEntryDialog::showAccounts(const QString &conto, const QString &contropartita)
{
    for (const auto &[side, code] :
         {std::pair{&m_partita, conto}, std::pair{&m_contropartita, contropartita}}) {
        side->mastro->setText(code.mid(0, 2));
        side->conto->setText(code.mid(2, 2));
        side->sottoconto->setText(code.mid(4, 4));
    }
    refreshAccountDescriptions();
}

void LedgerEntryDialog::refreshAccountDescriptions()
{
    for (const AccountBoxes *side : {&m_partita, &m_contropartita})
        side->description->setText(m_dm.accountDescription(
            true, side->mastro->text(), side->conto->text() + side->sottoconto->text()));
}

void LedgerEntryDialog::showLegend(const QString &text)
{
    legendLabel->setText(text);
    legendLabel->show();
}

void LedgerEntryDialog::hideLegend()
{
    legendLabel->hide();
}

bool LedgerEntryDialog::askConfirmation(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Aggancio contabile"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// ---------------------------------------------------------------------------------------------

void linkLedgerEntry(int desk, int numeroRegistrazione, const QDate &dataRegistrazione,
                     double entrata, double uscita, const QString &agente)
{
    try {
        LedgerEntryData dataModule;
        LedgerEntryDialog screen(dataModule, QApplication::activeWindow());
        screen.enterLedgerEntry(desk, numeroRegistrazione, dataRegistrazione, entrata, uscita,
                                agente);
    } catch (...) {
        frame::showCurrentException();
    }
}

} // namespace desk::ledger
