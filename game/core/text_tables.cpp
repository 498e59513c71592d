#include "text_tables.h"

#include "vek_textfile.h"
#include "vek_tokenizer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

char* gPadInputNames[PAD_INPUT_NAME_COUNT];
int32_t gPadInputNameCount = 0;

void FreePadInputNames()
{
    for (char*& name : gPadInputNames) {
        free(name);
        name = nullptr;
    }
    gPadInputNameCount = 0;
}

void AddPadInputNameLine(const char* line, int32_t length)
{
    if (!line || length <= 0 || gPadInputNameCount >= PAD_INPUT_NAME_COUNT)
        return;
    char** tokens = nullptr;
    int32_t count = VEK_TokenizeLine(line, &tokens);
    if (count > 0)
        gPadInputNames[gPadInputNameCount++] = strdup(tokens[0]);
    for (int32_t i = 0; i < count; ++i)
        free(tokens[i]);
    free(tokens);
}

bool LoadPadInputNames(const char* path)
{
    FILE* f = path ? VEK_OpenTextFile(path, "r") : nullptr;
    if (!f)
        return false;
    FreePadInputNames();
    // Lines end at a line feed (not kept) or at the end of the file; a byte
    // of 255 counts as the end of the file, as these files have always been
    // read.
    std::string line;
    for (;;) {
        int c = fgetc(f);
        const bool end = c == EOF || c == 255;
        if (c == '\n' || end) {
            AddPadInputNameLine(line.c_str(), (int32_t)line.size());
            line.clear();
            if (end)
                break;
        } else {
            line += (char)c;
        }
    }
    fclose(f);
    return true;
}
