#pragma once

#include <QList>
#include <QUrl>
#include <QWebEnginePage>

// What the client lets web content do: which origins may capture the microphone, camera or screen. Which
// links may leave for the system browser is LinkRules' (uikit/linkrules), shared with the dialogs.
namespace WebRules {

// Microphone, microphone with camera, and screen capture.
bool isMediaCapture(QWebEnginePage::Feature feature);

// Same scheme, host (case-insensitive) and port, the scheme's default port standing in for none.
bool isSameOrigin(const QUrl &a, const QUrl &b);

// Media capture is granted only to the origins of the meeting pages (app/weburl, app/reservationurl);
// every other request, and every other feature, is denied.
QWebEnginePage::PermissionPolicy permissionFor(const QUrl &securityOrigin, QWebEnginePage::Feature feature,
                                               const QList<QUrl> &meetingPages);

// The page's text font: set in every document the main page shows, after each load.
QString fontInjectionScript();

} // namespace WebRules
