#pragma once

#include "userinfo.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace Ui {
class UserInfoDialog;
}

// The account card under the main window's user button: name, remaining meeting time (red when
// overdrawn), expiry date, version with a badge for a newer one, the usage page and the log-out button.
// A plain child panel of the main window, placed in its coordinates; the two decisions it cannot take
// (the new version, the log-out) go to the window by signal.
class UserInfoDialog : public QWidget
{
    Q_OBJECT
public:
    // The path the usage page's address gets after the account's backendUrl.
    static constexpr const char *kUsagePath = "&path=operation/usage";
    static constexpr int kFocusOutHideMs = 50;

    explicit UserInfoDialog(QWidget *parent = nullptr);
    ~UserInfoDialog() override;

    void setUserInfo(UserInfo userInfo);
    // Non-empty while the host is in a class: the new-version badge is greyed and does nothing then.
    void setGroupId(QString groupId);
    // The owner's button rectangle in the parent's coordinates.
    void setAnchorRect(const QRect &rect);
    QRect anchorRect() const { return m_anchorRect; }
    // Whether a log-out is being handled: the card stays while it is. The owner hands it in, so that this
    // panel knows nothing of the window.
    void setLogoutPending(std::function<bool()> isLogoutPending);

    // Shows the card under the anchor (the arguments are not used).
    void showRun(const QString &text = QString(), int value = 0);
    // Where the card stands: centred under the anchor, never left of 0, 17 pixels above its bottom edge.
    QPoint placePoint() const;

    QString groupId() const { return m_groupId; }
    QString usageUrlBase() const { return m_usageUrlBase; }

signals:
    void s_hide();
    void s_showNewVersion();
    void s_logout(int x, int y, int w, int h);

public slots:
    void slot_hide();

private slots:
    void on_pushButtonVersion_clicked();
    void on_pushButtonUsageDetail_clicked();
    void on_pushButtonLogout_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    Ui::UserInfoDialog *ui;
    QRect m_anchorRect;
    QString m_groupId;
    QString m_usageUrlBase;
    std::function<bool()> m_isLogoutPending;
};
