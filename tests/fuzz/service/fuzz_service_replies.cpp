// Random bytes into every reply parser of the service client (the first byte picks the parser; the seeds in
// corpus/service_replies/ use '?' + n for parser n, so that they stay readable).

#include "../../common/logcatcher.h"
#include "logmask.h"
#include "serviced.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Runs once before any input; the static LogCatcher, built with LogCatcher::Silent, lives for the
// whole run and so covers every parser call below.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static LogCatcher quiet(LogCatcher::Silent);
    return 0;
}

// R is the record type a parser fills and fn is the parser. Calling fn twice with the same body
// and record means a parser that appends, rather than clearing the record first, meets a record it
// already filled.
template <typename R, typename F>
static void run(F fn, const QByteArray &body)
{
    R r;
    fn(body, r);
    fn(body, r); // a second reply into the same record (some parsers append)
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no selector byte, so nothing is parsed.
    if (size == 0)
        return 0;
    // The body is everything after the selector byte.
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, static_cast<int>(size - 1));
    // Values 0 to 19 pick a reply parser and 20 picks the log masker. For example, '?' (63) % 21 =
    // 0 selects CommonReplyUnmarshal, and '?' + 20 (83) % 21 = 20 selects the default branch.
    switch (data[0] % 21) {
    case 0: run<CommonReply>(ServiceD::CommonReplyUnmarshal, body); break;
    // The logout reply is read into the same CommonReply record type as case 0.
    case 1: run<CommonReply>(ServiceD::AccountLogoutReplyUnmarshal, body); break;
    case 2: run<APPVersionReply>(ServiceD::APPVersionReplyUnmarshal, body); break;
    case 3: run<AccountGetUserChannelInfoReply>(ServiceD::AccountGetUserChannelInfoReplyUnmarshal, body); break;
    case 4: run<AccountLoginReply>(ServiceD::AccountLoginReplyUnmarshal, body); break;
    case 5: run<CommonGetCodeMsgReply>(ServiceD::CommonGetCodeMsgReplyUnmarshal, body); break;
    case 6: run<GroupUserSigSelectReply>(ServiceD::GroupUserSigSelectReplyUnmarshal, body); break;
    case 7: run<LogGetConfigReply>(ServiceD::LogGetConfigReplyUnmarshal, body); break;
    case 8: run<UserIMInfoReply>(ServiceD::UserIMInfoReplyUnmarshal, body); break;
    case 9: run<UserSpeechTokenReply>(ServiceD::UserSpeechTokenReplyUnmarshal, body); break;
    case 10: run<LanguageGetLangListReply>(ServiceD::LanguageGetLangListReplyUnmarshal, body); break;
    case 11: run<PhraseSelectReply>(ServiceD::PhraseSelectReplyUnmarshal, body); break;
    case 12: run<GroupLeaveGroupReply>(ServiceD::GroupLeaveGroupReplyUnmarshal, body); break;
    case 13: run<GroupUpdateSpeakerReply>(ServiceD::GroupUpdateSpeakerReplyUnmarshal, body); break;
    case 14: run<GroupActiveGroupSelectReply>(ServiceD::GroupActiveGroupSelectReplyUnmarshal, body); break;
    case 15: run<GroupAddGroupReply>(ServiceD::GroupAddGroupReplyUnmarshal, body); break;
    case 16: run<GroupCompareSpeakerVoiceprintReply>(ServiceD::GroupCompareSpeakerVoiceprintReplyUnmarshal, body); break;
    case 17: run<GroupLibraryOptionsSelectReply>(ServiceD::GroupLibraryOptionsSelectReplyUnmarshal, body); break;
    case 18: run<GroupStudentTranLangReply>(ServiceD::GroupStudentTranLangReplyUnmarshal, body); break;
    case 19: run<GroupLibraryOptionsUpdateReply>(ServiceD::GroupLibraryOptionsUpdateReplyUnmarshal, body); break;
    // The masked result is discarded; only the masking itself is exercised.
    default: LogMask::mask(body); break;
    }
    return 0;
}
