#include "meetingpageaddress.h"

#include "common.h"
#include "logmask.h"

QString MeetingPageAddress::build() const
{
    // "?userId=" even when the base has a query of its own: the page expects its parameters this way.
    QString url = base;
    url += "?userId=" + userId;
    url += "&access_token=" + accessToken;
    url += "&backendUrl=" + QString::fromStdString(Common::urlEncode(backendUrl.toUtf8().toStdString()));
    url += chineseInterface ? QStringLiteral("&srcLang=1") : QStringLiteral("&srcLang=2");
    url += chineseInterface ? QString::fromUtf8("&srcLangText=中文") : QStringLiteral("&srcLangText=English");
    url += "&recentlyUsedLangs=" + Common::joinIntVector(recentlyUsedLangs, ",");
    url += microphoneGranted ? QStringLiteral("&microphoneGranted=1") : QStringLiteral("&microphoneGranted=0");
    url += "&timeStamp=" + QString::number(timeStamp);
    return url;
}

QString MeetingPageAddress::forLog(const QString &address)
{
    return LogMask::maskParams(address);
}
