/*
 * Builds a non-native QColorDialog with a fixed style sheet. Its buttons and labels are found by
 * English text fragments and, under the Chinese interface, retitled from the tables. open relabels
 * the dialog, routes colorSelected to the caller's callback and queues the dialog's deletion once
 * it finishes. relabel can also run alone on any colour dialog.
 */
#include "overlaycolordialog.h"

#include "common.h"

#include <QColorDialog>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace overlaycolor {

namespace {

// Set on the dialog, so the rules cascade to every child widget.
const char *const kDialogStyle =
    "QColorDialog { background-color: #f0f0f0; border: 1px solid #cccccc; }"
    "QPushButton { background-color: #e0e0e0; border: 1px solid #d0d0d0; border-radius: 3px; padding: 4px 8px; "
    "min-height: 28px; min-width: 80px; }"
    "QPushButton:hover { background-color: #d0d0d0; }"
    "QPushButton:pressed { background-color: #c0c0c0; }"
    "QLabel { color: #333333; }"
    "QFrame { border: 1px solid #c0c0c0; }"
    "QComboBox { border: 1px solid #d0d0d0; border-radius: 3px; padding: 2px; }"
    "QSlider::groove:horizontal { background: white; border: 1px solid #999999; height: 8px; border-radius: 4px; }"
    "QSlider::handle:horizontal { background: #cccccc; border: 1px solid #999999; width: 16px; height: 16px; "
    "margin: -4px 0; border-radius: 8px; }";

const char *const kButtonStyle = "background-color: #e0e0e0; border: 1px solid #d0d0d0; border-radius: 3px; padding: 4px 8px;";

// english is a case-insensitive fragment searched inside a widget's text; chinese is UTF-8
// replacement text.
struct Relabel
{
    const char *english;
    const char *chinese;
    bool sized; // OK and Cancel also get their size and look
};

// Tested in order; the first text a label contains wins.
const Relabel kButtons[] = {{"OK", "确定", true},
                            {"Cancel", "取消", true},
                            {"Pick Screen Color", "拾取屏幕颜色", false},
                            {"Add to Custom Colors", "添加到自定义颜色(A)", false}};
// Matching uses contains, so a fragment's ampersand must sit at the same place in the label's
// text.
const Relabel kLabels[] = {{"Basic colors", "基本颜色(B)", false}, {"Custom colors", "自定义颜色(C)", false},
                           {"Hu&e", "色调", false},                {"Sat", "饱和度", false},
                           {"Val", "亮度", false},                 {"Red", "红色", false},
                           {"Green", "绿色", false},               {"Bl&ue", "蓝色", false}};

template <size_t N>
const Relabel *match(const QString &text, const Relabel (&table)[N])
{
    // Returns a pointer into the static table, or null when no fragment fits.
    for (const Relabel &r : table)
        if (text.contains(QLatin1String(r.english), Qt::CaseInsensitive))
            return &r;
    return nullptr;
}

} // namespace

void relabel(QColorDialog *dialog, bool chinese)
{
    // Unmatched buttons keep their text. OK and Cancel get their size and sheet in either
    // language.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        const Relabel *r = match(button->text(), kButtons);
        if (!r)
            continue;
        if (chinese)
            button->setText(QString::fromUtf8(r->chinese));
        if (r->sized) {
            button->setMinimumSize(80, 28);
            button->setStyleSheet(kButtonStyle);
        }
    }
    if (!chinese)
        return;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (const Relabel *r = match(label->text(), kLabels))
            label->setText(QString::fromUtf8(r->chinese));
    }
}

QColorDialog *open(QWidget *owner, const QColor &initial, const Titles &titles,
                   const std::function<void(const QColor &)> &apply)
{
    // The lambda captures this QPointer copy, which turns null once the dialog is deleted. show()
    // returns at once. Window modality blocks only the owner's window.
    QPointer<QColorDialog> dialog = new QColorDialog(initial, owner);
    dialog->setWindowModality(Qt::WindowModal);
    const bool chinese = g_languageType == LanguageTypeZh;
    dialog->setWindowTitle(QString::fromUtf8(chinese ? titles.zh : titles.en));
    // The relabelling and style sheet reach only the toolkit's own child widgets, so the native
    // dialog is turned off first.
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    dialog->setStyleSheet(kDialogStyle);
    relabel(dialog, chinese);
    // Runs after relabel so the dialog fits its new texts.
    dialog->adjustSize();
    // The owner is the context, so the connection ends if the owner is destroyed.
    QObject::connect(dialog, &QColorDialog::colorSelected, owner, [dialog, owner, apply](const QColor &color) {
        if (!color.isValid() || !dialog)
            return;
        apply(color);
        qInfo().noquote() << QString("obj=%1, on_pushButtonColorPicker_clicked, color:%2")
                                 .arg(owner->objectName(), color.name());
    });
    // Queued, so deletion waits for the event loop. The returned pointer is only good until then.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater, Qt::QueuedConnection);
    dialog->show();
    return dialog;
}

} // namespace overlaycolor
