#pragma once
// Languages: the list in "localization/lang.ini", the player's choice in
// "<user>/RFL/lang.gam", and the menu and action texts of the current
// language. Every localised path begins "localization/<code>/".
#include <cstdint>
#include <string>

enum {
    LANGUAGE_MAX = 20,
    MENU_TEXT_COUNT = 300,
    MENU_LABEL_SIZE = 40,
    MENU_LONG_TEXT_SIZE = 400,
    MENU_ACTION_NAME_SIZE = 100,
    MENU_STATS_TEXT_SIZE = 100,
    MENU_SHEET_TEXT_SIZE = 100,
};

struct LanguageEntry {
    char code[4];   // two letters and a zero: the folder name
    char name[30];  // display name, line end included
};

// One line index of every block; texts keep their line ends.
struct MenuTextRecord {
    char longText[MENU_LONG_TEXT_SIZE];
    char label[MENU_LABEL_SIZE];
    char actionName[MENU_ACTION_NAME_SIZE];
    char statsText[MENU_STATS_TEXT_SIZE];
    char sheetText[MENU_SHEET_TEXT_SIZE];
};

extern int32_t gLanguage;
extern int32_t gLanguageCount;
extern LanguageEntry gLanguages[LANGUAGE_MAX];
extern MenuTextRecord gMenuTexts[MENU_TEXT_COUNT];

void LoadLanguageList();
bool LoadLanguage();
void SaveLanguage();
int32_t ReadDefaultLanguage();
void WriteDefaultLanguage();
void LoadMenuTexts();

// The code of the current language ("" when gLanguage names no entry).
const char* GetLanguageCode();
// "localization/<code>/" followed by the rest.
std::string LocalizedPath(const char* rest);
