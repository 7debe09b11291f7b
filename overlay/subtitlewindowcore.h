#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"
#include "subtitlefeedfilter.h"
#include "subtitlepaneset.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class DeskShow2SettingDialog;
class QKeyEvent;
class QPushButton;
class QScreen;
class QWidget;

// What the compact and the full-screen subtitle window do alike, beside their forms: the twelve panes, the
// feed filter over them, the settings in force and the restore values, the settings dialog, and the steps
// both windows take on them (feed, clear, pause, close, audio-input text, background, logo image, the
// dialog's OK, the font buttons, the language list). Each window owns one and keeps its own slots,
// signals, placement, mouse handling and tool bar layout. GUI thread only.
class SubtitleWindowCore
{
public:
    // The widgets both forms have under the same names.
    struct Form
    {
        QWidget *background = nullptr;           // "widget", the background panel
        QPushButton *pauseButton = nullptr;      // "pushButtonPauseInput"
        QPushButton *audioInputButton = nullptr; // "pushButtonChoiceAudioInput"
        QPushButton *logoButton = nullptr;       // "pushButtonLogo"
    };

    // A logo ready to show: the image scaled to its size, and the height of the image it came from.
    struct Logo
    {
        QPixmap pixmap;
        QSize size;
        int imageHeight = 0;
    };

    SubtitleWindowCore(QWidget *window, bool isFull);

    // Once the window's form is set up: builds the hidden panes (after the form got its fonts, which would
    // otherwise override the panes' own) and the hidden settings dialog, whose OK reaches the window's
    // slot_deskshow2_setting_finish(int) through a queued connection.
    void build(const Form &form);

