/*
 * Attaches a filter object to the line edit, parented to it so it is deleted with the edit. The
 * filter resets the palette's placeholder colour whenever a palette, style or polish event reaches
 * the edit.
 */
#include "placeholdercolor.h"

#include <QEvent>
#include <QLineEdit>

namespace {

class PlaceholderColorKeeper : public QObject
{
public:
    PlaceholderColorKeeper(QLineEdit *edit, const QColor &color)
        : QObject(edit)
        , m_color(color)
    {
        edit->installEventFilter(this);
        apply(edit);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::PaletteChange || t == QEvent::StyleChange || t == QEvent::Polish)
            apply(static_cast<QLineEdit *>(watched));
        // Returning false lets the edit still handle the event itself.
        return false;
    }

private:
    void apply(QLineEdit *edit)
    {
        QPalette palette = edit->palette();
        // The equality check ends the chain, because setPalette raises a PaletteChange that comes
        // back through this filter.
        if (palette.color(QPalette::PlaceholderText) == m_color)
            return;
        palette.setColor(QPalette::PlaceholderText, m_color);
        edit->setPalette(palette);
    }

    QColor m_color;
};

} // namespace

void keepPlaceholderColor(QLineEdit *edit, const QColor &color)
{
    if (edit)
        new PlaceholderColorKeeper(edit, color);
}
