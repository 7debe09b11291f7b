#pragma once

#include <QMainWindow>

class DeskShow2;

// The main window. Start-up constructs it without a parent, shows it, calls addLoginLineEditIcons after
// the scale factors are known and destroys it after the event loop has returned.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Re-applies the log-in fields' icons for the current scale (double-resolution images from a ceiling
    // scale factor of 2).
    void addLoginLineEditIcons();

    DeskShow2 *deskShow2() const { return m_deskShow2; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The compact subtitle overlay: a parentless top-level window, deleted here.
    DeskShow2 *m_deskShow2 = nullptr;
};
