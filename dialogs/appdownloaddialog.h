#pragma once

#include "userinfo.h"

#include <QDialog>
#include <QNetworkReply>

class QFile;
class QNetworkAccessManager;
class QTimer;

namespace Ui {
class AppDownloadDialog;
}

// Fetches the package of the version offered in the user's record into the data folder's "download"
// folder (written as "<file>.part", renamed once it passed its checks), shows the progress, and on
// "install" hands the file to the system's software installer (platform::handOverPackage) and tells its
// owner that the program may close. A failure deletes the partial file and offers "retry". The owner
// keeps one instance for reuse.
class AppDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    // The progress watchdog: a download that reports no progress for this long fails.
    static constexpr int kWatchdogMs = 15000;

    explicit AppDownloadDialog(QWidget *parent = nullptr);
    ~AppDownloadDialog() override;

    void setUpgradeInfo(UserInfo info);
    // Begins a download; one still running is stopped first.
    void start();
    // Ends a running download and deletes its partial file.
    void stop();

    // Tests: a shorter watchdog (the timer runs through TimeSource, so a fake clock drives it too).
    void setWatchdogInterval(int ms);
    int watchdogInterval() const { return m_watchdogMs; }
    bool isDownloading() const { return m_reply != nullptr; }
    // Where the package goes for the record's version and address; empty when either is refused.
    QString installFilePath() const;
    QString statusText() const;

signals:
    void s_success(bool ok);
    void s_cancel(bool ok);

public slots:
    // Escape and the window's own close run the close button's path; nothing during a forced upgrade.
    void reject() override;

private slots:
    void on_pushButton1_clicked();
    void on_pushButtonClose_clicked();
    void onReadyRead();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinished();
    void onDownloadTimeout();
    void onDownloadError(QNetworkReply::NetworkError error);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A fixed status text is a key of this class's translations; a composed one is shown as it is.
    void showStatus(const QString &text, bool isError);
    // Failure: the partial file deleted, the reply dropped, the error shown and "retry" offered.
    void fail(const QString &status);
    void releaseTransfer(bool abortReply);
    void deletePartialFile();
    void setRetryOffered(bool retry);
    void startWatchdog();
    void stopWatchdog();
    QString downloadDir() const;
    QString networkFailureText(const QString &reason) const;

    Ui::AppDownloadDialog *ui;
    QNetworkAccessManager *m_networkManager;
    QNetworkReply *m_reply = nullptr;
    QFile *m_file = nullptr;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = 0;
    qint64 m_bytesWritten = 0;
    int m_lastProgress = -1;
    QTimer *m_timeoutTimer;
    int m_watchdogMs = kWatchdogMs;
    bool m_retryOffered = false;
    UserInfo m_upgradeInfo;
};
