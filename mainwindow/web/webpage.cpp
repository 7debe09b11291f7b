#include "webpage.h"

#include "config.h"
#include "linkrules.h"
#include "logmask.h"
#include "webrules.h"

#include <QDebug>
#include <QDesktopServices>

WebPage::WebPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

QList<QUrl> WebPage::tokenOrigins()
{
    return {QUrl(Config::GetAPIHost()), QUrl(Config::GetWebURL()), QUrl(Config::GetReservationWebURL())};
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    qDebug() << "WebPage::acceptNavigationRequest";
    qDebug() << "WebPage::url:" << url;
    qDebug() << "WebPage::type:" << type;
    qDebug() << "WebPage::isMainFrame:" << isMainFrame;
    if (type == NavigationTypeLinkClicked) {
        // Only web addresses leave for the system browser: a page must not start programs or open local
        // files through the desktop's handlers.
        if (!LinkRules::isOpenableLink(url)) {
            qWarning() << "WebPage::acceptNavigationRequest, link dropped, not http(s):" << url.toString();
            return false;
        }
        // A site the page links to is not the service: the account's token stays behind.
        const QString address = WebRules::linkAddress(url, m_accessToken, tokenOrigins());
        if (!m_accessToken.isEmpty() && address == url.toString())
            qInfo().noquote() << "WebPage::acceptNavigationRequest, link to another origin, opened without the "
                                 "access token:"
                                     + WebRules::originOf(url);
        qDebug() << "WebPage::url redify:" << LogMask::maskParams(address);
        QDesktopServices::openUrl(QUrl(address));
    }
    return false;
}
