#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"
#include "subtitlefeedfilter.h"
#include "subtitlepaneset.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

class DeskShow2SettingDialog;
class QLayout;
class QPushButton;
class QScreen;

// What the compact and the full-screen subtitle window (DeskShow2, DeskShow2Full) are and do alike: a
// frameless, always-on-top, translucent top-level window with twelve language panes, the feed filter over
// them, the settings in force and the restore values, its own settings dialog, the main window's feed,
// clear, pause and audio-input slots, the five signals it answers with, and the tool bar buttons whose
// behaviour does not depend on the window (pause, clear, close, audio input, settings). Each window builds
// its own form and keeps its placement, mouse handling, layouts, logo place and the settings roads that
// differ (setSetting, the dialog's OK, the font buttons). Nothing of it is written to disk. GUI thread only.
class SubtitleWindow : public QWidget
{
    Q_OBJECT
public:
    enum Edge { EdgeTop = 1, EdgeLeft = 2, EdgeRight = 4, EdgeBottom = 8 };
    // A press within this many pixels of an edge starts a resize (which the full-screen window only records).
    static constexpr int kEdgeWidth = 6;

    ~SubtitleWindow() override;

    // The main window: its screen places this window and its centre the settings dialog. Places the window.
    void setMainWindow(QWidget *mainWindow);
    // Placement again, repainted.
    void resetPos();

    DeskShow2SettingInfo getSetting();
    virtual void setSetting(const DeskShow2SettingInfo &setting) = 0;
    // Back to the window kind's defaults, loaded into the dialog; nothing on screen changes.
    void clearSetting();
    // The dialog's restore values: the compact window keeps its default placement in them, the full-screen
    // window takes the record whole.
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    // Drops the shown languages that the service no longer offers (through setSetting) and hands the list
    // to the dialog; true when any was dropped.
    bool reloadLang(const QVector<LanguageItemData> &data);

    // Empties every pane; the feed's offsets stay. Returns the pane count.
    int cleanContent();
    // The class ended: the feed forgets every speaker's offsets, so the next class's timelines (which
    // start near 0 again) are not held back by this one's clear.
    void resetFeedOffsets();
    void updatePauseInputStatus(bool pauseInput, bool emitMsg);
    // The settings dialog over the main window's centre, loaded with the settings in force.
    virtual void showSettingDialog();
    void hideSettingDialog();
    virtual void showLogo(const LogoSettingInfo &logo) = 0;

    bool isFull() const { return m_isFull; }
    bool isPauseInput() const { return m_filter.isPaused(); }
    bool isToolBarShown() const;
    const DeskShow2SettingInfo &defaultSetting() const { return m_defaultSetting; }
    DeskShow2SettingDialog *settingDialog() const { return m_settingDialog; }
    const SubtitlePaneSet &paneSet() const { return m_panes; }
    SubtitleFeedFilter &feedFilter() { return m_filter; }
    QWidget *mainWindow() const { return m_mainWindow; }

    // The audio-input button's text for the interface language, the device and the computer-sound choice.
    static QString audioInputText(int languageType, const QString &deviceId, bool outputDeviceChecked);
    // The edges (Edge bits) within edgeWidth pixels of a point in window coordinates.
    static int edgesAt(const QPoint &pos, const QSize &size, int edgeWidth);
    // A button sheet showing an image (and its "_hover" variant on hover and press), without frame.
    static QString imageSheet(const QString &image);
    static QString rectText(const QRect &r);
    static QString sizeText(const QSize &s);

public slots:
    virtual void pos_init() = 0;
    void slot_multiTarText(QVariant sentence);
    void slot_deskshow2_cleanContent(int cleanContent);
    void slot_deskshow2_pauseInput(int pauseInput);
    void slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked);
    virtual void slot_deskshow2_setting_finish(int ret) = 0;
    void onBackgroundColorSetting(const QColor &color, int transparency = 100);
    virtual void slot_showModeChoise(int index, QString name) = 0;

signals:
    void s_close();
    void s_settingChanged(bool isFullDeskshow);
    void s_pauseInputChanged(bool pauseInput);
    void s_showAudioInputChoise(bool isFullScreen, int x, int y, int width, int height);
    void s_hideAudioInputChoise(bool isFullScreen);

