// Fuzz entry for "data/mapdesc.txt" on its way to the level map: the reader,
// then the icon placement on windows of several shapes (a narrow one puts
// points past the grid's last row). Every placed icon must be one of the
// placed bits, in the grid, and never in the corner cell.
#include "log.h"
#include "map_description.h"
#include "map_view.h"
#include "mission_block.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static std::string Setup()
{
    static std::string root;
    if (!root.empty())
        return root;
    char tmpl[] = "/tmp/fuzz-mapicons-XXXXXX";
    root = mkdtemp(tmpl);
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    mkdir((root + "/data").c_str(), 0755);
    if (chdir(root.c_str()) != 0)
        abort();
    return root;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string root = Setup();
    FILE* f = fopen((root + "/data/mapdesc.txt").c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
    ReadMapDescLists("data/mapdesc.txt");
    gMission.parts = nullptr;
    gMission.partCount = 0;
    const float windows[][2] = {{1280, 1024}, {1920, 1080}, {1000, 1000}, {600, 900}};
    for (const auto& w : windows) {
        PlaceMissionAndMapIcons(w[0], w[1]);
        if (gMapIconGrid[0][0] != -1)
            abort();
        for (auto& column : gMapIconGrid)
            for (int cell : column)
                if (cell != -1 && cell != 1 && cell != 2 && cell != 4 && cell != 8)
                    abort();
    }
    return 0;
}
