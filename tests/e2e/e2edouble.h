#pragma once

// The cloud double of one end-to-end case, with every service, and the client's messaging pointed at it:
// each case has its own, so that a class one case leaves open is not found by the next.

#include "clouddouble.h"
#include "meetingpage.h"

#include <QJsonObject>
#include <QtGlobal>

#include <memory>

inline std::unique_ptr<cd::CloudDouble> startCaseDouble()
{
    auto cloud = std::make_unique<cd::CloudDouble>();
    cloud->addDefaultModules();
    if (!cloud->start())
        return nullptr;
    qputenv("IMSDK_ENDPOINT", (cloud->wsBase() + "/v1/im").toUtf8());
    return cloud;
}

// Whether a page has announced its script bridge to the double, so that actions posted now reach it.
inline bool pageBridgeUp(const cd::MeetingPage &page)
{
    for (const QJsonObject &e : page.events())
        if (e.value("type").toString() == "bridge")
            return true;
    return false;
}
