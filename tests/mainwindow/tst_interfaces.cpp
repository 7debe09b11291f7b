// What the layers promise each other where they meet: the library record the service client fills and the
// library windows read, the chooser's answers reaching the main window only on a later turn of the event
// loop, and the pop-ups and dialogs keeping the interface language they were built in.
#include "accuratetransexampledialog.h"
#include "accuratetransinfodialog.h"
#include "appdownloaddialog.h"
#include "appupgradedialog.h"
#include "audioinputchoise.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "common.h"
#include "config.h"
#include "confirmdialog.h"
#include "desksettingdialog.h"
#include "deskshow2settingdialog.h"
#include "detectlangsdialog.h"
#include "fontsizedialog.h"
#include "initresources.h"
#include "languagechoise.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "desk2showlayouttype.h"
#include "libraryinfo.h"
#include "mediabase.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "meetingcodedialog.h"
#include "meetingcodeqrcodedialog.h"
#include "meetinglibrary.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitemchoise.h"
#include "quitgroupchoise.h"
#include "quotapromptdialog.h"
#include "sendgroupmessagetype.h"
#include "serviced.h"
#include "speechinputstype.h"
#include "speechruncmd.h"
#include "toastinfodialog.h"
#include "toastinfodialog3.h"
#include "translation.h"
#include "userinfodialog.h"

#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using A = MainWindowTestAccess;
using WindowFactory = std::function<QWidget *(QWidget *owner)>;
// Registers the factory type with the meta-type system; QTest::addColumn<WindowFactory> and QFETCH
// in keepTheirLanguage and productTitleFollowsTheLanguage need it declared to carry a
// std::function through the test data table.
Q_DECLARE_METATYPE(WindowFactory)

namespace {

// Every text a person can read on a window, each with the object that shows it. Not its title, which is the
// product's name and follows the interface language (productTitleFollowsTheLanguage).
QStringList shownTexts(QWidget *window)
{
    // Each entry is "objectName: text", so comparing two lists shows which control changed; an
    // unnamed widget gives an entry that starts with ": ".
    QStringList out;
    // findChildren searches recursively by default, so controls nested in inner panels count too;
    // the window itself is put first so its own tool tip is read as well.
    QList<QWidget *> all = window->findChildren<QWidget *>();
    all.prepend(window);
    for (QWidget *w : all) {
        const QString n = w->objectName();
        // The cast chain takes the first kind that matches. A line edit adds two entries (text and
        // placeholder, the second ending in "hint: " when empty), a combo box adds one per item
        // with its index, and any other widget adds nothing here.
        if (auto *label = qobject_cast<QLabel *>(w))
            out << n + ": " + label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            out << n + ": " + button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            out << n + ": " + edit->text() << n + " hint: " + edit->placeholderText();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                out << n + "[" + QString::number(i) + "]: " + combo->itemText(i);
        // Tool tips are read for every widget, whatever its kind, so a plain container with a tip
        // still counts.
        if (!w->toolTip().isEmpty())
            out << n + " tip: " + w->toolTip();
    }
    // The order follows findChildren, so two snapshots of the same untouched window compare equal
    // line by line.
    return out;
}

// How many of the window's texts the installed translator would put differently: a window that
// retranslated itself would show those.
int translatableNow(QWidget *window, const QStringList &texts)
{
    // The class name is the context tr() uses inside that class, so a translator entry for the
    // window's own strings is found under it.
    const QByteArray context = window->metaObject()->className();
    int n = 0;
    for (const QString &line : texts) {
        // Splits at the first ": ". For "labelDesc hint: " the text after it is empty and is
        // skipped, so empty placeholders never count as translatable.
        const int colon = line.indexOf(": ");
        const QString text = colon >= 0 ? line.mid(colon + 2) : QString();
        if (text.isEmpty())
            continue;
        // A text counts when the installed translator maps it to something else, either under the
        // window's class context or under "QObject", where QObject::tr calls such as
        // ConfirmDialog's description are looked up.
        const QByteArray source = text.toUtf8();
        if (QCoreApplication::translate(context.constData(), source.constData()) != text
            || QCoreApplication::translate("QObject", source.constData()) != text)
            ++n;
    }
    // Texts set by child classes under their own context are not looked up, so the count can be
    // lower than what a full retranslation would change; the caller only needs it above zero.
    return n;
}

// The JSON goes through ServiceD::parseLibraryItems as the service client would pass it. Malformed
// JSON gives an empty array.
LibraryInfo onlyLibrary(const QByteArray &arrayJson)
{
    // The parser sees the whole array, so a row can check how one item of a list is read.
    const QVector<LibraryInfo> list = ServiceD::parseLibraryItems(QJsonDocument::fromJson(arrayJson).array());
    // Anything but exactly one record gives a default LibraryInfo, so a row that parses to none or
    // to several fails on its field comparisons rather than reading the wrong entry.
    return list.size() == 1 ? list.first() : LibraryInfo{};
}

} // namespace