protected:
    // The widgets both forms have under the same names, and the window's tool bar.
    struct Form
    {
        QWidget *background = nullptr;           // "widget", the background panel
        QWidget *top = nullptr;                  // "widgetTop"
        QWidget *main = nullptr;                 // "widgetMain"
        QWidget *bottom = nullptr;               // "widgetBottom"
        QPushButton *pauseButton = nullptr;      // "pushButtonPauseInput"
        QPushButton *audioInputButton = nullptr; // "pushButtonChoiceAudioInput"
        QPushButton *logoButton = nullptr;       // "pushButtonLogo"
        QWidget *logoArea = nullptr;             // "widgetLogo"
        QLayout *topRow = nullptr;               // "horizontalLayout_Top"
        QPushButton *closeButton = nullptr;      // "pushButtonClose"
        QList<QWidget *> toolBarButtons;         // shown with the tool bar, refreshed after its actions
        QList<QWidget *> separators;             // shown with the tool bar
        int chooserOffsetY = 0;                  // the audio-input chooser opens this far below the button
    };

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

    // A logo ready to show: the image scaled to its size, and the height of the image it came from.
    struct Logo
    {
        QPixmap pixmap;
        QSize size;
        int imageHeight = 0;
    };

    SubtitleWindow(QWidget *parent, bool isFull);

    // Builds the derived window's designer form in the interface font (the window's and every child's) and
    // returns the widgets both forms name alike; the caller adds its tool bar and passes it to initWindow.
    template <typename UiForm>
    Form setUpForm(UiForm *ui)
    {
        const QFont font = useInterfaceFont();
        ui->setupUi(this);
        setFontOfChildren(font);
        Form form;
        form.background = ui->widget;
        form.top = ui->widgetTop;
        form.main = ui->widgetMain;
        form.bottom = ui->widgetBottom;
        form.pauseButton = ui->pushButtonPauseInput;
        form.audioInputButton = ui->pushButtonChoiceAudioInput;
        form.logoButton = ui->pushButtonLogo;
        form.logoArea = ui->widgetLogo;
        form.topRow = ui->horizontalLayout_Top;
        form.closeButton = ui->pushButtonClose;
        return form;
    }

    // Once the derived window's form is set up (with its fonts, which would otherwise override the panes'
    // own): the window flags and size limits, the hidden panes, and the hidden settings dialog, whose OK
    // reaches slot_deskshow2_setting_finish through a queued connection.
    void initWindow(const Form &form, const QSize &minimumSize);

    // The main window's screen, else the primary one (null only without any screen).
    QScreen *mainWindowScreen() const;
    // The compact window's default placement, which its restore values always offer.
    void setDefaultPlacement(const OtherSettingInfo &placement);
    // Panes as a record's languages: entry i to pane i with the record's layout type, the spare panes with
    // the window's spare layout (the compact window's 1, the full-screen window's the record's).
    void applyLangs(const DeskShow2SettingInfo &setting);
    // The dialog's OK: the dialog's record, each kept language staying on its pane (and its text), the
    // panes set as the record says. Returns the record.
    DeskShow2SettingInfo takeDialogSetting();
    // The font buttons step the settings in force, never the dialog's unconfirmed edits: the sizes of every
    // shown language, applied to their panes with the layout in force (the compact window's 1); an open
    // dialog steps the same sizes on its own record and keeps the user's other edits.
    void stepFontSizes(bool increase);
    // The logo's image, sized by its ratio. A missing file, and one that does not decode, give the built-in
    // image of the window kind and the interface language.
    Logo loadLogo(const LogoSettingInfo &logo) const;
    // Puts a logo on the logo button (fixed to its size, the text alignment given) and logs it.
    void showLogoImage(const Logo &logo, int logoRatio, const char *textAlign);
    // No logo: the button without image, hidden.
    void hideLogoImage();
    // After a logo change: the top row laid out again, the logo and its area repainted.
    void relayoutLogo();
    // The font buttons: the sizes in force one step up or down (the compact window fits its height after).
    virtual void stepFontSize(bool increase);

    void setToolBarShown(bool shown);
    void refreshToolBar();
    void refreshToolBarLater(int ms);
    // Nothing of the window takes focus: every push button and the panels.
    void setNoFocusEverywhere();

    // The left button's press is recorded in m_press; the windows decide in their move handlers what it
    // does. A double click does nothing.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The settings in force.
    DeskShow2SettingInfo m_setting;
    Press m_press;
    int m_edgeWidth = kEdgeWidth;

protected slots:
    void on_pushButtonIncreaseFont_clicked();
    void on_pushButtonDecreaseFont_clicked();
    void on_pushButtonPauseInput_clicked();
    void on_pushButtonClearText_clicked();
    void on_pushButtonSetting_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonChoiceAudioInput_clicked();

private:
    // The interface font on the window, before its form is built; then on every child of the form.
    QFont useInterfaceFont();
    void setFontOfChildren(const QFont &font);
    Desk2ShowLayoutType paneLayout(const DeskShow2SettingInfo &setting) const;
    QString fullText() const { return m_isFull ? QStringLiteral("true") : QStringLiteral("false"); }

    const bool m_isFull;
    Form m_form;
    QPointer<QWidget> m_mainWindow;
    SubtitlePaneSet m_panes;
    SubtitleFeedFilter m_filter;
    DeskShow2SettingDialog *m_settingDialog = nullptr;
    DeskShow2SettingInfo m_defaultSetting;
};
