/*
 * Downloads the offered installer package into the data folder's download directory and, once it
 * has passed its checks, hands it to the system installer. start() checks the version and address
 * with AppDownloadRules, opens "<version><suffix>.part" and sends a GET whose readyRead,
 * downloadProgress, finished and errorOccurred signals drive the slots below. m_reply and m_file
 * are the shared transfer state. Every failure, stop or teardown goes through releaseTransfer(),
 * which deletes the partial file and drops the reply. The single-shot watchdog is re-armed by each
 * progress report, and pushButton1 either retries or installs, depending on m_retryOffered.
 */
#include "appdownloaddialog.h"
#include "ui_appdownloaddialog.h"

#include "appdownloadrules.h"
#include "appupdateframe.h"
#include "common.h"
#include "frame.h"
#include "logmask.h"
#include "packagehandover.h"
#include "privatefiles.h"
#include "timesource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <exception>

namespace {
// Style of the status line; the error style differs from it only in its colour.
const char *const kStatusStyle = "font: 57 14px; color: rgb(76, 79, 89); border:none;";
const char *const kErrorStyle = "font: 57 14px; color: #F8232E; border:none;";

// A refused version is server text: its control characters are shown, not let loose in the log line.
QString visible(const QString &text)
{
    // Each control character becomes an escape of its code: "1.2" followed by a line feed becomes
    // "1.2\x0a", and other characters pass unchanged.
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QString::asprintf("\\x%02x", c.unicode());
        else
            out += c;
    }
    return out;
}
} // namespace

AppDownloadDialog::AppDownloadDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AppDownloadDialog)
    , m_networkManager(new QNetworkAccessManager(this))
    , m_timeoutTimer(new QTimer(this))
{
    uikit::buildForm(this, ui);
    uikit::setupDialogFrame(this);
    uikit::moveToParentCenter(this, parent);
    ui->label_2->setFont(uikit::defaultFont(16, true));
    ui->label_2->setStyleSheet("color: rgb(51,51,51);border:none;");

    // Single shot: it fires once after the interval unless onDownloadProgress restarts it, so a
    // fire means that long passed without progress.
    m_timeoutTimer->setSingleShot(true);
    m_timeoutTimer->setInterval(m_watchdogMs);
    connect(m_timeoutTimer, &QTimer::timeout, this, &AppDownloadDialog::onDownloadTimeout);
}

AppDownloadDialog::~AppDownloadDialog()
{
    // The watchdog is stopped before the transfer goes, so no timeout can run fail() during
    // teardown.
    stopWatchdog();
    // Nothing is resumed later: a download cut off by the window going away leaves no partial file.
    releaseTransfer(true);
    delete ui;
}

void AppDownloadDialog::setUpgradeInfo(UserInfo info)
{
    m_upgradeInfo = info;
    // A forced upgrade hides the close button, and reject() then also ignores Escape and the
    // window's close.
    ui->pushButtonClose->setVisible(!info.isForce);
}

void AppDownloadDialog::setWatchdogInterval(int ms)
{
    m_watchdogMs = ms;
    m_timeoutTimer->setInterval(ms);
}

QString AppDownloadDialog::statusText() const
{
    return ui->label->text();
}

QString AppDownloadDialog::downloadDir() const
{
    // cleanPath folds a doubled separator, as when the data path already ends with "/".
    return QDir::cleanPath(Common::getAppDataPath() + "/download");
}

QString AppDownloadDialog::installFilePath() const
{
    // Uses the same checks as start(): a refused version or address gives an empty path, which
    // on_pushButton1_clicked refuses. Example: version "2.3.1" and an address ending "/pkg.deb"
    // give "<download dir>/2.3.1.deb".
    const QUrl url = QUrl::fromUserInput(m_upgradeInfo.packageUrl);
    if (!AppDownloadRules::versionProblem(m_upgradeInfo.version).isEmpty()
        || !AppDownloadRules::addressProblem(url).isEmpty())
        return QString();
    return downloadDir() + "/" + m_upgradeInfo.version + AppDownloadRules::packageSuffix(url);
}

