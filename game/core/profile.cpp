#include "profile.h"

#include "input_manager.h"
#include "log.h"
#include "map_description.h"
#include "vek_textfile.h"
#include "vek_utils.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

int32_t gProfile = 0;
char gProfileNames[PROFILE_COUNT][PROFILE_NAME_SIZE];

int32_t gSelectedHelicopter = 0;
int32_t gFlightTimeSeconds = 0;
float gDistanceFlown = 0.0f;
int32_t gMissionsCompleted = 0;
int32_t gCrashCount = 0;
int32_t gCareerPoints = 0;
int32_t gStatsReserved2 = 0;
int32_t gPilotRank = 0;
int32_t gProgressLevel = 1;
int32_t gCurrentLevel = 1;
int32_t gProgressMissions = 1;
static int32_t sMissionNumber = 1;
int32_t* gStatsMissionNumber = &sMissionNumber;
int32_t gStatsReserved1 = 0;
int32_t gStatsMode = 0;
int32_t gRestartCount = 0;
int32_t gSelectedHelicopterShown = 0;

static const char kKeybindsTag[] = "Keybinds v2.0";

static bool ValidProfile(int32_t d) { return d >= 0 && d < PROFILE_COUNT; }

std::string ProfileFolder(int32_t profile) { return gUserFolder + "/RFL/" + std::to_string(profile); }

static std::string ProfileFile(int32_t profile, const char* name) { return ProfileFolder(profile) + "/" + name; }

static bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t limit)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.resize(limit);
    size_t got = fread(out.data(), 1, limit, f);
    out.resize(got);
    fclose(f);
    return true;
}

void ReadProfileName(int32_t d)
{
    if (!ValidProfile(d))
        return;
    FILE* f = VEK_OpenTextFile(ProfileFile(d, "profile.txt").c_str(), "r");
    if (!f)
        return;
    char line[12] = {0};
    if (!fgets(line, sizeof line, f))
        line[0] = '\0';
    fclose(f);
    // A first line shorter than 2 characters (line end included) is a free slot.
    if (strlen(line) < 2)
        strcpy(gProfileNames[d], "!EMPTY!_");
    else
        strcpy(gProfileNames[d], line);
}

void WriteProfileName(int32_t d)
{
    if (!ValidProfile(d))
        return;
    FILE* f = VEK_OpenTextFile(ProfileFile(d, "profile.txt").c_str(), "w");
    if (!f)
        return;
    char name[PROFILE_NAME_SIZE + 1];
    memcpy(name, gProfileNames[d], PROFILE_NAME_SIZE);
    name[PROFILE_NAME_SIZE] = '\0';
    fprintf(f, "%s\n", name);
    fclose(f);
}

template <typename T>
static void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string EncodeStats()
{
    std::string out;
    Put<int32_t>(out, gSelectedHelicopter < gPilotRank ? gSelectedHelicopter : gPilotRank);
    Put(out, gFlightTimeSeconds);
    Put(out, gDistanceFlown);
    Put(out, gMissionsCompleted);
    Put(out, gCrashCount);
    Put(out, gCareerPoints);
    Put(out, gStatsReserved2);
    Put(out, gPilotRank);
    Put(out, gProgressLevel);
    Put(out, gCurrentLevel);
    Put(out, gProgressMissions);
    Put<int32_t>(out, *gStatsMissionNumber);
    Put(out, gStatsReserved1);
    Put(out, gStatsMode);
    Put(out, gRestartCount);
    return out;
}

void DecodeStats(const uint8_t* data, size_t size)
{
    void* fields[15] = {&gSelectedHelicopter, &gFlightTimeSeconds, &gDistanceFlown, &gMissionsCompleted,
                        &gCrashCount,         &gCareerPoints,      &gStatsReserved2, &gPilotRank,
                        &gProgressLevel,      &gCurrentLevel,      &gProgressMissions, gStatsMissionNumber,
                        &gStatsReserved1,     &gStatsMode,         &gRestartCount};
    for (size_t i = 0; i < 15 && (i + 1) * 4 <= size; ++i)
        memcpy(fields[i], data + i * 4, 4);
}

void SaveStats(int32_t d)
{
    if (!ValidProfile(d))
        return;
    std::string bytes = EncodeStats();
    VEK_WriteFile(ProfileFile(d, "stats.txt").c_str(), bytes.data(), bytes.size());
}

void LoadStats(int32_t d)
{
    if (!ValidProfile(d))
        return;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(ProfileFile(d, "stats.txt"), bytes, STATS_FILE_SIZE))
        return;
    DecodeStats(bytes.data(), bytes.size());
    gSelectedHelicopterShown = gSelectedHelicopter;
    ReadMapDescription();
}

std::string EncodeKeybinds()
{
    std::string out(kKeybindsTag, sizeof kKeybindsTag - 1);
    out.append(KEYBINDS_TAG_SIZE - out.size(), '\0');
    Put(out, gControllerMode);
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
        for (int32_t c = 0; c < 3; ++c)
            Put<int32_t>(out, VEK_GetActionBinding(gInputManager, a, c));
    return out;
}

bool DecodeKeybinds(const uint8_t* data, size_t size)
{
    if (size < KEYBINDS_TAG_SIZE)
        return false;
    char tag[KEYBINDS_TAG_SIZE + 1];
    memcpy(tag, data, KEYBINDS_TAG_SIZE);
    tag[KEYBINDS_TAG_SIZE] = '\0';
    if (strcasecmp(tag, kKeybindsTag) != 0)
        return false;
    size_t at = KEYBINDS_TAG_SIZE;
    auto next = [&](int32_t& v) {
        if (at + 4 > size)
            return false;
        memcpy(&v, data + at, 4);
        at += 4;
        return true;
    };
    int32_t mode;
    if (next(mode))
        gControllerMode = mode;
    bool rejected = false;
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a) {
        for (int32_t c = 0; c < 3; ++c) {
            int32_t code;
            if (!next(code))
                break;
            // A code the column's device cannot have keeps the binding there.
            bool ok = c == 0 ? IsValidKeyBinding(code) : c == 1 ? IsValidJoystickBinding(code) : IsValidPadBinding(code);
            if (ok)
                VEK_SetActionBinding(gInputManager, a, c, code);
            else
                rejected = true;
        }
    }
    if (rejected)
        LogText("keys.txt: bindings out of range ignored");
    return true;
}

void SaveKeybinds(int32_t d)
{
    if (!ValidProfile(d))
        return;
    std::string bytes = EncodeKeybinds();
    VEK_WriteFile(ProfileFile(d, "keys.txt").c_str(), bytes.data(), bytes.size());
}

bool LoadKeybinds(int32_t d)
{
    if (!ValidProfile(d))
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(ProfileFile(d, "keys.txt"), bytes, KEYBINDS_FILE_SIZE))
        return false;
    return DecodeKeybinds(bytes.data(), bytes.size());
}

void DeleteProfile(int32_t d)
{
    if (!ValidProfile(d))
        return;
    if (FILE* f = VEK_OpenTextFile(ProfileFile(d, "profile.txt").c_str(), "w"))
        fclose(f);
    remove(ProfileFile(d, "quick.bin").c_str());
    for (int i = 0; i < 10; ++i)
        remove(ProfileFile(d, ("slot" + std::to_string(i) + ".bin").c_str()).c_str());
    remove(ProfileFile(d, "keys.txt").c_str());
    remove(ProfileFile(d, "stats.txt").c_str());
}
