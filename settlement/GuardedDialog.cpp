#include "GuardedDialog.h"

namespace desk::settlement {

void GuardedDialog::reject()
{
    if (CanClose)
        QDialog::reject();
}

} // namespace desk::settlement
