#pragma once

#include "languageitemdata.h"

#include <QLayout>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

class QAbstractButton;
class QCheckBox;
class QWidget;

// What the language pickers share: the built-in languages, the names they show, and their rows of buttons
// or check boxes, one per position of the list, made once.
namespace langpicker {

// One row of a picker: the language at a position and its button (a check box in the multi-choice ones).
template <typename Button>
struct LangItem
{
    int languageId = 0;
    Button *button = nullptr;
};

// The 18 languages offered before the service's list has arrived, by their own names, in order.
const QVector<QPair<int, QString>> &builtInLangs();

// A language's name in the interface language: English in the English interface, Chinese otherwise.
QString displayName(const LanguageItemData &lang);
// The name of an id in a list, in the interface language; empty when the list lacks it.
QString nameById(const QVector<LanguageItemData> &langs, int id);
// A name cut for a chip or a small button: past 15 characters in the English interface, past 7 otherwise,
// the first ones followed by "...".
QString shortened(const QString &name);
// The ids of a list, joined by ",", for the log.
QString idsText(const QVector<LanguageItemData> &langs);

// A language check box as both multi-choice pickers make it for a position: no parent yet, no focus (the
// search field keeps it), the pointing hand, fixed size, the picker as its event filter; ticked and enabled
// as the picker's lists say, before anything hears of its changes (loading is no tick of the user's).
QCheckBox *newLangCheckBox(QWidget *picker, const QSize &size, int position, bool ticked, bool enabled);
// Every row's font (the default family at 13 px) and text, set on new and old rows alike.
void setRowText(QAbstractButton *button, const QString &name);
// Shows the rows whose text holds the search text (any case), all of them for an empty one.
void filterRows(const QList<QAbstractButton *> &rows, const QString &text);

template <typename Button>
QList<QAbstractButton *> rowsOf(const QMap<int, LangItem<Button>> &items)
{
    QList<QAbstractButton *> rows;
    for (const LangItem<Button> &item : items)
        if (item.button)
            rows.append(item.button);
    return rows;
}

// The row of a button (null when the object is none of them), or of a language id.
template <typename Button>
Button *rowOf(const QMap<int, LangItem<Button>> &items, const QObject *object)
{
    for (const LangItem<Button> &item : items)
        if (item.button == object)
            return item.button;
    return nullptr;
}
template <typename Button>
Button *rowById(const QMap<int, LangItem<Button>> &items, int languageId)
{
    for (const LangItem<Button> &item : items)
        if (item.languageId == languageId)
            return item.button;
    return nullptr;
}

// How many boxes are ticked, disabled ones included: what the limit counts.
int tickedCount(const QList<QAbstractButton *> &rows);
// A press on a box: logged, an enabled box flipped here (so that it never takes the focus from the search
// field), the press taken. A disabled box is one of the owner's languages and stays as it is.
bool flipPressedBox(QAbstractButton *box);

// A reload: every row leaves the layout and is deleted later; the positions are forgotten.
template <typename Button>
void removeRows(QMap<int, LangItem<Button>> &items, QLayout *layout)
{
    for (const LangItem<Button> &item : items) {
        if (!item.button)
            continue;
        layout->removeWidget(item.button);
        item.button->hide();
        item.button->deleteLater();
    }
    items.clear();
}

} // namespace langpicker
