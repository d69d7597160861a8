#pragma once

#include <QDialog>

namespace desk::settlement {

// A modal window that ends only through its own keys: until canClose is set, every other close
// request (the system close key, ESC handled by the dialog itself) is refused silently.
class GuardedDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    bool canClose = false;

    // A close request: closeEvent and ESC both end here.
    void reject() override;
};

} // namespace desk::settlement
