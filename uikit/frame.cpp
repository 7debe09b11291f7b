/*
 * Sets up the frames of pop-ups and dialogs and the helpers around them. setupPopupFrame and
 * setupDialogFrame set the window flags and translucency, then attach one FrameComposition watcher
 * and the product-title keeper to the window. setOpaqueFrameColors works only after one of them
 * has made that watcher. Drop shadows are built from a per-kind spec, and fonts come from the
 * common default family. Placement maps a parent-local point to global coordinates.
 * setupTitledDialog chains these steps, so the dialog's form and size must already be set when it
 * is called.
 */
#include "frame.h"

#include "common.h"
#include "dragmover.h"
#include "framecomposition.h"
#include "producttitle.h"
#include "uikitstyle.h"

#include <QDialog>
#include <QLabel>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QWidget>

namespace uikit {

ShadowSpec shadowSpec(ShadowKind kind)
{
    // ShadowKind::Standard leaves the switch, so it gets the return below, as does any value not
    // listed. For example, Panel gives offset (0, 2), a blur of 20 and half-opaque blue-grey.
    switch (kind) {
    case ShadowKind::Light:
        return {QPointF(0, 0.5), QColor(0, 0, 0, 30), 16};
    case ShadowKind::Chooser:
        return {QPointF(0, 0.5), QColor(0, 0, 0, 30), 8};
    case ShadowKind::Panel:
        return {QPointF(0, 2), QColor(74, 86, 134, 127), 20};
    case ShadowKind::Standard:
        break;
    }
    return {QPointF(0, 2.5), QColor(74, 86, 134, 127), 25};
}

QGraphicsDropShadowEffect *applyShadow(QWidget *panel, ShadowKind kind)
{
    // A null panel gets no shadow and returns null, so callers may pass a card that the form
    // lacks.
    if (!panel)
        return nullptr;
    const ShadowSpec spec = shadowSpec(kind);
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setOffset(spec.offset);
    shadow->setColor(spec.color);
    shadow->setBlurRadius(spec.blurRadius);
    // The panel takes ownership of the effect, and Qt deletes any effect the panel had before.
    panel->setGraphicsEffect(shadow);
    return shadow;
}

Qt::WindowType popupWindowType()
{
    // Worked out on the first call and cached, so the first call needs the QGuiApplication to
    // exist already; later calls return the same answer.
    static const Qt::WindowType type =
        QGuiApplication::platformName() == QLatin1String("xcb") ? Qt::Tool : Qt::CoverWindow;
    return type;
}

namespace {
// Opaque with a border and no shadow wherever no compositing manager composes the translucent frame.
void watchComposition(QWidget *window)
{
    // Looked up by object name, so a second frame setup on the same window makes no second watcher
    // or edge.
    if (!FrameComposition::of(window))
        new FrameComposition(window);
}
} // namespace

void setupPopupFrame(QWidget *popup)
{
    // The flags are OR'ed into the current ones, so flags set earlier stay.
    popup->setWindowFlags(popup->windowFlags() | popupWindowType() | Qt::FramelessWindowHint);
    // Translucency is what lets rounded corners and the soft shadow show; FrameComposition undoes
    // its look where nothing composes the window.
    popup->setAttribute(Qt::WA_TranslucentBackground);
    watchComposition(popup);
    keepProductTitle(popup);
}

void setupDialogFrame(QDialog *dialog)
{
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    watchComposition(dialog);
    keepProductTitle(dialog);
}

void setOpaqueFrameColors(QWidget *window, const QColor &fill, const QColor &border)
{
    // Does nothing until setupPopupFrame or setupDialogFrame has made the watcher, so call it
    // after one of them.
    if (FrameComposition *watch = FrameComposition::of(window))
        watch->setOpaqueColors(fill, border);
}

DragMover *setupTitledDialog(QDialog *dialog, QLabel *title, QWidget *card, const QWidget *parent)
{
    title->setFont(defaultFont(16, true));
    title->setStyleSheet(kTitleStyle);
    setupDialogFrame(dialog);
    applyShadow(card, ShadowKind::Standard);
    auto *drag = new DragMover(dialog);
    // Centring uses the dialog's current size, which is why the form must be built first.
    moveToParentCenter(dialog, parent);
    return drag;
}

QFont applyWindowFont(QWidget *window)
{
    // A default-constructed QFont keeps the application's size and weight; only the family is
    // replaced.
    QFont font;
    font.setFamily(Common::getDefaultFontFamily());
    window->setFont(font);
    return font;
}

QFont defaultFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamily(Common::getDefaultFontFamily());
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

QPoint parentCenteredPoint(const QWidget *window, const QWidget *parent, int parentLocalY)
{
    // Example: a parent 400 wide and a window 300 wide give a local x of 200 - 150 = 50, which is
    // mapped through the parent to screen coordinates.
    return parent->mapToGlobal(QPoint(parent->width() / 2 - window->width() / 2, parentLocalY));
}

void moveToParentCenter(QWidget *window, const QWidget *parent)
{
    if (!parent)
        return;
    // Example: a parent 300 high and a window 101 high give a local y of 150 - 50 = 100 (integer
    // halves).
    window->move(parentCenteredPoint(window, parent, parent->height() / 2 - window->height() / 2));
}

void moveToParentTop(QWidget *window, const QWidget *parent, int top)
{
    if (!parent)
        return;
    window->move(parentCenteredPoint(window, parent, top));
}

} // namespace uikit
