#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

// The page of a pop-up view (a link with a target, window.open): it shows nothing. A clicked link goes to
// the system browser (with the view's access token only when it goes to the service itself), every
// navigation is refused.
class WebPage : public QWebEnginePage
{
public:
    explicit WebPage(QObject *parent = nullptr);

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }

    // The service's own origins, the only ones a link carries the token to: api/host, app/weburl and
    // app/reservationurl, read from config.ini when a link is clicked.
    static QList<QUrl> tokenOrigins();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_accessToken;
};
