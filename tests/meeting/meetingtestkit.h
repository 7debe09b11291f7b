#pragma once

// Shared by the main window's meeting-control tests: a private config.ini and per-user store, a log
// catcher and the answering hook for modal dialogs (the window's members through MainWindowTestAccess).

#include "../common/logcatcher.h"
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
    // The whole config.ini replaced by text.
    bool writeConfig(const QByteArray &text)
    {
        QFile f(m_dir.filePath("config.ini"));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }
    // The data and per-user folders in here too, for programs that run without the test runner's.
    void useDataFolders()
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    }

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
