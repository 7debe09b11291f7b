#pragma once

#include <QList>
#include <QUrl>
#include <QWebEnginePage>

// What the client lets web content do: which origins may capture the microphone, camera or screen, which
// documents the script bridge answers, and which links carry the access token. Which links may leave for the
// system browser at all is LinkRules' (uikit/linkrules), shared with the dialogs.
namespace WebRules {

// Microphone, microphone with camera, and screen capture.
bool isMediaCapture(QWebEnginePage::Feature feature);

// Same scheme, host (case-insensitive) and port, the scheme's default port standing in for none.
bool isSameOrigin(const QUrl &a, const QUrl &b);

// "scheme://host:port" with the scheme's default port written out, for log lines that name who was refused:
// never a path or query, which may carry a token. Without a host, the scheme alone ("data:"); "(none)" for
// an empty or invalid address.
QString originOf(const QUrl &url);

// Whether the address has the origin of one of the pages.
bool hasOriginOf(const QUrl &url, const QList<QUrl> &pages);

// The script bridge answers only while the view shows a document of a meeting page's origin (app/weburl,
// app/reservationurl); whatever else the view comes to show is refused.
bool bridgeAnswers(const QUrl &documentShown, const QList<QUrl> &meetingPages);

// The address a clicked link is opened at in the system browser: the access token is appended (as
// "access_token", after "?" or "&") only when there is one and the link goes to one of the service's own
// origins (api/host, app/weburl, app/reservationurl); any other link leaves unchanged.
QString linkAddress(const QUrl &link, const QString &accessToken, const QList<QUrl> &tokenOrigins);

// Media capture is granted only to the origins of the meeting pages (app/weburl, app/reservationurl);
// every other request, and every other feature, is denied.
QWebEnginePage::PermissionPolicy permissionFor(const QUrl &securityOrigin, QWebEnginePage::Feature feature,
                                               const QList<QUrl> &meetingPages);

// The page's text font: set in every document the main page shows, after each load.
QString fontInjectionScript();

} // namespace WebRules
