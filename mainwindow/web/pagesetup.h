#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class JsFunc;
class QWebEnginePage;
class QWebEngineView;

// The set-up of the main meeting page, step by step, as the main window runs it at construction.
namespace PageSetup {

// The page's standard font family, its profile's cache and cookies (cleared at every start unless
// clearHttpCache is false, which keeps a disk cache under the temporary folder's "web_cache"), the page
// attributes and certificate verification through the default profile.
void applySettings(QWebEnginePage *page, bool clearHttpCache);

// Media capture requests are answered at once: granted to the meeting pages' origins (read when a request
// comes), denied to every other origin and for every other feature.
void connectMediaPermissions(QWebEnginePage *page, std::function<QList<QUrl>()> meetingPages);

// The bridge answers only while the page shows a document of a meeting page's origin (read at every call).
// The page's address is its committed document's: a load under way does not change it until the new
// document replaces the old one.
void connectBridgeCheck(JsFunc *bridge, QWebEnginePage *page, std::function<QList<QUrl>()> meetingPages);

// Adds the page's font rule to the document shown (now, or once its head exists).
void injectFontRule(QWebEnginePage *page);

// The font rule after every load of the view, whatever its result.
void connectFontInjection(QWebEngineView *view);

} // namespace PageSetup
