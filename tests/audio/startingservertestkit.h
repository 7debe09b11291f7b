#pragma once

// A server of the test's own that is down when the test begins: PULSE_SERVER names it and nothing listens
// there yet, so connections are refused until the test calls server.start(). Reads of the endpoint
// directory wait for it however slowly the machine starts it; the usual wait comes back with the scope.

#include "devicedirectory.h"
#include "pulsetestkit.h"

#include <QScopeGuard>

#define PULSETEST_SERVER_STILL_STARTING(server)                                                               \
    PULSETEST_OWN_SERVER(server);                                                                            \
    server.stop();                                                                                           \
    pulse::DeviceDirectory::setStartingServerGraceMs(60000);                                                 \
    const auto server##GraceBack = qScopeGuard([] { pulse::DeviceDirectory::setStartingServerGraceMs(0); })
