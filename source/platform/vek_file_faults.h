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
// A body's mass for a definition file's key, read with strtof. A mass that is
// not finite, or not above 0, would make a dynamic body that never moves (0),
// flies apart (below 0) or poisons the world (nan, inf): refused, and *slot
// keeps its value when that is above 0, else takes fallback (the definition's
// default); the file gets "<key> value <v> is not a finite number, <m> kept"
// or "<key> value <v> is not a positive mass, <m> kept". With zeroIsFixed a 0
// is taken: the file's way of asking for a body that never moves (a building,
// a moored ship). True when taken.
bool VEK_ReadMassValue(const char* file, const char* key, const char* text, float fallback, float* slot,
                       bool zeroIsFixed = false);
