#include "GuardedDialog.h"

namespace desk::settlement {

void GuardedDialog::reject()
{
    if (canClose)
        QDialog::reject();
}

} // namespace desk::settlement
