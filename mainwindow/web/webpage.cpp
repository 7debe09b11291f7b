#include "webpage.h"

#include "linkrules.h"
#include "logmask.h"

#include <QDebug>
#include <QDesktopServices>

WebPage::WebPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

QString WebPage::linkAddress(const QUrl &url, const QString &accessToken)
{
    QString address = url.toString();
    if (!accessToken.isEmpty())
        address += (address.contains('?') ? "&access_token=" : "?access_token=") + accessToken;
    return address;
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
        const QString address = linkAddress(url, m_accessToken);
        qDebug() << "WebPage::url redify:" << LogMask::maskParams(address);
        QDesktopServices::openUrl(QUrl(address));
    }
    return false;
}
