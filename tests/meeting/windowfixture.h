#pragma once

// A main window for the meeting-control tests: a config.ini and per-user store of its own, a fake clock,
// and every request going to a recording sink whose calls the test answers. Made by setUpWindow (from the
// test's init), gone after tearDownWindow (from its cleanup).

#include "faketimesource.h"
#include "meetingtestkit.h"

#include <memory>

namespace meetingtest {

class WindowFixture
{
protected:
    void setUpWindow()
    {
        m_env = std::make_unique<Environment>();
        m_time = std::make_unique<FakeTimeScope>();
        m_w = std::make_unique<MainWindow>();
        m_sink.clear();
        m_w->setRequestSink(&m_sink);
    }
    void tearDownWindow()
    {
        m_w.reset();
        m_time.reset();
        m_env.reset();
    }

    MainWindow &w() { return *m_w; }
    FakeTimeSource &time() { return m_time->time; }
    template <typename T>
    T *child(const char *name) { return m_w->findChild<T *>(QString::fromLatin1(name)); }
    int countOf(int op) const { return m_sink.ops().count(op); }
    // The page's CreateClass (group id, source, target, industry, its own fifth value, detect languages,
    // audio source type, microphone name) reaching the window's class start with the record it makes.
    bool createClassFromPage(const QString &groupId, const QString &src, const QString &tar,
                             const QString &industry, const QString &detect, const QString &audioType,
                             const QString &mic)
    {
        JsFunc bridge;
        ClassStartRecord record;
        bool made = false;
        QObject::connect(&bridge, &JsFunc::s_msg, [&](const ClassStartRecord &r) {
            record = r;
            made = true;
        });
        bridge.CreateClass(groupId, src, tar, industry, QString(), detect, audioType, mic);
        return made && QMetaObject::invokeMethod(m_w.get(), "slot_webClassStart", Q_ARG(ClassStartRecord, record));
    }

    std::unique_ptr<Environment> m_env;
    std::unique_ptr<FakeTimeScope> m_time;
    std::unique_ptr<MainWindow> m_w;
    RecordingRequestSink m_sink;
};

} // namespace meetingtest
