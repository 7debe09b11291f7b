/*
 * Builds the wide detected-language pop-up: one check box per list position, plus up to three
 * recent toggle buttons. Two id lists drive the ticks: m_selectedLangs holds the class's own
 * languages, shown disabled, and m_extraLangs holds the user's, shown enabled. The owner's calls
 * apply these lists with signals blocked. The user's ticks go through onCheckBoxStateChanged,
 * which applies maxLangCount, updates m_extraLangs and emits the whole list. A recent button flips
 * its language's box, so it takes the same path, then restyles itself from that box once at once
 * and again after the event loop returns.
 */
#include "languagechoise3.h"
#include "ui_languagechoise3.h"

#include "common.h"
#include "frame.h"

#include <QCheckBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

// The four arguments fill in the border colour, background, text colour and any extra
// declarations; the border-color that follows the red shorthand overrides its colour.
QString recentStyle(const char *border, const char *background, const char *color, const char *extra = "")
{
    return QString("QPushButton { font: 57 13px; border:1px solid red; border-color: %1; border-radius:6px; "
                   "background-color: %2; color: %3;%4 } ")
        .arg(border, background, color, extra);
}

QVector<int> withoutZeros(const QVector<int> &ids)
{
    QVector<int> kept;
    for (int id : ids)
        if (id != 0)
            kept.append(id);
    return kept;
}

} // namespace

LanguageChoise3::LanguageChoise3(QWidget *parent)
    : LanguagePopup(parent)
    , ui(new Ui::LanguageChoise3)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qInfo() << "LanguageChoise3::LanguageChoise3";
    setObjectName("LanguageChoise3");
    uikit::buildForm(this, ui);
    setupPopup(ui->widget, ui->scrollArea, ui->lineEdit_search, ui->verticalLayoutLangList1);
    ui->widget_2->hide();
    // The maximum height holds it at 480 x 345.
    resize(480, 350);
    qInfo() << "LanguageChoise3::LanguageChoise3 finished, elapsedTime=" << elapsed.elapsed() << " ms";
}

LanguageChoise3::~LanguageChoise3()
{
    delete ui;
}

void LanguageChoise3::loadDefaultLangs()
{
    const auto &langs = langpicker::builtInLangs();
    for (int i = 0; i < langs.size(); ++i)
        setCheckBoxLang(i + 1, langs.at(i).first, langs.at(i).second);
}

void LanguageChoise3::removeRows()
{
    langpicker::removeRows(m_items, rowLayout());
}

QList<QAbstractButton *> LanguageChoise3::rows() const
{
    return langpicker::rowsOf(m_items);
}

void LanguageChoise3::setCheckBoxLang(int position, int languageId, const QString &name)
{
    Item &item = m_items[position];
    item.languageId = languageId;
    if (!item.button) {
        // Loading changes neither list and reports nothing.
        const bool selected = m_selectedLangs.contains(languageId);
        // A box is ticked when either list holds its id, but disabled only for the class's own
        // languages or an id of -1, so extra languages stay changeable after a reload.
        item.button = langpicker::newLangCheckBox(this, QSize(438, 30), position,
                                                  selected || m_extraLangs.contains(languageId),
                                                  !selected && languageId != -1);
        connect(item.button, &QCheckBox::stateChanged, this, &LanguageChoise3::onCheckBoxStateChanged);
    }
    placeRow(item.button, name);
}

void LanguageChoise3::resetCheckBoxes()
{
    // Only the boxes change: m_selectedLangs and m_extraLangs keep their ids, so boxes made by a
    // later reload are ticked from them again.
    for (const Item &item : m_items) {
        const QSignalBlocker blocker(item.button);
        item.button->setChecked(false);
        item.button->setEnabled(item.languageId != -1);
    }
}

void LanguageChoise3::tickSilently(const QVector<int> &ids, bool enabled)
{
    // Boxes whose id is not in ids are left as they are; resetCheckBoxes is what unticks them.
    for (const Item &item : m_items) {
        if (!ids.contains(item.languageId))
            continue;
        const QSignalBlocker blocker(item.button);
        item.button->setChecked(true);
        item.button->setEnabled(enabled && item.languageId != -1);
    }
    focusSearchField();
}

void LanguageChoise3::setSelectedLangs(QVector<int> langs)
{
    m_selectedLangs = withoutZeros(langs);
    tickSilently(m_selectedLangs, false);
}

void LanguageChoise3::setCheckedLangs(QVector<int> langs)
{
    m_extraLangs = withoutZeros(langs);
    tickSilently(m_extraLangs, true);
}

