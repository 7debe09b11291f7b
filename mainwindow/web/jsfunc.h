#pragma once

#include "classstartrecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The script bridge the meeting page calls, published on the page's web channel as "js_func". The page
// creates a class with CreateClass and opens it with StartClass; the main window receives both as signals.
// The channel stays on the view whatever document it shows, so every call the page can make (the slots and
// the property writes) first asks who is calling: only a document of a meeting page's origin is answered.
class JsFunc : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY sigNameChanged)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY sigAgeChanged)

public:
    explicit JsFunc(QObject *parent = nullptr);

    // The address of the document the view shows at the moment of a call, and the meeting pages whose
    // origin may call (both read at every call; see WebRules::bridgeAnswers). Until they are set, every call
    // is refused.
    void setCallerCheck(std::function<QUrl()> documentShown, std::function<QList<QUrl>()> meetingPages);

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
    // Whether the document shown may make this call; a refusal is logged with its origin.
    bool callerAllowed(const char *call) const;

    std::function<QUrl()> m_documentShown;
    std::function<QList<QUrl>()> m_meetingPages;
    QString m_name = QStringLiteral("pelmo");
    int m_age = 16;
};
