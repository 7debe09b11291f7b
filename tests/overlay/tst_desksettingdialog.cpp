// The subtitle-mode dialog offscreen: which tile a click selects (the tile, its picture, its title), what OK,
// Cancel, the close button and Escape report, the choice kept across hiding, and the style buttons opening
// one window's settings at a time.

#include "deskshow2.h"
#include "deskshow2full.h"
#include "deskshow2settingdialog.h"
#include "desksettingdialog.h"
#include "initresources.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Test fixture for the subtitle-mode dialog. init builds a fresh 1000 x 700 parent and shows a new
// dialog as its child before each test. cleanup destroys the parent, and Qt's parent ownership
// deletes the dialog with it, so no selection or visibility carries over between tests.
class TstDeskSettingDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_main;
    // Owned by m_main, not by the fixture; the pointer is only valid between init and cleanup.
    DeskSettingDialog *m_dialog = nullptr; // a child of m_main

    // Searches the dialog's descendants by object name and returns null when no widget has that
    // name; click checks for null, selectedLook does not.
    template <typename T>
    T *child(const char *name) { return m_dialog->findChild<T *>(QString::fromLatin1(name)); }

    // Presses the left button at the widget's centre. A failed QVERIFY2 records the failure and
    // returns from this helper only, so the calling test goes on after it.
    void click(const char *name)
    {
        QWidget *w = child<QWidget>(name);
        QVERIFY2(w, name);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    }
    // A tile reads as selected when its style sheet carries the 2px #7951FF border; the other tile
    // then carries the #F6F7FC look instead (checked in okReportsTheSelectedTile).
    bool selectedLook(const char *tile) { return child<QWidget>(tile)->styleSheet().contains("2px solid #7951FF"); }

private slots:
    void initTestCase() { varnoltInitResources(); }
    void init()
    {
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(0, 0, 1000, 700);
        m_dialog = new DeskSettingDialog(m_main.get());
        m_dialog->show();
        // Clicks and key presses are sent only after the window is exposed, so they reach a mapped
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }
    void cleanup() { m_main.reset(); }

    void form()
    {
        QCOMPARE(m_dialog->size(), QSize(621, 481));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(child<QLabel>("label_2")->text(), QString("设置桌面字幕"));
        QCOMPARE(child<QLabel>("label_3")->text(), QString("叠加字幕"));
        QCOMPARE(child<QLabel>("label_13")->text(), QString("全屏字幕"));
        QCOMPARE(child<QPushButton>("pushButtonSetting1")->text(), QString("样式设置"));
        // Centred on its parent (integer halves).
        QVERIFY((m_dialog->geometry().center() - m_main->geometry().center()).manhattanLength() <= 2);
    }

    // Each row clicks the named widgets in order. widget_15, pushButton_4 and label_13 all pick
    // full screen. pushButton_3 and label_83 pick compact, and so does clicking nothing. Clicking
    // the same tile twice keeps it selected.
    void okReportsTheSelectedTile_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("full");
        QTest::newRow("no click: compact") << QStringList{} << false;
        QTest::newRow("full-screen tile") << QStringList{"widget_15"} << true;
        QTest::newRow("full-screen picture") << QStringList{"pushButton_4"} << true;
        QTest::newRow("full-screen title") << QStringList{"label_13"} << true;
        QTest::newRow("full-screen then compact picture") << QStringList{"pushButton_4", "pushButton_3"} << false;
        QTest::newRow("compact description") << QStringList{"widget_15", "label_83"} << false;
        QTest::newRow("full-screen twice") << QStringList{"widget_15", "widget_15"} << true;
    }
    // Exactly one of the two tiles has the selected border, matching full. OK (pushButton1) then
    // emits s_success once, carrying that flag, and hides the dialog.
    void okReportsTheSelectedTile()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, full);
        QSignalSpy success(m_dialog, &DeskSettingDialog::s_success);
        for (const QString &name : clicks)
            click(qPrintable(name));
        QCOMPARE(selectedLook("widget_15"), full);
        QCOMPARE(selectedLook("widget_5"), !full);
        QVERIFY(child<QWidget>(full ? "widget_5" : "widget_15")->styleSheet().contains("#F6F7FC"));
        click("pushButton1");
        QCOMPARE(success.size(), 1);
        QCOMPARE(success.first().first().toBool(), full);
        QVERIFY(m_dialog->isHidden());
    }

    void hidingSaysNothingAndKeepsTheChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "pushButton2";
        QTest::newRow("close") << "pushButtonClose";
        QTest::newRow("escape") << "escape";
    }
    // Full screen is picked first, then the dialog is dismissed without OK. No s_success may be
    // emitted, and after show() the full-screen tile is still selected, so a later OK reports
    // true.
    void hidingSaysNothingAndKeepsTheChoice()
    {
        QFETCH(QString, how);
        QSignalSpy success(m_dialog, &DeskSettingDialog::s_success);
        click("widget_15");
        if (how == "escape")
            QTest::keyClick(m_dialog, Qt::Key_Escape);
        else
            click(qPrintable(how));
        QVERIFY(m_dialog->isHidden());
        QCOMPARE(success.size(), 0);
        m_dialog->show();
        QVERIFY(selectedLook("widget_15"));
        click("pushButton1");
        QCOMPARE(success.size(), 1);
        QCOMPARE(success.first().first().toBool(), true);
    }

    // Neither Return nor Enter acts as a default button: the dialog stays visible and emits
    // nothing.
    void returnPressesNoButton()
    {
        QSignalSpy success(m_dialog, &DeskSettingDialog::s_success);
        QTest::keyClick(m_dialog, Qt::Key_Return);
        QTest::keyClick(m_dialog, Qt::Key_Enter);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(success.size(), 0);
    }

    // The first two clicks come before any window is set. They only prove the dialog survives and
    // stays visible.
    void styleButtonsOpenOneWindowsSettings()
    {
        // Without windows the buttons do nothing.
        click("pushButtonSetting1");
        click("pushButtonSetting2");
        QVERIFY(m_dialog->isVisible());

        // Stack windows, destroyed at the end of this test while m_main still exists; each gets
        // m_main as its main window, like the dialog.
        DeskShow2 compact;
        DeskShow2Full full;
        compact.setMainWindow(m_main.get());
        full.setMainWindow(m_main.get());
        m_dialog->setDeskShow2(&compact);
        m_dialog->setDeskShow2Full(&full);
        // Opening one window's style settings hides the other window's settings dialog, so at most
        // one is visible after each click.
        click("pushButtonSetting2");
        QVERIFY(full.settingDialog()->isVisible());
        QVERIFY(!compact.settingDialog()->isVisible());
        click("pushButtonSetting1");
        QVERIFY(compact.settingDialog()->isVisible());
        QVERIFY(!full.settingDialog()->isVisible());
        // The mode dialog stays, its choice unchanged.
        QVERIFY(m_dialog->isVisible());
        // The style buttons leave the mode choice alone; widget_5 is the compact tile, selected by
        // default.
        QVERIFY(selectedLook("widget_5"));
    }
};

QTEST_MAIN(TstDeskSettingDialog)
#include "tst_desksettingdialog.moc"
