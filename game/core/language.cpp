#include "language.h"

#include "log.h"
#include "user_files.h"
#include "vek_textfile.h"
#include "vek_utils.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

int32_t gLanguage = 1;
int32_t gLanguageCount = 5;
LanguageEntry gLanguages[LANGUAGE_MAX];
MenuTextRecord gMenuTexts[MENU_TEXT_COUNT];

static std::string LanguageFilePath() { return gUserFolder + "/RFL/lang.gam"; }

const char* GetLanguageCode()
{
    if (gLanguage < 0 || gLanguage >= LANGUAGE_MAX)
        return "";
    return gLanguages[gLanguage].code;
}

std::string LocalizedPath(const char* rest) { return std::string("localization/") + GetLanguageCode() + "/" + rest; }

// Reads one '-'-ended block: line i goes to store(i, text). The line that ends
// the block is stored after the last real one (where there is room); a block
// without its '-' line ends at the end of the file. Returns the real lines.
template <typename Store>
static int32_t ReadBlock(FILE* f, int size, int32_t capacity, Store store)
{
    char line[400 + 1];
    line[0] = '\0';
    int32_t i = 0, real = 0;
    while (!strchr(line, '-')) {
        if (!fgets(line, size, f))
            break;
        if (i < capacity)
            store(i, line);
        ++i;
        if (!strchr(line, '-'))
            ++real;
    }
    return real;
}

template <size_t N>
static void CopyText(char (&field)[N], const char* text)
{
    const size_t n = strnlen(text, N - 1);
    memcpy(field, text, n);
    field[n] = '\0';
}

void LoadLanguageList()
{
    FILE* f = VEK_OpenTextFile("localization/lang.ini", "r");
    if (!f) {
        LogText("no lang.ini file");
        return;
    }
    int32_t codes = ReadBlock(f, 20, LANGUAGE_MAX, [](int32_t i, const char* text) {
        // The first two characters count.
        memset(gLanguages[i].code, 0, sizeof gLanguages[i].code);
        memcpy(gLanguages[i].code, text, strnlen(text, 2));
    });
    gLanguageCount = codes < LANGUAGE_MAX ? codes : LANGUAGE_MAX;
    ReadBlock(f, 20, LANGUAGE_MAX, [](int32_t i, const char* text) { CopyText(gLanguages[i].name, text); });
    fclose(f);
}

bool LoadLanguage()
{
    const std::string path = LanguageFilePath();
    std::vector<uint8_t> bytes;
    std::string fault;
    const UserFileRead read = ReadUserFile(path, bytes, sizeof(int32_t), &fault);
    if (read == USER_FILE_MISSING) {
        LogText("no lang.gam");
        return false;
    }
    if (read == USER_FILE_REFUSED) {
        LogText(("no lang.gam: " + path + " " + fault).c_str());
        return false;
    }
    int32_t value = 0;
    if (bytes.size() != sizeof value) {
        LogText("lang.gam too short");
        return false;
    }
    memcpy(&value, bytes.data(), sizeof value);
    // An index past the language list would name no folder: the caller then
    // takes the default language.
    if (value < 0 || value >= gLanguageCount || value >= LANGUAGE_MAX) {
        LogTextInt("lang.gam names no language:", value);
        gLanguage = ReadDefaultLanguage();
        return false;
    }
    gLanguage = value;
    return true;
}

void SaveLanguage()
{
    const std::string path = LanguageFilePath();
    const int32_t value = gLanguage;
    std::string fault;
    if (!WriteUserFile(path, &value, sizeof value, &fault))
        LogFileFault(path, fault + ", the language not saved");
}

int32_t ReadDefaultLanguage()
{
    if (!VEK_FileExists("localization/default.ini")) {
        LogText("default lang set to EN");
        return 0;
    }
    int32_t found = -1;
    FILE* f = VEK_OpenTextFile("localization/default.ini", "r");
    if (f) {
        char first[4] = {0, 0, 0, 0};
        if (fgets(first, sizeof first, f)) {
            const int32_t count = gLanguageCount < LANGUAGE_MAX ? gLanguageCount : LANGUAGE_MAX;
            for (int32_t i = 0; i < count; ++i)
                if (gLanguages[i].code[0] && strstr(first, gLanguages[i].code))
                    found = i;
        }
        fclose(f);
    }
    if (found < 0) {
        LogText("default lang error - set to EN");
        return 0;
    }
    char line[64];
    snprintf(line, sizeof line, "default lang set to %s", gLanguages[found].code);
    LogText(line);
    return found;
}

void WriteDefaultLanguage()
{
    FILE* f = VEK_OpenTextFile("localization/default.ini", "w");
    if (!f)
        return;
    fputs(GetLanguageCode(), f);
    fclose(f);
}

// True when nothing is left to read.
static bool AtEnd(FILE* f)
{
    const int c = fgetc(f);
    if (c == EOF)
        return true;
    ungetc(c, f);
    return false;
}

// Says a text file that holds fewer blocks than it should: the texts of the
// missing blocks stay as they were (blank at start-up), so a player would see
// empty rows with nothing in the log.
static void LogMissingBlocks(const std::string& path, int32_t blocksRead, int32_t blocks)
{
    if (blocksRead == 0)
        LogFileFault(path, "empty, its texts stay blank");
    else
        LogFileFault(path, "ends after block " + std::to_string(blocksRead) + " of " + std::to_string(blocks) +
                               ", the later texts stay blank");
}

void LoadMenuTexts()
{
    const std::string menuPath = LocalizedPath("data/menu.gam");
    FILE* f = VEK_OpenTextFile(menuPath.c_str(), "r");
    if (!f) {
        LogText(("no menu.gam: " + menuPath + " " + OpenFaultText(errno, menuPath)).c_str());
    } else {
        // Each block starts only where text is left; the first that finds
        // none is said once.
        int32_t blocks = 0;
        auto next = [&]() {
            if (blocks < 0)
                return false;
            if (AtEnd(f)) {
                LogMissingBlocks(menuPath, blocks, 4);
                blocks = -1;
                return false;
            }
            ++blocks;
            return true;
        };
        if (next())
            ReadBlock(f, MENU_LABEL_SIZE, MENU_TEXT_COUNT,
                      [](int32_t i, const char* t) { CopyText(gMenuTexts[i].label, t); });
        if (next())
            ReadBlock(f, MENU_LONG_TEXT_SIZE, MENU_TEXT_COUNT,
                      [](int32_t i, const char* t) { CopyText(gMenuTexts[i].longText, t); });
        if (next())
            ReadBlock(f, MENU_STATS_TEXT_SIZE, MENU_TEXT_COUNT,
                      [](int32_t i, const char* t) { CopyText(gMenuTexts[i].statsText, t); });
        if (next())
            ReadBlock(f, MENU_SHEET_TEXT_SIZE, MENU_TEXT_COUNT,
                      [](int32_t i, const char* t) { CopyText(gMenuTexts[i].sheetText, t); });
        fclose(f);
    }
    const std::string keysPath = LocalizedPath("data/keys.gam");
    f = VEK_OpenTextFile(keysPath.c_str(), "r");
    if (!f) {
        LogText(("no keys.gam: " + keysPath + " " + OpenFaultText(errno, keysPath)).c_str());
        return;
    }
    if (AtEnd(f))
        LogMissingBlocks(keysPath, 0, 1);
    ReadBlock(f, MENU_ACTION_NAME_SIZE, MENU_TEXT_COUNT,
              [](int32_t i, const char* t) { CopyText(gMenuTexts[i].actionName, t); });
    fclose(f);
}
