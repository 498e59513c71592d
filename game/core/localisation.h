#pragma once
// Everything that depends on the language: the three fonts and the reload of
// the logo, the fonts and every localised text file after the player picked
// another language.
#include <cstdint>

extern uint32_t gFontMenu, gFontScript, gFontMini;

// Loads the language's three fonts with the glyph size of the window width
// and makes the script font current. Needs the fonts' 2D state (LoadFont).
void LoadLanguageFonts();
// The logo, the fonts, the key and pad-input names, the menu, game and
// tutorial texts and the map name of the current language.
void ReloadLocalisation();
