#pragma once

#include <functional>

class QDialog;

// The one place where the main window runs a dialog modally. Tests install a hook that answers the dialog
// (clicks its buttons, reads its state) and returns its result, so that no test waits on a nested loop.
namespace ModalExec {

using Hook = std::function<int(QDialog *dialog)>;

// Runs the dialog modally, or hands it to the hook when one is installed.
int exec(QDialog *dialog);

// Installs (or, with an empty function, removes) the answering hook.
void setHook(Hook hook);
bool hasHook();

} // namespace ModalExec
