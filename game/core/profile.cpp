/*
 * Loads and saves the files of one profile folder: the pilot's name as text, the statistics as a
 * fixed record of 4-byte values, and the key bindings as a tagged record. LoadStats and SaveStats
 * move the statistics globals through DecodeStats and EncodeStatsChecked, which check each value
 * against the kStatsRules table and return a text of what was replaced for the log. Names pass
 * through a control-character filter in both directions and keep only their first line. Every
 * load, save and delete function returns early when the profile index is outside 0 to
 * PROFILE_COUNT - 1.
 */
#include "profile.h"

#include "input_manager.h"
#include "log.h"
#include "map_description.h"
#include "user_files.h"
#include "vek_textfile.h"
#include "vek_utils.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

int32_t gProfile = 0;
// Each entry holds a name with its line end as read; "!EMPTY!_" marks a slot whose file gave no
// name.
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
// DecodeStats writes through this pointer, so a loaded mission number lands in whatever it points
// at when LoadStats runs.
int32_t* gStatsMissionNumber = &sMissionNumber;
int32_t gStatsReserved1 = 0;
int32_t gStatsMode = 0;
int32_t gRestartCount = 0;
int32_t gSelectedHelicopterShown = 0;

// 13 characters; EncodeKeybinds pads it with zero bytes to KEYBINDS_TAG_SIZE, and those zeros end
// DecodeKeybinds' string comparison.
static const char kKeybindsTag[] = "Keybinds v2.0";

static bool ValidProfile(int32_t d) { return d >= 0 && d < PROFILE_COUNT; }

// For example, profile 3 gives gUserFolder + "/RFL/3".
std::string ProfileFolder(int32_t profile) { return gUserFolder + "/RFL/" + std::to_string(profile); }

static std::string ProfileFile(int32_t profile, const char* name) { return ProfileFolder(profile) + "/" + name; }

// Covers 0x00 to 0x1F, which includes tab, '\n' and '\r', and DEL.
bool IsNameControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string ControlCharacterCount(size_t count)
{
    return std::to_string(count) + (count == 1 ? " control character" : " control characters");
}

static std::string ControlCharactersDropped(size_t count)
{
    return ControlCharacterCount(count) + " in the pilot's name dropped";
}

// Far more than a first line of a name needs.
static const size_t kProfileReadLimit = 4096;

// Any result other than a completed read leaves gProfileNames[d] as it was; only a refused read is
// logged.
void ReadProfileName(int32_t d)
{
    if (!ValidProfile(d))
        return;
    const std::string path = ProfileFile(d, "profile.txt");
    std::vector<uint8_t> bytes;
    std::string fault;
    const UserFileRead got = ReadUserFile(path, bytes, kProfileReadLimit, &fault);
    if (got == USER_FILE_REFUSED)
        LogFileFault(path, fault + ", the pilot's name not read");
    if (got != USER_FILE_READ)
        return;
    // The first line as a 12-byte fgets takes it (11 characters at most, its
    // line end included), with control characters left out rather than
    // letting them take the place of the name's later letters.
    const std::string text = VEK_CrLfToLf(std::string(bytes.begin(), bytes.end()));
    // Zero-filled, and the loop stores at most 11 bytes, so the last byte always stays the
    // terminator and the strcpy below fits the 20-byte entry.
    char line[12] = {0};
    size_t length = 0, dropped = 0;
    // Dropped characters do not count toward the 11: "AB\tC\n" stores "ABC\n" with length 4 and
    // dropped 1. A name of 11 or more letters stops without its '\n'.
    for (size_t i = 0; i < text.size() && length < sizeof line - 1; ++i) {
        const unsigned char c = (unsigned char)text[i];
        if (c == '\n') {
            line[length++] = '\n';
            break;
        }
        if (IsNameControlCharacter(c))
            ++dropped;
        else
            line[length++] = (char)c;
    }
    // A file holding only "\n", or nothing, gives length 1 or 0 and so the free-slot name below.
    if (dropped > 0)
        LogFileFault(path, ControlCharactersDropped(dropped));
    // A first line shorter than 2 characters (line end included) is a free slot.
    if (length < 2)
        strcpy(gProfileNames[d], "!EMPTY!_");
    else
        strcpy(gProfileNames[d], line);
}

