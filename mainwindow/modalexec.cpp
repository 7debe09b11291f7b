/*
 * Routes every modal dialog run through one function-local hook. A null dialog returns Rejected,
 * and an installed hook answers in place of exec.
 */
#include "modalexec.h"

#include <QDialog>

namespace {
ModalExec::Hook &hook()
{
    static ModalExec::Hook s_hook;
    return s_hook;
}
} // namespace

int ModalExec::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (hook())
        return hook()(dialog);
    return dialog->exec();
}

void ModalExec::setHook(Hook h)
{
    hook() = std::move(h);
}

bool ModalExec::hasHook()
{
    return bool(hook());
}
