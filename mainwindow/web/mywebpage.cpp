/*
 * Replaces the web engine's file chooser with Qt's own widget dialog. createFileDialog builds it,
 * styled, and for the Chinese interface renames its buttons and labels by substring lookup.
 * chooseFiles runs it modally through the injected runner or exec and returns the selection only
 * when the dialog is accepted.
 */
#include "mywebpage.h"

#include "common.h"

#include <QDebug>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QWebEngineView>

namespace {

const char *const kDialogStyle =
    "QPushButton { border: 1px solid #CCCCCC; border-radius: 4px; padding: 4px 8px; background-color: #F0F0F0; }"
    "QPushButton:hover { background-color: #E0E0E0; }"
    "QPushButton:pressed { background-color: #D0D0D0; }"
    "QComboBox { border: 1px solid #CCCCCC; border-radius: 4px; padding: 2px; }"
    "QLineEdit { border: 1px solid #CCCCCC; border-radius: 4px; padding: 2px; }";

// The first entry whose key the text contains (ignoring case) gives the replacement; none: empty.
QString firstMatch(const QString &text, const QList<QPair<QString, QString>> &table)
{
    for (const auto &entry : table)
        if (text.contains(entry.first, Qt::CaseInsensitive))
            return entry.second;
    return QString();
}

void putIntoChinese(QFileDialog *dialog)
{
    dialog->setWindowTitle(QString::fromUtf8("打开"));
    dialog->setNameFilter(QString::fromUtf8("所有文件 (*)"));
    const QList<QPair<QString, QString>> buttons{{"Open", QString::fromUtf8("打开")},
                                                 {"Cancel", QString::fromUtf8("取消")},
                                                 {"Details", QString::fromUtf8("详细信息")},
                                                 {"Back", QString::fromUtf8("后退")},
                                                 {"Forward", QString::fromUtf8("前进")},
                                                 {"Up", QString::fromUtf8("向上")}};
    // Only widgets that exist as children at this moment are renamed; text the dialog sets on them
    // later is not translated again.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        const QString text = firstMatch(button->text(), buttons);
        if (!text.isEmpty())
            button->setText(text);
    }
    const QList<QPair<QString, QString>> labels{{"File &name", QString::fromUtf8("文件名(&N):")},
                                                {"Files of type", QString::fromUtf8("文件类型(&T):")},
                                                {"Look in", QString::fromUtf8("查找范围:")}};
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        const QString text = firstMatch(label->text(), labels);
        if (!text.isEmpty())
            label->setText(text);
    }
}

} // namespace

MyWebPage::MyWebPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

QFileDialog *MyWebPage::createFileDialog(QWidget *parent, FileSelectionMode mode, int languageType)
{
    auto *dialog = new QFileDialog(parent, QString(), QString(), QString());
    // A non-native dialog is needed because the native one has no Qt child widgets for
    // findChildren to rename or for the style sheet to reach.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Only FileSelectOpenMultiple allows several files; every other mode asks for one existing
    // file.
    dialog->setFileMode(mode == FileSelectOpenMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setStyleSheet(kDialogStyle);
    if (languageType == LanguageTypeZh)
        putIntoChinese(dialog);
    // The caller owns the returned dialog; chooseFiles deletes it after reading the selection.
    return dialog;
}

QStringList MyWebPage::chooseFiles(FileSelectionMode mode, const QStringList &, const QStringList &)
{
    qWarning() << "MyWebPage::chooseFiles, mode:" << mode;
    // The dialog is parented to the view's top-level window, or has no parent when the page has no
    // view.
    QWidget *parent = view() ? view()->window() : nullptr;
    QFileDialog *dialog = createFileDialog(parent, mode, g_languageType);
    // A set runner replaces exec, so tests can answer with any result code. Anything other than
    // QDialog::Accepted yields an empty list.
    const int ret = m_runner ? m_runner(dialog) : dialog->exec();
    QStringList result;
    if (ret == QDialog::Accepted)
        result = dialog->selectedFiles();
    else
        qWarning() << "MyWebPage::chooseFiles, dialog is null, return empty result, ret:" << ret;
    qWarning() << "MyWebPage::chooseFiles, ret:" << ret << ", result:" << result;
    // The dialog is deleted only after selectedFiles has been copied out.
    delete dialog;
    return result;
}
