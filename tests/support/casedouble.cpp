/*
 * Starts a cloud double with every default module for one case, and tells whether a page's script
 * bridge has reported in.
 */
#include "casedouble.h"

#include <QJsonObject>
#include <QtGlobal>

std::unique_ptr<cd::CloudDouble> startCaseDouble()
{
    auto cloud = std::make_unique<cd::CloudDouble>();
    cloud->addDefaultModules();
    if (!cloud->start())
        return nullptr;
    // Points the client's messaging at this double through the environment.
    qputenv("IMSDK_ENDPOINT", (cloud->wsBase() + "/v1/im").toUtf8());
    return cloud;
}

bool pageBridgeUp(const cd::MeetingPage &page)
{
    for (const QJsonObject &e : page.events())
        if (e.value("type").toString() == "bridge")
            return true;
    return false;
}
