// The library settings under the virtual display, driven by mouse and keys: a press on a field opens its
// picker just below it with the search box focused, a press on a row ticks it without taking that focus, a
// chip's close button removes only its chip, focus going elsewhere slides the picker out, and Escape hides
// the picker or the dialog with its log line.

#include "../common/logcatcher.h"
#include "initresources.h"
#include "librarytestkit.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitem.h"
#include "meetingsettingitemchoise.h"
#include "pickertestkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using librarytest::chosen;
using librarytest::library;

class TstMeetingSettingEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_owner;
    QLineEdit *m_elsewhere = nullptr;
    std::unique_ptr<MeetingSettingDialog> m_dialog;

    MeetingSettingItem *hotField() const { return m_dialog->field(MeetingSettingDialog::HotWords); }

    QStringList chipIds(MeetingSettingItem *field)
    {
        QStringList ids;
        for (MeetingSettingBtnItem *chip : field->chipList()->chips())
            ids << chip->itemId();
        return ids;
    }

    // The hot-word picker opened by a click on its field, settled and holding the focus.
    MeetingSettingItemChoise *openHotWords()
    {
        QTest::mouseClick(hotField(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 17));
        MeetingSettingItemChoise *picker = m_dialog->picker(MeetingSettingDialog::HotWords);
        if (!picker)
            return nullptr;
        auto *search = picker->findChild<QLineEdit *>("lineEdit_search");
        if (!QTest::qWaitFor([&] { return picker->isVisible() && search->hasFocus(); }))
            qWarning() << "openHotWords, the picker is not up with the focus";
        // Measured and pressed where the slide-in leaves it.
        if (!QTest::qWaitFor([&] { return !pickertest::sliding(picker); }, 10000))
            qWarning() << "openHotWords, the picker is still sliding in";
        return picker;
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        librarytest::fillLangList();
        m_owner = std::make_unique<QWidget>();
        m_owner->setGeometry(100, 60, 1200, 750);
        m_elsewhere = new QLineEdit(m_owner.get());
        m_elsewhere->setGeometry(20, 20, 200, 30);
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }
    void cleanupTestCase() { m_owner.reset(); }

    void init()
    {
        m_dialog = std::make_unique<MeetingSettingDialog>(m_owner.get());
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        m_dialog->setLibraryItems({chosen("H1", "Physics terms", 320, "2", "1"), library("H2", "Lecture phrases", 240, "1"),
                                   chosen("H3", "Campus names", 60)},
                                  {}, {chosen("T1", "Course glossary", 40, "2", "1")}, {});
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_dialog->activateWindow();
        QTRY_VERIFY(m_dialog->isActiveWindow());
    }
    void cleanup()
    {
        m_dialog.reset();
        QTest::qWait(0);
    }

    // The picker's white card starts under the field's left edge, just below the field, and its search box
    // holds the focus.
    void pressOpensThePickerBelow()
    {
        MeetingSettingItemChoise *picker = openHotWords();
        QVERIFY(picker && picker->isVisible());
        const QRect field(hotField()->mapToGlobal(QPoint()), hotField()->size());
        const QRect card(picker->findChild<QWidget *>("widget")->mapToGlobal(QPoint()), QSize(348, 328));
        QCOMPARE(card.left(), field.left());
        QVERIFY2(card.top() > field.bottom() && card.top() - field.bottom() <= 10,
                 qPrintable(QString("field bottom %1, card top %2").arg(field.bottom()).arg(card.top())));
        QVERIFY(picker->findChild<QLineEdit *>("lineEdit_search")->hasFocus());
        QCOMPARE(picker->checkedItemIds(), (QStringList{"H1", "H3"}));
    }

    // A press on a row ticks it at once, its release changes nothing, and the search box keeps the focus;
    // typing then filters.
    void rowPressKeepsTheFocus()
    {
        MeetingSettingItemChoise *picker = openHotWords();
        auto *search = picker->findChild<QLineEdit *>("lineEdit_search");
        MultiTextCheckBox *row = picker->row("H3");
        const QPoint onName = row->areas().left.center();
        QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, onName);
        QVERIFY(!row->isChecked());
        QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, onName);
        QVERIFY(!row->isChecked());
        QVERIFY(search->hasFocus());
        QVERIFY(picker->isVisible());
        QCOMPARE(chipIds(hotField()), QStringList{"H1"});
        QTest::keyClicks(QApplication::focusWidget(), "LEC");
        QCOMPARE(search->text(), QString("LEC"));
        QVERIFY(picker->row("H2")->isVisible());
        QVERIFY(!picker->row("H1")->isVisible());
    }

    // A chip's close button removes that chip only, and opens nothing.
    void chipCloseButton()
    {
        MeetingSettingBtnItem *first = hotField()->chipList()->chips().at(0);
        QTest::mouseClick(first->closeButton(), Qt::LeftButton);
        QCOMPARE(chipIds(hotField()), QStringList{"H3"});
        QCOMPARE(chipIds(m_dialog->field(MeetingSettingDialog::Term)), QStringList{"T1"});
        QVERIFY(!m_dialog->picker(MeetingSettingDialog::HotWords));
        // With the picker open, the row follows.
        MeetingSettingItemChoise *picker = openHotWords();
        QCOMPARE(picker->checkedItemIds(), QStringList{"H3"});
        QTest::mouseClick(hotField()->chipList()->chips().at(0)->closeButton(), Qt::LeftButton);
        QCOMPARE(chipIds(hotField()), QStringList{"-1"});
        QVERIFY(picker->checkedItemIds().isEmpty());
    }

    // The focus going to another widget of the program slides the picker out.
    void focusElsewhere()
    {
        MeetingSettingItemChoise *picker = openHotWords();
        QSignalSpy hidden(picker, &MeetingSettingItemChoise::s_hide);
        m_owner->activateWindow();
        QTest::mouseClick(m_elsewhere, Qt::LeftButton);
        m_elsewhere->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!picker->isVisible());
        QCOMPARE(hidden.count(), 1);
    }

    // Escape in the picker hides the picker only; Escape in the dialog hides the dialog; each says so.
    void escape()
    {
        LogCatcher log;
        MeetingSettingItemChoise *picker = openHotWords();
        QSignalSpy hidden(picker, &MeetingSettingItemChoise::s_hide);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(hidden.count(), 0);
        QCOMPARE(log.count("keyPressEvent, ignore Key_Escape, key:"), 1);
        m_dialog->activateWindow();
        QTRY_VERIFY(m_dialog->isActiveWindow());
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(log.count("keyPressEvent, ignore Key_Escape, key:"), 2);
        QVERIFY(log.matching("keyPressEvent, ignore Key_Escape, key:").last().endsWith(
            QString::number(int(Qt::Key_Escape))));
    }
};

QTEST_MAIN(TstMeetingSettingEvents)
#include "tst_meetingsettingevents.moc"