QString LanguageChoise3::langNameById(int languageId) const
{
    // The name is shortened before setRecentlyUsedLangs measures it, so long names keep the recent
    // buttons narrow.
    return langpicker::shortened(langpicker::nameById(langList(), languageId));
}

void LanguageChoise3::setRecentButtonStyle(QPushButton *button, bool enabled, bool ticked)
{
    if (!enabled) {
        button->setStyleSheet(recentStyle("#E4E7ED", "#F6F7FC", "rgba(51, 51, 51, 77)", " opacity: 0.7;"));
        button->setCursor(Qt::ForbiddenCursor);
        return;
    }
    button->setStyleSheet(ticked ? recentStyle("#6B2CE6", "#FFFFFF", "#6B2CE6")
                                 : recentStyle("#F6F7FC", "#F6F7FC", "#303133"));
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(true);
}

void LanguageChoise3::setButtonConnectEvent(QPushButton *button, int languageId, const QString &name, bool enabled)
{
    disconnect(button, &QPushButton::clicked, nullptr, nullptr);
    // Disconnected first, so a reused button never fires for both its old and its new language.
    if (enabled)
        connect(button, &QPushButton::clicked, this,
                [this, button, languageId, name] { recentClicked(button, languageId, name); });
}

void LanguageChoise3::recentClicked(QPushButton *button, int languageId, const QString &name)
{
    qInfo() << "lang button clicked: langid" << languageId << ", name" << name;
    QCheckBox *box = langpicker::rowById(m_items, languageId);
    // The box's signals are not blocked, so the flip goes through onCheckBoxStateChanged, and the
    // limit and the s_langch report apply just as for a click on the box itself.
    if (box)
        box->setChecked(!box->isChecked());
    focusSearchField();
    setRecentButtonStyle(button, true, box && box->isChecked());
    // A tick refused by the limit is taken back after this event: the button then follows its box back.
    QMetaObject::invokeMethod(
        this,
        [this, button, languageId] {
            // Looked up again by id, since a reload could replace the box before this runs.
            QCheckBox *now = langpicker::rowById(m_items, languageId);
            setRecentButtonStyle(button, true, now && now->isChecked());
        },
        Qt::QueuedConnection);
}

void LanguageChoise3::setRecentlyUsedLangs(QVector<int> langs)
{
    if (langs.isEmpty()) {
        ui->widget_2->hide();
        return;
    }
    ui->widget_2->show();
    QPushButton *const buttons[] = {ui->pushButton_1, ui->pushButton_2, ui->pushButton_3};
    // Only the first three ids are shown, all on a single row with no wrapping.
    for (int i = 0; i < 3; ++i) {
        QPushButton *button = buttons[i];
        if (i >= langs.size()) {
            button->hide();
            continue;
        }
        const int id = langs.at(i);
        // A class language is shown greyed and gets no click action; the ticked look comes from
        // m_extraLangs.
        const bool enabled = !m_selectedLangs.contains(id);
        const QString name = langNameById(id);
        button->setText(name);
        setRecentButtonStyle(button, enabled, m_extraLangs.contains(id));
        // Measured in the font the button's style sheet gives it.
        button->ensurePolished();
        button->setFixedSize(button->fontMetrics().horizontalAdvance(name) + 20, 30);
        setButtonConnectEvent(button, id, name, enabled);
        button->show();
    }
}

void LanguageChoise3::showRun(const QString &text, int value)
{
    // Once the base showRun has run, the focus goes to the search field so that typing filters the
    // rows at once.
    LanguagePopup::showRun(text, value);
    focusSearchField();
}

void LanguageChoise3::onCheckBoxStateChanged(int state)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    // A refused tick leaves m_extraLangs untouched and reports nothing.
    const bool refused = refuseTickPastLimit(box, state, maxLangCount);
    focusSearchField();
    if (refused)
        return;
    int languageId = 0;
    bool found = false;
    // A linear search for the sender among the rows; a sender that is not a row is logged and
    // ignored.
    for (const Item &item : m_items) {
        if (item.button == box) {
            languageId = item.languageId;
            found = true;
            break;
        }
    }
    if (!found) {
        qCritical() << "getLangidByButton return -1, checkBox:" << box;
        return;
    }
    // New ticks are appended, so the report keeps the order in which they were added; an untick
    // removes the first matching id.
    if (state == Qt::Checked)
        m_extraLangs.append(languageId);
    else
        m_extraLangs.removeOne(languageId);
    emit s_langch(Common::joinIntVector(m_extraLangs, ","));
}
