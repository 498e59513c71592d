#pragma once
// The line loop of the vehicles' "#key value" definition files: lines as the
// format gives them, up to a line feed or a byte 255, at most 254 characters
// (the rest of a longer line is dropped, with a log line), shorter than 2
// skipped. Keys compare without regard to case.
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
            LogFileFault(what, "line cut at 254 characters: " + line);
        if (line.size() >= 2)
            apply(line.c_str());
    }
}

inline bool KeyIs(const char* key, const char* name) { return strcasecmp(key, name) == 0; }
