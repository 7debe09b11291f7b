/*
 * Pairs three radio buttons and labels with 16, 20 and 24 px. setFontSize checks the matching
 * choice and colours its label. A radio click recolours all three labels. OK compares the checked
 * size with the one given and emits s_success only when they differ, then closes. One QButtonGroup
 * keeps the radios exclusive.
 */
#include "fontsizedialog.h"
#include "ui_fontsizedialog.h"

#include "frame.h"
#include "uikitstyle.h"

#include <QButtonGroup>

FontSizeDialog::FontSizeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FontSizeDialog)
    , m_parent(parent)
{
    uikit::buildForm(this, ui);
    m_choices[0] = {ui->radioButton1, ui->label1, 16};
    m_choices[1] = {ui->radioButton2, ui->label2, 20};
    m_choices[2] = {ui->radioButton3, ui->label3, 24};
    // One group: the three exclude each other although they sit in separate layouts.
    auto *group = new QButtonGroup(this);
    for (const Choice &choice : m_choices)
        group->addButton(choice.radio);
    // The dialog starts at 450 x 280.
    resize(450, 280);
    m_drag = uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);
    ui->widget2->setStyleSheet(uikit::kCardStyle);
}

FontSizeDialog::~FontSizeDialog()
{
    delete ui;
}

void FontSizeDialog::colourLabel(const Choice &choice, bool selected)
{
    // For example, a selected 20 px choice gets "font: 57 20px;color: #7951FF;".
    choice.label->setStyleSheet(QString("font: 57 %1px;color: %2;").arg(choice.px).arg(selected ? "#7951FF" : "rgb(51, 51, 51)"));
}

void FontSizeDialog::setFontSize(int px)
{
    m_fontSize = px;
    for (const Choice &choice : m_choices) {
        // Only the matching choice is checked and coloured; the other labels are not recoloured
        // here.
        if (choice.px == px) {
            choice.radio->setChecked(true);
            colourLabel(choice, true);
        }
    }
}

void FontSizeDialog::select(int index)
{
    for (int i = 0; i < 3; ++i)
        colourLabel(m_choices[i], i == index);
}

void FontSizeDialog::on_radioButton1_clicked()
{
    select(0);
}

void FontSizeDialog::on_radioButton2_clicked()
{
    select(1);
}

void FontSizeDialog::on_radioButton3_clicked()
{
    select(2);
}

void FontSizeDialog::on_pushButton1_clicked()
{
    for (const Choice &choice : m_choices) {
        if (choice.radio->isChecked()) {
            // Given 20 with 24 checked, 24 is emitted; with 20 checked, or nothing checked,
            // nothing is emitted.
            if (choice.px != m_fontSize)
                emit s_success(choice.px);
            break;
        }
    }
    close();
}

void FontSizeDialog::on_pushButton2_clicked()
{
    close();
}

void FontSizeDialog::on_pushButtonClose_clicked()
{
    close();
}
