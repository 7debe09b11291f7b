#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QColorDialog;
class QWidget;

// The colour chooser of the shown-language rows and the background page: the toolkit's own dialog (never
// the platform's), window-modal over its owner, shown without blocking, with its texts in Chinese when the
// interface is Chinese. It deletes itself once it finishes.
namespace overlaycolor {

struct Titles
{
    const char *zh;
    const char *en;
};

inline constexpr Titles kFontColorTitles{"选择字体颜色", "Select Font Color"};
inline constexpr Titles kBackgroundColorTitles{"选择背景颜色", "Select Background Color"};

// Opens the chooser at `initial`, a child of `owner`. A chosen valid colour reaches `apply` (while the
// chooser still exists) and is logged with the owner. Returns the chooser.
QColorDialog *open(QWidget *owner, const QColor &initial, const Titles &titles,
                   const std::function<void(const QColor &)> &apply);

// The Chinese texts over the toolkit's English ones (buttons and labels found by what they contain);
// buttons OK and Cancel also get their size and look in either language.
void relabel(QColorDialog *dialog, bool chinese);

} // namespace overlaycolor
