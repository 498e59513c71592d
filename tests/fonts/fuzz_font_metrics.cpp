// The glyph metrics cache reader on arbitrary bytes: it must accept only
// whole files of sane values and never read past the data.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    float advance[FONT_GLYPH_COUNT], offset[FONT_GLYPH_COUNT];
    for (int width : {512, 16, 0}) {
        if (!DecodeFontMetrics(data, size, width, advance, offset)) continue;
        if (size != FONT_METRICS_FILE_SIZE) abort();
        for (int k = 0; k < FONT_GLYPH_COUNT; ++k)
            if (!std::isfinite(advance[k]) || !std::isfinite(offset[k]) || advance[k] < 0 || offset[k] < 0) abort();
    }
    return 0;
}
