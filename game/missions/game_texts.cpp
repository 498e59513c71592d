#include "game_texts.h"

#include "language.h"
#include "log.h"
#include "vek_textfile.h"

#include <cerrno>

std::vector<std::string> gGameTexts;
std::vector<std::string> gTutorialTexts;

std::vector<std::string> ParseGameTexts(const char* data, size_t size)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < size) {
        // One read of at most 399 characters, up to and including a line feed.
        size_t end = pos;
        while (end < size && end - pos < GAME_TEXT_LINE_LIMIT && data[end] != '\n')
            ++end;
        if (end < size && end - pos < GAME_TEXT_LINE_LIMIT)
            ++end;  // the line feed
        out.emplace_back(data + pos, end - pos);
        pos = end;
        if (out.back().find('-') != std::string::npos)
            break;
    }
    return out;
}

// A file that cannot be read keeps the table; an empty one empties it. Both
// are said, since either leaves the texts it holds blank on screen.
static void LoadTextTable(const char* file, std::vector<std::string>& table)
{
    std::string text;
    const std::string path = std::string("localization/") + GetLanguageCode() + "/data/" + file;
    if (!VEK_ReadTextFile(path, text)) {
        LogFileFault(path, OpenFaultText(errno, path) + ", its texts stay as they were");
        return;
    }
    if (text.empty())
        LogFileFault(path, "empty, its texts stay blank");
    table = ParseGameTexts(text.data(), text.size());
}

void LoadGameTexts() { LoadTextTable("texts.gam", gGameTexts); }
void LoadTutorialTexts() { LoadTextTable("tutorial.gam", gTutorialTexts); }

const char* GameText(int32_t i)
{
    return i >= 0 && (size_t)i < gGameTexts.size() ? gGameTexts[(size_t)i].c_str() : "";
}
