#pragma once

#include <QString>
#include <QWebEnginePage>

// The page of a pop-up view (a link with a target, window.open): it shows nothing. A clicked link goes to
// the system browser, every navigation is refused.
class WebPage : public QWebEnginePage
{
public:
    explicit WebPage(QObject *parent = nullptr);

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }

    // The address a clicked link is opened at: the token appended when there is one.
    static QString linkAddress(const QUrl &url, const QString &accessToken);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_accessToken;
};
