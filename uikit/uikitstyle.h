#pragma once

#include <QColor>
#include <QLatin1String>

// The look shared by the dialogs and pop-ups. Style sheets are kept as text so that forms and code agree.
namespace uikit {

// Accent for primary buttons, links, selected choices and checked boxes.
inline const QColor kAccentColor(0x79, 0x51, 0xFF);
// Error and overdrawn texts.
inline const QColor kErrorColor(0xF8, 0x23, 0x2E);
inline const QColor kTitleColor(51, 51, 51);
inline const QColor kTextColor(76, 79, 89);
inline const QColor kSecondaryTextColor(102, 102, 102);

// The toasts' pills, for their opaque look where no compositing manager runs: the dark notice and the
// pink warning (the quota prompt's too).
inline const QColor kNoticeToastFill(51, 51, 51);
inline const QColor kNoticeToastBorder(30, 30, 30);
inline const QColor kWarningToastFill(0xFF, 0xEE, 0xEE);
inline const QColor kWarningToastBorder(0xFF, 0xA6, 0xA8);

// White cards with 8-pixel corners.
inline constexpr int kCardRadius = 8;
// Close buttons of the dialogs are 22 x 22.
inline constexpr int kCloseButtonSize = 22;

inline const QLatin1String kCardStyle("background:white; border-radius:8px;");
inline const QLatin1String kTitleStyle("color: rgb(51,51,51);border:none;");
inline const QLatin1String kPrimaryButtonStyle(
    "QPushButton{background-color:#7951FF;color:#FFFFFF;font-size:14px;border:none;border-radius:16px;}"
    "QPushButton:disabled{background-color:#7951FF;color:#FFFFFF;}"
    "QPushButton:focus{outline:none;}");
inline const QLatin1String kSecondaryButtonStyle(
    "QPushButton{background-color:#FFFFFF;color:rgba(0, 0, 0, 166);font-size:14px;"
    "border:1px solid rgba(0, 0, 0, 39);border-radius:16px;}"
    "QPushButton:focus{outline:none;}");
inline const QLatin1String kCloseButtonStyle(
    "QPushButton{border:none;background:transparent;image:url(:/resources/images/greyarrow.png);}"
    "QPushButton:focus{outline:none;}");

// Installed application-wide by the leave-or-end chooser: every scroll area without a sheet of its own
// gets a white frame and a thin grey vertical bar.
inline const QLatin1String kAppScrollBarStyle(
    "QScrollArea{border:1px solid white;background:white;}"
    "QScrollBar:vertical{border:none;background:#D8D8D8;width:4px;border-radius:2px;margin:0px;}"
    "QScrollBar::handle:vertical{background:#C0C0C0;min-height:30px;border-radius:2px;}"
    "QScrollBar::handle:vertical:hover{background:#A0A0A0;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}");

} // namespace uikit
