// The mission text wrap over any text: it ends, every line is a piece of the
// text cut at blanks, and every line but a lone over-long word fits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mission_text_box.h"

namespace {

float Advance(char c) { return (float)(4 + (unsigned char)c % 13); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const float limit = 5.0f + 3.0f * data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> lines = WrapMissionText(text.c_str(), limit, Advance);
    const std::string shown = text.substr(0, text.find('\0'));
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (shown.compare(at, line.size(), line) != 0)
            __builtin_trap();
        at += line.size();
        if (i + 1 < lines.size()) {
            if (at >= shown.size() || shown[at] != ' ')
                __builtin_trap();
            ++at;
            double w = 0.0;
            for (char c : line)
                w += Advance(c);
            if (0.5 * w >= limit && line.find(' ', 1) != std::string::npos)
                __builtin_trap();
        }
    }
    if (at != shown.size())
        __builtin_trap();
    return 0;
}
