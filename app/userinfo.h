#pragma once

#include <QString>

// The signed-in user's record. The main window assembles it from the account replies and copies it into
// g_userInfo after the log-in and channel-information replies; dialogs get copies.
struct UserInfo
{
    UserInfo();

    // Two names for one flag: the account code says loggedIn, the window code isLogin.
    union {
        bool loggedIn;
        bool isLogin;
    };
    QString accessToken;
    QString id;
    QString schoolId;
    QString name;
    QString password;
    QString username;
    int state = 0;
    int accurateTransEnabled = 0;
    int remainingTimeInSeconds = 0;
    qint64 expirationDateInSeconds = 0;
    qint64 currentServerTimeInSeconds = 0;
    bool isForce = false;
    bool isLatest = true;
    QString version;
    QString packageUrl;
    QString changeLog;
    QString changeLogEn;
    int packageSize = 0;
    QString pubdate;
    bool isNotice = false;
    QString noticeTime;
    QString noticeTextZh;
    QString noticeTextEn;
    QString logtailUserId;
    QString logtailRegion;
    QString logtailIdentify;
    QString speechToken;
    QString speechRegion;
    QString imAppId;
    QString backendUrl;
    int speakerDiarizationEnabled = 0;
    int zembrinLogoEnabled = 0;
};

// The process-wide copy: written by the main window, read by the overlay defaults. GUI thread only.
extern UserInfo g_userInfo;
