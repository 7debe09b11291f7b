#pragma once

#include "common.h"
#include "producttitle.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <Qt>

class DragMover;
class QDialog;
class QGraphicsDropShadowEffect;
class QLabel;
class QWidget;

// Frames of the pop-ups and dialogs: window kind, translucency, fonts, drop shadows and placement.
namespace uikit {

// The drop shadows the windows put on their panel.
enum class ShadowKind {
    Standard, // pickers, confirmations, settings
    Light,    // upgrade and explanation dialogs
    Chooser,  // the leave-or-end chooser
    Panel     // the user-information panel
};

struct ShadowSpec
{
    QPointF offset;
    QColor color;
    qreal blurRadius;
};

ShadowSpec shadowSpec(ShadowKind kind);

// Puts a drop shadow of the given kind on the panel (owned by the panel) and returns it.
QGraphicsDropShadowEffect *applyShadow(QWidget *panel, ShadowKind kind);

// The window type a pop-up gets: Qt::CoverWindow, except on X11, where it has no meaning (the window maps
// as an ordinary window, in the task bar); there a pop-up is a tool (utility) window, transient for its
// owner, kept above it and out of the task bar.
Qt::WindowType popupWindowType();

// A pop-up: frameless, translucent top-level over its owner (current flags kept), with the product's name as
// its title in window lists (keepProductTitle). Not deleted on close: its owner keeps it for reuse. Where no
// compositing manager runs when it is shown, it is painted opaque with a one-pixel border and without its
// drop shadows (FrameComposition).
void setupPopupFrame(QWidget *popup);

// A dialog: frameless, translucent tool window titled with the product's name, deleted on close; opaque
// without a compositing manager as a pop-up.
void setupDialogFrame(QDialog *dialog);

// The fill and border of a frame's opaque look, for frames that are not white cards; the default is white
// inside a light grey line. Nothing for a window without a frame.
void setOpaqueFrameColors(QWidget *window, const QColor &fill, const QColor &border);

// What a one-use dialog with a title over a white card does once its form is built: the title bold at 16 px
// in the title colour, a frameless translucent tool window deleted on close, the standard drop shadow on the
// card, drag to move, and the place centred on the parent (none: left where it is). Returns the drag mover,
// a child of the dialog.
DragMover *setupTitledDialog(QDialog *dialog, QLabel *title, QWidget *card, const QWidget *parent);

// The interface font (the default family, size and weight left alone) set on a window before its form is
// built; returned so that the built tree gets the same font through Common::setWidgetFont.
QFont applyWindowFont(QWidget *window);

// Builds a window's designer form the way every window does: the interface font on the window first,
// then the form, then the font spread over the whole tree. Returns that font.
template <typename Form, typename Window>
QFont buildForm(Window *window, Form *form)
{
    const QFont font = applyWindowFont(window);
    form->setupUi(window);
    // A frame set up before the form (a toast's core) keeps the product's name over the form's placeholder.
    refreshProductTitle(window);
    Common::setWidgetFont(window, font);
    return font;
}

// The default family at a pixel size, optionally bold (weight 75), for titles and list items.
QFont defaultFont(int pixelSize, bool bold = false);

// The global point that places `window` at parent-local (parent width / 2 - width / 2, y), with y the
// parent-local top; integer halves as the forms expect.
QPoint parentCenteredPoint(const QWidget *window, const QWidget *parent, int parentLocalY);

// Moves the window so that its centre is the parent's centre (integer halves). No parent: nothing.
void moveToParentCenter(QWidget *window, const QWidget *parent);

// Moves the window centred horizontally on the parent, `top` pixels below the parent's top. No parent:
// nothing.
void moveToParentTop(QWidget *window, const QWidget *parent, int top);

} // namespace uikit