// The temporary directory lives as long as the test object, so the configuration file and data
// folder set up in initTestCase stay valid for every slot.
class TstInterfaces : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        // Registers the compiled resources so the ":/" paths the windows load resolve in the test
        // process.
        varnoltInitResources();
        // A failed temporary directory would send the configuration and data below to unknown
        // places, so the run stops here.
        QVERIFY(m_tmp.isValid());
        // Points XDG_DATA_HOME into the temporary directory, so data the windows write lands there
        // and not in the user's home.
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        QFile ini(m_tmp.filePath("config.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // defaultLanguage=1 is the value LanguageTypeZh is pinned to in numbersBetweenLayers, so
        // every window starts in Chinese.
        ini.write("[app]\ndefaultLanguage=1\n[debug]\nweburlpreload=false\nlog=false\n");
        ini.close();
        // From here every Config read goes to this file; unsupportedDetectLanguages switches it
        // away briefly and puts it back.
        Config::setPathOverride(m_tmp.filePath("config.ini"));
    }

    // ---- the library record: the service's names, read into numbers for the library windows ----

    void libraryRecord_data()
    {
        // Each row holds the raw service JSON of one library item and the values expected after
        // parsing.
        QTest::addColumn<QByteArray>("json");
        // The six text fields are compared as one list in the order named here.
        QTest::addColumn<QStringList>("fields"); // libraryId, libraryType, srcLang, tarLang, libraryName, userId
        QTest::addColumn<int>("wordCount");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("srcLangId");
        QTest::addColumn<int>("dstLangId");
        // All values sent as JSON strings: they come back unchanged, and "1"/"2" become the
        // numeric language ids 1 and 2.
        QTest::newRow("texts") << QByteArray(R"([{"libraryId":"L1","libraryType":"4","srcLang":"1","tarLang":"2",
                                   "libraryName":"Physics","userId":"u9","wordCount":12,"bSelected":true}])")
                               << QStringList{"L1", "4", "1", "2", "Physics", "u9"} << 12 << true << 1 << 2;
        // The same keys sent as JSON numbers must read into the same text form, e.g. libraryType 6
        // becomes "6" and srcLang 3 becomes id 3.
        QTest::newRow("numbers") << QByteArray(R"([{"libraryId":"L2","libraryType":6,"srcLang":3,"tarLang":7,
                                     "libraryName":"Chem","userId":"u9","wordCount":0,"bSelected":false}])")
                                 << QStringList{"L2", "6", "3", "7", "Chem", "u9"} << 0 << false << 3 << 7;
        // Missing keys give empty texts, a false selection flag and language ids 0; wordCount
        // keeps the 5 it was given.
        QTest::newRow("no languages") << QByteArray(R"([{"libraryId":"L3","libraryName":"Any","wordCount":5}])")
                                      << QStringList{"L3", "", "", "", "Any", ""} << 5 << false << 0 << 0;
        // "en" is kept as text in srcLang, but its id becomes 0 because it is not a number; an
        // empty tarLang also gives 0.
        QTest::newRow("a language that is no number")
            << QByteArray(R"([{"libraryId":"L4","srcLang":"en","tarLang":"","bSelected":true}])")
            << QStringList{"L4", "", "en", "", "", ""} << 0 << true << 0 << 0;
    }
    // Checks both halves of the path: the service record as the client parses it, then the
    // MeetingLibrary the library windows build from it.
    void libraryRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, fields);
        QFETCH(int, wordCount);
        QFETCH(bool, selected);
        QFETCH(int, srcLangId);
        QFETCH(int, dstLangId);
        // A row that does not parse to exactly one record gets default fields here and fails the
        // comparisons below.
        const LibraryInfo info = onlyLibrary(json);
        // The fields are packed into one list, so a failure prints the whole record at once.
        QCOMPARE((QStringList{info.libraryId, info.libraryType, info.srcLang, info.tarLang, info.libraryName,
                              info.userId}),
                 fields);
        QCOMPARE(info.wordCount, wordCount);
        QCOMPARE(info.bSelected, selected);

        // fromInfo is the step from the client's text fields to the numbers the library windows
        // use.
        const MeetingLibrary library = MeetingLibrary::fromInfo(info);
        QCOMPARE(library.id, info.libraryId);
        QCOMPARE(library.name, info.libraryName);
        QCOMPARE(library.wordCount, wordCount);
        // The id columns are what the text-to-number conversion must give for each row, e.g. 0 for
        // "en" and for an absent field.
        QCOMPARE(library.srcLangId, srcLangId);
        QCOMPARE(library.dstLangId, dstLangId);
        QCOMPARE(library.selected, selected);
    }

    // ---- the numbers that cross between the layers ----

    void numbersBetweenLayers_data()
    {
        // Each row pins one enum constant to the literal number the other layers use for it.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // The interface language values are the ones written to defaultLanguage in the
        // configuration file.
        QTest::newRow("interface Chinese") << int(LanguageTypeZh) << 1;
        QTest::newRow("interface English") << int(LanguageTypeEn) << 2;
        QTest::newRow("partial") << int(SendGroupMessageRecognizing) << 1;
        QTest::newRow("final") << int(SendGroupMessageRecognized) << 2;
        QTest::newRow("machine translation") << int(SendGroupMessageMTText) << 3;
        QTest::newRow("refined translation") << int(SendGroupMessageMTTextCompletion) << 4;
        // Post-edited is 6, not the 5 that would follow refined translation.
        QTest::newRow("post-edited") << int(SendGroupMessagePostEdited) << 6;
        // The speech input source numbering starts at 0, unlike the group message types, which
        // start at 1.
        QTest::newRow("speech from the microphone") << int(SpeechInputSType_MIC) << 0;
        QTest::newRow("speech from a file") << int(SpeechInputSType_FILE) << 1;
        QTest::newRow("speech pushed") << int(SpeechInputSType_STREAM) << 2;
        // The speech command numbers run from 0 to 6 with no gaps.
        QTest::newRow("run") << int(SpeechRunCmd_Run) << 0;
        QTest::newRow("stop") << int(SpeechRunCmd_Stop) << 1;
        QTest::newRow("targets") << int(SpeechRunCmd_UpdateTargetLanguage) << 2;
        QTest::newRow("phrases") << int(SpeechRunCmd_UpdatePhrases) << 3;
        QTest::newRow("sources") << int(SpeechRunCmd_UpdateFromLanguages) << 4;
        QTest::newRow("token") << int(SpeechRunCmd_UpdateSpeechToken) << 5;
        QTest::newRow("exit") << int(SpeechRunCmd_Exit) << 6;
        QTest::newRow("microphone") << int(InputSoundSourceMicrophone) << 0;
        QTest::newRow("computer sound") << int(InputSoundSourceSpeaker) << 1;
        // Both sources together is 100, not the next number after the speaker's 1.
        QTest::newRow("both") << int(InputSoundSourceBoth) << 100;
        // The layout types start at 1.
        QTest::newRow("horizontal") << int(Desk2ShowLayoutHorizontal) << 1;
        QTest::newRow("vertical") << int(Desk2ShowLayoutVertical) << 2;
        QTest::newRow("left-right") << int(Desk2ShowLayoutLeftRight) << 3;
        QTest::newRow("left-right share") << int(Desk2ShowLayoutLeftRightShare) << 4;
    }
    void numbersBetweenLayers()
    {
        QFETCH(int, value);
        QFETCH(int, expected);
        // Renumbering any enum on one side fails here.
        QCOMPARE(value, expected);
    }

    // Languages listed in the configuration are never offered for detection; the list is read each time.
    void unsupportedDetectLanguages_data()
    {
        // listed is the comma-separated text put in the configuration; langId is the id asked
        // about.
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<int>("langId");
        QTest::addColumn<bool>("unsupported");
        // 92 is in the list "57,92,98", so it is reported as unsupported.
        QTest::newRow("listed") << QByteArray("57,92,98") << 92 << true;
        QTest::newRow("not listed") << QByteArray("57,92,98") << 9 << false;
        // 5 is the start of "57" but not an id in the list; the lookup must match whole ids, not
        // substrings.
        QTest::newRow("a prefix is not the id") << QByteArray("57,92,98") << 5 << false;
        // An empty list marks no language as unsupported.
        QTest::newRow("empty list") << QByteArray("") << 57 << false;
    }
    // The comment above says the list is read on each call, so switching the configuration file
    // between rows is enough for every row to see its own list.
    void unsupportedDetectLanguages()
    {
        QFETCH(QByteArray, listed);
        QFETCH(int, langId);
        QFETCH(bool, unsupported);
        const QString path = m_tmp.filePath("detect.ini");
        QFile ini(path);
        // Truncate drops the previous row's contents before the new list is written.
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The list is written quoted under [app]/unsupportDetectLangs.
        ini.write("[app]\nunsupportDetectLangs=\"" + listed + "\"\n");
        ini.close();
        // The override is set before the call, so Common::isUnSupportDetectLang reads this file.
        Config::setPathOverride(path);
        const bool got = Common::isUnSupportDetectLang(langId);
        // The override goes back to the shared file before QCOMPARE, because a failing comparison
        // returns from the slot and would otherwise leave later tests reading detect.ini.
        Config::setPathOverride(m_tmp.filePath("config.ini"));
        QCOMPARE(got, unsupported);
    }

    // ---- the chooser's answers reach the main window queued ----

    void chooserAnswersQueued_data()
    {
        // how is either an item name turned into a button name, or "hide" for the focus-loss path;
        // line is the log text the main window's slot writes.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("line");
        // The second item leads the main window to log index 2.
        QTest::newRow("cancel item") << "item2" << "slot_showQuitGroupChoise, index:2";
        QTest::newRow("leave item") << "item1" << "slot_showQuitGroupChoise, index:1";
        // Hiding through focus loss goes to a different main-window slot, recognised by its log
        // prefix.
        QTest::newRow("hidden on focus loss") << "hide" << "slot_hideQuitGroupChoise, logoutFlag:";
    }
    // Proves the answer does not reach the main window inside the chooser's emit but on a later
    // turn of the event loop.
    void chooserAnswersQueued()
    {
        QFETCH(QString, how);
        QFETCH(QString, line);
        // A full main window is built so the chooser is connected to its real slots.
        MainWindow w;
        // createNonModelDialog makes the chooser that A::quitGroupChoise then returns.
        w.createNonModelDialog();
        auto *chooser = qobject_cast<QuitGroupChoise *>(A::quitGroupChoise(w));
        QVERIFY(chooser);
        // An anchor is set before showRun so the chooser has a place to appear.
        chooser->setAnchorRect(QRect(400, 400, 90, 32));
        chooser->showRun();
        // The catcher starts after the chooser is shown, so only lines caused by the answer are
        // seen.
        LogCatcher log;
        if (how == "hide") {
            // slot_hide is called by name through the meta-object, as a focus loss would reach it.
            QVERIFY(QMetaObject::invokeMethod(chooser, "slot_hide"));
        } else {
            // Builds the button's object name, e.g. "item2" becomes "pushButtonItem2".
            auto *item = chooser->findChild<QPushButton *>("pushButton" + how.left(1).toUpper() + how.mid(1));
            QVERIFY(item);
            QTest::mouseClick(item, Qt::LeftButton);
        }
        // The chooser has already hidden itself by the time the click or the call returns.
        QVERIFY(!chooser->isVisible());
        // Nothing of the main window ran within the emit...
        QVERIFY2(log.matching(line).isEmpty(), qPrintable(log.lines().join('\n')));
        // ... it runs on the next turn of the event loop.
        QTRY_COMPARE(log.matching(line).size(), 1);
    }

    // ---- the main window as start-up sees it ----

    // Mapped as soon as it is shown (start-up reads its DPI right after), and its teardown framed by two lines.
    void mainWindowShownAndDeleted()
    {
        // The catcher is made before the window, so it sees the destructor's lines later.
        LogCatcher log;
        auto w = std::make_unique<MainWindow>();
        QCOMPARE(w->objectName(), QString("MainWindow"));
        // Not mapped before show(): the check below proves that show() itself maps the window.
        QVERIFY(!w->testAttribute(Qt::WA_Mapped));
        w->show();
        // WA_Mapped right after show() returns, without waiting on the event loop, is what lets
        // the DPI be read straight after.
        QVERIFY(w->testAttribute(Qt::WA_Mapped));
        // Start-up needs both a native handle and a screen at this point.
        QVERIFY(w->windowHandle() && w->screen());
        // Creates the dialogs the window owns, among them the compact overlay.
        w->createNonModelDialog();
        // The overlay has no parent, so Qt's parent-child deletion cannot take it; the window has
        // to delete it itself.
        QPointer<QWidget> compact = A::deskShow2(*w);
        QVERIFY(compact && !compact->parent());
        // Drops the construction lines, so the matching below sees only the teardown.
        log.clear();
        // Deletes the window.
        w.reset();
        // The parentless overlay goes with it.
        QVERIFY(compact.isNull());
        // Every line naming the destructor, in the order written.
        const QStringList lines = log.matching("~MainWindow");
        QVERIFY(!lines.isEmpty());
        // The start line must come first and the end line last, so nothing of the teardown logs
        // outside that frame.
        QVERIFY2(lines.first().contains("~MainWindow start..."), qPrintable(lines.join('\n')));
        QVERIFY2(lines.last().contains("~MainWindow end"), qPrintable(lines.join('\n')));
    }

    // ---- hideAll closes a dialog together with the choice pop-up it has open ----

    void hideAllTakesItsPopup_data()
    {
        // One row per dialog whose hideAll is expected to close its open picker too.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("detect languages") << "DetectLangsDialog";
        QTest::newRow("library settings") << "MeetingSettingDialog";
    }
    // The dialog is hidden by hideAll, and the picker it opened must follow.
    void hideAllTakesItsPopup()
    {
        QFETCH(QString, dialog);
        // A shown 800 x 600 owner gives the dialog a visible parent to open over.
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        QWidget *d = nullptr;
        // hideAll is not reached through QWidget, so each branch wraps the call on its own type.
        std::function<void()> hideAll;
        QWidget *popup = nullptr;
        if (dialog == "DetectLangsDialog") {
            auto *detect = new DetectLangsDialog(&owner);
            // The lambda keeps the typed pointer; the dialog itself is owned by owner.
            hideAll = [detect] { detect->hideAll(); };
            d = detect;
        } else {
            auto *settings = new MeetingSettingDialog(&owner);
            hideAll = [settings] { settings->hideAll(); };
            d = settings;
        }
        d->show();
        // The qobject_cast picks whichever branch made the dialog.
        if (auto *detect = qobject_cast<DetectLangsDialog *>(d)) {
            // Its language picker, opened as its field's click opens it.
            detect->widgetDetectLangsClicked();
            // picker() is the pop-up the click opened.
            popup = detect->picker();
        }
        if (auto *settings = qobject_cast<MeetingSettingDialog *>(d)) {
            // The term libraries' picker, opened as its field's click opens it.
            settings->widgetItem4Clicked();
            // Term selects the term libraries' picker among the dialog's pickers.
            popup = settings->picker(MeetingSettingDialog::Term);
        }
        // Without a picker the check below would say nothing.
        QVERIFY(popup);
        // An explicit show makes sure the picker is up before hideAll, however the click presented
        // it.
        popup->show();
        QVERIFY(d->isVisible() && popup->isVisible());
        // The call made through the lambda built above.
        hideAll();
        // The dialog must be hidden at once, within the call.
        QVERIFY(!d->isVisible());
        // The picker may go on a later turn, so it is polled.
        QTRY_VERIFY(!popup->isVisible());
    }

    // ---- the audio-input picker's speaker toggle: the style alone leaves the state, the state restyles ----

    void speakerToggle_data()
    {
        // state is what setSpeakerBtnEnable records; style is what setShowSpeakerBtnStyle draws.
        QTest::addColumn<bool>("state");
        QTest::addColumn<bool>("style");
        // Each row draws the opposite of the state, so a style call that also changed the state
        // would show up.
        QTest::newRow("off, drawn on") << false << true;
        QTest::newRow("on, drawn off") << true << false;
    }
    // The toggle has two calls: one sets the state and restyles, the other only restyles.
    void speakerToggle()
    {
        QFETCH(bool, state);
        QFETCH(bool, style);
        QWidget owner;
        // The picker is built as windowRows builds it, over an owner.
        AudioInputChoise picker(&owner, true);
        // Neither call may emit s_showSpeaker, which is left to the user's click.
        QSignalSpy toggled(&picker, &AudioInputChoise::s_showSpeaker);
        // The check fails before the comparisons if the toggle is not found.
        auto *toggle = picker.findChild<QPushButton *>("pushButtonShowSpeaker");
        QVERIFY(toggle);
        // Sets m_bShowSpeaker and the matching image.
        picker.setSpeakerBtnEnable(state);
        QCOMPARE(picker.m_bShowSpeaker, state);
        // The image in the style sheet follows the state just set.
        QVERIFY(toggle->styleSheet().contains(state ? "t36setting_on.png" : "t36setting_off.png"));
        // Draws the other image without touching m_bShowSpeaker.
        picker.setShowSpeakerBtnStyle(style);
        QCOMPARE(picker.m_bShowSpeaker, state);
        // The image now follows the style argument, not the state.
        QVERIFY(toggle->styleSheet().contains(style ? "t36setting_on.png" : "t36setting_off.png"));
        // Zero emits over both calls.
        QCOMPARE(toggled.count(), 0);
    }

    // ---- the pop-ups and dialogs keep the language they were built in ----

    void keepTheirLanguage_data() { windowRows(false); }
    // Builds each window in Chinese, switches the application to English, and requires its texts
    // to stay as they were.
    void keepTheirLanguage()
    {
        // Every row of windowRows(false) is built here with the factory it carries.
        QFETCH(WindowFactory, make);
        // Starts in Chinese even if an earlier test left another language.
        g_languageType = LanguageTypeZh;
        // The translator must be installed before the window is built so its texts start
        // translated.
        QVERIFY(Translation::apply(LanguageTypeZh));
        QWidget owner;
        // owner lives for this row only, so the window goes with it.
        QWidget *window = make(&owner);
        // Delivers events posted while the window was built before its texts are read.
        QCoreApplication::processEvents();
        // Snapshot of every text shown, with its object name.
        const QStringList before = shownTexts(window);

        // The global language and the translator are switched together, as the language switch
        // does.
        g_languageType = LanguageTypeEn;
        bool english = false;
        // english reports whether the English translation file was actually loaded.
        QVERIFY(Translation::apply(LanguageTypeEn, &english));
        QVERIFY(english);
        // Delivers the LanguageChange events the new translator posted, so a window that
        // retranslates would do so now.
        QCoreApplication::processEvents();
        // Snapshot after the switch.
        const QStringList after = shownTexts(window);
        // The English file has something for this window: had it retranslated, it would show.
        const int wouldChange = translatableNow(window, before);
        // Chinese is restored before the checks, because a failing check returns early and the
        // next row must still start in Chinese.
        g_languageType = LanguageTypeZh;
        Translation::apply(LanguageTypeZh);
        // Zero would mean the English file has nothing for this window, and the comparison below
        // would then prove nothing.
        QVERIFY2(wouldChange > 0, qPrintable(before.join('\n')));
        // Texts, tips, placeholders and combo items all unchanged.
        QCOMPARE(after, before);
    }

    // ---- but in the desktop's window list each bears the product's name, as the main window does, in the
    // ---- interface language in force: never a form's placeholder or a class name

    void productTitleFollowsTheLanguage_data() { windowRows(true); }
    // Uses the rows of windowRows(true): each window's title follows the interface language, on
    // the widget and on its native window.
    void productTitleFollowsTheLanguage()
    {
        QFETCH(WindowFactory, make);
        // InterfaceLanguage puts Chinese back when it goes out of scope, even when a check returns
        // early.
        InterfaceLanguage chinese(LanguageTypeZh); // and back to Chinese whatever happens
        QWidget owner;
        QWidget *window = make(&owner);
        // Owned by owner but still a top-level window, so the desktop lists it with its own title.
        QVERIFY(window->isWindow());
        // At construction the title is the product name in Chinese, never a form's placeholder.
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Quessant会议同传"));
        window->show();
        // Waiting for exposure makes sure the native window exists before its title is read.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The platform window carries the same title as the widget.
        QCOMPARE(window->windowHandle()->title(), QString::fromUtf8("Quessant会议同传"));

        // Goes to English, then back to Chinese, so both directions of the switch are checked on
        // the same window.
        for (const auto &[language, title] : {std::make_pair(LanguageTypeEn, QString("Varnolt")),
                                              std::make_pair(LanguageTypeZh, QString::fromUtf8("Quessant会议同传"))}) {
            g_languageType = language;
            // Installs the translator for the language set on the line above.
            QVERIFY(Translation::apply(language));
            QCoreApplication::sendPostedEvents(); // the language change reaches the windows posted
            // Both the widget's title and the native window's title must have changed after the
            // posted events.
            QCOMPARE(window->windowTitle(), title);
            QCOMPARE(window->windowHandle()->title(), title);
        }
    }

