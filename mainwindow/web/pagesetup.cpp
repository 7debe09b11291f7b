/*
 * Applies the main page's one-time set-up. It sets the font, cache and cookie policy and page
 * attributes, and marks the default profile once per process for global certificate checks. It
 * also wires three checks that are re-evaluated each time: media permission answers, the bridge's
 * caller check and font injection after every load. The meeting-page list is passed as a function
 * so each request or call sees the current list.
 */
#include "pagesetup.h"

#include "jsfunc.h"
#include "webrules.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

void PageSetup::applySettings(QWebEnginePage *page, bool clearHttpCache)
{
    page->settings()->setFontFamily(QWebEngineSettings::StandardFont, "Microsoft YaHei, Arial, sans-serif");

    QWebEngineProfile *profile = page->profile();
    // Clearing affects the page's whole profile, so every page sharing that profile loses its
    // cache and cookies too.
    if (clearHttpCache) {
        profile->clearHttpCache();
        profile->cookieStore()->deleteAllCookies();
    } else {
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setPersistentStoragePath(QDir::tempPath() + "/web_cache");
    }

    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    // This changes the process-wide default settings, not just this page's.
    QWebEngineSettings::defaultSettings()->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, true);
    // The engine takes one profile for this per process; a second window (tests) keeps the first.
    static bool s_certificateProfileSet = false;
    if (!s_certificateProfileSet) {
        s_certificateProfileSet = true;
        // Only the first call in the process reaches this, because the static flag is set before
        // the call.
        QWebEngineProfile::defaultProfile()->setUseForGlobalCertificateVerification();
    }
}

void PageSetup::connectMediaPermissions(QWebEnginePage *page, std::function<QList<QUrl>()> meetingPages)
{
    QObject::connect(
        page, &QWebEnginePage::featurePermissionRequested, page,
        [page, meetingPages](const QUrl &origin, QWebEnginePage::Feature feature) {
            qInfo() << "Permission requested:" << feature << "from" << origin;
            // The meeting pages are read again on every request; a missing function means an empty
            // list for WebRules::permissionFor.
            const auto policy = WebRules::permissionFor(origin, feature, meetingPages ? meetingPages() : QList<QUrl>());
            if (policy == QWebEnginePage::PermissionGrantedByUser)
                qInfo() << "Permission granted:" << feature << "from" << origin;
            else
                qWarning() << "Permission denied:" << feature << "from" << origin;
            page->setFeaturePermission(origin, feature, policy);
        },
        Qt::DirectConnection);
}

void PageSetup::connectBridgeCheck(JsFunc *bridge, QWebEnginePage *page, std::function<QList<QUrl>()> meetingPages)
{
    // Once the page is destroyed, the guarded pointer makes the check see an empty address instead
    // of dangling.
    QPointer<QWebEnginePage> guarded(page);
    bridge->setCallerCheck([guarded] { return guarded ? guarded->url() : QUrl(); }, std::move(meetingPages));
}

void PageSetup::injectFontRule(QWebEnginePage *page)
{
    page->runJavaScript(WebRules::fontInjectionScript());
}

void PageSetup::connectFontInjection(QWebEngineView *view)
{
    // The load result is ignored, so the rule is also injected after a failed load.
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool) { injectFontRule(view->page()); });
}
