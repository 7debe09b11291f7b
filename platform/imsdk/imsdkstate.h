#pragma once

// Process-wide state of the messaging SDK stand-in shared by the flat functions and the engine: the
// registered callbacks and the log-in status. Each emit copies the registration under the lock and calls
// it without the lock, so a callback may call back into the SDK.

#include "timsdk.h"

#include <QByteArray>
#include <QString>

namespace imsdk {

int loginStatus();
void setLoginStatus(int status);
// False once TIMUninit has begun: nothing may be called back any more.
bool live();

void emitNewMessages(const QByteArray &jsonArray);
void emitMessagesUpdated(const QByteArray &jsonArray);
void emitNetworkStatus(TIMNetworkStatus status, int code, const QString &desc);
void emitKickedOffline();
void emitUserSigExpired();
void emitLog(TIMLogLevel level, const QString &text);

} // namespace imsdk
