#pragma once

// A class in progress in a fresh main window of the class-window fixture, for the main window's
// benchmarks: a data folder and config.ini of its own, a language table of a given size (Chinese 1 and
// English 2 with their real codes, the others made up; outside increment mode every one is a speech
// target), host u1 speaking Chinese into English in group g1, speech as a running session leaves it, the
// class view shown. The driver's own thread plays no part.

#include "classwindowfixture.h"
#include "languageitemdata.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "mylangcode.h"
#include "requestsink.h"
#include "speechsessionstate.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace benchutil {

inline QString textCodeOf(int id)
{
    return id == 1 ? QString("zh-Hans") : id == 2 ? QString("en") : QString("x%1").arg(id);
}

inline QVector<LanguageItemData> languageTable(int count)
{
    QVector<LanguageItemData> list;
    for (int id = 1; id <= count; ++id) {
        LanguageItemData l;
        l.languageId = id;
        l.langNameZh = QString("语言%1").arg(id);
        l.langNameEn = QString("Language %1").arg(id);
        l.langHome = l.langNameEn;
        l.speechLanguageCode = id == 1 ? "zh-CN" : id == 2 ? "en-US" : QString("s%1").arg(id);
        l.textLanguageCode = textCodeOf(id);
        list << l;
    }
    return list;
}

struct ClassInWindow : ClassWindowFixture
{
    std::unique_ptr<MainWindow> &window = m_w;

    // configIni is the whole config.ini; beforeWindow runs once it is in place (a log handler, say). The
    // window's requests go to sink, kept nowhere else.
    void open(const QByteArray &configIni, RequestSink *sink, int languages,
              const std::function<void()> &beforeWindow = nullptr)
    {
        useEnvironment();
        m_env->useDataFolders();
        m_env->writeConfig(configIni);
        if (beforeWindow)
            beforeWindow();

        using A = MainWindowTestAccess;
        MainWindow &w = openWindow(false, sink);
        w.show();
        w.tabChange(w.findChild<QWidget *>("tab2"), true);
        A::langCode(w)->loadLangOnline(languageTable(languages));
        A::userInfo(w).id = "u1";
        A::userInfo(w).accessToken = "token";
        w.classState().groupID = "g1";
        w.classState().srcLangId = 1;
        w.classState().tarLangId = 2;
        w.classState().bClassStarted = true;
        SpeechRunState &speech = w.speechSession().state();
        speech.m_speechRunStat = 1;
        speech.m_bT3Y1Started = true;
        w.tabChange(w.findChild<QWidget *>("tab3"), false);
        w.adjustLayoutBySpeechRunStat();
        QCoreApplication::processEvents();
    }
};

} // namespace benchutil
