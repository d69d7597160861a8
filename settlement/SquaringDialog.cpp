#include "SquaringDialog.h"

#include "runtime/controls/FocusPanel.h"
#include "runtime/store/Formats.h"

#include <QKeyEvent>
#include <QLabel>

namespace desk::settlement {

using controls::FocusPanel;
using posting::SquaringChoice;

namespace {

const QColor Background(46, 109, 156); // 10251566
const QColor focusedBackground(Qt::gray);

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

QLabel *yellowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::yellow);
    label->setPalette(p);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

SquaringDialog::SquaringDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowContextHelpButtonHint);
    setFixedSize(636, 81);
    setAutoFillBackground(true);
    setBackground(this, Background);

    auto *label = yellowLabel(QStringLiteral("SQUADRATURA:"), this);
    label->setGeometry(8, 8, 170, 20);
    // The amount under its caption, on the window itself: the title bar is not always shown.
    amountLabel = yellowLabel(QString(), this);
    amountLabel->setObjectName(QStringLiteral("amountLabel"));
    amountLabel->setGeometry(8, 26, 170, 20);
    legend = yellowLabel(QString(), this);
    legend->setObjectName(QStringLiteral("Legenda"));
    legend->setGeometry(8, 52, 620, 20);

    // In tab order, so the focus cycles Torna, Resto, Compensa, Forza and back to Torna.
    addPanel(QStringLiteral("Torna"), SquaringChoice::Torna,
             QStringLiteral("Torna al movimento per variazioni"), 180)
        ->setObjectName(QStringLiteral("pnTorna"));
    addPanel(QStringLiteral("Resto"), SquaringChoice::Resto, QStringLiteral("Resto in contanti"),
             293)
        ->setObjectName(QStringLiteral("pnResto"));
    addPanel(QStringLiteral("Compensa"), SquaringChoice::Compensa,
             QStringLiteral("Compensa su colonna Agenzia Generale"), 406)
        ->setObjectName(QStringLiteral("pnCompensa"));
    addPanel(QStringLiteral("Forza"), SquaringChoice::Forza,
             QStringLiteral("Forza operazione con squadratura"), 519)
        ->setObjectName(QStringLiteral("pnForza"));
}

FocusPanel *SquaringDialog::addPanel(const QString &caption, SquaringChoice choice,
                                     const QString &hint, int left)
{
    auto *panel = new FocusPanel(this);
    panel->setGeometry(left, 8, 105, 37);
    setBackground(panel, Background);
    auto *text = yellowLabel(caption, panel);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(panel->rect());

    connect(panel, &FocusPanel::focusChanged, this, [this, panel, hint](bool focused) {
        setBackground(panel, focused ? focusedBackground : Background);
        if (focused)
            legend->setText(hint);
    });
    connect(panel, &FocusPanel::keyPressed, this, [this, choice](QKeyEvent *event) {
        if (handleWindowKey(event, choice))
            event->accept();
    });
    connect(panel, &FocusPanel::clicked, this, [this, choice] { select(choice); });
    return panel;
}

void SquaringDialog::askSquaring(const QString &squaring)
{
    setWindowTitle(QStringLiteral("€uro ") + squaring);
    amountLabel->setText(windowTitle());
    exec();
}

void SquaringDialog::keyPressEvent(QKeyEvent *event)
{
    if (!handleWindowKey(event, std::nullopt))
        QDialog::keyPressEvent(event);
}

bool SquaringDialog::handleWindowKey(QKeyEvent *event, std::optional<SquaringChoice> focusedChoice)
{
    switch (event->key()) {
    case Qt::Key_T:
        select(SquaringChoice::Torna);
        return true;
    case Qt::Key_R:
        select(SquaringChoice::Resto);
        return true;
    case Qt::Key_C:
        select(SquaringChoice::Compensa);
        return true;
    case Qt::Key_F:
        select(SquaringChoice::Forza);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!focusedChoice)
            return false;
        select(*focusedChoice);
        return true;
    case Qt::Key_Right:
        focusNextChild();
        return true;
    default:
        return false;
    }
}

void SquaringDialog::select(SquaringChoice choice)
{
    m_choice = choice;
    accept();
}

posting::SquaringChoice askSquaringChoice(double squaring, QWidget *parent)
{
    SquaringDialog dialog(parent);
    dialog.askSquaring(store::numberToText(squaring));
    return dialog.m_choice;
}

} // namespace desk::settlement
