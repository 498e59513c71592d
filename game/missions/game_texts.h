#pragma once
// The game's own interface texts, one entry per line of the language's
// "texts.gam" and "tutorial.gam". A file is read up to and including the
// first line that holds a '-'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum { GAME_TEXT_LINE_LIMIT = 399 };

extern std::vector<std::string> gGameTexts;
extern std::vector<std::string> gTutorialTexts;

// Read at start-up and after a language change; a missing file leaves the
// table as it was.
void LoadGameTexts();
void LoadTutorialTexts();
// The entries of a text file's bytes (CR LF already LF), each a line with its
// line end and at most 399 characters (a longer line goes on in the next).
std::vector<std::string> ParseGameTexts(const char* data, size_t size);
// Entry i, "" outside the table.
const char* GameText(int32_t i);
