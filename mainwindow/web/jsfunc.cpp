/*
 * Gates the script bridge the meeting page calls: every slot and property write first runs
 * callerAllowed, which reads the shown document's address and the meeting pages through the two
 * functions set by setCallerCheck and lets WebRules::bridgeAnswers decide. Refused calls change
 * nothing and emit nothing. Allowed CreateClass calls become a ClassStartRecord on s_msg, and
 * allowed StartClass calls become s_start.
 */
#include "jsfunc.h"

#include "webrules.h"

#include <QDebug>

JsFunc::JsFunc(QObject *parent)
    : QObject(parent)
{
}

void JsFunc::setCallerCheck(std::function<QUrl()> documentShown, std::function<QList<QUrl>()> meetingPages)
{
    m_documentShown = std::move(documentShown);
    m_meetingPages = std::move(meetingPages);
}

bool JsFunc::callerAllowed(const char *call) const
{
    // An unset function yields an empty address or an empty page list, and bridgeAnswers decides
    // on those.
    const QUrl document = m_documentShown ? m_documentShown() : QUrl();
    const QList<QUrl> pages = m_meetingPages ? m_meetingPages() : QList<QUrl>();
    if (WebRules::bridgeAnswers(document, pages))
        return true;
    // Only the origin: the document's address carries the access token.
    qWarning().noquote() << QString("JsFunc::%1 refused, the page's origin is not a meeting page's: %2")
                                .arg(QString::fromLatin1(call), WebRules::originOf(document));
    return false;
}

QString JsFunc::name() const
{
    return m_name;
}

void JsFunc::setName(const QString &name)
{
    // The caller is checked before the value is compared, so a refused call neither changes the
    // name nor emits, and the signal fires only on a real change.
    if (!callerAllowed("setName") || name == m_name)
        return;
    m_name = name;
    emit sigNameChanged(m_name);
}

int JsFunc::age() const
{
    return m_age;
}

void JsFunc::setAge(int age)
{
    // The same order as setName: refusal first, then an equal value is ignored without a signal.
    if (!callerAllowed("setAge") || age == m_age)
        return;
    m_age = age;
    emit sigAgeChanged(m_age);
}

void JsFunc::ShowMsg(QString param1, QString param2, QString param3, QString param4)
{
    if (!callerAllowed("ShowMsg"))
        return;
    qDebug() << "JsFunc - param1:" << param1 << ",param2:" << param2 << ",param3:" << param3
             << ",param4:" << param4;
}

void JsFunc::CreateClass(QString param1, QString param2, QString param3, QString param4, QString param5,
                         QString param6, QString param7, QString param8)
{
    if (!callerAllowed("CreateClass"))
        return;
    qInfo() << "JsFunc - CreateClass - param1:" << param1 << ", param2:" << param2 << ", param3:" << param3
            << ", param4:" << param4 << ", param5:" << param5 << ", param6:" << param6 << ", param7:" << param7
            << ", param8:" << param8;
    // The fifth value is the page's own; the switches are decided by the client (-1: by the account).
    ClassStartRecord record;
    // The fifth parameter is skipped, so record fields follow parameters 1–4 and 6–8 in order.
    record.groupId = param1;
    record.srcLang = param2;
    record.tarLang = param3;
    record.industryId = param4;
    record.detectLangs = param6;
    record.audioSourceType = param7;
    record.audioSourceMicName = param8;
    // Both switches travel as strings, like the page's values.
    record.optimizerSwitch = QStringLiteral("-1");
    record.meetingSwitch = QStringLiteral("0");
    emit s_msg(record);
}

void JsFunc::StartClass()
{
    if (!callerAllowed("StartClass"))
        return;
    qInfo() << "JsFunc::StartClass";
    emit s_start();
}
