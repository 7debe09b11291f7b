#pragma once

#include <QString>
#include <QVector>

// The personalised address of the meeting page: the base address followed by the signed-in user, the
// interface language and the recently used languages, as a plain string in a fixed order. The page reads
// its parameters by name; the order is kept because the service's logs and tests compare addresses.
struct MeetingPageAddress
{
    QString base;                  // app/weburl, or app/reservationurl for the reservation page
    QString userId;
    QString accessToken;
    QString backendUrl;            // sent percent-encoded (lower-case hex)
    bool chineseInterface = true;  // srcLang 1 "中文", else 2 "English"
    QVector<int> recentlyUsedLangs;
    bool microphoneGranted = false;
    qint64 timeStamp = 0;          // seconds since 1970 (UTC)

    QString build() const;

    // The address as it may be written to a log: the access token masked.
    static QString forLog(const QString &address);
};
