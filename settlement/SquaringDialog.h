#pragma once

#include "posting/SquaringChoice.h"

#include <QDialog>

#include <optional>

class QKeyEvent;
class QLabel;

namespace desk::controls {
class FocusPanel;
}

namespace desk::settlement {

// Asks what to do with a registration whose squaring is not zero: back to the registration
// (Torna), the difference as change in cash (Resto), compensated on the general-agency column
// (Compensa), or posted with the difference open (Forza). The caller acts on Choice.
class SquaringDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SquaringDialog(QWidget *parent = nullptr);

    // Shows the squaring (as the caller wrote it) in the caption and waits for the choice.
    void askSquaring(const QString &squaring);

    // Stays Torna unless a choice is made: any other way of closing means Torna.
    posting::SquaringChoice m_choice = posting::SquaringChoice::Torna;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    controls::FocusPanel *addPanel(const QString &caption, posting::SquaringChoice choice,
                                   const QString &hint, int left);
    // The letters choose wherever the focus is; Enter chooses the focused panel.
    bool handleWindowKey(QKeyEvent *event, std::optional<posting::SquaringChoice> focusedChoice);
    void select(posting::SquaringChoice choice);

    QLabel *legend;
    QLabel *amountLabel;
};

// The squaring question of a registration about to be posted that does not square.
posting::SquaringChoice askSquaringChoice(double squaring, QWidget *parent);

} // namespace desk::settlement
