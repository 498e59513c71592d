// Fuzz entry for the per-user file readers; the build picks one reader per
// driver (FUZZ_TARGET_*). Each input is written where the reader looks.
#include "input_manager.h"
#include "language.h"
#include "log.h"
#include "map_description.h"
#include "profile.h"
#include "settings.h"
#include "world_extent.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Runs its setup only once per process and returns the cached root after that. It makes a
// temporary folder and has it removed at exit, points gUserFolder at it, creates the folders the
// readers look in, and moves into it so that relative names such as "data/mapdesc.txt" and
// "map.ini" resolve there.
static std::string Setup()
{
    static std::string root;
    if (!root.empty())
        return root;
    char tmpl[] = "/tmp/fuzz-userstate-XXXXXX";
    root = mkdtemp(tmpl);
    // root is constructed before this handler is registered, so it is still alive when the handler
    // runs at exit.
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    gUserFolder = root;
    mkdir((root + "/RFL").c_str(), 0755);
    mkdir((root + "/RFL/0").c_str(), 0755);
    mkdir((root + "/localization").c_str(), 0755);
    mkdir((root + "/data").c_str(), 0755);
    // The map description readers open relative paths, so running from any other folder would
    // leave them reading nothing.
    if (chdir(root.c_str()) != 0)
        abort();
    // The keybind reader fills this map, and the checks below read three columns from it: key,
    // joystick and pad.
    gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 3);
    return root;
}

// Each input replaces the whole file, so nothing from an earlier input is left in it; a file that
// cannot be opened aborts instead of leaving the reader an older file.
static void Put(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
}

// Each check below aborts, so the fuzzer reports any loaded value outside its range as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string root = Setup();
#if defined(FUZZ_TARGET_settings)
    Put(root + "/RFL/ini.gam", data, size);
    LoadSettings();
    if (gDisplayModeIndex < 0 || gDisplayModeIndex >= DISPLAY_MODE_TABLE_SIZE || gScreenWidth <= 0 ||
        gScreenHeight <= 0 || gScreenWidth > MAX_SCREEN_SIZE || gScreenHeight > MAX_SCREEN_SIZE ||
        gDrawRange <= 0 || gDrawRange > SETTINGS_RANGE_MAX || gTreeRange <= 0 || gTreeRange > SETTINGS_RANGE_MAX)
        abort();
#elif defined(FUZZ_TARGET_keybinds)
    Put(root + "/RFL/0/keys.txt", data, size);
    LoadKeybinds(0);
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        if (!IsValidKeyBinding(VEK_GetActionBinding(gInputManager, a, 0)) ||
            !IsValidJoystickBinding(VEK_GetActionBinding(gInputManager, a, 1)) ||
            !IsValidPadBinding(VEK_GetActionBinding(gInputManager, a, 2)))
            abort();
    // Names are built for every action only to see that none of them crashes; the results are
    // discarded.
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        GetActionBindingName(a);
#elif defined(FUZZ_TARGET_stats)
    Put(root + "/RFL/0/stats.txt", data, size);
    LoadStats(0);
    // Whatever the file held, the values are in range and so is what goes back.
    if (gSelectedHelicopter < 0 || gSelectedHelicopter > STATS_HELICOPTER_LAST || !(gDistanceFlown >= 0.0f) ||
        !std::isfinite(gDistanceFlown) || gFlightTimeSeconds < 0 || gCrashCount < 0 || gRestartCount < 0 ||
        gCurrentLevel < 1 || *gStatsMissionNumber < 1)
        abort();
    // The bytes EncodeStats gives back must decode with an empty result from DecodeStats.
    if (!DecodeStats(reinterpret_cast<const uint8_t*>(EncodeStats().data()), STATS_FILE_SIZE).empty())
        abort();
#elif defined(FUZZ_TARGET_langgam)
    Put(root + "/RFL/lang.gam", data, size);
    // gLanguage is checked only when LoadLanguage reports that it took the file.
    if (LoadLanguage() && (gLanguage < 0 || gLanguage >= gLanguageCount))
        abort();
#elif defined(FUZZ_TARGET_langini)
    Put(root + "/localization/lang.ini", data, size);
    LoadLanguageList();
    if (gLanguageCount < 0 || gLanguageCount > LANGUAGE_MAX)
        abort();
    ReadDefaultLanguage();
#elif defined(FUZZ_TARGET_mapdesc)
    Put(root + "/data/mapdesc.txt", data, size);
    ReadMapDescLists("data/mapdesc.txt");
    // -1 is allowed, because a closing line that opens the list gives that count.
    for (const MapDescList& l : gMapDescLists)
        if (l.count < -1 || l.count > MAP_DESC_LIST_SIZE)
            abort();
    // The same bytes as the map description: the start points stay on the world.
    Put(root + "/map.ini", data, size);
    ReadMapIni("map.ini");
    // Indices 0 and 1 are x and z and must lie on the world; index 2 of each start is a heading,
    // which only has to be finite.
    for (float v : {gMapHeliStart[0], gMapHeliStart[1], gMapPlayerStart[0], gMapPlayerStart[1]})
        if (!CoordinateInWorld(v))
            abort();
    for (float v : {gMapHeliStart[2], gMapPlayerStart[2], gTerrainTextureScale})
        if (!std::isfinite(v))
            abort();
#endif
    return 0;
}
