/*
 * Implements the two web views: the main meeting view on a MyWebPage and pop-ups on a WebPage. A
 * pop-up closes itself after its first load and, with WA_DeleteOnClose, is deleted. On each
 * address change that carries a userId, a reload is scheduled 200 ms later. The reloads are
 * counted up to kMaxReloads until setReloadCount resets the count.
 */
#include "webbrowser.h"

#include "meetingpageaddress.h"
#include "mywebpage.h"
#include "webpage.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineSettings>

WebBrowser::WebBrowser(QWidget *parent, int type)
    : QWebEngineView(parent)
    , m_type(type)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qInfo() << "WebBrowser::WebBrowser, type=" << type;
    if (type == PopupView) {
        // Together with the close in shot_page_load_finished, this deletes the pop-up once its
        // load has ended.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *page = new WebPage(this);
        setPage(page);
        connect(page, &QWebEnginePage::loadFinished, this, &WebBrowser::shot_page_load_finished);
    } else if (type == MainView) {
        // Any type other than 0 or 1 keeps the view's default page; the settings below apply to
        // whichever page is set.
        setPage(new MyWebPage(this));
    }
    page()->settings()->setAttribute(QWebEngineSettings::TouchIconsEnabled, true);
    page()->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    connect(page(), &QWebEnginePage::urlChanged, this, &WebBrowser::shot_urlchange);
    setStyleSheet("QScrollBar:vertical {width: 10px;background-color: rgba(250, 250, 0, 200);}");
    setContextMenuPolicy(Qt::NoContextMenu);
    qInfo() << "WebBrowser::WebBrowser, finished, elapsedTime=" << elapsed.elapsed() << " ms";
}

WebBrowser::~WebBrowser()
{
    qDebug() << "WebBrowser::~WebBrowser, type=" << m_type;
}

void WebBrowser::shot_urlchange(QUrl url)
{
    // The address carries the access token: logged masked.
    const QString shown = MeetingPageAddress::forLog(url.toString());
    qInfo() << "shot_urlchange:" << shown << ", starting...";
    // Only addresses that contain "userId" trigger a reload.
    if (!url.toString().contains("userId")) {
        qWarning() << "shot_urlchange:" << shown << ", not contains userId, not need reload.";
        return;
    }
    QTimer::singleShot(kReloadDelayMs, this, [this, url, shown] {
        qWarning() << "shot_urlchange:" << shown << ", reload, m_reloadCount=" << m_reloadCount;
        // Each address change schedules its own timer, but the count is checked only when the
        // timer fires. For example, with the count at 2, the first timer to fire reloads and
        // raises it to 3, and later timers do nothing.
        if (m_reloadCount < kMaxReloads) {
            setUrl(url);
            reload();
            ++m_reloadCount;
        }
    });
}

void WebBrowser::shot_setUserToken(QString token)
{
    m_userToken = token;
}

void WebBrowser::shot_page_load_finished(bool is)
{
    qInfo() << "WebBrowser::shot_page_load_finished, ok=" << is << ", closing the pop-up view";
    // This slot is connected only for pop-ups, so the main view never closes here.
    close();
}

QWebEngineView *WebBrowser::createWindow(QWebEnginePage::WebWindowType type)
{
    qInfo() << "WebBrowser::createWindow, type=" << type;
    // The pop-up has no parent and is never shown. Its page gets the token from the last
    // shot_setUserToken, which is empty if none was set.
    auto *popup = new WebBrowser(nullptr, PopupView);
    if (auto *page = dynamic_cast<WebPage *>(popup->page()))
        page->setAccessToken(m_userToken);
    return popup;
}
