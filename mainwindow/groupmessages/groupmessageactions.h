#pragma once

#include "sendgroupmessagetype.h"

#include <QString>
#include <QVector>

// What the group-message router reads of the class and does to the window. The main window answers;
// tests record. GUI thread only.
class GroupMessageActions
{
public:
    virtual ~GroupMessageActions() = default;

    // --- the class, read at the moment of use
    virtual QString classGroupId() const = 0; // m_groupID, empty while no class is held
    virtual QString hostUserId() const = 0;   // the signed-in user's id
    virtual bool isFullDeskshow() const = 0;  // the full-screen subtitle window is the one in use
    // The subtitle window (full screen or compact) exists, and exists and is visible.
    virtual bool hasDeskShow(bool full) const = 0;
    virtual bool isDeskShowShown(bool full) const = 0;

    // --- what the report keys do
    // Speech should run (1) or not (0): starts, resumes or pauses the session as needed.
    virtual void applyMeetingSwitch(int value) = 0;
    virtual void emitDeskPauseInput(bool full, int pause) = 0;
    virtual void emitDeskCleanContent(bool full, int type) = 0;
    virtual void do_GroupLibraryOptionsSelect() = 0;
    virtual void do_phrase_selectByUserId() = 0;
    // New source languages, ids joined by ",".
    virtual void slot_langch3result(QString langids) = 0;
    // A speaker was renamed; value is the report's JSON.
    virtual void speakerUpdated(const QString &userId, const QString &value) = 0;
};
