/*
 * Gives windows the product's name as their title and keeps it current. keepProductTitle sets the
 * title and adds one ProductTitleKeeper child, found again by its object name, which resets the
 * title on each language change. refreshProductTitle reapplies the title only to windows that have
 * such a keeper.
 */
#include "producttitle.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace uikit {

namespace {
const char *const kName = "productTitleKeeper";

// A child of the window that watches it for language changes (a new translator installed).
class ProductTitleKeeper : public QObject
{
public:
    explicit ProductTitleKeeper(QWidget *window)
        : QObject(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The keeper is installed only on its own window, so the watched object is always that
        // widget and the cast holds.
        if (event->type() == QEvent::LanguageChange)
            static_cast<QWidget *>(watched)->setWindowTitle(productTitle());
        // Returning false lets the window handle the language change as well, for example
        // retranslating its form.
        return false;
    }
};
} // namespace

QString productTitle()
{
    return QObject::tr("Quessant会议同传");
}

void keepProductTitle(QWidget *window)
{
    if (!window)
        return;
    window->setWindowTitle(productTitle());
    // The name check keeps a repeated call from adding a second keeper and filter.
    if (!window->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        new ProductTitleKeeper(window);
}

void refreshProductTitle(QWidget *window)
{
    // The keeper's presence marks the windows that take the product's name; any other window keeps
    // its own title.
    if (window && window->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        window->setWindowTitle(productTitle());
}

} // namespace uikit
