// The meeting page: its view, bridge and channel, the preload, the personalised address, the retries of a
// failed load and the switch from the loading panel to the page.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "config.h"
#include "jsfunc.h"
#include "meetingpageaddress.h"
#include "modalexec.h"
#include "mywebpage.h"
#include "pagesetup.h"
#include "webbrowser.h"
#include "webloadretry.h"
#include "upgraderules.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>

namespace {
// Page addresses carry the access token: every log line shows them masked.
QString shown(const QUrl &url)
{
    return MeetingPageAddress::forLog(url.toString());
}
} // namespace

void MainWindow::initWebPage()
{
    QElapsedTimer elapsed;
    elapsed.start();

    m_webBrowser = new WebBrowser(this, WebBrowser::MainView);
    QWebEnginePage *page = m_webBrowser->page();
    if (auto *mainPage = dynamic_cast<MyWebPage *>(page))
        mainPage->setDialogRunner(&ModalExec::exec);
    PageSetup::applySettings(page, Config::GetClearHttpCache());
    // The meeting pages' origins are the only ones trusted with the microphone and the script bridge; read
    // at every request, as config.ini is.
    const auto meetingPages = [] {
        return QList<QUrl>{QUrl(Config::GetWebURL()), QUrl(Config::GetReservationWebURL())};
    };
    PageSetup::connectMediaPermissions(page, meetingPages);
    PageSetup::connectFontInjection(m_webBrowser);

    auto *bridge = new JsFunc();
    m_jsFunc = bridge;
    PageSetup::connectBridgeCheck(bridge, page, meetingPages);
    ClassStartRecord::registerMetaType();
    connect(bridge, &JsFunc::s_msg, this, &MainWindow::slot_webClassStart, Qt::QueuedConnection);
    connect(bridge, &JsFunc::s_start, this, &MainWindow::slot_webClassStartContinue, Qt::QueuedConnection);

    m_webChannel = new QWebChannel(this);
    m_webChannel->registerObject("js_func", bridge);
    page->setWebChannel(m_webChannel);

    // The preload warms the engine with the page while nobody is signed in.
    QString url;
    if (Config::GetWebURLPreLoad())
        url = Config::GetWebURL();
    else
        m_bWebPreLoaded = true;

    connect(page, &QWebEnginePage::loadProgress, this, &MainWindow::slot_web_class_waitLoad);
    if (!url.isEmpty())
        m_webBrowser->load(QUrl(url));
    m_webBrowser->hide();
    qInfo() << "webEngine init finished, web url:" << url << ", elapsedTime=" << elapsed.elapsed() << " ms";
}

QString MainWindow::currentPageUrl() const
{
    return m_webBrowser ? m_webBrowser->url().toString() : QString();
}

void MainWindow::slot_web_class_waitLoad(int pro)
{
    auto *page = qobject_cast<QWebEnginePage *>(sender());
    if (!page) {
        qCritical() << "slot_web_class_waitLoad: sender is not QWebEnginePage";
        return;
    }
    qInfo() << "slot_web_class_waitLoad, url:" << shown(page->url()) << ", pro:" << pro;
    if (!m_bWebPreLoaded) {
        if (pro == 100) {
            m_bWebPreLoaded = true;
            qWarning() << "slot_web_class_waitLoad, preLoaded success";
            QTimer::singleShot(100, this, [this] { do_loadWeb(); });
        }
        return;
    }
    if (pro == 100 && ui->widgetT2Loadding->isRunning())
        QTimer::singleShot(1000, this, &MainWindow::slot_webrun);
}

