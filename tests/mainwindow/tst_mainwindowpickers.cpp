// The class view's pickers in the window: the third column's language button and its pop-up, the
// detect-language button and its dialog (which comes back when something closed it), the font-size button
// through the modal seam, and what the pickers take when the language list or the recent languages change.

#include "config.h"
#include "detectlanglistwidget.h"
#include "detectlangsdialog.h"
#include "dynamictextedit2.h"
#include "fontsizedialog.h"
#include "initresources.h"
#include "langbutton.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "modalexec.h"
#include "mylangcode.h"
#include "transsentencelist.h"

#include "../common/logcatcher.h"
#include "../dialogs/pickertestkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using A = MainWindowTestAccess;

namespace {

// The first six languages of the service's sort of list.
QVector<LanguageItemData> serviceList()
{
    return pickertest::serviceList().mid(0, 6);
}

} // namespace

class TstMainWindowPickers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<MainWindow> m_w;

    template <typename T>
    T *child(const char *name) { return control<T>(*m_w, name); }

    // The class view with the third column's header on screen.
    void showClassView()
    {
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_w->tabChange(child<QWidget>("tab3"), true);
        child<QWidget>("widget_13")->show();
        QVERIFY(child<QWidget>("pushButtonT3Y3")->isVisible());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prepareMainWindowEnvironment(m_tmp));
        QFile ini(m_tmp.filePath("config.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[app]\ndefaultLanguage=1\n[debug]\nweburlpreload=false\nlog=false\n");
        ini.close();
    }
    void init() { m_w = std::make_unique<MainWindow>(); }
    void cleanup()
    {
        ModalExec::setHook(nullptr);
        m_w.reset();
        g_langList.clear();
    }

    // First click: the pop-up made once and filled (the built-in list without the service's), the button
    // prompting "请选择" in grey and showing its open arrow, the pop-up under the button (its top 10 px
    // lower) with the recent languages. A click while it is open changes only anchor and contents.
    void targetLanguageButtonOpensThePicker_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::newRow("service list") << true;
        QTest::newRow("built-in list") << false;
    }
    void targetLanguageButtonOpensThePicker()
    {
        QFETCH(bool, withList);
        if (withList)
            A::langList(*m_w) = serviceList();
        A::recentlyUsedLangs(*m_w) = {3};
        showClassView();
        auto *button = child<LangButton>("pushButtonT3Y3");
        QTest::mouseClick(button, Qt::LeftButton);
        const QList<LanguageChoise2 *> pickers = m_w->findChildren<LanguageChoise2 *>();
        QCOMPARE(pickers.size(), 1);
        LanguageChoise2 *picker = pickers.first();
        QCOMPARE(picker->parentWidget(), m_w.get());
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->items().size(), withList ? 6 : 18);
        QCOMPARE(button->text(), QString::fromUtf8("请选择"));
        QVERIFY(button->styleSheet().contains("#909399"));
        QVERIFY(button->isOpen());
        const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
        QCOMPARE(picker->anchorRect(), QRect(topLeft.x(), topLeft.y() + 10, button->width(), button->height()));
        QVERIFY(picker->findChild<QWidget *>("widget_2")->isVisible());
        QCOMPARE(picker->findChild<QPushButton *>("pushButton_1")->text(),
                 withList ? QString::fromUtf8("日语") : QString());

        A::recentlyUsedLangs(*m_w) = {4, 3};
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_w->findChildren<LanguageChoise2 *>().size(), 1);
        QCOMPARE(picker->findChild<QPushButton *>("pushButton_1")->text(), withList ? QString::fromUtf8("法语") : QString());
    }

    // A language chosen in the pop-up heads the column and the recent languages; once the pop-up has slid
    // out the button's arrow closes again.
    void choosingATargetLanguage()
    {
        A::langList(*m_w) = serviceList();
        A::langCode(*m_w)->loadLangOnline(serviceList());
        m_w->classState().srcLangId = 1;
        m_w->classState().tarLangId = 2;
        showClassView();
        auto *button = child<LangButton>("pushButtonT3Y3");
        QTest::mouseClick(button, Qt::LeftButton);
        LanguageChoise2 *picker = m_w->findChild<LanguageChoise2 *>();
        QTRY_VERIFY(picker->isVisible());
        LogCatcher log;
        QTest::mouseClick(pickertest::rowOf(*picker, 7), Qt::LeftButton);
        QTRY_COMPARE(m_w->classState().secondTarLangId, 7);
        QCOMPARE(button->text(), QString::fromUtf8("韩语"));
        QCOMPARE(A::recentlyUsedLangs(*m_w).first(), 7);
        QTRY_VERIFY(!picker->isVisible());
        QTRY_VERIFY(!button->isOpen());
        QVERIFY(!button->styleSheet().contains("#909399"));
        QCOMPARE(log.matching("slot_langch2result langid:7, text:").size(), 1);

        // The next opening has it first among the recent languages.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(picker->findChild<QPushButton *>("pushButton_1")->text(), QString::fromUtf8("韩语"));
    }

    // The detect button splits the detect languages, in their order, into the class's own (fixed) and the
    // others (removable), gives the recent languages, and centres the dialog on the window.
    void detectButtonSplitsTheLanguages()
    {
        A::langList(*m_w) = serviceList();
        g_langList = serviceList();
        showClassView();
        m_w->createNonModelDialog();
        m_w->classState().srcLangId = 1;
        m_w->classState().tarLangId = 2;
        m_w->classState().currentFromLanguages = {3, 1, 6, 2};
        A::recentlyUsedLangs(*m_w) = {7, 3};
        LogCatcher log;
        QTest::mouseClick(child<QWidget>("toolButtonT3B0"), Qt::LeftButton);
        DetectLangsDialog *dialog = A::detectLangsDialog(*m_w);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fixedLangs(), (QVector<int>{1, 2}));
        QCOMPARE(dialog->extraLangs(), (QVector<int>{3, 6}));
        QCOMPARE(dialog->recentlyUsedLangs(), (QVector<int>{7, 3}));
        QCOMPARE(dialog->geometry().center(), m_w->geometry().center());
        QCOMPARE(log.matching("on_toolButtonT3B0_clicked, m_currentFromLanguages:3,1,6,2").size(), 1);
    }

    // Something closes the kept dialog (it is deleted on close): the next click on the detect button makes
    // it again as the first active-class reply did, with the language list and its answer wired.
    void closedDetectDialogComesBack()
    {
        A::langList(*m_w) = serviceList();
        A::langCode(*m_w)->loadLangOnline(serviceList());
        g_langList = serviceList();
        showClassView();
        m_w->createNonModelDialog();
        m_w->classState().srcLangId = 1;
        m_w->classState().tarLangId = 2;
        m_w->classState().currentFromLanguages = {1, 2};
        QPointer<DetectLangsDialog> first = A::detectLangsDialog(*m_w);
        QTest::mouseClick(child<QWidget>("toolButtonT3B0"), Qt::LeftButton);
        QVERIFY(first->isVisible());
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!A::detectLangsDialog(*m_w));
        // Meanwhile the window's other uses of it find nothing and do nothing.
        m_w->reloadLangInPickers();
        m_w->hideNonModelDialogs();

        QTest::mouseClick(child<QWidget>("toolButtonT3B0"), Qt::LeftButton);
        DetectLangsDialog *again = A::detectLangsDialog(*m_w);
        QVERIFY(again);
        QVERIFY(again->isVisible());
        QCOMPARE(again->parentWidget(), m_w.get());
        QCOMPARE(again->langList().size(), serviceList().size());
        QCOMPARE(again->fixedLangs(), (QVector<int>{1, 2}));

        // Its answer reaches the window, after the event.
        QTest::mouseClick(again->chipArea(), Qt::LeftButton);
        QTRY_VERIFY(again->picker() && again->picker()->isVisible());
        LanguageChoise3 *picker = again->picker();
        for (const LanguageChoise3::Item &item : picker->items())
            if (item.languageId == 4)
                QTest::mouseClick(item.button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QTRY_COMPARE(again->extraLangs(), QVector<int>{4});
        QTest::mouseClick(again->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QVERIFY(!again->isVisible());
        QTRY_COMPARE(m_w->classState().currentFromLanguages, (QVector<int>{4, 1, 2}));
        // Only one dialog: the one made by the click.
        QCOMPARE(m_w->findChildren<DetectLangsDialog *>().size(), 1);
        m_w->hideNonModelDialogs();
    }

    // The font-size button runs the dialog through the modal seam with the size in use; a new size reaches
    // the transcript and the three live boxes; Cancel changes nothing; the dialog is gone either way.
    void fontSizeThroughTheModalSeam_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("size");
        QTest::newRow("24") << "radioButton3" << "pushButton1" << 24;
        QTest::newRow("20") << "radioButton2" << "pushButton1" << 20;
        QTest::newRow("cancelled") << "radioButton3" << "pushButton2" << 16;
    }
    void fontSizeThroughTheModalSeam()
    {
        QFETCH(QString, pick);
        QFETCH(QString, button);
        QFETCH(int, size);
        showClassView();
        int given = 0;
        ModalExec::setHook([&](QDialog *d) {
            auto *dialog = qobject_cast<FontSizeDialog *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            given = dialog->fontSize();
            dialog->show();
            QTest::mouseClick(dialog->findChild<QRadioButton *>(pick), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(child<QWidget>("toolButtonT3B6"), Qt::LeftButton);
        QCOMPARE(given, 16);
        QCOMPARE(A::textSize(*m_w), size);
        QCOMPARE(child<TransSentenceList>("listWidget")->textSize(), size);
        for (const char *name : {"textEdit_1", "textEdit_2", "textEdit_3"})
            QCOMPARE(child<DynamicTextEdit2>(name)->textSize(), size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_w->findChildren<FontSizeDialog *>().isEmpty());
    }

    // A new language list reaches every picker that exists, and so do the recent languages; before any
    // exists nothing happens.
    void pickersTakeNewListsAndRecentLanguages()
    {
        showClassView();
        m_w->reloadLangInPickers();
        m_w->passRecentlyUsedLangsToPickers();
        A::langList(*m_w) = serviceList();
        QTest::mouseClick(child<QWidget>("pushButtonT3Y3"), Qt::LeftButton);
        LanguageChoise2 *picker = m_w->findChild<LanguageChoise2 *>();
        m_w->createNonModelDialog();
        DetectLangsDialog *dialog = A::detectLangsDialog(*m_w);

        A::langList(*m_w) = serviceList().mid(0, 4);
        m_w->reloadLangInPickers();
        QCOMPARE(picker->items().size(), 4);
        QCOMPARE(dialog->langList().size(), 4);

        A::recentlyUsedLangs(*m_w) = {2, 4};
        m_w->passRecentlyUsedLangsToPickers();
        QCOMPARE(dialog->recentlyUsedLangs(), (QVector<int>{2, 4}));
        QCOMPARE(picker->findChild<QPushButton *>("pushButton_1")->text(), QString::fromUtf8("英语"));
        QCOMPARE(picker->findChild<QPushButton *>("pushButton_2")->text(), QString::fromUtf8("法语"));
    }
};

QTEST_MAIN(TstMainWindowPickers)
#include "tst_mainwindowpickers.moc"
