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

// The one line a reader writes for a file it refuses or cuts: "<path>: <fault>".
// A line the file already gave in this load is not written again; past ten
// lines for one file the rest are counted, and "<path>: N more faults not
// shown" follows once the read of the file ends (its close, or the next other
// line of the log). The engine's readers report through here too.
void LogFileFault(const std::string& path, const std::string& fault);
// A new load: files say their faults again. The flight's start calls it once
// the level is loaded.
void LogNewLoad();
// Why a file did not open, from an errno value and the path: "missing", "is
// a directory", "is a named pipe, not a regular file" (or a device or
// socket, named as what stands at the path), or the system's own words.
std::string OpenFaultText(int error, const std::string& path);
// Text taken from a file as a log line can hold it: a byte outside printable
// ASCII becomes \xNN, and the text is cut to limit characters, "..." marking
// the cut, so damaged files never put raw binary into the log.
std::string PrintableExcerpt(const std::string& text, size_t limit = 120);
