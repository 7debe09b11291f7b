#pragma once

// Stands in for the system browser: every address the program hands to the desktop with one of the given
// schemes is kept instead of opened. The handlers go when the catcher does. List this header among the
// test's SOURCES (it needs moc).

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    explicit BrowserCatcher(const QStringList &schemes = {"http", "https", "file", "ftp", "mailto"})
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~BrowserCatcher() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }

private:
    QStringList m_schemes;
};
