#pragma once

// The cloud double of one end-to-end case, with every service, and the client's messaging pointed at it:
// each case has its own, so that a class one case leaves open is not found by the next.

#include "clouddouble.h"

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
