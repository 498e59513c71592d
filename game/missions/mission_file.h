#pragma once
// The mission file "data/level%d/mission%d/mission.txt": "#key value" lines
// that fill gMission and its parts, then random weather for the weather keys
// the file leaves out.
#include <cstdint>
#include <string>

// Resets the mission globals, releases the previous mission and reads the
// file. False when it cannot be opened (the resets have happened, the
// previous mission's parts stay).
bool ReadMissionFile(const char* path);
// One line of the file (any length). Lines shorter than 2 characters, without
// tokens, with a key that is not known or with fewer values than the key
// takes are skipped and logged; values out of range are ignored quietly.
void ParseMissionLine(const char* line, int32_t length);
// Lines skipped since the last ReadMissionFile (or reset to 0 by the caller).
extern int32_t gMissionSkippedLines;
// Draws the weather values the file did not set.
void ApplyMissionWeather();
bool MissionFileExists(int32_t level, int32_t mission);
std::string MissionFilePath(int32_t level, int32_t mission);
