// Fuzz entry for the mission-text reader and the game-text formatter; the
// build picks one per driver (FUZZ_TARGET_*).
#include "text_tables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if defined(FUZZ_TARGET_missiontexts)
    // One temporary file per process, named by mkstemp on the first input and removed at exit;
    // each input rewrites it.
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/fuzz-missiontexts-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            abort();
        // Only the name is needed; fopen "wb" truncates the file for each input.
        close(fd);
        path = name;
        atexit([] { unlink(path.c_str()); });
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
    if (!LoadMissionTexts(path.c_str()))
        abort();
    // For any bytes, the load must succeed, the two counts must agree, and every text must exist
    // and stay within TEXT_FILE_LINE_LIMIT.
    if (gMissionTextCount != gMissionTextScanCount)
        abort();
    for (int32_t i = 0; i < gMissionTextCount; ++i)
        if (!gMissionTexts[i] || strlen(gMissionTexts[i]) > TEXT_FILE_LINE_LIMIT)
            abort();
    FreeMissionTexts();
#elif defined(FUZZ_TARGET_gametext)
    // The first line is the text, the next two the arguments.
    std::string input((const char*)data, size);
    std::string parts[3];
    // For "a\nb": "a", then "b"; start becomes 4 past the size 3, so the third part stays empty,
    // and the check avoids substr throwing.
    for (int i = 0, start = 0; i < 3; ++i) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        if ((size_t)start <= input.size())
            parts[i] = input.substr(start, end - start);
        start = (int)end + 1;
    }
    const std::string out = FormatGameText(parts[0].c_str(), {parts[1].c_str(), parts[2].c_str()});
    // strlen matches what the formatter reads up to an embedded NUL; the output must not exceed
    // the text plus both arguments.
    if (out.size() > strlen(parts[0].c_str()) + strlen(parts[1].c_str()) + strlen(parts[2].c_str()))
        abort();
#endif
    return 0;
}
