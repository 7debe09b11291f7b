#pragma once

// Small fakes shared by the speech driver's tests: a recording recogniser control, a recording push stream
// and a throw-away config.ini (the log catcher is shared by every layer's tests).

#include "../common/logcatcher.h"
#include "config.h"
#include "pcmpushtarget.h"
#include "recognitioncontrol.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QFile>

#include <atomic>
#include <memory>
#include <stdexcept>

// Records every call as a short text: "start", "stop", "token=x", "add=ja", "remove=fr", "clear", "phrase=a".
class FakeControl : public RecognitionControl
{
public:
    void startContinuous() override { log("start"); }
    void stopContinuous() override { log("stop"); }
    std::string authorizationToken() override { return token; }
    void setAuthorizationToken(const std::string &t) override
    {
        token = t;
        log("token=" + QString::fromStdString(t));
    }
    std::string targetLanguagesProperty() override { return targets; }
    void addTargetLanguage(const std::string &code) override
    {
        if (code.empty())
            throw std::invalid_argument("empty target language"); // as the SDK would
        log("add=" + QString::fromStdString(code));
    }
    void removeTargetLanguage(const std::string &code) override { log("remove=" + QString::fromStdString(code)); }
    void clearPhrases() override { log("clear"); }
    void addPhrase(const std::string &p) override { log("phrase=" + QString::fromStdString(p)); }

    QStringList calls()
    {
        QMutexLocker l(&m_m);
        return m_calls;
    }

    std::string token;
    std::string targets;

private:
    void log(const QString &c)
    {
        QMutexLocker l(&m_m);
        m_calls << c;
    }
    QMutex m_m;
    QStringList m_calls;
};

class FakePushTarget : public PcmPushTarget
{
public:
    void write(const QByteArray &pcm) override
    {
        if (refuse)
            throw std::runtime_error("push stream closed");
        QMutexLocker l(&m);
        writes << pcm.size();
        bytes += pcm;
    }
    void close() override { closed = true; }

    QMutex m;
    QList<int> writes;
    QByteArray bytes;
    std::atomic<bool> refuse{false};
    std::atomic<bool> closed{false};
};

// A config.ini of the test's own; write() replaces its contents.
class TestConfig
{
public:
    TestConfig() { write(QString()); }
    ~TestConfig() { Config::setPathOverride(QString()); }
    void write(const QString &appSection)
    {
        // A fresh file each time: QSettings keeps parsed files per process and may miss an edit of the
        // same size within the file system's time resolution.
        const QString path = m_dir.path() + QString("/config%1.ini").arg(++m_count);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("[app]\n");
        f.write(appSection.toUtf8());
        f.close();
        Config::setPathOverride(path);
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};
