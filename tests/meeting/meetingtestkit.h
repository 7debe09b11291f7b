#pragma once

// Shared by the main window's meeting-control tests: a private config.ini and per-user store, a log
// capture and the answering hook for modal dialogs (the window's members through MainWindowTestAccess).

#include "config.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "modalexec.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace meetingtest {

// Every message of the process, whatever its level, kept for the checks.
class LogCapture
{
public:
    LogCapture()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList matching(const QString &needle) const
    {
        QStringList out;
        for (const QString &l : lines())
            if (l.contains(needle))
                out << l;
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    // The first line at or after from that holds needle; -1 when none.
    int indexOf(const QString &needle, int from = 0) const
    {
        const QStringList all = lines();
        for (int i = from; i < all.size(); ++i)
            if (all.at(i).contains(needle))
                return i;
        return -1;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
    {
        if (LogCapture *self = s_self) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << msg;
        }
        if (type >= QtWarningMsg && qEnvironmentVariableIsSet("VARNOLT_TEST_VERBOSE") && s_self
            && s_self->m_previous)
            s_self->m_previous(type, ctx, msg);
    }
    static inline LogCapture *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// A config.ini and a per-user store of the test's own.
class Environment
{
public:
    explicit Environment(const QString &apiHost = "http://127.0.0.1:1")
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
        QFile f(m_dir.filePath("config.ini"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QString("[api]\nhost=%1\ntimeout=10\n[app]\nversion=1.0.0\ndefaultLanguage=1\n"
                            "unsupportDetectLangs=57,92\n[debug]\nlog=false\nweburlpreload=false\n"
                            "webEngineDisableGpu=true\n")
                        .arg(apiHost)
                        .toUtf8());
            f.close();
        }
        Config::setPathOverride(m_dir.filePath("config.ini"));
    }
    ~Environment() { Config::setPathOverride(QString()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A person's sign-in on the log-in page: the two fields emptied and typed into, then the button clicked.
inline void typeAndPressLogin(QWidget &window, const QString &user, const QString &password)
{
    auto *u = window.findChild<QLineEdit *>("lineEditT1User");
    auto *p = window.findChild<QLineEdit *>("lineEditT1Passwd");
    auto *enter = window.findChild<QPushButton *>("pushButtonT1Enter");
    QVERIFY(u && p && enter);
    u->clear();
    p->clear();
    QTest::keyClicks(u, user);
    QTest::keyClicks(p, password);
    QVERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
}

// Answers every modal dialog with fn (which may click its buttons) and keeps what it saw.
class DialogHook
{
public:
    struct Seen
    {
        QString className;
        QStringList visibleButtons; // texts of the shown push buttons, in creation order
        QStringList labels;
    };
    explicit DialogHook(std::function<int(QDialog *)> fn = nullptr)
    {
        ModalExec::setHook([this, fn](QDialog *d) {
            Seen s;
            s.className = QString::fromLatin1(d->metaObject()->className());
            d->show();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->isVisible() && !b->text().isEmpty())
                    s.visibleButtons << b->text();
            for (QLabel *l : d->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    s.labels << l->text();
            seen.append(s);
            const int result = fn ? fn(d) : QDialog::Rejected;
            if (d->isVisible())
                d->close();
            return result;
        });
    }
    ~DialogHook() { ModalExec::setHook(nullptr); }
    QList<Seen> seen;
};

} // namespace meetingtest
