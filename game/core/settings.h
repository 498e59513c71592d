#pragma once
// The player's options: one global per field of "<user>/RFL/ini.gam", a
// packed little-endian record of 64 bytes; the display-mode table of the
// menu; and the menu framebuffer and tree buffer names that start-up and
// shutdown create and delete.
#include "screen_size.h"

#include <cstdint>
#include <string>

enum {
    SETTINGS_FILE_SIZE = 64,
    DISPLAY_MODE_TABLE_SIZE = 200,
    TREE_QUAD_BATCH_SIZE = 10000,
    MAX_SCREEN_SIZE = 16384,  // no window or render target is made larger
    MIN_SCREEN_WIDTH = 320,   // nor a stored screen size smaller
    MIN_SCREEN_HEIGHT = 200,
    SETTINGS_RANGE_MAX = 300,  // the menu's largest draw and tree range
};

// Fields of "ini.gam" in file order (gScreenWidth and gScreenHeight, offsets 0
// and 4, are declared in screen_size.h).
extern uint8_t gDepthOfField;
extern uint8_t gMotionBlur;
extern uint8_t gBloom;
extern float gSoundVolume;
extern float gMusicVolume;
extern int32_t gShadowLevel;
extern int32_t gGraphicsLevel;
extern int32_t gPostEffectLevel;
extern int32_t gDrawRange;
extern int32_t gTreeRange;
extern uint8_t gInvertMouseY;
extern int32_t gControlSensitivity;
extern int32_t gWindowMode;
extern uint8_t gAnisotropicFiltering;
extern int32_t gDisplayModeIndex;
extern uint8_t gDoublePressEnabled;
extern float gPadDeadZone;
extern uint8_t gHeliControlMode;
extern uint8_t gHeliToggleEnabled;
extern int32_t gMenuSetting;

extern std::string gSettingsPath;

extern int32_t gDisplayModeCount;
extern int32_t gDisplayModeWidths[DISPLAY_MODE_TABLE_SIZE];
extern int32_t gDisplayModeHeights[DISPLAY_MODE_TABLE_SIZE];

extern int32_t gLoadedLevel;
extern uint32_t gMenuFramebuffer;
extern uint32_t gMenuDepthRenderbuffer;
extern uint32_t gTreeSectorBuffers[2];
extern uint32_t gTreeQuadBuffers[2];

struct TreeQuadBatch {
    float sizes[TREE_QUAD_BATCH_SIZE];
    int32_t sizesLast;  // last used index, -1 when empty
    float positions[TREE_QUAD_BATCH_SIZE];
    int32_t positionsLast;
};
extern TreeQuadBatch gTreeQuadBatch;

void SetDefaultSettings();
void LoadSettings();
void SaveSettings();
void InitDisplayModeTable();
// The first mode of the table wider than 1024 with height / width below 0.74
// becomes the screen size; with none the size stays.
void ApplyDefaultResolution();

// The 64 bytes of the current settings as SaveSettings writes them, and the
// fields of a record read back (a short record fills the fields it reaches).
// A value out of its range gets its default (a size: the current one), or
// the largest the menu offers, with a line naming `file`.
std::string EncodeSettings();
void DecodeSettings(const uint8_t* data, size_t size, const char* file = "ini.gam");

// The window-mode flags of the game window (VEK_WINDOW_FULLSCREEN or
// VEK_WINDOW_BORDERLESS or none). Mode 2 takes the desktop size. A full
// screen the display has no mode for becomes a window, with a line.
uint32_t GameWindowModeFlags();

void CreateMenuFramebuffer();
void DeleteMenuFramebuffer();
void CreateTreeSectorBuffers();
void DeleteTreeSectorBuffers();
void CreateTreeQuadBuffers();
void DeleteTreeQuadBuffers();
void ResetTreeQuadBatch();
void AddTreeQuad(float a, float b, float c, float size, float d, float size2, float e, float f);
void SkipToLoadedBuildingModel();
