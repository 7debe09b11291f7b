#pragma once

// Style sheets of the main window's code, kept in one place so that the form's slots and the restylings
// agree on them.
namespace MainWindowStyles {

// Tool-bar captions at rest and under the cursor (or while their function is on).
inline constexpr const char *kCaptionNormal = "font: 57 12px ;color: rgb(66, 67, 86);border:none;";
inline constexpr const char *kCaptionActive = "font: 57 12px ;color: #7951FF;border:none;";
// The same for the translate button, which carries a menu whose arrow we hide.
inline constexpr const char *kCaptionNormalMenu =
    "QToolButton{font: 57 12px ;color: rgb(66, 67, 86);border:none;}QToolButton::menu-indicator {image: none;}";
inline constexpr const char *kCaptionActiveMenu =
    "QToolButton{font: 57 12px ;color: #7951FF;border:none;}QToolButton::menu-indicator {image: none;}";

// The refined/quick switch.
inline constexpr const char *kSwitchSelected =
    "QPushButton {    font:57 12px;    color: #333333;    border:0px solid rgb(255, 127, 161);    border-radius:6px;"
    "    background-color: rgba(121, 81, 255, 38);}QPushButton:focus { outline: none; }";
inline constexpr const char *kSwitchNotSelected =
    "QPushButton {    font:57 12px;    color: #333333;    border:0px solid rgb(255, 127, 161);    border-radius:6px;"
    "    background-color: rgb(255, 255, 255);}QPushButton:focus { outline: none; }";

// The log-in fields with their icon size for %1 and %2; the password field adds its trailing eye.
inline constexpr const char *kLoginField =
    "QLineEdit{    font:57 16px;    color: rgb(51, 51, 51);    border:none;    border-radius:24px;"
    "    background-color: rgb(245, 249, 253);}QLineEdit:focus{    font:57 16px;    color: rgb(51, 51, 51);"
    "    border:2px solid white;    border-radius:24px;    border-color:rgb(76, 125, 249);}"
    "QLineEdit::leading-action {    padding-left: 10px;    qproperty-iconSize: %1px %2px;}";
inline constexpr const char *kPasswdFieldTrailing =
    "QLineEdit::trailing-action {    padding-right: 10px;    qproperty-iconSize: %1px %2px;}";

} // namespace MainWindowStyles