    bool isFull() const { return m_isFull; }
    QWidget *mainWindow() const { return m_mainWindow; }
    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }
    // The main window's screen, else the primary one (null only without any screen).
    QScreen *mainWindowScreen() const;

    SubtitlePaneSet &panes() { return m_panes; }
    const SubtitlePaneSet &panes() const { return m_panes; }
    SubtitleFeedFilter &filter() { return m_filter; }
    const SubtitleFeedFilter &filter() const { return m_filter; }
    DeskShow2SettingDialog *dialog() const { return m_dialog; }
    DeskShow2SettingInfo &setting() { return m_setting; }
    const DeskShow2SettingInfo &defaultSetting() const { return m_defaultSetting; }

    // ---- Feed, clear, pause, close ----
    void feed(const QVariant &sentence);
    int cleanContent() { return m_panes.clearAll(); }
    void resetFeedOffsets();
    // The clear button or the main window's clear: empties the panes and nothing shown may come back.
    void clearByUser();
    // The pause state and the pause button's image; the window emits s_pauseInputChanged when asked to.
    void setPauseState(bool pauseInput, bool emitMsg);
    // The main window's pause value: true when it differs from the state (else logged and ignored).
    bool pauseValueChanges(int pauseInput) const;
    // The close button: unpaused without a signal, the clear no longer holds, hidden and emptied.
    void closeWindow();

    // ---- Audio input ----
    // The button's text for the interface language, the device and the computer-sound choice.
    static QString audioInputText(int languageType, const QString &deviceId, bool outputDeviceChecked);
    void setAudioInput(const QString &deviceId, bool outputDeviceChecked);
    // Where the chooser opens: under the button's top-left corner by offsetY, the button's size (global).
    QRect audioChooserAnchor(int offsetY) const;

    // ---- Settings ----
    DeskShow2SettingInfo getSetting() const;
    void clearSetting();
    // The compact window's restore values keep their default placement; the full-screen window takes the
    // record whole.
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    // The compact window's default placement, which its restore values always offer.
    void setDefaultPlacement(const OtherSettingInfo &placement) { m_defaultSetting.otherSetting = placement; }
    // Drops the shown languages the service no longer offers through the window's setSetting; true when
    // any was dropped. Also hands the list to the dialog.
    bool reloadLang(const QVector<LanguageItemData> &data,
                    const std::function<void(const DeskShow2SettingInfo &)> &setSetting);
    // Panes as a record's languages: entry i to pane i with the record's layout type, the spare panes
    // with the window's spare layout (the compact window's 1, the full-screen window's the record's).
    void applyLangs(const DeskShow2SettingInfo &setting);
    // The dialog's OK: the dialog's record, each kept language staying on its pane (and its text), the
    // panes set as the record says. Returns the record.
    DeskShow2SettingInfo takeDialogSetting();
    // The font buttons step the settings in force, never the dialog's unconfirmed edits: the sizes of
    // every shown language, applied to their panes with the layout in force (the compact window's 1); an
    // open dialog steps the same sizes on its own record and keeps the user's other edits.
    void stepFontSizes(bool increase);
    // The background panel's colour and alpha from a transparency in percent.
    void applyBackground(const QColor &color, int transparency);
    // The logo's image, sized by its ratio. A missing file, and one that does not decode, give the
    // built-in image of the window kind and the interface language.
    Logo loadLogo(const LogoSettingInfo &logo) const;
    // Puts a logo on the logo button (fixed to its size, the text alignment given) and logs it.
    void showLogoImage(const Logo &logo, int logoRatio, const char *textAlign);
    void showSettingDialog();
    void hideSettingDialog();

    // ---- Mouse ----
    enum Edge { EdgeTop = 1, EdgeLeft = 2, EdgeRight = 4, EdgeBottom = 8 };
    // The edges (Edge bits) within edgeWidth pixels of a point in window coordinates.
    static int edgesAt(const QPoint &pos, const QSize &size, int edgeWidth);

    // A left-button press as both windows record it: on an edge it starts a resize, elsewhere a drag.
    struct Press
    {
        bool dragging = false;
        QPoint dragOffset;          // the global press point minus the frame's top-left corner
        bool chooserHidden = false; // s_hideAudioInputChoise already sent during this drag
        bool resizing = false;
        QRect pressGeometry;        // the window's geometry when the resize started
        QPoint pressPoint;          // the global press point of the resize
        int edges = 0;              // the edges under the last tested point

        void start(const QWidget *window, const QPoint &pos, const QPoint &globalPos, int edgeWidth);
        // The first move of a drag: true once per drag (the audio-input chooser is hidden then).
        bool firstDragMove();
        // Ends a drag or resize; true when one was in progress.
        bool end();
    };

    // ---- Tool bar and events ----
    static QString imageSheet(const QString &image);
    static void setShown(const QList<QWidget *> &widgets, bool shown);
    // Nothing of the window takes focus: every push button and the given panels.
    void setNoFocusEverywhere(const QList<QWidget *> &panels);
    // Clears the buttons' focus, keeps everything unfocusable, repaints the buttons.
    void refreshToolBar(const QList<QWidget *> &buttons, const QList<QWidget *> &panels);
    // Escape neither closes nor hides a subtitle window: true when the key was Escape (and is ignored).
    static bool ignoreEscape(QKeyEvent *event);

    static QString rectText(const QRect &r);
    static QString sizeText(const QSize &s);

private:
    Desk2ShowLayoutType spareLayout(const DeskShow2SettingInfo &setting) const;
    Desk2ShowLayoutType paneLayout(const DeskShow2SettingInfo &setting) const;
    QString fullText() const { return m_isFull ? QStringLiteral("true") : QStringLiteral("false"); }

    QWidget *m_window;
    bool m_isFull;
    Form m_form;
    QPointer<QWidget> m_mainWindow;
    SubtitlePaneSet m_panes;
    SubtitleFeedFilter m_filter;
    DeskShow2SettingDialog *m_dialog = nullptr;
    DeskShow2SettingInfo m_setting;
    DeskShow2SettingInfo m_defaultSetting;
};
