#pragma once
// One definition-file line split by the engine's tokeniser, freed with the
// object; the game's "#key value" readers share it.
#include "vek_tokenizer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// A number read from text, truncated toward zero; beyond the integer range it
// stops at the ends, and text that is no number (or "nan") reads 0.
inline int32_t WholeNumber(const char* text)
{
    const double v = atof(text);
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)v;
}

struct LineTokens {
    char** list = nullptr;
    int32_t count = 0;
    explicit LineTokens(const char* line) { count = VEK_TokenizeLine(line, &list); }
    ~LineTokens()
    {
        for (int32_t i = 0; i < count; ++i)
            free(list[i]);
        free(list);
    }
    LineTokens(const LineTokens&) = delete;
    LineTokens& operator=(const LineTokens&) = delete;
    const char* operator[](int32_t i) const { return list[i]; }
};
