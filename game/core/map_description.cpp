#include "map_description.h"

#include "language.h"
#include "log.h"
#include "model_lists.h"
#include "vek_file_faults.h"
#include "vek_textfile.h"
#include "world_extent.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

char gMapName[MAP_NAME_SIZE];
float gMapHeliStart[3];
uint8_t gMapHeliStartRefused = 0;
float gMapPlayerStart[3];
uint8_t gMapPlayerStartRefused = 0;
float gTerrainTextureScale = 1.0f;
int32_t gWeatherMode = 0;
float gMapUnusedValues[3];
MapDescList gMapDescLists[MAP_DESC_LIST_COUNT];

// The first line, at most 49 characters with its line feed, when it reads.
static void ReadMapNameLine(FILE* f)
{
    char line[MAP_NAME_SIZE];
    if (fgets(line, sizeof line, f))
        memcpy(gMapName, line, strlen(line) + 1);
}

void ReadMapName(const char* path)
{
    FILE* f = VEK_OpenTextFile(path, "r");
    if (!f)
        return;
    ReadMapNameLine(f);
    fclose(f);
}

namespace {

enum ValueKind { POSITION, HEADING, SCALE, UNUSED };

// A start point off the world, a heading or scale that is not finite would
// place the helicopter nowhere or turn the terrain white: refused, so the
// value before stays.
bool UsableValue(ValueKind kind, float v)
{
    switch (kind) {
    case POSITION: return CoordinateInWorld(v);
    case HEADING: return std::isfinite(v) && std::fabs(v) <= 360000.0f;
    case SCALE: return std::isfinite(v) && v > 0.0f && v <= 1e6f;
    case UNUSED: break;
    }
    return true;
}

}  // namespace

void ReadMapIni(const char* path)
{
    FILE* f = VEK_OpenTextFile(path, "r");
    if (!f) {
        // Without the file neither start point is known: the helicopter
        // stands on its pad and the pilot beside it, not wherever the last
        // map (or nothing) left them.
        LogFileFault(path, OpenFaultText(errno, path) + ", the player and the helicopter start on the pad");
        VEK_FileReadClosed(path);  // this read is over: the next read's line is not a repeat
        gMapHeliStartRefused = 1;
        gMapPlayerStartRefused = 1;
        return;
    }
    ReadMapNameLine(f);
    static const struct {
        float* target;
        ValueKind kind;
        const char* name;
    } kPairs[11] = {{&gMapHeliStart[0], POSITION, "helicopter start x"},
                    {&gMapHeliStart[1], POSITION, "helicopter start z"},
                    {&gMapHeliStart[2], HEADING, "helicopter start heading"},
                    {&gMapPlayerStart[0], POSITION, "player start x"},
                    {&gMapPlayerStart[1], POSITION, "player start z"},
                    {&gMapPlayerStart[2], HEADING, "player start heading"},
                    {&gTerrainTextureScale, SCALE, "terrain texture scale"},
                    {nullptr, UNUSED, "weather mode"},
                    {&gMapUnusedValues[0], UNUSED, ""},
                    {&gMapUnusedValues[1], UNUSED, ""},
                    {&gMapUnusedValues[2], UNUSED, ""}};
    // A start point off the world is no place to start from: the helicopter
    // stands on the pad instead and the pilot beside it, each said once for
    // the file.
    std::string heliFault, playerFault;
    bool heliRead = false, playerRead = false;
    for (int pair = 0; pair < 11; ++pair) {
        char label[12], value[12];  // at most 10 characters and the line end
        fgets(label, sizeof label, f);  // the label is read and ignored
        if (!fgets(value, sizeof value, f))
            continue;
        if (pair == 7) {
            sscanf(value, "%d", &gWeatherMode);
            continue;
        }
        float v;
        if (sscanf(value, "%f", &v) != 1)
            continue;
        const bool heli = pair < 2, player = pair == 3 || pair == 4;
        heliRead = heliRead || heli;
        playerRead = playerRead || player;
        if (!UsableValue(kPairs[pair].kind, v)) {
            char fault[160];
            if (heli || player) {
                std::string& said = heli ? heliFault : playerFault;
                if (said.empty()) {
                    snprintf(fault, sizeof fault, "%s %g is not usable, %s", kPairs[pair].name, v,
                             heli ? "the helicopter starts on the pad" : "the player starts beside the pad");
                    said = fault;
                }
                continue;
            }
            snprintf(fault, sizeof fault, "%s %g is not usable, %g kept", kPairs[pair].name, v, *kPairs[pair].target);
            LogFileFault(path, fault);
            continue;
        }
        *kPairs[pair].target = v;
    }
    if (!heliFault.empty())
        LogFileFault(path, heliFault);
    if (!playerFault.empty())
        LogFileFault(path, playerFault);
    fclose(f);
    if (heliRead)
        gMapHeliStartRefused = heliFault.empty() ? 0 : 1;
    if (playerRead)
        gMapPlayerStartRefused = playerFault.empty() ? 0 : 1;
}

void SettleStartPoints()
{
    if (gMapHeliStartRefused) {
        // The pad is where its lights stand round it; a level without them
        // has the pilot's start, which the map puts beside the pad.
        float x = 0.0f, z = 0.0f;
        int32_t lights = 0;
        for (int32_t i = 0; i < gHelipadLightCount && i < HELIPAD_LIGHT_COUNT; ++i) {
            if (!CoordinateInWorld(gHelipadLights[i][0]) || !CoordinateInWorld(gHelipadLights[i][2]))
                continue;
            x += gHelipadLights[i][0];
            z += gHelipadLights[i][2];
            ++lights;
        }
        if (lights > 0) {
            gMapHeliStart[0] = x / (float)lights;
            gMapHeliStart[1] = z / (float)lights;
        } else if (!gMapPlayerStartRefused) {
            gMapHeliStart[0] = gMapPlayerStart[0];
            gMapHeliStart[1] = gMapPlayerStart[1];
        }
    }
    if (gMapPlayerStartRefused) {
        // Where the map puts the pilot: on the pad's -z side, facing the helicopter.
        gMapPlayerStart[0] = gMapHeliStart[0];
        gMapPlayerStart[1] = gMapHeliStart[1] - PLAYER_START_BESIDE_PAD;
        gMapPlayerStart[2] = 180.0f;
    }
}

void ReadMapDescLists(const char* path)
{
    FILE* f = VEK_OpenTextFile(path, "r");
    if (!f) {
        LogText("no mapdesc.txt");
        return;
    }
    for (MapDescList& list : gMapDescLists) {
        list.count = 0;
        char line[30];
        if (!fgets(line, sizeof line, f))
            line[0] = '\0';
        if (strchr(line, '-')) {
            list.count = -1;
            continue;
        }
        int32_t i = 0;
        for (;;) {
            char piece[10];
            // A list without its '-' line ends at the end of the file.
            if (!fgets(piece, sizeof piece, f))
                break;
            float v;
            const bool parsed = sscanf(piece, "%f", &v) == 1;
            if (strchr(piece, '-')) {
                // The closing line's value stays just past the list.
                if (parsed && i < MAP_DESC_LIST_SIZE)
                    list.values[i] = v;
                break;
            }
            // Values past the list's room are read and dropped.
            if (i < MAP_DESC_LIST_SIZE) {
                if (parsed)
                    list.values[i] = v;
                ++i;
            }
        }
        list.count = i;
    }
    fclose(f);
}

void ReadMapDescription()
{
    ReadMapIni(LocalizedPath("data/map.ini").c_str());
    ReadMapDescLists("data/mapdesc.txt");
}
