#include "DrawerCountDialog.h"

#include "ClosingReport.h"

#include "runtime/controls/Edit.h"
#include "runtime/controls/FocusEvents.h"
#include "runtime/controls/KeyPress.h"
#include "runtime/controls/ScreenLabels.h"
#include "runtime/frame/MessageBoxes.h"
#include "runtime/store/Formats.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace desk::closedesk {

using controls::Edit;
using controls::FocusEvents;
using controls::KeyFilter;
using Unit = CountComparison::Unit;

namespace {

// A figure in Euro or in Lire, wide enough for the largest either can be.
QLabel *figure(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(controls::largestAmountWidth(label->font(), true));
    return label;
}

// A whole number typed in a box; empty is 0. False for anything else, a negative number too.
bool readWhole(const Edit *box, qint64 &value)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = qint64(store::parseNumber(text, &ok));
    return ok && value >= 0 && double(value) == store::parseNumber(text, &ok);
}

// An amount left is shown in the suite's form, as the other screens show theirs.
void showAmountOnExit(Edit *box)
{
    FocusEvents::onExit(box, [box] {
        qint64 cents = 0;
        if (!box->text().trimmed().isEmpty() && parseCents(box->text(), cents))
            box->setText(formatCents(cents));
    });
}

} // namespace

DrawerCountDialog::DrawerCountDialog(const DayClosing &day, const DrawerCount &start,
                                     QWidget *parent)
    : QDialog(parent), m_day(day), m_count(start)
{
    setWindowTitle(QStringLiteral("Conteggio del cassetto"));
    setObjectName(QStringLiteral("DrawerCountDialog"));
    buildWindow(start);
    recompute();
}

Edit *DrawerCountDialog::addBox(const QString &name, const QString &text, Entry entry)
{
    auto *box = new Edit(this);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    switch (entry) {
    case Entry::Pieces:
        box->setWholeEntry(DrawerCount::MaxPieces);
        box->setFixedWidth(70);
        box->setToolTip(
            QStringLiteral("Al massimo %1")
                .arg(store::formatNumber(double(DrawerCount::MaxPieces), QStringLiteral("#,###"))));
        break;
    case Entry::Euro:
    case Entry::Lire:
        box->setAmountEntry(entry == Entry::Lire ? store::LargestLireAmount : store::LargestAmount,
                            entry == Entry::Euro);
        box->setFixedWidth(controls::largestAmountWidth(box->font(), entry == Entry::Lire));
        break;
    }
    box->setText(text);
    connect(box, &Edit::textEdited, this, [this] { recompute(); });
    return box;
}

