#pragma once

// What the subtitle windows' tests and benchmarks share: settings records, sentences, the mouse through
// the window's QWindow, and a fake clock that drives every pane's typing. The helpers that take a window
// take either subtitle window (both have paneSet()).

#include "common.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "deskshow2item.h"
#include "dynamictextedit3.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "languageitemdata.h"
#include "sentenceinfo.h"
#include "translation.h"
#include "../common/windowmouse.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWindow>

#include <memory>

namespace deskshow2kit {

// A button of a subtitle window's settings dialog: OK "pushButton1", Cancel "pushButton2",
// "pushButtonRestore" (the button bar) or "pushButtonClose" (the title bar). The language picker inside the
// dialog has buttons of the same names.
inline QPushButton *settingDialogButton(QWidget *dialog, const char *name)
{
    QWidget *bar = dialog->findChild<QWidget *>(qstrcmp(name, "pushButtonClose") == 0 ? "widget2" : "widget3");
    return bar ? bar->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}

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

// Languages 1 to n.
inline QVector<int> firstLangs(int n)
{
    QVector<int> ids;
    for (int i = 1; i <= n; ++i)
        ids << i;
    return ids;
}

// A window kind's defaults with these languages shown, in order, in a layout.
inline DeskShow2SettingInfo settingFor(bool isFull, const QVector<int> &ids, Desk2ShowLayoutType layout, int fontSize,
                                       bool header)
{
    DeskShow2SettingInfo s = Common::getDefaultSettingInfo(isFull);
    s.layoutSetting.layoutType = layout;
    // Each entry carries the page's switch, as the language page and the main window write them.
    s.langSetting.isShowLangName = header;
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

// The compact window's defaults with these languages shown, in order.
inline DeskShow2SettingInfo settingWith(const QVector<int> &ids, int fontSize = 20, bool header = false)
{
    return settingFor(false, ids, Desk2ShowLayoutHorizontal, fontSize, header);
}

// The full-screen window's defaults with these languages shown, in order, in a layout.
inline DeskShow2SettingInfo fullSettingWith(const QVector<int> &ids, Desk2ShowLayoutType layout = Desk2ShowLayoutHorizontal,
                                            int fontSize = 24, bool header = false)
{
    return settingFor(true, ids, layout, fontSize, header);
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
template <typename Window>
DeskShow2Item *paneOf(const Window &window, int langId)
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
template <typename Window>
void finishScrolls(Window &window)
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

    template <typename Window>
    void attach(Window &window)
    {
        for (DeskShow2Item *pane : window.paneSet().panes())
            textOf(pane)->setClock([this] { return ms; });
    }

    // Advances the clock and runs the ticks until every pane has typed out what it holds (bounded).
    template <typename Window>
    void settle(Window &window, int rounds = 300)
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

    // Lets every pane with a language start typing what it holds and type a few steps of it: a sentence
    // still being spoken.
    template <typename Window>
    void typePartWay(Window &window, int steps = 4)
    {
        for (DeskShow2Item *pane : window.paneSet().panesWithLanguage()) {
            DynamicTextEdit3 *edit = textOf(pane);
            for (int round = 0; round < 40 && !edit->isTyping(); ++round) {
                ms += 250;
                edit->slot_updateText();
            }
            for (int i = 0; i < steps && edit->isTyping(); ++i)
                edit->slot_typingText();
        }
    }
};

// A presentation slide on a desktop, so that a window's translucency shows.
inline void paintSlideBackdrop(QImage &image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, image.width(), image.height());
    sky.setColorAt(0, QColor(52, 92, 148));
    sky.setColorAt(1, QColor(150, 96, 160));
    p.fillRect(image.rect(), sky);
    const QRect slide(120, 60, image.width() - 240, image.height() - 120);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 247));
    p.drawRoundedRect(slide, 6, 6);
    p.setBrush(QColor(121, 81, 255));
    p.drawRect(QRect(slide.left(), slide.top(), slide.width(), 70));
    QFont title(Common::getDefaultFontFamily());
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(slide.adjusted(32, 0, 0, 0).topLeft() + QPoint(0, 47), QString::fromUtf8("第三讲  Lecture 3"));
    QFont body(Common::getDefaultFontFamily());
    body.setPixelSize(22);
    p.setFont(body);
    p.setPen(QColor(60, 60, 70));
    const QStringList lines = {QString::fromUtf8("• 复习：三个重点"), "• Review: three key points",
                               QString::fromUtf8("• 新内容：讲义第十二页"), "• New material: handout, page 12",
                               QString::fromUtf8("• 课堂练习与讨论"), "• Exercises and discussion"};
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(slide.left() + 48, slide.top() + 120 + i * 44, lines[i]);
    p.setBrush(QColor(230, 120, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(slide.right() - 160, slide.top() + 250), 90, 90);
}

#ifdef VARNOLT_SCREENSHOT_DIR
// Renders a window over the slide backdrop at a place and saves it as build/screenshots/<name>.png.
inline bool saveOverBackdrop(QWidget &window, const QSize &backdropSize, const QPoint &at, const QString &name)
{
    QImage shot(backdropSize, QImage::Format_ARGB32_Premultiplied);
    paintSlideBackdrop(shot);
    {
        QPainter p(&shot);
        window.render(&p, at, QRegion(), QWidget::DrawChildren);
    }
    const QString dir = QStringLiteral(VARNOLT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return shot.save(QDir(dir).filePath(name + ".png"));
}
#endif

// The mouse through the window's QWindow (tests/common).
using Mouse = WindowMouse;

// The centre of a child in window coordinates.
inline QPoint centreOf(QWidget *window, QWidget *child)
{
    return child->mapTo(window, child->rect().center());
}

// What a subtitle window's test class shares: a data folder of its own, the window over a stand-in main
// window on the offscreen 800 x 600 screen, and the mouse through the window's QWindow.
template <typename Window>
class WindowFixture
{
protected:
    QTemporaryDir m_tmp;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<Window> m_win;
    std::unique_ptr<Mouse> m_mouse;

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return m_win->template findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }

    // For initTestCase.
    void setUpEnvironment()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        varnoltInitResources();
        platform::installFontSubstitutions();
        fillLangList();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
    }
    // For init: a new window in the Chinese interface, placed by the stand-in main window.
    void newWindow()
    {
        g_languageType = LanguageTypeZh;
        m_main.reset(new QWidget);
        m_main->setGeometry(100, 50, 600, 400);
        m_win.reset(new Window);
        m_win->setMainWindow(m_main.get());
        m_mouse.reset(new Mouse(*m_win));
    }
    // For cleanup.
    void dropWindow()
    {
        Translation::apply(LanguageTypeZh);
        m_mouse.reset();
        m_win.reset();
        m_main.reset();
    }

    void showWindow()
    {
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    }
    // Shows the tool bar the way a user does (the mouse over the middle of the tool bar band), then clicks
    // the button.
    void clickToolButton(const char *name)
    {
        m_mouse->move(QPoint(m_win->width() / 2, (Window::kToolBarBandTop + Window::kToolBarBandBottom) / 2));
        QVERIFY2(button(name)->isVisible(), name);
        m_mouse->click(centreOf(m_win.get(), button(name)));
    }
};

} // namespace deskshow2kit
