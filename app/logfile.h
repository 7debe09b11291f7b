#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

// The rotating log file: Qt's messages of every thread, written as
//   {yyyy-MM-dd HH:mm:ss.zzz [thread] [level] [file.cpp:line]} - text\r\n
// to <data folder>/log/log_yyyyMMdd.txt once outputMessage is installed as the message handler.

// The lowest level written: 1 info (0 counts as 1), 2 warning, 3 critical, 4 fatal, 5 or more nothing.
// Debug messages are never written. Read from debug/logLevel once at start.
void setLogLevel(int level);
int logLevel();

// The Qt message handler.
void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Installs outputMessage. As it never writes debug messages, debug is turned off in the default category,
// so that code which asks the category first does not format lines nobody reads.
void installOutputMessage();

// Messages longer than this many UTF-16 units are cut and marked " [TRUNCATED...]".
constexpr int kLogMessageMaxLength = 2048;

// The path the log file gets when created now: data folder + "/log/log_" + yyyyMMdd + ".txt".
QString logFilePath();

// Whether the log file is open for writing (false before the first message and when it could not be
// opened, in which case nothing is written to a file for the rest of the run).
bool logFileActive();

// Writes buffered lines to the disk now.
void flushLogFile();

// Size limits of the rotation (50 MiB and 10 older files). Take effect when the logger is next created.
void setLogRotation(std::size_t maxFileBytes, std::size_t maxFiles);

// Closes the logger so that the next message creates it afresh (tests, and a data folder that changed).
void resetLogFile();

// How many times creating the logger was attempted in this run (stays 1 however many threads race).
int logFileCreationAttempts();