void MainWindow::do_loadWeb(bool force, bool isReservation)
{
    if (!m_bWebPreLoaded) {
        qWarning() << "do_loadWeb but preLoaded not finish";
        return;
    }
    if (!m_userInfo.isLogin) {
        qWarning() << "do_loadWeb but user not login";
        return;
    }
    if (m_bWebLoaded && !force) {
        qWarning() << "do_loadWeb but already loaded";
        return;
    }
    if (force)
        WebLoadRetry::restart();

    loadAudioInputDevices(true);
    ui->widgetT2Loadding->start();
    ui->labelT2Load->setText(QObject::tr("   加载中..."));

    MeetingPageAddress address;
    address.base = isReservation ? Config::GetReservationWebURL() : Config::GetWebURL();
    address.userId = m_userInfo.id;
    address.accessToken = m_userInfo.accessToken;
    address.backendUrl = m_userInfo.backendUrl;
    address.chineseInterface = ui->radioButtonT1CN->isChecked();
    address.recentlyUsedLangs = m_recentlyUsedLangs;
    address.microphoneGranted = m_microphoneGranted;
    address.timeStamp = QDateTime::currentSecsSinceEpoch();
    const QString url = address.build();
    m_webRecentlyUsedLangs = m_recentlyUsedLangs;
    const QString logged = MeetingPageAddress::forLog(url);
    qDebug() << "Loading URL, force:" << force << ", isReservation:" << isReservation << ", url:" << logged;

    // One handler for the page's loads, whichever load started it. The view's own forwarding of the signal
    // (and with it the font rule after every load) stays connected.
    QWebEnginePage *page = m_webBrowser->page();
    disconnect(page, &QWebEnginePage::loadFinished, this, nullptr);
    connect(page, &QWebEnginePage::loadFinished, this, &MainWindow::slot_webPageLoadFinished);
    page->load(QUrl(url, QUrl::TolerantMode));
    qInfo() << "login url, force:" << force << ", url:" << logged;
}

void MainWindow::slot_webPageLoadFinished(bool ok)
{
    QWebEnginePage *page = m_webBrowser->page();
    const QUrl url = page->url();
    switch (WebLoadRetry::onLoadFinished(ok)) {
    case WebLoadRetry::Outcome::Loaded:
        qInfo() << "Page loaded successfully, url:" << shown(url);
        PageSetup::injectFontRule(page);
        qInfo() << "Page loaded successfully, retryCount:" << g_webLoadRetryCount
                << ", runJavaScript success, url:" << shown(url);
        break;
    case WebLoadRetry::Outcome::GaveUp:
        qCritical() << "Page loaded failed after 3 retries, url:" << shown(url);
        break;
    case WebLoadRetry::Outcome::Retry:
        qCritical() << "Page loaded failed, retrying (" << g_webLoadRetryCount << "/3)... url:" << shown(url);
        QTimer::singleShot(WebLoadRetry::kRetryDelayMs, this, [this, url] { m_webBrowser->page()->load(url); });
        break;
    }
}

void MainWindow::slot_webrun()
{
    ui->widgetT2Loadding->stop();
    ui->verticalLayoutT2->removeWidget(ui->widgetT2LoadMain);
    ui->widgetT2LoadMain->hide();
    ui->verticalLayoutT2->addWidget(m_webBrowser);
    m_webBrowser->show();

    if (m_bWebLoaded) {
        qInfo() << "slot_webrun already loaded, m_bWebLoaded=" << m_bWebLoaded;
    } else {
        qInfo() << "slot_webrun, m_bWebLoaded=" << m_bWebLoaded;
        m_bWebLoaded = true;
    }

    // The upgrade prompt is considered once per sign-in.
    if (!m_bUpgradeChecked) {
        const UpgradeRules::Prompt prompt = UpgradeRules::promptFor(m_userInfo, m_notRemindAgainFlags);
        if (prompt != UpgradeRules::Prompt::None)
            showAppUpgradeDialog(prompt == UpgradeRules::Prompt::Upgrade);
        m_bUpgradeChecked = true;
    }
}

void MainWindow::on_pushButtonT2Test_clicked()
{
    const QString typed = ui->lineEditT2Test->text().trimmed();
    qInfo().noquote() << "on_pushButtonT2Test_clicked, url:" + typed;
    if (!m_webBrowser || typed.isEmpty())
        return;
    // A typed address may lack its scheme ("127.0.0.1:8080/page"): read it as a person would mean it.
    m_webBrowser->load(QUrl::fromUserInput(typed));
}