QString AppDownloadDialog::networkFailureText(const QString &reason) const
{
    // The prefix follows the global language, and the reason is appended unchanged after it.
    if (g_languageType == LanguageTypeEn)
        return "Download failed, please check network connection, error message:" + reason;
    return QString::fromUtf8("下载失败，请检查网络连接，错误信息：") + reason;
}

void AppDownloadDialog::showStatus(const QString &text, bool isError)
{
    ui->label->setStyleSheet(QLatin1String(isError ? kErrorStyle : kStatusStyle));
    ui->label->setText(QCoreApplication::translate("AppDownloadDialog", text.toUtf8().constData()));
}

void AppDownloadDialog::setRetryOffered(bool retry)
{
    m_retryOffered = retry;
    // The button is enabled here only in its retry role, so it is disabled during a download;
    // onDownloadFinished enables the install role once the file is in place.
    ui->pushButton1->setText(retry ? tr("重新下载") : tr("立即安装"));
    ui->pushButton1->setEnabled(retry);
}

void AppDownloadDialog::startWatchdog()
{
    // Re-applied at each start, so the timer always runs with m_watchdogMs.
    m_timeoutTimer->setInterval(m_watchdogMs);
    TimeSource::instance()->start(m_timeoutTimer);
}

void AppDownloadDialog::stopWatchdog()
{
    TimeSource::instance()->stop(m_timeoutTimer);
}

void AppDownloadDialog::deletePartialFile()
{
    // With no file held, a second call (from the destructor after fail(), for example) does
    // nothing.
    if (!m_file)
        return;
    // Closed first; remove() then deletes the .part file from disk, so no partial package remains.
    m_file->close();
    m_file->remove();
    delete m_file;
    m_file = nullptr;
}

void AppDownloadDialog::releaseTransfer(bool abortReply)
{
    deletePartialFile();
    if (m_reply) {
        // m_reply is cleared and the reply disconnected before abort(), because aborting emits
        // finished and an error, and these must not reach onDownloadFinished or onDownloadError
        // for a transfer already given up.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        if (abortReply)
            reply->abort();
        // deleteLater rather than delete: this can run inside one of the reply's own signals, for
        // example when onReadyRead calls fail().
        reply->deleteLater();
    }
}

void AppDownloadDialog::fail(const QString &status)
{
    stopWatchdog();
    releaseTransfer(true);
    showStatus(status, true);
    // A forced upgrade has no close button: without this nothing would be left to press.
    setRetryOffered(true);
}