void WriteProfileName(int32_t d)
{
    if (!ValidProfile(d))
        return;
    const std::string path = ProfileFile(d, "profile.txt");
    // The name up to the line end it was read with; a control character
    // before that would cut the name when it is read back, so it is left out.
    const std::string entry(gProfileNames[d], strnlen(gProfileNames[d], PROFILE_NAME_SIZE));
    size_t end = entry.size();
    // Only the trailing line ends are cut off; they are written back after the filtered name.
    while (end > 0 && (entry[end - 1] == '\n' || entry[end - 1] == '\r'))
        --end;
    std::string name;
    size_t dropped = 0;
    for (size_t i = 0; i < end; ++i) {
        if (IsNameControlCharacter((unsigned char)entry[i]))
            ++dropped;
        else
            name += entry[i];
    }
    if (dropped > 0)
        LogFileFault(path, ControlCharactersDropped(dropped));
    // "Ace\n" gives name "Ace", tail "\n" and the text "Ace\n\n" before CRLF conversion; "Ace"
    // with no line end gives "Ace\n". Either reads back as the first line "Ace\n".
    const std::string text = VEK_LfToCrLf(name + entry.substr(end) + "\n");
    std::string fault;
    if (!WriteUserFile(path, text.data(), text.size(), &fault))
        LogFileFault(path, fault + ", the pilot's name not saved");
}

