#pragma once

// What the subtitle window's tests and benchmarks share: settings records, sentences, the mouse through
// the window's QWindow, and a fake clock that drives every pane's typing.

#include "common.h"
#include "deskshow2.h"
#include "deskshow2item.h"
#include "dynamictextedit3.h"
#include "languageitemdata.h"
#include "sentenceinfo.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QTest>
#include <QVariant>
#include <QWindow>

namespace deskshow2kit {

// Languages 1..12 as the service lists them; 1 is Chinese, 2 English.
inline void fillLangList()
{
    g_langList.clear();
    for (int i = 1; i <= 12; ++i) {
        LanguageItemData d;
        d.languageId = i;
        d.langHome = i == 1 ? QString::fromUtf8("中文") : i == 2 ? QString("English") : QString("home %1").arg(i);
        g_langList.append(d);
    }
}

inline QString langName(int id)
{
    if (id == 1)
        return QString::fromUtf8("简体中文");
    if (id == 2)
        return QString::fromUtf8("英语");
    return QString("lang %1").arg(id);
}

// The compact window's defaults with these languages shown, in order.
inline DeskShow2SettingInfo settingWith(const QVector<int> &ids, int fontSize = 20, bool header = false)
{
    DeskShow2SettingInfo s = Common::getDefaultSettingInfo(false);
    s.layoutSetting.layoutType = Desk2ShowLayoutHorizontal;
    for (int id : ids) {
        OneLangSettingInfo l;
        l.langId = id;
        l.langName = langName(id);
        l.fontSize = fontSize;
        l.isShowLangName = header;
        l.isEnableHighLightFont = true;
        s.langSetting.langs.append(l);
    }
    return s;
}

inline SentenceInfo sentence(const QString &user, qint64 offset, int type, const QMap<QString, QString> &texts,
                             const QVector<int> &updateIds = {}, int srcLangId = 1)
{
    SentenceInfo s;
    s.userId = user;
    s.srcContent = texts.value(QString::number(srcLangId));
    s.srcLangId = QString::number(srcLangId);
    s.offset = QString::number(offset);
    s.duration = "9000000";
    s.type = type;
    s.isAccurateTrans = false;
    s.updateIds = updateIds;
    s.tarContentMap = texts;
    return s;
}

inline QVariant variant(const SentenceInfo &s)
{
    return QVariant::fromValue(s);
}

inline DynamicTextEdit3 *textOf(DeskShow2Item *pane)
{
    return pane->findChild<DynamicTextEdit3 *>("textEdit_3");
}

// The pane that shows a language, or null.
inline DeskShow2Item *paneOf(const DeskShow2 &window, int langId)
{
    for (DeskShow2Item *pane : window.paneSet().panes()) {
        if (pane->getLangId() == langId)
            return pane;
    }
    return nullptr;
}

// Every text a pane holds, in its order.
inline QStringList textsOf(DeskShow2Item *pane)
{
    QStringList texts;
    DynamicTextEdit3 *edit = textOf(pane);
    for (const TextSegKey &key : edit->textMapKeys())
        texts << edit->textMap().value(key).text;
    return texts;
}

// The one-line scroll of a pane is an animation on real time: jumps every running one to its end, which
// ends the scroll as if its time had passed.
inline void finishScrolls(DeskShow2 &window)
{
    for (DeskShow2Item *pane : window.paneSet().panes()) {
        for (QAbstractAnimation *a : textOf(pane)->findChildren<QAbstractAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (a->state() == QAbstractAnimation::Running)
                a->setCurrentTime(a->totalDuration());
        }
    }
}

// A steady clock the test moves by hand, given to every pane's text widget, and the ticks run directly:
// typing a sentence out takes no real time.
class PaneClock
{
public:
    qint64 ms = 1000000;

    void attach(DeskShow2 &window)
    {
        for (DeskShow2Item *pane : window.paneSet().panes())
            textOf(pane)->setClock([this] { return ms; });
    }

    // Advances the clock and runs the ticks until every pane has typed out what it holds (bounded).
    void settle(DeskShow2 &window, int rounds = 300)
    {
        for (int round = 0; round < rounds; ++round) {
            ms += 1000;
            bool busy = false;
            bool scrolling = false;
            for (DeskShow2Item *pane : window.paneSet().panes()) {
                DynamicTextEdit3 *edit = textOf(pane);
                if (edit->langId() <= 0)
                    continue;
                edit->slot_updateText();
                for (int i = 0; i < 1000 && edit->isTyping() && !edit->isTypingPaused() && !edit->isScrolling(); ++i)
                    edit->slot_typingText();
                scrolling = scrolling || edit->isScrolling();
                busy = busy || scrolling || edit->isTyping()
                       || edit->textEditMapKeys().size() < edit->textMapKeys().size();
            }
            if (!busy)
                return;
            if (scrolling)
                finishScrolls(window);
            QCoreApplication::processEvents();
        }
    }
};

// The mouse as the platform delivers it, through the window's QWindow. Points are in window coordinates
// unless named global.
class Mouse
{
public:
    explicit Mouse(QWidget &window)
        : m_window(window)
    {
    }

    QWindow *handle() const { return m_window.windowHandle(); }
    QPoint local(const QPoint &global) const { return global - handle()->position(); }

    // The platform drops a move to where the mouse already is (also when another window of the test was
    // there): such a move goes one pixel aside first.
    void move(const QPoint &pos)
    {
        const QPoint global = handle()->mapToGlobal(pos);
        if (global == lastGlobal())
            QTest::mouseMove(handle(), pos + QPoint(pos.x() > 0 ? -1 : 1, 0));
        QTest::mouseMove(handle(), pos);
        lastGlobal() = global;
    }
    void moveGlobal(const QPoint &global) { move(local(global)); }
    void press(const QPoint &pos)
    {
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, pos);
        lastGlobal() = handle()->mapToGlobal(pos);
    }
    void release(const QPoint &pos)
    {
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, pos);
        lastGlobal() = handle()->mapToGlobal(pos);
    }
    void releaseGlobal(const QPoint &global) { release(local(global)); }
    void click(const QPoint &pos)
    {
        QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, pos);
        lastGlobal() = handle()->mapToGlobal(pos);
    }

    // Presses at pos, moves by delta in the given number of steps (global coordinates, so that a window
    // that follows the mouse is followed) and releases.
    void drag(const QPoint &pos, const QPoint &delta, int steps = 3)
    {
        const QPoint start = handle()->mapToGlobal(pos);
        press(pos);
        for (int i = 1; i <= steps; ++i) {
            moveGlobal(start + delta * i / steps);
            QCoreApplication::processEvents();
        }
        releaseGlobal(start + delta);
        QCoreApplication::processEvents();
    }

private:
    static QPoint &lastGlobal()
    {
        static QPoint last(-1, -1);
        return last;
    }

    QWidget &m_window;
};

// The centre of a child in window coordinates.
inline QPoint centreOf(QWidget *window, QWidget *child)
{
    return child->mapTo(window, child->rect().center());
}

} // namespace deskshow2kit
