/*
 * Builds the multi-choice language pop-up from its form, adds one check box per list position, and
 * collects the user's new ticks when OK is pressed. setCheckBoxLang creates a box only once for
 * each position; later calls rename it and place it again. setSelectedLangs applies the owner's
 * set to every existing box with signals blocked, so only the user's ticks reach
 * onCheckBoxStateChanged, where the limit is applied. OK emits the ticked ids that the owner did
 * not already have.
 */
#include "languagechoise.h"
#include "ui_languagechoise.h"

#include "common.h"
#include "frame.h"

#include <QCheckBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QMouseEvent>

LanguageChoise::LanguageChoise(QWidget *parent)
    : LanguagePopup(parent)
    , ui(new Ui::LanguageChoise)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qInfo() << "LanguageChoise::LanguageChoise";
    setObjectName("LanguageChoise");
    uikit::buildForm(this, ui);
    setupPopup(ui->widget, ui->scrollArea, ui->lineEdit_search, ui->verticalLayoutLangList1);
    resize(270, 400);
    qInfo() << "LanguageChoise::LanguageChoise finished, elapsedTime=" << elapsed.elapsed() << " ms";
}

LanguageChoise::~LanguageChoise()
{
    delete ui;
}

void LanguageChoise::removeRows()
{
    langpicker::removeRows(m_items, rowLayout());
}

QList<QAbstractButton *> LanguageChoise::rows() const
{
    return langpicker::rowsOf(m_items);
}

void LanguageChoise::setCheckBoxLang(int position, int languageId, const QString &name)
{
    // operator[] inserts an empty item for a new position, so the first call creates the box and
    // later calls for the same position only rename it and place it again.
    Item &item = m_items[position];
    item.languageId = languageId;
    if (!item.button) {
        // The owner's languages count against the limit; they are not a tick of the user's.
        const bool selected = m_selectedLangs.contains(languageId);
        item.button = langpicker::newLangCheckBox(this, QSize(228, 30), position, selected,
                                                  !selected && languageId != -1);
        connect(item.button, &QCheckBox::stateChanged, this, &LanguageChoise::onCheckBoxStateChanged);
    }
    placeRow(item.button, name);
}

void LanguageChoise::setSelectedLangs(QVector<int> langs)
{
    m_selectedLangs.clear();
    for (int id : langs)
        if (id != 0)
            m_selectedLangs.append(id);
    for (const Item &item : m_items) {
        // The owner's set, not a tick of the user's: no limit check, no warning.
        const QSignalBlocker blocker(item.button);
        const bool selected = m_selectedLangs.contains(item.languageId);
        item.button->setChecked(selected);
        item.button->setEnabled(!selected && item.languageId != -1);
    }
    focusSearchField();
}

void LanguageChoise::onCheckBoxStateChanged(int state)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    // Given the box, its new state and maxLangCount; either way, the search field gets the focus
    // back afterwards.
    refuseTickPastLimit(box, state, maxLangCount);
    focusSearchField();
}

void LanguageChoise::on_pushButton1_clicked()
{
    QVector<int> added;
    // QMap iterates by position, so the ids come out in list order; the owner's own languages are
    // ticked but left out.
    for (const Item &item : m_items)
        if (item.button->isChecked() && !m_selectedLangs.contains(item.languageId))
            added.append(item.languageId);
    emit s_langch(Common::joinIntVector(added, ","));
    hideRun();
}

void LanguageChoise::on_pushButton2_clicked()
{
    hideRun();
}
