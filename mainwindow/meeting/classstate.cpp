/*
 * Decides whether two class states are equal by comparing them field by field. fields builds a
 * tuple of references to all twenty members, and tuple comparison checks them in order, so
 * equality holds only when every field matches.
 */
#include "classstate.h"

#include <tuple>

namespace {
auto fields(const ClassState &s)
{
    // A member added to ClassState must also be added to this tie. Otherwise operator== silently
    // ignores it.
    return std::tie(s.groupID, s.bClassStarted, s.groupMemberId, s.groupStartTime, s.lastOffsetWhenLeave, s.srcLangId,
                    s.tarLangId, s.secondTarLangId, s.srcLangName, s.srcLangSpeechCode, s.tarLangSpeechCode,
                    s.currentFromLanguages, s.deskshowLangIDs, s.industryId, s.spokesmanPwd, s.meetingSpeakerSwitch,
                    s.bQuotaPromptShown, s.inputSoundSource, s.inputDeviceId, s.outputDeviceId);
}
} // namespace

bool ClassState::operator==(const ClassState &other) const
{
    return fields(*this) == fields(other);
}
