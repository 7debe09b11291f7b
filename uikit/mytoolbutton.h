#pragma once

#include <QString>
#include <QToolButton>

// A tool-bar button that shows a second icon and style sheet while the cursor is over it. A pair with an
// empty style or icon leaves the button as it is, but the hover events are still taken.
class MyToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit MyToolButton(QWidget *parent = nullptr);

    // Stored only: shown when the cursor next enters.
    void setHoverStyleAndIcon(const QString &style, const QString &iconPath);
    // Stored, and applied at once when both are set.
    void setNormalStyleAndIcon(const QString &style, const QString &iconPath);

    QString normalStyle() const { return m_normalStyle; }
    QString normalIconPath() const { return m_normalIconPath; }
    QString hoverStyle() const { return m_hoverStyle; }
    QString hoverIconPath() const { return m_hoverIconPath; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const QString &style, const QString &iconPath);

    QString m_normalStyle;
    QString m_normalIconPath;
    QString m_hoverStyle;
    QString m_hoverIconPath;
};