void AppDownloadDialog::start()
{
    // A second start while one runs stops the first, so there is only ever one reply and one .part
    // file.
    if (m_reply) {
        qInfo() << "start download, a download is still running, stopping it first";
        stop();
    }
    // Leaves pushButton1 disabled for as long as the download runs.
    setRetryOffered(false);
    // The form's placeholders (or the last try's progress) never stand beside a refusal.
    ui->progressBar->setValue(0);
    ui->labelProgress->setText("0%");
    const QString version = m_upgradeInfo.version;
    const QString packageUrl = m_upgradeInfo.packageUrl;
    const QString dir = downloadDir();
    if (!Common::ensureDirExists(dir)) {
        qWarning() << "create download dir failed.";
        fail(QT_TR_NOOP("下载失败，无法创建download目录"));
        return;
    }
    // The version names a file: server text that could climb out of the folder is refused.
    if (const QString problem = AppDownloadRules::versionProblem(version); !problem.isEmpty()) {
        // An empty version and a refused one get separate log lines; only the refused one is
        // passed through visible().
        if (version.isEmpty())
            qWarning().noquote() << "version is empty, packageUrl=" + LogMask::maskParams(packageUrl);
        else
            qWarning().noquote() << "version refused, version=" + visible(version)
                                        + ", packageUrl=" + LogMask::maskParams(packageUrl) + ", reason=" + problem;
        fail(QT_TR_NOOP("下载失败，无法获取版本号"));
        return;
    }
    // An empty address is reported before parsing, with the same message the user sees for a
    // refused one.
    if (packageUrl.isEmpty()) {
        qWarning().noquote() << "packageUrl is empty, version=" + version;
        fail(QT_TR_NOOP("下载失败，无法获取下载地址"));
        return;
    }
    const QUrl url = QUrl::fromUserInput(packageUrl);
    // Refused before any file is opened or request sent.
    if (const QString problem = AppDownloadRules::addressProblem(url); !problem.isEmpty()) {
        // Here the address is shown through addressForLog rather than LogMask::maskParams.
        qWarning().noquote() << "packageUrl refused, version=" + version
                                    + ", packageUrl=" + AppDownloadRules::addressForLog(url) + ", reason=" + problem;
        fail(QT_TR_NOOP("下载失败，无法获取下载地址"));
        return;
    }
    qInfo().noquote() << "start download, version=" + version + ", packageUrl=" + LogMask::maskParams(packageUrl);

    // Not empty here, because both checks that installFilePath repeats have just passed.
    const QString path = installFilePath();
    // A complete package of the same version from an earlier run is removed, so the path can only
    // hold a file that passed this download's checks.
    if (QFile::exists(path))
        QFile::remove(path);
    // Written under a .part name; onDownloadFinished renames it to path only after finishedProblem
    // passes.
    m_file = new QFile(path + ".part");
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "open download file failed, path=" + m_file->fileName() + ", error=" + m_file->errorString();
        // Cleared before fail(), so that deletePartialFile does not close and remove a file that
        // never opened.
        delete m_file;
        m_file = nullptr;
        fail(QT_TR_NOOP("下载失败，无法打开文件进行写入"));
        return;
    }
    platform::restrictToOwner(*m_file);

    QNetworkRequest request(url);
    request.setRawHeader("timeout", "30000");
    request.setRawHeader("Connection", "Keep-Alive");
    request.setRawHeader("Keep-Alive", "timeout=30");
    // A redirect is not followed: it ends as a reply that fails the checks.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Per-try counters: finishedProblem compares m_bytesWritten with m_bytesTotal, so counts from
    // the last try must not carry over.
    m_bytesReceived = 0;
    m_bytesTotal = 0;
    m_bytesWritten = 0;
    // These four signals are the slots' only input; releaseTransfer disconnects them again.
    m_reply = m_networkManager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &AppDownloadDialog::onDownloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &AppDownloadDialog::onDownloadFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &AppDownloadDialog::onDownloadError);
    connect(m_reply, &QNetworkReply::readyRead, this, &AppDownloadDialog::onReadyRead);

    showStatus(QT_TR_NOOP("正在下载，请稍后..."), false);
    ui->progressBar->setValue(0);
    ui->labelProgress->setText("0%");
    // Set to -1 so that the first report, 0%, is logged.
    m_lastProgress = -1;
    // Armed only once the request is out; onDownloadProgress restarts it while it runs.
    startWatchdog();
}

void AppDownloadDialog::onReadyRead()
{
    if (!m_file || !m_reply)
        return;
    // Takes everything buffered so far; onDownloadFinished calls this once more to drain the last
    // bytes.
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    // A short write fails the download, and fail() clears m_file and m_reply, which
    // onDownloadFinished checks for afterwards.
    if (m_file->write(data) != data.size()) {
        qWarning().noquote() << "download write failed, path=" + m_file->fileName() + ", error=" + m_file->errorString();
        fail(networkFailureText(m_file->errorString()));
        return;
    }
    // Counts only bytes that reached the file, which is what finishedProblem checks.
    m_bytesWritten += data.size();
}