private:
    // The pop-ups and dialogs, each made over an owner as its owner makes it; with windowsOnly, without the
    // panels that live inside the main window.
    static void windowRows(bool windowsOnly)
    {
        // A single column holding the factory.
        QTest::addColumn<WindowFactory>("make");
        // row adds one test row named after the class.
        auto row = [](const char *name, WindowFactory f) { QTest::newRow(name) << f; };
        row("LanguageChoise", [](QWidget *o) { return new LanguageChoise(o); });
        row("LanguageChoise2", [](QWidget *o) {
            auto *w = new LanguageChoise2(o);
            // LanguageChoise2 is filled with its default languages first, so its list has items to
            // compare.
            w->loadDefaultLangs();
            return w;
        });
        row("LanguageChoise3", [](QWidget *o) { return new LanguageChoise3(o); });
        row("DetectLangsDialog", [](QWidget *o) { return new DetectLangsDialog(o); });
        row("AudioInputChoise", [](QWidget *o) { return new AudioInputChoise(o, true); });
        row("FontSizeDialog", [](QWidget *o) { return new FontSizeDialog(o); });
        row("DeskShow2SettingDialog", [](QWidget *o) { return new DeskShow2SettingDialog(o); });
        row("DeskSettingDialog", [](QWidget *o) { return new DeskSettingDialog(o); });
        row("QuitGroupChoise", [](QWidget *o) { return new QuitGroupChoise(o); });
        // The extra constructor arguments are passed as the windows' owners pass them.
        row("ClassFinishDialog", [](QWidget *o) { return new ClassFinishDialog(o, false); });
        row("ClassFinishSaveDialog", [](QWidget *o) { return new ClassFinishSaveDialog(o, true, false); });
        row("ConfirmDialog", [](QWidget *o) {
            auto *w = new ConfirmDialog(o);
            // The description goes through QObject::tr, so translatableNow finds it under the
            // "QObject" context.
            w->setDescText(QObject::tr("确定要退出登录吗？"));
            return w;
        });
        row("QuotaPromptDialog", [](QWidget *o) { return new QuotaPromptDialog(o); });
        row("AppUpgradeDialog", [](QWidget *o) { return new AppUpgradeDialog(o, true); });
        row("AppDownloadDialog", [](QWidget *o) { return new AppDownloadDialog(o); });
        // These two are built only for the language test; with windowsOnly they are left out.
        if (!windowsOnly) {
            row("UserInfoDialog", [](QWidget *o) { return new UserInfoDialog(o); });
            row("AccurateTransExampleDialog", [](QWidget *o) { return new AccurateTransExampleDialog(o); });
        }
        row("AccurateTransInfoDialog", [](QWidget *o) { return new AccurateTransInfoDialog(o); });
        row("MeetingCodeDialog", [](QWidget *o) { return new MeetingCodeDialog(o); });
        row("MeetingCodeQRCodeDialog", [](QWidget *o) { return new MeetingCodeQRCodeDialog(o); });
        row("MeetingSettingDialog", [](QWidget *o) { return new MeetingSettingDialog(o); });
        row("MeetingSettingItemChoise", [](QWidget *o) { return new MeetingSettingItemChoise(o, true); });
        // The toasts are built only for the title test.
        if (windowsOnly) {
            // No text of their own to keep, but windows all the same.
            row("ToastInfoDialog", [](QWidget *o) { return new ToastInfoDialog(o); });
            // The two numbers are passed as the window's owner passes them.
            row("ToastInfoDialog3", [](QWidget *o) { return new ToastInfoDialog3(o, 205, 255); });
        }
    }
};

// QTEST_MAIN makes the QApplication and runs the private slots in declaration order, each _data
// function before its test.
QTEST_MAIN(TstInterfaces)
#include "tst_interfaces.moc"
