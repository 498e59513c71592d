#include "language.h"

#include "log.h"
#include "vek_textfile.h"
#include "vek_utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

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
    FILE* f = fopen(LanguageFilePath().c_str(), "rb");
    if (!f) {
        LogText("no lang.gam");
        return false;
    }
    int32_t value = 0;
    size_t got = fread(&value, 1, sizeof value, f);
    fclose(f);
    if (got != sizeof value) {
        LogText("lang.gam too short");
        return false;
    }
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
    int32_t value = gLanguage;
    VEK_WriteFile(LanguageFilePath().c_str(), &value, sizeof value);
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

void LoadMenuTexts()
{
    FILE* f = VEK_OpenTextFile(LocalizedPath("data/menu.gam").c_str(), "r");
    if (!f) {
        LogText("no menu.gam");
    } else {
        ReadBlock(f, MENU_LABEL_SIZE, MENU_TEXT_COUNT,
                  [](int32_t i, const char* t) { CopyText(gMenuTexts[i].label, t); });
        ReadBlock(f, MENU_LONG_TEXT_SIZE, MENU_TEXT_COUNT,
                  [](int32_t i, const char* t) { CopyText(gMenuTexts[i].longText, t); });
        ReadBlock(f, MENU_STATS_TEXT_SIZE, MENU_TEXT_COUNT,
                  [](int32_t i, const char* t) { CopyText(gMenuTexts[i].statsText, t); });
        ReadBlock(f, MENU_SHEET_TEXT_SIZE, MENU_TEXT_COUNT,
                  [](int32_t i, const char* t) { CopyText(gMenuTexts[i].sheetText, t); });
        fclose(f);
    }
    f = VEK_OpenTextFile(LocalizedPath("data/keys.gam").c_str(), "r");
    if (!f) {
        LogText("no keys.gam");
        return;
    }
    ReadBlock(f, MENU_ACTION_NAME_SIZE, MENU_TEXT_COUNT,
              [](int32_t i, const char* t) { CopyText(gMenuTexts[i].actionName, t); });
    fclose(f);
}
