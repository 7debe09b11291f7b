/*
 * Holds the process-wide log-out flag in one file-local variable that starts out false.
 */
#include "logoutflag.h"

namespace {
bool logoutFlag = false;
} // namespace

bool LogoutFlag::isSet()
{
    return logoutFlag;
}

void LogoutFlag::set(bool on)
{
    logoutFlag = on;
}