void DrawerCountDialog::buildWindow(const DrawerCount &start)
{
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto *pieces = new QGroupBox(QStringLiteral("Contanti in Euro"), this);
    auto *piecesGrid = new QGridLayout(pieces);
    piecesGrid->setVerticalSpacing(2); // fifteen rows: room below for the comparison
    piecesGrid->addWidget(controls::fieldCaption(QStringLiteral("Taglio"), pieces), 0, 0);
    piecesGrid->addWidget(controls::fieldCaption(QStringLiteral("Pezzi"), pieces), 0, 1);
    piecesGrid->addWidget(controls::fieldCaption(QStringLiteral("Importo"), pieces), 0, 2);
    for (size_t i = 0; i < DrawerCount::Denominations.size(); ++i) {
        const int cents = DrawerCount::Denominations[i];
        const QString name = DrawerCount::denominationName(cents);
        Edit *box =
            addBox(QStringLiteral("edPezzi%1").arg(cents),
                   start.pieces[i] ? QString::number(start.pieces[i]) : QString(), Entry::Pieces);
        QLabel *caption = controls::fieldCaption(QStringLiteral("€ %1").arg(name), pieces);
        caption->setBuddy(box);
        QLabel *amount = figure(pieces, QStringLiteral("lbImporto%1").arg(cents));
        const int row = int(i) + 1;
        piecesGrid->addWidget(caption, row, 0);
        piecesGrid->addWidget(box, row, 1);
        piecesGrid->addWidget(amount, row, 2);
        piecesBoxes.append(box);
        piecesAmountLabels.append(amount);
    }
    cashTotalLabel = figure(pieces, QStringLiteral("lbTotaleContanti"));
    cashTotalLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    const int totalRow = int(DrawerCount::Denominations.size()) + 1;
    piecesGrid->addWidget(controls::fieldCaption(QStringLiteral("Totale"), pieces), totalRow, 0);
    piecesGrid->addWidget(cashTotalLabel, totalRow, 2);
    columns->addWidget(pieces);

    auto *right = new QVBoxLayout;
    auto *others = new QGroupBox(QStringLiteral("Lire e assegni"), this);
    auto *othersGrid = new QGridLayout(others);
    const auto other = [&](const QString &caption, Edit *box) {
        QLabel *label = controls::fieldCaption(caption, others);
        label->setBuddy(box);
        const int row = othersGrid->rowCount();
        othersGrid->addWidget(label, row, 0);
        othersGrid->addWidget(box, row, 1);
    };
    const auto lire = [](qint64 value) { return value ? formatLire(double(value)) : QString(); };
    cashLireBox = addBox(QStringLiteral("edContanteLire"), lire(start.cashLire), Entry::Lire);
    chequeCountBox =
        addBox(QStringLiteral("edNumeroAssegni"),
               start.chequeCount ? QString::number(start.chequeCount) : QString(), Entry::Pieces);
    chequesEuroBox = addBox(
        QStringLiteral("edAssegniEuro"),
        start.chequesEuroCents ? formatCents(start.chequesEuroCents) : QString(), Entry::Euro);
    chequesLireBox = addBox(QStringLiteral("edAssegniLire"), lire(start.chequesLire), Entry::Lire);
    other(QStringLiteral("Contanti in Lire"), cashLireBox);
    other(QStringLiteral("Numero degli assegni"), chequeCountBox);
    other(QStringLiteral("Totale assegni in Euro"), chequesEuroBox);
    other(QStringLiteral("Totale assegni in Lire"), chequesLireBox);
    right->addWidget(others);
    if (QWidget *terminals = buildTerminals(start))
        right->addWidget(terminals);

    auto *comparison = new QGroupBox(QStringLiteral("Confronto con i libri"), this);
    auto *comparisonGrid = new QGridLayout(comparison);
    const QStringList captions{QStringLiteral("Atteso"), QStringLiteral("Contato"),
                               QStringLiteral("Differenza"), QStringLiteral("Esito")};
    for (int c = 0; c < captions.size(); ++c)
        comparisonGrid->addWidget(controls::fieldCaption(captions[c], comparison), 0, c + 1);
    const CountComparison opening = CountComparison::of(m_day, m_count);
    const QList<const CountComparison::Line *> lines = opening.lines();
    for (int i = 0; i < lines.size(); ++i) {
        comparisonGrid->addWidget(new QLabel(lines[i]->caption, comparison), i + 1, 0);
        ComparisonLabels labels{figure(comparison, QStringLiteral("lbAtteso%1").arg(i)),
                                figure(comparison, QStringLiteral("lbContato%1").arg(i)),
                                figure(comparison, QStringLiteral("lbDifferenza%1").arg(i)),
                                new QLabel(comparison)};
        labels.outcome->setObjectName(QStringLiteral("lbEsito%1").arg(i));
        // Room for the longest outcome, whichever the count gives.
        for (const qint64 difference : {-1, 0, 1})
            labels.outcome->setMinimumWidth(std::max(
                labels.outcome->minimumWidth(),
                labels.outcome->fontMetrics().horizontalAdvance(differenceName(difference))));
        comparisonGrid->addWidget(labels.expected, i + 1, 1);
        comparisonGrid->addWidget(labels.counted, i + 1, 2);
        comparisonGrid->addWidget(labels.difference, i + 1, 3);
        comparisonGrid->addWidget(labels.outcome, i + 1, 4);
        comparisonLabels.append(labels);
    }
    totalDifferenceLabel = new QLabel(comparison);
    totalDifferenceLabel->setObjectName(QStringLiteral("lbDifferenzaComplessiva"));
    totalDifferenceLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    comparisonGrid->addWidget(totalDifferenceLabel, int(lines.size()) + 1, 0, 1, 5);
    right->addStretch();
    columns->addLayout(right);
    // Below the boxes rather than beside them, so that the window fits a small screen.
    layout->addWidget(comparison);

    auto *legend = new QLabel(QStringLiteral("Invio = Casella seguente - Invio sull'ultima "
                                             "casella = Fine conteggio - ESC = Annulla"),
                              this);
    legend->setObjectName(QStringLiteral("lbLegenda"));
    legend->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    layout->addWidget(legend);

    QList<Edit *> order = piecesBoxes;
    order << cashLireBox << chequeCountBox << chequesEuroBox << chequesLireBox;
    for (const auto &[terminal, box] : std::as_const(terminalTotalBoxes))
        order << box;
    for (int i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
        FocusEvents::enterMovesOn(order[i]);
    }
    KeyFilter::install(order.last(), [this](QKeyEvent &key) {
        if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
            return false;
        finish();
        return true;
    });
    showAmountOnExit(chequesEuroBox);
    order.first()->setFocus();
}

