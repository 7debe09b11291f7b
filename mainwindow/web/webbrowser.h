#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

// A web view. Type 0 is the main window's meeting page (a MyWebPage); type 1 is a pop-up that a page opens
// for a link with a target (a WebPage that hands the link to the system browser), never shown and deleted
// once its one load has ended.
class WebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    enum Type { MainView = 0, PopupView = 1 };

    WebBrowser(QWidget *parent, int type);
    ~WebBrowser() override;

    int type() const { return m_type; }
    QString userToken() const { return m_userToken; }
    int reloadCount() const { return m_reloadCount; }
    // The class end starts the reloads of a changed address again.
    void setReloadCount(int count) { m_reloadCount = count; }

    // Reloads that an address change may cause before the count is reset.
    static constexpr int kMaxReloads = 3;
    static constexpr int kReloadDelayMs = 200;

public slots:
    void shot_urlchange(QUrl url);
    void shot_setUserToken(QString token);
    void shot_page_load_finished(bool is);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private:
    int m_type = 0;
    QString m_userToken;
    int m_reloadCount = 0;
};
