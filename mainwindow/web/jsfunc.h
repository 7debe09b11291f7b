#pragma once

#include "classstartrecord.h"

#include <QObject>
#include <QString>

// The script bridge the meeting page calls, published on the page's web channel as "js_func". The page
// creates a class with CreateClass and opens it with StartClass; the main window receives both as signals.
class JsFunc : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY sigNameChanged)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY sigAgeChanged)

public:
    explicit JsFunc(QObject *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    int age() const;
    void setAge(int age);

signals:
    void sigNameChanged(QString name);
    void sigAgeChanged(int age);
    // The class the page created, as the start takes it.
    void s_msg(ClassStartRecord record);
    void s_start();

public slots:
    void ShowMsg(QString param1, QString param2, QString param3, QString param4);
    // The page's class: group id, source, target, industry, a fifth value that the client does not use,
    // detect languages, audio source type and microphone name.
    void CreateClass(QString param1, QString param2, QString param3, QString param4, QString param5,
                     QString param6, QString param7, QString param8);
    void StartClass();

private:
    QString m_name = QStringLiteral("pelmo");
    int m_age = 16;
};
