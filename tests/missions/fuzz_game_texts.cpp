// The game text reader on arbitrary bytes: no entry longer than one read,
// nothing lost before the stop, and only the last entry may hold a '-'.
#include "game_texts.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> texts = ParseGameTexts((const char*)data, size);
    size_t total = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty() || texts[i].size() > GAME_TEXT_LINE_LIMIT)
            abort();
        if (i + 1 < texts.size() && texts[i].find('-') != std::string::npos)
            abort();
        total += texts[i].size();
    }
    if (total > size || (total < size && (texts.empty() || texts.back().find('-') == std::string::npos)))
        abort();
    return 0;
}
