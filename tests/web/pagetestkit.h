#pragma once

// Shared by the tests that drive the double's meeting page in a real engine: waiting for what the page
// reports, clicking where it says a field is, and a config.ini whose meeting pages are the double's.

#include "meetingpage.h"

#include <QFile>
#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QWebEngineView>
#include <QtTest>

namespace pagetest {

// The page's latest report of a type among those after the first `after` events; empty when none came.
inline QJsonObject waitForEvent(const cd::MeetingPage *page, const QString &type, size_t after = 0,
                                int timeoutMs = 20000)
{
    QJsonObject found;
    auto look = [&]() {
        const auto events = page->events();
        for (size_t i = after; i < events.size(); ++i)
            if (events[i].value("type").toString() == type)
                found = events[i];
        return !found.isEmpty();
    };
    if (!QTest::qWaitFor(look, timeoutMs))
        qWarning() << "no" << type << "event from the page";
    return found;
}

// A person's click into the middle of a rectangle the page reported (CSS pixels).
inline void clickAt(QWebEngineView *view, const QJsonObject &rect)
{
    const double ratio = rect.value("devicePixelRatio").toDouble(1.0);
    const QPoint centre(int((rect.value("x").toDouble() + rect.value("width").toDouble() / 2) * ratio),
                        int((rect.value("y").toDouble() + rect.value("height").toDouble() / 2) * ratio));
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, centre);
}

// A config.ini at path for a client whose service and meeting pages are the double at base.
inline bool writeConfig(const QString &path, const QString &base, bool preload)
{
    QFile ini(path);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write(QString("[api]\nhost=%1\ntimeout=10\n[app]\nversion=1.0.0\ndefaultLanguage=1\n"
                      "weburl=%1/web/index.html\nreservationurl=%1/web/reservation.html\nstuwebcodeurl=%1/web/student.html\n"
                      "[debug]\nlog=false\nweburlpreload=%2\nclearHttpCache=true\nwebEngineDisableGpu=true\n")
                  .arg(base, preload ? "true" : "false")
                  .toUtf8());
    return true;
}

} // namespace pagetest
