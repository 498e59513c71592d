#pragma once
// The line walk of the "#key value" definition files: a line ends at a line
// feed or a byte 255, at most 254 characters are kept (a longer line loses
// its end, with a log line), lines shorter than 2 are skipped.
#include <cstdio>
#include <string>
#include <strings.h>

#include "log.h"
#include "model_lists.h"

template <typename Fn>
void ForEachKeyLine(FILE* file, const char* what, Fn apply)
{
    std::string line;
    bool cut = false;
    while (ReadModelListLine(file, line, &cut)) {
        if (cut)
            LogText((std::string(what) + ": line cut at 254 characters: " + line).c_str());
        if (line.size() >= 2)
            apply(line.c_str());
    }
}

// Keys compare without regard to case.
inline bool KeyIs(const char* key, const char* name) { return strcasecmp(key, name) == 0; }