void AppDownloadDialog::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    m_bytesReceived = bytesReceived;
    m_bytesTotal = bytesTotal;
    TimeSource *time = TimeSource::instance();
    // Restarted only while it runs, so a report after finishing, a timeout or a failure does not
    // re-arm it.
    if (time->isActive(m_timeoutTimer))
        time->start(m_timeoutTimer);
    // With an unknown total (0 or below), the counts are kept but the bar stays as it was.
    if (bytesTotal <= 0)
        return;
    // Computed in 64 bits before the cast: 512 of 2048 bytes gives 51200 / 2048 = 25.
    const int percent = static_cast<int>(bytesReceived * 100 / bytesTotal);
    ui->progressBar->setValue(percent);
    ui->labelProgress->setText(QString("%1%").arg(percent));
    // One log line per step of ten: 30% is logged at its first report only, since m_lastProgress
    // then holds 30, and 35% is never logged.
    if (percent % 10 == 0 && percent != m_lastProgress) {
        qInfo().noquote() << "download progress, version=" + m_upgradeInfo.version + ", packageUrl="
                                 + LogMask::maskParams(m_upgradeInfo.packageUrl)
                                 + ", bytesReceived=" + QString::number(bytesReceived)
                                 + ", bytesTotal=" + QString::number(bytesTotal) + ", progress="
                                 + QString::number(percent);
        m_lastProgress = percent;
    }
}

void AppDownloadDialog::onDownloadFinished()
{
    // Stopped even when no transfer is held, so a finished reply never leaves a timeout pending.
    stopWatchdog();
    if (!m_reply || !m_file)
        return;
    // Drains bytes that arrived together with finished; a failing write here runs fail() and
    // clears both pointers.
    onReadyRead();
    if (!m_reply || !m_file)
        return; // the last write failed
    // A reply with no HTTP status reads as 0. Any status other than 200, including an unfollowed
    // redirect, fails the check.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString problem =
        AppDownloadRules::finishedProblem(status, m_bytesWritten, m_bytesTotal, m_upgradeInfo.packageSize);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "download check failed, version=" + m_upgradeInfo.version + ", packageUrl="
                                    + LogMask::maskParams(m_upgradeInfo.packageUrl)
                                    + ", bytesReceived=" + QString::number(m_bytesReceived)
                                    + ", bytesTotal=" + QString::number(m_bytesTotal) + ", bytesWritten="
                                    + QString::number(m_bytesWritten) + ", reason=" + problem;
        fail(networkFailureText(problem));
        return;
    }

    const QString path = installFilePath();
    const QString partPath = m_file->fileName();
    // Flushed before close, so a failed final write is caught rather than lost.
    const bool flushed = m_file->flush();
    m_file->close();
    // QFile::rename does not overwrite, so any file at path is removed first.
    QFile::remove(path);
    if (!flushed || !QFile::rename(partPath, path)) {
        qWarning().noquote() << "download finished but the file cannot be kept, path=" + path;
        // The .part file is removed and m_file cleared by hand, so fail() finds nothing left to
        // delete.
        QFile::remove(partPath);
        delete m_file;
        m_file = nullptr;
        fail(QT_TR_NOOP("下载失败，无法打开文件进行写入"));
        return;
    }
    delete m_file;
    m_file = nullptr;
    // The finished reply is released without abort; disconnecting it keeps any late signal away
    // from the slots.
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    m_lastProgress = 100;
    ui->labelProgress->setText("100%");
    ui->progressBar->setValue(100);
    showStatus(QT_TR_NOOP("下载完成"), false);
    // m_retryOffered is still false from start(), so this enables the install role.
    ui->pushButton1->setEnabled(true);
    qInfo().noquote() << "download finished, version=" + m_upgradeInfo.version + ", packageUrl="
                             + LogMask::maskParams(m_upgradeInfo.packageUrl);
}

void AppDownloadDialog::onDownloadTimeout()
{
    // Reached only after m_watchdogMs without a progress report; fail() aborts whatever transfer
    // remains.
    stopWatchdog();
    qWarning().noquote() << "download timeout, version=" + m_upgradeInfo.version + ", packageUrl="
                                + LogMask::maskParams(m_upgradeInfo.packageUrl);
    fail(QT_TR_NOOP("下载超时，请检查网络连接"));
}

