/*
 * Holds three text stores and one formatter, all kept in globals. The pad-input names and the
 * mission texts are read from files by the same line reader, which hands each line to a per-line
 * parser; that parser copies tokens with strdup into tables owned here. Mission texts are read in
 * two passes over one open file: a counting pass sizes the table and a filling pass stores the
 * texts. Both passes use gMissionTextScanCount as the next expected key number. The HUD history is
 * a fixed array that is shifted in place, and its timers are set again whenever a line is posted.
 */
#include "text_tables.h"

#include "game_hooks.h"
#include "line_tokens.h"
#include "player_state.h"
#include "vek_textfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

char* gPadInputNames[PAD_INPUT_NAME_COUNT];
int32_t gPadInputNameCount = 0;

// Every one of the 25 slots is freed, not only the first gPadInputNameCount. Nulling them means
// that a second call frees nothing twice.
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
    // Once 25 names are stored, any later lines are dropped.
    if (!line || length <= 0 || gPadInputNameCount >= PAD_INPUT_NAME_COUNT)
        return;
    const LineTokens tokens(line);
    // A line with no tokens takes no slot, so the names after it move up.
    if (tokens.count > 0)
        gPadInputNames[gPadInputNameCount++] = strdup(tokens[0]);
}

// Every line of a text file: up to a line feed (not kept) or the end of the
// file, where a byte of 255 counts as the end of the file, as these files
// have always been read. Longer lines are cut to the supported length.
template <typename Fn>
static void ForEachTextLine(FILE* f, Fn fn)
{
    std::string line;
    for (;;) {
        const int c = fgetc(f);
        // fgetc returns bytes as unsigned values, so a 0xFF byte inside the file also ends the
        // read.
        const bool end = c == EOF || c == 255;
        if (c == '\n' || end) {
            if (line.size() > TEXT_FILE_LINE_LIMIT)
                line.resize(TEXT_FILE_LINE_LIMIT);
            // The text after the last line feed is passed even when it is empty. A file that ends
            // in "a\n" therefore gives fn "a" and then "".
            fn(line);
            line.clear();
            if (end)
                break;
        } else {
            line += (char)c;
        }
    }
}

bool LoadPadInputNames(const char* path)
{
    FILE* f = path ? VEK_OpenTextFile(path, "r") : nullptr;
    if (!f)
        return false;
    // The old names are freed only after the file has opened, so a path that fails to open keeps
    // them.
    FreePadInputNames();
    ForEachTextLine(f, [](const std::string& line) { AddPadInputNameLine(line.c_str(), (int32_t)line.size()); });
    fclose(f);
    return true;
}

// ---- Mission texts ----

char** gMissionTexts = nullptr;
int32_t gMissionTextCount = 0;
int32_t gMissionTextScanCount = 0;

void FreeMissionTexts()
{
    if (gMissionTexts) {
        // Only gMissionTextCount entries are freed. This is the count set from the counting pass.
        for (int32_t i = 0; i < gMissionTextCount; ++i)
            free(gMissionTexts[i]);
        free(gMissionTexts);
    }
    gMissionTexts = nullptr;
    gMissionTextCount = 0;
}

void ClearTextTables()
{
    // The pointers are dropped without being freed.
    gMissionTexts = nullptr;
    gMissionTextCount = 0;
    for (char*& name : gPadInputNames)
        name = nullptr;
}

void ParseMissionTextLine(const char* line, int32_t length, bool countOnly)
{
    // A line of length 0 or 1 is too short to hold both a key and a text.
    if (!line || length <= 1)
        return;
    const LineTokens tokens(line);
    if (tokens.count < 2)
        return;
    // After two lines have been accepted, the key expected is "#3", compared without regard to
    // case. So "#3" matches, but a second "#2" or a "#4" is skipped.
    const std::string key = "#" + std::to_string(gMissionTextScanCount + 1);
    if (strcasecmp(tokens[0], key.c_str()) != 0)
        return;  // out of sequence: the same number is expected next
    if (!countOnly) {
        // In the filling pass, a failed calloc (count 0) or a line past the counted number stores
        // nothing and stops the count.
        if (!gMissionTexts || gMissionTextScanCount >= gMissionTextCount)
            return;
        gMissionTexts[gMissionTextScanCount] = strdup(tokens[1]);
    }
    ++gMissionTextScanCount;
}

