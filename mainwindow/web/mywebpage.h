#pragma once

#include <QStringList>
#include <QWebEnginePage>

#include <functional>

class QDialog;
class QFileDialog;
class QWidget;

// The page of the main view. Its file chooser is Qt's own dialog, put into Chinese by hand for the
// Chinese interface.
class MyWebPage : public QWebEnginePage
{
public:
    explicit MyWebPage(QObject *parent = nullptr);

    // How the file dialog is run modally; the main window hands over its one modal seam, which tests
    // answer. Without one the dialog's own exec runs.
    using DialogRunner = std::function<int(QDialog *dialog)>;
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

    // The dialog as chooseFiles shows it, for the interface language given (1 Chinese).
    static QFileDialog *createFileDialog(QWidget *parent, FileSelectionMode mode, int languageType);

protected:
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    DialogRunner m_runner;
};
