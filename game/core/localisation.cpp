/*
 * Loads the language's three fonts, with a glyph size taken from the window width, and reloads the
 * logo, fonts and localised text files after a language change. The logo and fonts load with
 * mipmaps off, linear filtering and repeat wrapping. Mipmapped filtering returns before the text
 * files are read.
 */
#include "localisation.h"

#include "bitmap_font.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "language.h"
#include "map_description.h"
#include "screen_size.h"
#include "start_textures.h"
#include "text_tables.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>

#include <string>

uint32_t gFontMenu = 0;
uint32_t gFontScript = 0;
uint32_t gFontMini = 0;

void LoadLanguageFonts()
{
    const std::string folder = LocalizedPath("gfx/fonts/");
    // The glyph size is 4.8% of the window width, truncated: a width of 1280 pixels gives 61.
    const int32_t glyphSize = (int32_t)(gScreenWidth * 48 * 0.001);
    gFontMenu = LoadFont(LocalizedPath("gfx/fonts/font_menu.png").c_str(), folder.c_str(), glyphSize);
    gFontScript = LoadFont(LocalizedPath("gfx/fonts/font_script.png").c_str(), folder.c_str(), glyphSize);
    gFontMini = LoadFont(LocalizedPath("gfx/fonts/font_mini.png").c_str(), folder.c_str(), glyphSize);
    SetTextFont(gFontScript, 1);
}

void ReloadLocalisation()
{
    VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilter(GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    // The old logo texture is deleted before its slot takes the new language's logo.
    VEK_DeleteTexture(gTextureIds[3]);
    gTextureIds[3] = VEK_LoadTexture(LocalizedPath("gfx/logo/logo.png").c_str());

    FreeFonts();
    LoadLanguageFonts();
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);

    LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
    LoadPadInputNames(LocalizedPath("data/xb_input_name.ini").c_str());
    LoadMenuTexts();
    CallFrameSeam(gLoadGameTextsHook);
    CallFrameSeam(gLoadTutorialTextsHook);
    ReadMapName(LocalizedPath("data/map.ini").c_str());
}