QWidget *DrawerCountDialog::buildTerminals(const DrawerCount &start)
{
    if (m_day.terminals.isEmpty())
        return nullptr;
    auto *group =
        new QGroupBox(QStringLiteral("Chiusura dei terminali POS (totale del terminale)"), this);
    auto *grid = new QGridLayout(group);
    for (const DayClosing::Terminal &terminal : m_day.terminals) {
        const qint64 cents = start.terminalCents.value(terminal.terminal);
        Edit *box = addBox(QStringLiteral("terminalTotal%1").arg(terminal.terminal),
                           cents ? formatCents(cents) : QString(), Entry::Euro);
        QLabel *caption = controls::fieldCaption(
            QStringLiteral("%1 %2").arg(terminal.terminal, terminal.description).trimmed(), group);
        caption->setBuddy(box);
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row, 1);
        showAmountOnExit(box);
        terminalTotalBoxes.append({terminal.terminal, box});
    }
    return group;
}

Edit *DrawerCountDialog::readBoxes()
{
    for (int i = 0; i < piecesBoxes.size(); ++i)
        if (!readWhole(piecesBoxes[i], m_count.pieces[size_t(i)]))
            return piecesBoxes[i];
    qint64 chequeCount = 0;
    if (!readWhole(cashLireBox, m_count.cashLire))
        return cashLireBox;
    if (!readWhole(chequeCountBox, chequeCount))
        return chequeCountBox;
    m_count.chequeCount = int(chequeCount);
    if (!parseCents(chequesEuroBox->text(), m_count.chequesEuroCents) ||
        m_count.chequesEuroCents < 0)
        return chequesEuroBox;
    if (!readWhole(chequesLireBox, m_count.chequesLire))
        return chequesLireBox;
    // A day of refunds may leave a terminal's total below zero.
    m_count.terminalCents.clear();
    for (const auto &[terminal, box] : std::as_const(terminalTotalBoxes)) {
        qint64 cents = 0;
        if (!parseCents(box->text(), cents))
            return box;
        m_count.terminalCents.insert(terminal, cents);
    }
    return nullptr;
}

void DrawerCountDialog::recompute()
{
    readBoxes();
    for (int i = 0; i < piecesAmountLabels.size(); ++i)
        piecesAmountLabels[i]->setText(
            formatCents(m_count.pieces[size_t(i)] * DrawerCount::Denominations[size_t(i)]));
    cashTotalLabel->setText(formatCents(m_count.cashEuroCents()));
    const CountComparison comparison = CountComparison::of(m_day, m_count);
    const QList<const CountComparison::Line *> lines = comparison.lines();
    for (int i = 0; i < lines.size(); ++i) {
        const CountComparison::Line &line = *lines[i];
        const ComparisonLabels &labels = comparisonLabels[i];
        labels.expected->setText(formatCount(line.expected, line.unit));
        labels.counted->setText(formatCount(line.counted, line.unit));
        labels.difference->setText(formatCount(line.difference(), line.unit));
        labels.outcome->setText(differenceName(line.difference()));
    }
    const qint64 total = comparison.totalDifferenceCents();
    totalDifferenceLabel->setText(QStringLiteral("Differenza complessiva in Euro: %1 %2")
                                      .arg(formatCents(total), differenceName(total)));
}

void DrawerCountDialog::finish()
{
    if (Edit *wrong = readBoxes()) {
        frame::showWarning(
            QStringLiteral("Valore non valido: indicare un numero intero di pezzi o un importo."));
        wrong->setFocus();
        return;
    }
    accept();
}

} // namespace desk::closedesk
