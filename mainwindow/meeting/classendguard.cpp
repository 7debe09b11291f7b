/*
 * Keeps one end or leave at a time. beginChoosing or beginRequest move the stage out of Idle,
 * failureShown marks a failed reply, and finish or reset return to Idle and clear kind, origin and
 * the waiting flag. The process-wide LogoutFlag is set by any begin that asks for it and is
 * changed by setLogout and expireLogout only under their stage checks.
 */
#include "classendguard.h"

#include "logoutflag.h"

bool ClassEndGuard::beginChoosing(bool logout)
{
    if (m_stage != Stage::Idle)
        return false;
    m_stage = Stage::Choosing;
    m_kind = Kind::End;
    m_origin = Origin::Host;
    if (logout)
        LogoutFlag::set(true);
    return true;
}

bool ClassEndGuard::beginRequest(Kind kind, Origin origin, bool logout)
{
    if (kind == Kind::None)
        return false;
    // The host's end after its dialogs keeps the kind and origin set by beginChoosing. Any other
    // begin while busy is refused, and a refused automatic end is remembered for finish to hand
    // back.
    const bool continuesChoice = m_stage == Stage::Choosing && kind == Kind::End && origin == Origin::Host;
    if (m_stage != Stage::Idle && !continuesChoice) {
        if (origin == Origin::Automatic)
            m_automaticWaiting = true;
        return false;
    }
    if (!continuesChoice) {
        m_kind = kind;
        m_origin = origin;
    }
    m_stage = Stage::Requesting;
    if (logout)
        LogoutFlag::set(true);
    return true;
}

void ClassEndGuard::failureShown()
{
    if (m_stage == Stage::Requesting)
        m_stage = Stage::FailureShown;
}

bool ClassEndGuard::finish()
{
    // The waiting flag is read before everything is cleared, so it is reported once.
    const bool waiting = m_automaticWaiting;
    m_stage = Stage::Idle;
    m_kind = Kind::None;
    m_origin = Origin::Host;
    m_automaticWaiting = false;
    return waiting;
}

void ClassEndGuard::reset()
{
    finish();
}

void ClassEndGuard::setLogout(bool on)
{
    if (m_stage != Stage::Idle)
        LogoutFlag::set(on);
}

bool ClassEndGuard::logout() const
{
    return m_stage != Stage::Idle && LogoutFlag::isSet();
}

bool ClassEndGuard::expireLogout()
{
    // The log-out lapses in every stage except Requesting, Idle included.
    if (m_stage == Stage::Requesting)
        return false;
    LogoutFlag::set(false);
    return true;
}
