#pragma once
// The game layer's small text stores: the localised names of the 25
// game-pad inputs (in the slot order of the pad-input codes), the numbered
// texts of the loaded mission, and the history of short HUD messages that
// any subsystem posts while the player flies. Also the one formatter for
// texts that come from the language files.
#include <cstdint>
#include <initializer_list>
#include <string>

enum { PAD_INPUT_NAME_COUNT = 25 };

extern char* gPadInputNames[PAD_INPUT_NAME_COUNT];  // owned copies; null = no name
extern int32_t gPadInputNameCount;

// Reads "xb_input_name.ini": the first token of every non-empty line, at most
// 25. False when the file cannot be opened; the names then stay.
bool LoadPadInputNames(const char* path);
// The per-line step: stores the line's first token in the next free slot.
void AddPadInputNameLine(const char* line, int32_t length);
void FreePadInputNames();

// Longer lines of the text files are cut to this many characters.
enum { TEXT_FILE_LINE_LIMIT = 255 };

// The numbered lines of one mission: entry i is the text keyed "#<i + 1>".
extern char** gMissionTexts;  // owned copies; null when empty
extern int32_t gMissionTextCount;
extern int32_t gMissionTextScanCount;  // lines accepted by the current scan

// Replaces the list with the file's texts. False when the file cannot be
// opened; the old list then stays.
bool LoadMissionTexts(const char* path);
// The per-line step: accepts the line when its key is the next number; stores
// a copy of its text unless countOnly.
void ParseMissionTextLine(const char* line, int32_t length, bool countOnly);
// Frees the mission list (count 0, no table).
void FreeMissionTexts();
// Start-up's empty tables: no mission texts, 25 empty pad-name slots (the
// slots are not freed).
void ClearTextTables();

// The HUD message history, entry 0 the newest. Entry 0's timer is the
// newest line's display time (the frame draws it as the slide offset),
// entry 1's the history's visibility time.
enum { HUD_MESSAGE_COUNT = 10, HUD_MESSAGE_TEXT_SIZE = 100 };
struct HudMessage {
    char text[HUD_MESSAGE_TEXT_SIZE];  // at most 99 characters; longer texts are cut
    float timer;
};
extern HudMessage gHudMessages[HUD_MESSAGE_COUNT];
extern float gHudMessageRepeatTimer;  // 100 before the first message; the game loop counts it down

// Adds a line, newest first, while the player flies a helicopter whose rotor
// has spun up. The same text again only refreshes the timers, and only once
// the repeat timer has run out.
void PushHudMessage(const char* text);
// Takes every line that reads as the text would (cut as posting cuts it) out
// of the history, the older lines moving up: a line that no longer holds,
// such as the name of a view the player has just left, does not stay shown.
// The timers stay while a line is left; without one the history is hidden.
void WithdrawHudMessage(const char* text);
// The level loaders' and the mission start's reset: every text empty, entry
// 0's timer 0.
void ClearHudMessages();

// Fills a text from the language files: each "%s" takes the next argument in
// turn (a null argument counts as empty); every other '%' is copied as it is,
// so a translated line can never act as a printf format. A "%s" with no
// argument left stays "%s".
std::string FormatGameText(const char* text, std::initializer_list<const char*> args);
