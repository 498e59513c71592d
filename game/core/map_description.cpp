#include "map_description.h"

#include "language.h"
#include "log.h"
#include "vek_textfile.h"

#include <cstdio>
#include <cstring>
#include <string>

char gMapName[MAP_NAME_SIZE];
float gMapHeliStart[3];
float gMapPlayerStart[3];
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

void ReadMapIni(const char* path)
{
    FILE* f = VEK_OpenTextFile(path, "r");
    if (!f)
        return;
    ReadMapNameLine(f);
    float* targets[11] = {&gMapHeliStart[0],   &gMapHeliStart[1],   &gMapHeliStart[2],    &gMapPlayerStart[0],
                          &gMapPlayerStart[1], &gMapPlayerStart[2], &gTerrainTextureScale, nullptr,
                          &gMapUnusedValues[0], &gMapUnusedValues[1], &gMapUnusedValues[2]};
    for (int pair = 0; pair < 11; ++pair) {
        char label[12], value[12];  // at most 10 characters and the line end
        fgets(label, sizeof label, f);  // the label is read and ignored
        if (!fgets(value, sizeof value, f))
            continue;
        if (pair == 7)
            sscanf(value, "%d", &gWeatherMode);
        else
            sscanf(value, "%f", targets[pair]);
    }
    fclose(f);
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