bool LoadMissionTexts(const char* path)
{
    FILE* f = path ? VEK_OpenTextFile(path, "r") : nullptr;
    if (!f)
        return false;
    // Each pass starts its numbering again at "#1", so both passes accept the same lines.
    const auto scan = [f](bool countOnly) {
        gMissionTextScanCount = 0;
        ForEachTextLine(f, [countOnly](const std::string& line) {
            ParseMissionTextLine(line.c_str(), (int32_t)line.size(), countOnly);
        });
    };
    scan(true);
    const int32_t n = gMissionTextScanCount;
    // The file is read a second time from its start for the filling pass.
    rewind(f);
    // The old list is freed only after the new file has been opened and counted.
    FreeMissionTexts();
    if (n > 0) {
        // calloc zeroes the table, so an entry is null until the filling pass stores it.
        gMissionTexts = (char**)calloc((size_t)n, sizeof(char*));
        if (gMissionTexts)
            gMissionTextCount = n;
    }
    scan(false);
    fclose(f);
    return true;
}

// ---- HUD message history ----

HudMessage gHudMessages[HUD_MESSAGE_COUNT];
// Once a message is posted, the repeat timer is set to 200.
float gHudMessageRepeatTimer = 100.0f;

// The newest line gets 100 and the history 5. The same text can come back only after the game loop
// has counted the repeat timer down from 200 to 0.
static void RefreshHudTimers()
{
    gHudMessages[0].timer = 100.0f;
    gHudMessages[1].timer = 5.0f;
    gHudMessageRepeatTimer = 200.0f;
}

void PushHudMessage(const char* text)
{
    if (!text || gPlayerOnFoot)
        return;
    float spinUp = 0.0f;
    // Without the hook, or with a spin-up under 20, nothing is posted.
    if (!gHeliSpinUpHook || !gHeliSpinUpHook(&spinUp) || spinUp < 20.0f)
        return;
    char line[HUD_MESSAGE_TEXT_SIZE];
    // The text is cut to 99 characters here so that the comparison with the stored, equally cut
    // line is exact.
    snprintf(line, sizeof line, "%s", text);
    // Only the newest line is compared, so a text that matches an older entry is pushed again as a
    // new line.
    if (strcmp(line, gHudMessages[0].text) == 0) {
        if (gHudMessageRepeatTimer <= 0.0f)
            RefreshHudTimers();
        return;
    }
    // Each line moves down one entry and the oldest (entry 9) is overwritten.
    for (int32_t i = HUD_MESSAGE_COUNT - 1; i > 0; --i)
        memcpy(gHudMessages[i].text, gHudMessages[i - 1].text, HUD_MESSAGE_TEXT_SIZE);
    memcpy(gHudMessages[0].text, line, sizeof line);
    RefreshHudTimers();
}

void WithdrawHudMessage(const char* text)
{
    if (!text)
        return;
    char line[HUD_MESSAGE_TEXT_SIZE];
    snprintf(line, sizeof line, "%s", text);
    int32_t kept = 0;
    // The lines that do not match are copied toward entry 0 in order. With entries A, X, B and X
    // withdrawn, the history becomes A, B, "".
    for (int32_t i = 0; i < HUD_MESSAGE_COUNT; ++i) {
        if (strcmp(gHudMessages[i].text, line) == 0)
            continue;
        if (kept != i)
            memcpy(gHudMessages[kept].text, gHudMessages[i].text, HUD_MESSAGE_TEXT_SIZE);
        ++kept;
    }
    for (int32_t i = kept; i < HUD_MESSAGE_COUNT; ++i)
        gHudMessages[i].text[0] = 0;
    // An empty history has both timers set to 0, which hides it at once.
    if (gHudMessages[0].text[0] == 0)
        gHudMessages[0].timer = gHudMessages[1].timer = 0.0f;
}

void ClearHudMessages()
{
    for (HudMessage& m : gHudMessages)
        m.text[0] = 0;
    // Only entry 0's timer is reset; entry 1's timer and the repeat timer keep their values.
    gHudMessages[0].timer = 0.0f;
}

// ---- Game-text formatter ----

std::string FormatGameText(const char* text, std::initializer_list<const char*> args)
{
    std::string out;
    if (!text)
        return out;
    auto next = args.begin();
    for (const char* p = text; *p; ++p) {
        // Reading p[1] is safe because p[0] is '%' and not the terminator, so p[1] is at worst the
        // terminating zero. For example, "Fuel %s%%" with {"low"} gives "Fuel low%%".
        if (p[0] == '%' && p[1] == 's' && next != args.end()) {
            if (*next)
                out += *next;
            ++next;
            // The 's' is skipped along with the '%'.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
