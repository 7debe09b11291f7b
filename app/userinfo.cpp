/*
 * Defines the user record's constructor and the process-wide instance.
 */
#include "userinfo.h"

UserInfo::UserInfo()
    : loggedIn(false)
{
}

UserInfo g_userInfo;
