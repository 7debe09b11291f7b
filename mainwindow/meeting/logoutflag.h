#pragma once

// Whether a log-out waits for the class to be ended or left. One fact for the whole process (the variable
// logoutFlag behind these two), which the window and the end-or-leave guard both read and write. GUI
// thread.
namespace LogoutFlag {
bool isSet();
void set(bool on);
} // namespace LogoutFlag
