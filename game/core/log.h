#pragma once
// The debug log "<user folder>/RFL/debug.txt": every writer opens it for
// appending, writes one line and closes it again, so the log survives a crash.
#include <string>

extern std::string gUserFolder;  // the application-data folder; the log lies in its "RFL"

std::string GetLogPath();
void LogText(const char* text);
void LogTextInt(const char* text, int value);
void LogTextFloat(const char* text, float value);
void WriteLogHeader();