template <typename T>
static void Put(std::string& out, T value)
{
    // Appends the value's bytes in the machine's memory order.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

namespace {

// What each value of "stats.txt" may hold, in file order; a value outside its
// range takes the new-profile value. Counters stop well short of the int
// range, so that the game's own increments never overflow them.
const int32_t kMaxCount = 1000000000, kMaxNumber = 1000;
// For integer rules low and high are inclusive bounds; a float rule ignores them and keeps any
// finite value of 0 or more.
struct StatsRule {
    const char* name;  // null: any value is kept
    bool isFloat;
    int32_t low, high, fallback;
};
// Indexed by the value's position in the record; the null-named entries (6, 12 and 13) are copied
// without any check.
const StatsRule kStatsRules[STATS_VALUE_COUNT] = {
    {"selected helicopter", false, 0, STATS_HELICOPTER_LAST, 0},
    {"flight time", false, 0, kMaxCount, 0},
    {"distance flown", true, 0, 0, 0},
    {"missions completed", false, 0, kMaxCount, 0},
    {"crashes", false, 0, kMaxCount, 0},
    {"career points", false, 0, kMaxCount, 0},
    {nullptr, false, 0, 0, 0},
    {"pilot rank", false, 0, 7, 0},
    {"progress level", false, 1, kMaxNumber, 1},
    {"current level", false, 1, kMaxNumber, 1},
    {"progress missions", false, 1, kMaxNumber, 1},
    {"mission number", false, 1, kMaxNumber, 1},
    {nullptr, false, 0, 0, 0},
    {nullptr, false, 0, 0, 0},
    {"restarts", false, 0, kMaxCount, 0},
};

// Puts the first `count` values of a record (4 bytes each) into their ranges;
// returns what was changed, empty when nothing was.
std::string RepairStatsValues(uint8_t* data, size_t count)
{
    // For example, a crash count of -5 is replaced by 0 and adds "crashes -5 out of range
    // 0..1000000000, 0 used"; several faults are joined with "; ".
    std::string faults;
    // A short record checks only the values it has.
    for (size_t i = 0; i < count && i < STATS_VALUE_COUNT; ++i) {
        const StatsRule& r = kStatsRules[i];
        if (!r.name)
            continue;
        char text[120];
        if (r.isFloat) {
            float v;
            // memcpy reads the 4 bytes whatever their alignment in the byte buffer.
            memcpy(&v, data + i * 4, 4);
            if (v >= 0.0f && v <= FLT_MAX)  // false for NaN and inf
                continue;
            // A message longer than 120 bytes is cut off by snprintf.
            snprintf(text, sizeof text, "%s %g out of range, %d used", r.name, (double)v, r.fallback);
            const float fallback = (float)r.fallback;
            memcpy(data + i * 4, &fallback, 4);
        } else {
            int32_t v;
            memcpy(&v, data + i * 4, 4);
            if (v >= r.low && v <= r.high)
                continue;
            snprintf(text, sizeof text, "%s %d out of range %d..%d, %d used", r.name, v, r.low, r.high, r.fallback);
            memcpy(data + i * 4, &r.fallback, 4);
        }
        faults += (faults.empty() ? "" : "; ") + std::string(text);
    }
    return faults;
}

// The record SaveStats writes, with what had to be put into range.
std::string EncodeStatsChecked(std::string* faults)
{
    std::string out;
    // The helicopter written is the smaller of the selection and the pilot rank: selected 3 with
    // rank 1 stores 1; the range check below then keeps it within 0 to STATS_HELICOPTER_LAST.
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
    // Reads the current target of the pointer, so the record holds the mission number wherever it
    // lives.
    Put<int32_t>(out, *gStatsMissionNumber);
    Put(out, gStatsReserved1);
    Put(out, gStatsMode);
    Put(out, gRestartCount);
    // Repairs only the encoded bytes; the globals keep their out-of-range values while the file
    // gets the fallbacks.
    const std::string found = RepairStatsValues(reinterpret_cast<uint8_t*>(&out[0]), STATS_VALUE_COUNT);
    if (faults)
        *faults = found;
    return out;
}

void LogStatsFault(const std::string& path, const std::string& fault) { LogText((path + ": " + fault).c_str()); }

}  // namespace

// The same bytes as SaveStats writes, with the repair text discarded.
std::string EncodeStats() { return EncodeStatsChecked(nullptr); }

std::string DecodeStats(const uint8_t* data, size_t size)
{
    uint8_t record[STATS_FILE_SIZE];
    // Whole 4-byte values only: a 22-byte file gives count 5, sets the first five values and
    // leaves the other globals untouched; the record's bytes past count are never read.
    const size_t count = std::min<size_t>(size, STATS_FILE_SIZE) / 4;
    if (count > 0)  // an empty file's bytes may be a null pointer
        memcpy(record, data, count * 4);
    const std::string faults = RepairStatsValues(record, count);
    // Same order as kStatsRules and the file; gStatsMissionNumber is already a pointer, so its
    // target is written.
    void* fields[STATS_VALUE_COUNT] = {&gSelectedHelicopter, &gFlightTimeSeconds, &gDistanceFlown, &gMissionsCompleted,
                                       &gCrashCount,         &gCareerPoints,      &gStatsReserved2, &gPilotRank,
                                       &gProgressLevel,      &gCurrentLevel,      &gProgressMissions, gStatsMissionNumber,
                                       &gStatsReserved1,     &gStatsMode,         &gRestartCount};
    for (size_t i = 0; i < count; ++i)
        memcpy(fields[i], record + i * 4, 4);
    return faults;
}

void SaveStats(int32_t d)
{
    if (!ValidProfile(d))
        return;
    const std::string path = ProfileFile(d, "stats.txt");
    std::string faults;
    std::string bytes = EncodeStatsChecked(&faults);
    if (!faults.empty())
        LogStatsFault(path, faults + " (saving)");
    std::string fault;
    if (!WriteUserFile(path, bytes.data(), bytes.size(), &fault))
        LogStatsFault(path, fault + ", statistics not saved");
}

void LoadStats(int32_t d)
{
    if (!ValidProfile(d))
        return;
    const std::string path = ProfileFile(d, "stats.txt");
    std::vector<uint8_t> bytes;
    std::string fault;
    const UserFileRead got = ReadUserFile(path, bytes, STATS_FILE_SIZE, &fault);
    if (got == USER_FILE_REFUSED)
        LogStatsFault(path, fault + ", statistics not read");
    // Only a completed read goes on to decode; other results leave every statistics global as it
    // was.
    if (got != USER_FILE_READ)
        return;
    const std::string faults = DecodeStats(bytes.data(), bytes.size());
    if (!faults.empty())
        LogStatsFault(path, faults);
    // The menu's copy and the map description are refreshed only after the globals hold the loaded
    // values.
    gSelectedHelicopterShown = gSelectedHelicopter;
    ReadMapDescription();
}

std::string EncodeKeybinds()
{
    std::string out(kKeybindsTag, sizeof kKeybindsTag - 1);
    // The 13-byte tag plus 2 zero bytes fills the 15-byte tag field.
    out.append(KEYBINDS_TAG_SIZE - out.size(), '\0');
    Put(out, gControllerMode);
    // Three codes per action, in the columns DecodeKeybinds checks as keyboard, joystick and pad.
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
        for (int32_t c = 0; c < 3; ++c)
            Put<int32_t>(out, VEK_GetActionBinding(gInputManager, a, c));
    return out;
}

// Returns false only for a record shorter than the tag or with a different tag; a record cut off
// after the tag still returns true, applying the codes it reaches and leaving later bindings
// unchanged.
bool DecodeKeybinds(const uint8_t* data, size_t size, const char* file)
{
    if (size < KEYBINDS_TAG_SIZE)
        return false;
    char tag[KEYBINDS_TAG_SIZE + 1];
    // The file bytes carry no terminator, so the copy gets one; strcasecmp also accepts the tag in
    // any letter case.
    memcpy(tag, data, KEYBINDS_TAG_SIZE);
    tag[KEYBINDS_TAG_SIZE] = '\0';
    if (strcasecmp(tag, kKeybindsTag) != 0)
        return false;
    size_t at = KEYBINDS_TAG_SIZE;
    // Reads the next 4 bytes when at least 4 remain, advancing the offset; otherwise reports false
    // and leaves v unset.
    auto next = [&](int32_t& v) {
        if (at + 4 > size)
            return false;
        memcpy(&v, data + at, 4);
        at += 4;
        return true;
    };
    int32_t mode;
    // The mode is taken as stored whenever its 4 bytes are present.
    if (next(mode))
        gControllerMode = mode;
    bool rejected = false;
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a) {
        for (int32_t c = 0; c < 3; ++c) {
            int32_t code;
            // This leaves only the inner loop, but once the data runs out every later next also
            // fails, so nothing more is applied.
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
    // One log line for the whole record, however many codes were refused.
    if (rejected)
        LogText((std::string(file ? file : "keys.txt") + ": bindings out of range ignored").c_str());
    return true;
}

void SaveKeybinds(int32_t d)
{
    if (!ValidProfile(d))
        return;
    const std::string path = ProfileFile(d, "keys.txt");
    const std::string bytes = EncodeKeybinds();
    std::string fault;
    if (!WriteUserFile(path, bytes.data(), bytes.size(), &fault))
        LogFileFault(path, fault + ", key bindings not saved");
}

bool LoadKeybinds(int32_t d)
{
    if (!ValidProfile(d))
        return false;
    std::vector<uint8_t> bytes;
    const std::string path = ProfileFile(d, "keys.txt");
    std::string fault;
    const UserFileRead got = ReadUserFile(path, bytes, KEYBINDS_FILE_SIZE, &fault);
    if (got == USER_FILE_REFUSED)
        LogFileFault(path, fault + ", key bindings not read");
    if (got != USER_FILE_READ)
        return false;
    // True when the tag matched, whether or not every binding was read.
    return DecodeKeybinds(bytes.data(), bytes.size(), path.c_str());
}

void DeleteProfile(int32_t d)
{
    if (!ValidProfile(d))
        return;
    // The name file is emptied rather than removed; if an empty file reads back, ReadProfileName
    // gives it the free-slot name. gProfileNames is not changed here.
    if (FILE* f = VEK_OpenTextFile(ProfileFile(d, "profile.txt").c_str(), "w"))
        fclose(f);
    remove(ProfileFile(d, "quick.bin").c_str());
    // The save slots slot0.bin to slot9.bin; a failed remove, such as a slot that does not exist,
    // is ignored.
    for (int i = 0; i < 10; ++i)
        remove(ProfileFile(d, ("slot" + std::to_string(i) + ".bin").c_str()).c_str());
    remove(ProfileFile(d, "keys.txt").c_str());
    remove(ProfileFile(d, "stats.txt").c_str());
}
