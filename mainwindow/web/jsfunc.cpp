#include "jsfunc.h"

#include <QDebug>

JsFunc::JsFunc(QObject *parent)
    : QObject(parent)
{
}

QString JsFunc::name() const
{
    return m_name;
}

void JsFunc::setName(const QString &name)
{
    if (name == m_name)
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
    if (age == m_age)
        return;
    m_age = age;
    emit sigAgeChanged(m_age);
}

void JsFunc::ShowMsg(QString param1, QString param2, QString param3, QString param4)
{
    qDebug() << "JsFunc - param1:" << param1 << ",param2:" << param2 << ",param3:" << param3
             << ",param4:" << param4;
}

void JsFunc::CreateClass(QString param1, QString param2, QString param3, QString param4, QString param5,
                         QString param6, QString param7, QString param8)
{
    qInfo() << "JsFunc - CreateClass - param1:" << param1 << ", param2:" << param2 << ", param3:" << param3
            << ", param4:" << param4 << ", param5:" << param5 << ", param6:" << param6 << ", param7:" << param7
            << ", param8:" << param8;
    // The fifth value is the page's own; the switches are decided by the client (-1: by the account).
    ClassStartRecord record;
    record.groupId = param1;
    record.srcLang = param2;
    record.tarLang = param3;
    record.industryId = param4;
    record.detectLangs = param6;
    record.audioSourceType = param7;
    record.audioSourceMicName = param8;
    record.optimizerSwitch = QStringLiteral("-1");
    record.meetingSwitch = QStringLiteral("0");
    emit s_msg(record);
}

void JsFunc::StartClass()
{
    qInfo() << "JsFunc::StartClass";
    emit s_start();
}
