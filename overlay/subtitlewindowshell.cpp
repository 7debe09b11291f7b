/*
 * Stands in for a subtitle window with a frameless, always-on-top tool window that keeps only the
 * settings records and the pause flag. The settings and pause calls change that in-memory state.
 * The clean and position calls and the four slots only log. updatePauseInputStatus is the only
 * member that emits a signal.
 */
#include "subtitlewindowshell.h"

#include "common.h"

#include <QDebug>

// m_defaultSetting starts as a copy of m_setting, which is declared before it.
SubtitleWindowShell::SubtitleWindowShell(QWidget *parent, bool isFull)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_isFull(isFull)
    , m_setting(Common::getDefaultSettingInfo(isFull))
    , m_defaultSetting(m_setting)
{
}

void SubtitleWindowShell::setMainWindow(MainWindow *mainWindow)
{
    m_mainWindow = mainWindow;
}

DeskShow2SettingInfo SubtitleWindowShell::getSetting() const
{
    qDebug() << objectName() << "getSetting";
    return m_setting;
}

void SubtitleWindowShell::setSetting(const DeskShow2SettingInfo &setting)
{
    m_setting = setting;
}

void SubtitleWindowShell::clearSetting()
{
    // Only the record is reset; nothing is shown that would need updating.
    m_setting = Common::getDefaultSettingInfo(m_isFull);
    qDebug() << objectName() << "clearSetting";
}

void SubtitleWindowShell::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    m_defaultSetting = setting;
}

void SubtitleWindowShell::hideSettingDialog()
{
}

int SubtitleWindowShell::cleanContent()
{
    qDebug() << objectName() << "cleanContent";
    // Zero panes, since this window draws nothing.
    return 0;
}

void SubtitleWindowShell::resetPos()
{
    qDebug() << objectName() << "resetPos";
}

void SubtitleWindowShell::updatePauseInputStatus(bool pauseInput, bool emitMsg)
{
    m_bPauseInput = pauseInput;
    qDebug() << objectName() << "updatePauseInputStatus, pause input:" << pauseInput << ", emitMsg:" << emitMsg;
    // With emitMsg false the state changes without a signal.
    if (emitMsg)
        emit s_pauseInputChanged(pauseInput);
}

void SubtitleWindowShell::slot_multiTarText(QVariant info)
{
    qDebug() << objectName() << "slot_multiTarText, a sentence of type" << info.typeName()
             << ", the subtitles are not drawn by this window yet";
}

void SubtitleWindowShell::slot_deskshow2_cleanContent(int type)
{
    qDebug() << objectName() << "slot_deskshow2_cleanContent, type:" << type;
}

void SubtitleWindowShell::slot_deskshow2_pauseInput(int pause)
{
    qDebug() << objectName() << "slot_deskshow2_pauseInput, pause:" << pause;
}

void SubtitleWindowShell::slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked)
{
    qDebug() << objectName() << "slot_deskshow2_audioInputSelectChanged, deviceId:" << deviceId
             << ", outputDeviceChecked:" << outputDeviceChecked;
}
