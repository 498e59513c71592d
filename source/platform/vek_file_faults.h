#pragma once
// Faults of outside files, one line each: "<file>: <fault>". The engine's
// readers report here; the game routes the lines into its log, which says
// each fault once per load and caps a file's lines. Without a route the line
// goes to stdout.
#include <string>

typedef void (*VEK_FileFaultHook)(const char* file, const char* fault);
void VEK_SetFileFaultHooks(VEK_FileFaultHook report, void (*fileClosed)(const char* file));  // null: stdout

void VEK_ReportFileFault(const char* file, const std::string& fault);
// The text reader closed the file: the faults of this read of it are all in.
void VEK_FileReadClosed(const char* file);

// strtof's number when it is finite (not nan, inf, or past the float range).
bool VEK_FiniteNumber(const char* text, float* out);
// A number for a definition file's key, read with strtof: a value that is not
// finite (nan, inf, or past the float range) would poison whatever it drives,
// so *slot keeps its value and the file gets the line
// "<key> value <v> is not a finite number, <old> kept". True when taken.
bool VEK_ReadFiniteValue(const char* file, const char* key, const char* text, float* slot);
