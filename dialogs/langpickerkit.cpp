/*
 * Helpers shared by the three language pickers: a fixed table of built-in languages, name lookup
 * and shortening by interface language, joining of ids for the log, and the making, press
 * handling, counting and filtering of row buttons. Rows are handled as plain QAbstractButton
 * pointers, so the check-box pickers and the push-button picker share the same counting and
 * filtering. Each box made by newLangCheckBox has its events routed through installEventFilter to
 * the picker widget passed in.
 */
#include "langpickerkit.h"

#include "common.h"
#include "frame.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDebug>

namespace langpicker {

namespace {

// One style for every language check box: the indicator swaps among three resource images for
// unchecked, checked and disabled, and disabled text is drawn at reduced alpha.
const QLatin1String kCheckBoxStyle(
    "QCheckBox{font-weight:57;font-size:12px;color:rgb(51, 51, 51);background:white;border:none;}"
    "QCheckBox:disabled{color:rgba(51, 51, 51, 77);}"
    "QCheckBox::indicator{width:16px;height:16px;}"
    "QCheckBox::indicator:unchecked{image:url(:/resources/images/checkbox_un.png);}"
    "QCheckBox::indicator:checked{image:url(:/resources/images/checkbox.png);}"
    "QCheckBox::indicator:disabled{image:url(:/resources/images/checkbox_disable.png);}");

} // namespace

// A function-local static, built once on the first call and then shared by reference with every
// caller.
const QVector<QPair<int, QString>> &builtInLangs()
{
    // Their own names: "Pусский" starts with a Latin P, and the Burmese name ends with a blank.
    static const QVector<QPair<int, QString>> langs = {
        {1, QStringLiteral("中文")},
        {2, QStringLiteral("English")},
        {3, QStringLiteral("日本語")},
        {4, QStringLiteral("Français")},
        {6, QStringLiteral("Pусский")},
        {7, QStringLiteral("한국어")},
        {11, QStringLiteral("Español")},
        {13, QStringLiteral("العربية")},
        {14, QStringLiteral("Türkçe")},
        {19, QStringLiteral("Bahasa Melayu")},
        {23, QStringLiteral("हिन्दी")},
        {27, QStringLiteral("Українська")},
        {32, QStringLiteral("Polski")},
        {33, QStringLiteral("Română")},
        {35, QStringLiteral("Čeština")},
        {37, QStringLiteral("Magyar")},
        {39, QStringLiteral("עִברִית")},
        {44, QStringLiteral("ဗာရမ် ")},
    };
    return langs;
}

QString displayName(const LanguageItemData &lang)
{
    return g_languageType == LanguageTypeEn ? lang.langNameEn : lang.langNameZh;
}

QString nameById(const QVector<LanguageItemData> &langs, int id)
{
    // A linear scan; when ids repeat, the first entry's name wins.
    for (const LanguageItemData &lang : langs)
        if (lang.languageId == id)
            return displayName(lang);
    return QString();
}

QString shortened(const QString &name)
{
    // Example: in the English interface a 20-character name becomes its first 15 characters plus
    // "...", 18 in all, while a name of exactly 15 stays whole. Other interfaces cut past 7.
    const int most = g_languageType == LanguageTypeEn ? 15 : 7;
    return name.size() > most ? name.left(most) + "..." : name;
}

QString idsText(const QVector<LanguageItemData> &langs)
{
    QVector<int> ids;
    ids.reserve(langs.size());
    for (const LanguageItemData &lang : langs)
        ids.append(lang.languageId);
    return Common::joinIntVector(ids, ",");
}

QCheckBox *newLangCheckBox(QWidget *picker, const QSize &size, int position, bool ticked, bool enabled)
{
    auto *box = new QCheckBox;
    box->setObjectName(QString("checkBox_%1").arg(position));
    // Ticked and enabled here, before the caller connects stateChanged, so this starting state
    // reaches no slot.
    box->setChecked(ticked);
    box->setEnabled(enabled);
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedSize(size);
    box->installEventFilter(picker);
    box->setStyleSheet(kCheckBoxStyle);
    return box;
}

void setRowText(QAbstractButton *button, const QString &name)
{
    button->setFont(uikit::defaultFont(13));
    button->setText(name);
}

int tickedCount(const QList<QAbstractButton *> &rows)
{
    int count = 0;
    for (const QAbstractButton *row : rows)
        count += row->isChecked() ? 1 : 0;
    return count;
}

bool flipPressedBox(QAbstractButton *box)
{
    qInfo() << "eventFilter checkBox MouseButtonPress, obj:" << box->objectName();
    if (box->isEnabled())
        box->setChecked(!box->isChecked());
    return true;
}

void filterRows(const QList<QAbstractButton *> &rows, const QString &text)
{
    // A row is hidden only while the search text is non-empty and missing from its label, so
    // clearing the field shows every row again.
    for (QAbstractButton *row : rows)
        row->setVisible(text.isEmpty() || row->text().contains(text, Qt::CaseInsensitive));
}

} // namespace langpicker
