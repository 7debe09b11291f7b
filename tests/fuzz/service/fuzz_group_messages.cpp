// Random bytes into the group message readers (text messages, reports and their payloads), and what was
// read back out through the writers. The first byte picks the reader (the seeds use 'A' + n for reader n).

#include "../../common/logcatcher.h"
#include "serviced.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static LogCatcher quiet(LogCatcher::Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, static_cast<int>(size - 1));
    switch (data[0] % 5) {
    case 0: {
        GroupSendGroupMessageRequest r;
        if (ServiceD::GroupSendGroupMessageRequestUnmarshal(body, r)) {
            QByteArray out;
            ServiceD::GroupSendGroupMessageRequestMarshal(r, out);
        }
        break;
    }
    case 1:
    case 2: {
        GroupPostEditedData d;
        ServiceD::GroupGroupPostEditedDataUnmarshal(data[0] % 5 == 1, body, d);
        break;
    }
    case 3: {
        QString user, item, value;
        if (ServiceD::GroupGroupReportMessageUnmarshal(body, user, item, value)) {
            GroupUpdateSpeakerRequest s;
            ServiceD::GroupUpdateSpeakerRequestMarshal2(value.toUtf8(), s);
            GroupPostEditedData d;
            ServiceD::GroupGroupPostEditedDataUnmarshal(false, value.toUtf8(), d);
        }
        break;
    }
    default: {
        GroupUpdateSpeakerRequest s;
        ServiceD::GroupUpdateSpeakerRequestMarshal2(body, s);
        QByteArray out;
        ServiceD::GroupUpdateSpeakerRequestMarshal(s, out);
        break;
    }
    }
    return 0;
}
