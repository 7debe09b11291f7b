/*
 * Builds the single-choice target-language pop-up: one push button per list position, filled from
 * the built-in table or the service's list, plus a block of up to three recent buttons laid out in
 * one to three rows. Each button's clicked signal goes to a lambda that holds its language id and
 * name. The lambda is replaced whenever the button is reused, so a click reports the language the
 * button currently shows through chosen. setRecentlyUsedLangs measures each recent name to decide
 * which row it fits on, then sizes the block to match.
 */
#include "languagechoise2.h"
#include "ui_languagechoise2.h"

#include "common.h"
#include "frame.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

const QLatin1String kLangButtonStyle(
    "QPushButton{font: 57 12px;color:rgb(51, 51, 51);border:none;border-radius:2px;text-align:left;"
    "padding-left:4px;background:white;}QPushButton:hover{background:#F6F7FC;}QPushButton:focus{outline:none;}");

// A recent row's room: one more button fits while the row stays within the block's width.
constexpr int kRecentRowWidth = LanguageChoise2::kRecentBlockWidth;

} // namespace

LanguageChoise2::LanguageChoise2(QWidget *parent)
    : LanguagePopup(parent)
    , ui(new Ui::LanguageChoise2)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qInfo() << "LanguageChoise2::LanguageChoise2";
    setObjectName("LanguageChoise2");
    uikit::buildForm(this, ui);
    setupPopup(ui->widget, ui->scrollArea, ui->lineEdit_search, ui->verticalLayoutLangList1);
    // The recent block stays hidden until setRecentlyUsedLangs receives a non-empty list.
    ui->widget_2->hide();
    resize(270, 416);
    qInfo() << "LanguageChoise2::LanguageChoise2 finished, elapsedTime=" << elapsed.elapsed() << " ms";
}

LanguageChoise2::~LanguageChoise2()
{
    delete ui;
}

void LanguageChoise2::loadDefaultLangs()
{
    const auto &langs = langpicker::builtInLangs();
    for (int i = 0; i < langs.size(); ++i)
        setButtonLang(i + 1, langs.at(i).first, langs.at(i).second);
}

void LanguageChoise2::removeRows()
{
    langpicker::removeRows(m_items, rowLayout());
}

QList<QAbstractButton *> LanguageChoise2::rows() const
{
    return langpicker::rowsOf(m_items);
}

void LanguageChoise2::chosen(int languageId, const QString &name)
{
    emit s_langch(languageId, name);
    hideRun();
}

void LanguageChoise2::setButtonLang(int position, int languageId, const QString &name)
{
    Item &item = m_items[position];
    item.languageId = languageId;
    if (item.button) {
        // A button renamed by a second load reports its new language, once.
        disconnect(item.button, &QPushButton::clicked, nullptr, nullptr);
    } else {
        auto *button = new QPushButton;
        button->setObjectName(QString("pushButtonLang_%1").arg(position));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(228, 30);
        button->setStyleSheet(kLangButtonStyle);
        if (languageId == -1)
            button->setEnabled(false);
        item.button = button;
    }
    // The lambda captures the id and name by value, so a click reports what this call set, even
    // after a later load has reused the position.
    connect(item.button, &QPushButton::clicked, this,
            [this, languageId, name] {
                qInfo() << "lang button clicked:" << name;
                chosen(languageId, name);
            });
    placeRow(item.button, name);
}

QString LanguageChoise2::langNameById(int languageId) const
{
    return langpicker::nameById(langList(), languageId);
}

void LanguageChoise2::setButtonConnectEvent(QPushButton *button, int languageId, const QString &name)
{
    disconnect(button, &QPushButton::clicked, nullptr, nullptr);
    connect(button, &QPushButton::clicked, this, [this, languageId, name] {
        qInfo() << "lang button clicked: langid" << languageId << ", name" << name;
        chosen(languageId, name);
    });
}

int LanguageChoise2::fillRecentButton(QPushButton *button, int languageId)
{
    // An id missing from the service's list gives an empty name, so the button shrinks to its 20
    // px of padding.
    const QString name = langNameById(languageId);
    button->setText(name);
    // Measured in the font the button's style sheet gives it.
    button->ensurePolished();
    const int w = button->fontMetrics().horizontalAdvance(name);
    button->setFixedSize(w + 20, 30);
    setButtonConnectEvent(button, languageId, name);
    button->show();
    // Returns the width of the text alone. Callers add 20 to test whether the button fits on a row
    // and 30 to advance the row.
    return w;
}

void LanguageChoise2::setRecentlyUsedLangs(QVector<int> langs)
{
    if (langs.isEmpty()) {
        ui->widget_2->hide();
        return;
    }
    ui->widget_2->show();
    // Missing entries read as -1 and hide their button; ids past the third are ignored.
    const int a = langs.value(0, -1);
    const int b = langs.value(1, -1);
    const int c = langs.value(2, -1);
    ui->widget_4->hide();
    ui->widget_5->hide();
    ui->pushButton_4->hide();
    ui->pushButton_5->hide();
    ui->pushButton_6->hide();

    // Worked example: text widths 60, 100 and 50 give r = 90 after the first button. The second
    // fits (90 + 100 + 20 = 210 ≤ 228), so r becomes 220. The third does not fit (220 + 50 + 20 =
    // 290), so it moves to pushButton_4 and the block gets two rows, 124 px high.
    int rows = 1;
    int r = 0; // width used on the row the last button went to
    if (a == -1) {
        ui->pushButton_1->hide();
    } else {
        r = fillRecentButton(ui->pushButton_1, a) + 30;
    }
    bool bOnSecondRow = false;
    if (b == -1) {
        ui->pushButton_2->hide();
    } else {
        const int w = fillRecentButton(ui->pushButton_2, b);
        // When the second name overflows the first row it moves to pushButton_4, and pushButton_3
        // is hidden with it; r restarts from this button's width.
        if (r + w + 20 > kRecentRowWidth) {
            ui->pushButton_2->hide();
            ui->pushButton_3->hide();
            fillRecentButton(ui->pushButton_4, b);
            bOnSecondRow = true;
            rows = 2;
            r = w + 30;
        } else {
            r += w + 30;
        }
    }
    if (c == -1) {
        ui->pushButton_3->hide();
    } else {
        const int w = fillRecentButton(ui->pushButton_3, c);
        if (r + w + 20 > kRecentRowWidth) {
            ui->pushButton_3->hide();
            // The third name follows the second: after a wrapped second it needs a third row,
            // otherwise it starts the second row.
            if (bOnSecondRow) {
                fillRecentButton(ui->pushButton_6, c);
                rows = 3;
            } else {
                fillRecentButton(ui->pushButton_4, c);
                rows = 2;
            }
        } else if (bOnSecondRow) {
            ui->pushButton_3->hide();
            fillRecentButton(ui->pushButton_5, c);
        }
    }
    ui->widget_4->setVisible(rows >= 2);
    ui->widget_5->setVisible(rows >= 3);
    // rows is always between 1 and 3 here, so the index stays within kRecentBlockHeights.
    ui->widget_2->setFixedSize(kRecentBlockWidth, kRecentBlockHeights[rows - 1]);
}
