#pragma once

#include <QString>
#include <QUrl>

// The one rule for addresses that the program hands to the desktop: only web addresses leave, so that a
// page or a server-supplied address can neither start programs nor open local files through the
// desktop's handlers.
namespace LinkRules {

// Only http and https addresses with a host go to the system browser (scheme in any case).
bool isOpenableLink(const QUrl &url);

// Opens the address (parsed tolerantly) in the system browser when the rule allows it and returns true.
// Anything else is refused: a warning "<who>, link refused, not an http(s) address with a host:" with the
// address masked (tokens in its query) and false.
bool openInBrowser(const QString &address, const char *who);

} // namespace LinkRules
