#pragma once
// One definition-file line split by the engine's tokeniser, freed with the
// object; the game's "#key value" readers share it.
#include "vek_tokenizer.h"

#include <cstdint>
#include <cstdlib>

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