void AppDownloadDialog::onDownloadError(QNetworkReply::NetworkError error)
{
    stopWatchdog();
    const QString errorString = m_reply ? m_reply->errorString() : QString::fromUtf8("未知错误");
    // valueToKey returns null for a value the enum lacks, and the log then shows "?".
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    qWarning().noquote() << "download error, version=" + m_upgradeInfo.version + ", packageUrl="
                                + LogMask::maskParams(m_upgradeInfo.packageUrl)
                                + ", errorString=" + LogMask::maskParams(errorString)
                                + QString::fromUtf8(" (错误代码：") + QString::fromLatin1(name ? name : "?") + ")";
    // fail() disconnects the reply, so the finished signal that follows the error does not run
    // onDownloadFinished.
    fail(networkFailureText(errorString));
}

void AppDownloadDialog::stop()
{
    QString replyText;
    QString fileText;
    // Streaming the pointers into strings through QDebug renders them for the log, null ones
    // included.
    QDebug(&replyText) << m_reply;
    QDebug(&fileText) << m_file;
    qInfo().noquote() << "stop download, version=" + m_upgradeInfo.version + ", packageUrl="
                             + LogMask::maskParams(m_upgradeInfo.packageUrl) + ", m_reply=" + replyText.trimmed()
                             + ", m_file=" + fileText.trimmed();
    stopWatchdog();
    // Unlike fail(), this shows no error and leaves pushButton1 as it is.
    releaseTransfer(true);
    showStatus(QT_TR_NOOP("下载已停止"), false);
    ui->progressBar->setValue(0);
    ui->labelProgress->setText("0%");
    qInfo() << "download stopped";
}

void AppDownloadDialog::on_pushButtonClose_clicked()
{
    qInfo() << "on_pushButtonClose_clicked";
    // stop() runs before s_cancel, so the owner hears of the cancel only after the transfer is
    // gone.
    stop();
    emit s_cancel(true);
    // Hidden, not closed, because the owner keeps this instance for reuse.
    hide();
}

void AppDownloadDialog::reject()
{
    // The standard reject would close, and so delete, the instance the owner keeps; and a forced upgrade
    // is not dismissed at all.
    if (m_upgradeInfo.isForce) {
        qInfo() << "AppDownloadDialog::reject, ignored during a forced upgrade";
        return;
    }
    on_pushButtonClose_clicked();
}

void AppDownloadDialog::on_pushButton1_clicked()
{
    // After a failure pushButton1 retries; after a finished download it installs.
    if (m_retryOffered) {
        qInfo() << "on_pushButton1_clicked, retry the download";
        start();
        return;
    }
    const QString installFilePath = this->installFilePath();
    qInfo().noquote() << "on_pushButton1_clicked, installFilePath=" + installFilePath;
    // The path is empty when the version or address is refused; otherwise the renamed package must
    // be a regular file there.
    if (installFilePath.isEmpty() || !QFileInfo(installFilePath).isFile()) {
        showStatus(QT_TR_NOOP("安装失败：安装文件不存在"), true);
        qWarning().noquote() << "Install failed, install file not exist:" + installFilePath;
        return;
    }
    try {
        // Handed to the system's installer; never run here, and no execute bit is set.
        if (platform::handOverPackage(installFilePath)) {
            emit s_success(true);
            hide();
            return;
        }
        showStatus(QT_TR_NOOP("安装失败，启动安装程序失败"), true);
        qWarning().noquote() << "Install failed, start install failed, installFilePath=" + installFilePath;
    } catch (const std::exception &e) {
        // The exception text is read as UTF-8 and appended after a prefix chosen by language, so
        // it bypasses the translation lookup.
        const QString message = QString::fromUtf8(e.what());
        showStatus((g_languageType == LanguageTypeEn ? QString("Install failed, install process exception:")
                                                     : QString::fromUtf8("安装失败，安装过程异常："))
                       + message,
                   true);
        qWarning().noquote() << "Install failed, install process exception:" + message;
    } catch (...) {
        showStatus(QT_TR_NOOP("安装失败，安装过程中发生未知异常"), true);
        qWarning() << "Install failed, unknown exception in install process";
    }
}

void AppDownloadDialog::paintEvent(QPaintEvent *event)
{
    // The frame is painted first, then QDialog's own painting goes over it.
    paintAppUpdateFrame(this);
    QDialog::paintEvent(event);
}
