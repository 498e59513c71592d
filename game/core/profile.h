#pragma once
// Per-user state under "<user>/RFL": the folder tree, and the files of the ten
// profiles "0" to "9": "profile.txt" (the pilot's name), "stats.txt" (15
// little-endian values, 60 bytes) and "keys.txt" (the key bindings, 403 bytes).
#include <cstdint>
#include <string>

enum {
    PROFILE_COUNT = 10,
    PROFILE_NAME_SIZE = 20,
    STATS_FILE_SIZE = 60,
    STATS_VALUE_COUNT = 15,
    STATS_HELICOPTER_LAST = 4,  // helicopters 0 to 4 can be chosen
    KEYBINDS_TAG_SIZE = 15,
    KEYBINDS_FILE_SIZE = 15 + 4 + 32 * 3 * 4,
};

extern int32_t gProfile;
extern char gProfileNames[PROFILE_COUNT][PROFILE_NAME_SIZE];

// "stats.txt" in file order.
extern int32_t gSelectedHelicopter;
extern int32_t gFlightTimeSeconds;
extern float gDistanceFlown;
extern int32_t gMissionsCompleted;
extern int32_t gCrashCount;
extern int32_t gCareerPoints;
extern int32_t gStatsReserved2;
extern int32_t gPilotRank;
extern int32_t gProgressLevel;
extern int32_t gCurrentLevel;
extern int32_t gProgressMissions;
// Offset 44 holds the mission number of the current mission record; this
// points at it (a value of its own until the missions module points it there).
extern int32_t* gStatsMissionNumber;
extern int32_t gStatsReserved1;
extern int32_t gStatsMode;
extern int32_t gRestartCount;
extern int32_t gSelectedHelicopterShown;  // the menu's copy, set when statistics load

void InitUserFolders();
// The two halves of InitUserFolders: the folder tree and its files, and the
// standard streams reopened on the debug log.
void CreateUserFolders();
void RedirectStdStreamsToLog();

std::string ProfileFolder(int32_t profile);  // "<user>/RFL/<profile>"
// A character that would end or break a name's line in "profile.txt"; names
// leave them out, typed or read.
bool IsNameControlCharacter(unsigned char c);
// "1 control character", "3 control characters": the count in a name's fault line.
std::string ControlCharacterCount(size_t count);

void ReadProfileName(int32_t profile);
void WriteProfileName(int32_t profile);
void LoadStats(int32_t profile);
void SaveStats(int32_t profile);
bool LoadKeybinds(int32_t profile);
void SaveKeybinds(int32_t profile);
void DeleteProfile(int32_t profile);

// The 60 bytes SaveStats writes, and the values of a record read back (a
// short record fills the values it reaches). A value outside its range (a
// helicopter that cannot be chosen, a negative counter, a distance that is
// not a finite number ...) becomes the new-profile value, on reading and on
// writing; DecodeStats returns what it changed, empty when nothing.
std::string EncodeStats();
std::string DecodeStats(const uint8_t* data, size_t size);
// The 403 bytes SaveKeybinds writes, and a record read back: false when the
// tag is wrong or the record too short for it.
std::string EncodeKeybinds();
bool DecodeKeybinds(const uint8_t* data, size_t size, const char* file = "keys.txt");
