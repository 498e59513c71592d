/*
 * Holds the player's settings as globals and moves them to and from the user's settings file as a
 * flat run of raw values in one fixed order. EncodeSettings and DecodeSettings must agree on that
 * order and on each type, since a field is found only by its offset. Decoding checks ranges after
 * reading. The display mode table comes from the platform, and the tree quad batch fills two float
 * arrays with sixteen values per quad.
 */
#include "settings.h"

#include "input_manager.h"
#include "log.h"
#include "user_files.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

uint8_t gDepthOfField = 1;
uint8_t gMotionBlur = 1;
uint8_t gBloom = 1;
float gSoundVolume = 0.7f;
float gMusicVolume = 0.0f;
int32_t gShadowLevel = 1;
int32_t gGraphicsLevel = 2;
int32_t gPostEffectLevel = 0;
int32_t gDrawRange = 300;
int32_t gTreeRange = 200;
uint8_t gInvertMouseY = 0;
int32_t gControlSensitivity = 5;
int32_t gWindowMode = 1;
uint8_t gAnisotropicFiltering = 1;
int32_t gDisplayModeIndex = 0;
uint8_t gDoublePressEnabled = 1;
float gPadDeadZone = 0.05f;
uint8_t gHeliControlMode = 0;
uint8_t gHeliToggleEnabled = 1;
int32_t gMenuSetting = 5;

std::string gSettingsPath;

int32_t gDisplayModeCount = 0;
int32_t gDisplayModeWidths[DISPLAY_MODE_TABLE_SIZE];
int32_t gDisplayModeHeights[DISPLAY_MODE_TABLE_SIZE];

int32_t gLoadedLevel = 1;
uint32_t gMenuFramebuffer = 0;
uint32_t gMenuDepthRenderbuffer = 0;
uint32_t gTreeSectorBuffers[2];
uint32_t gTreeQuadBuffers[2];
// Both last indices start at -1, meaning empty; the next value goes at last + 1.
TreeQuadBatch gTreeQuadBatch = {{}, -1, {}, -1};

// Leaves the screen size and gMenuSetting as they are, and also resets gControllerMode.
void SetDefaultSettings()
{
    gDepthOfField = 1;
    gMotionBlur = 1;
    gBloom = 1;
    gSoundVolume = 0.7f;
    gMusicVolume = 0.0f;
    gShadowLevel = 1;
    gGraphicsLevel = 2;
    gPostEffectLevel = 0;
    gDrawRange = 300;
    gTreeRange = 200;
    gInvertMouseY = 0;
    gControlSensitivity = 5;
    gWindowMode = 1;
    gAnisotropicFiltering = 1;
    gDisplayModeIndex = 0;
    gDoublePressEnabled = 1;
    gPadDeadZone = 0.05f;
    gHeliControlMode = 0;
    gHeliToggleEnabled = 1;
    gControllerMode = 0;
}

void InitDisplayModeTable()
{
    int32_t count = VEK_GetDisplayModeCount();
    if (count < 0)
        count = 0;
    // Modes past the table are not offered.
    if (count > DISPLAY_MODE_TABLE_SIZE)
        count = DISPLAY_MODE_TABLE_SIZE;
    gDisplayModeCount = count;
    for (int32_t i = 0; i < count; ++i) {
        gDisplayModeWidths[i] = VEK_GetDisplayModeWidth(i);
        gDisplayModeHeights[i] = VEK_GetDisplayModeHeight(i);
        // The last mode equal to the current screen size becomes the chosen index. With no match,
        // the index keeps its earlier value.
        if (gDisplayModeWidths[i] == gScreenWidth && gDisplayModeHeights[i] == gScreenHeight)
            gDisplayModeIndex = i;
    }
}

void ApplyDefaultResolution()
{
    for (int32_t i = 0; i < gDisplayModeCount; ++i) {
        const int32_t w = gDisplayModeWidths[i], h = gDisplayModeHeights[i];
        // Takes the first mode wider than 1024 whose height over width is below 0.74. For example,
        // 1280 x 720 gives 0.5625 and is taken, while 1280 x 1024 gives 0.8 and is not. Without
        // such a mode the size stays.
        if (w > 1024 && (float)h / (float)w < 0.74f) {
            gScreenWidth = w;
            gScreenHeight = h;
            return;
        }
    }
}

// A side of zero, a negative side, or one past MAX_SCREEN_SIZE is unusable.
static bool UsableSize(int32_t w, int32_t h) { return w > 0 && h > 0 && w <= MAX_SCREEN_SIZE && h <= MAX_SCREEN_SIZE; }

template <typename T>
static void Put(std::string& out, T value)
{
    // Appends the value's bytes as they lie in memory, so the file holds the platform's byte order
    // and float format, with no padding or tags.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string EncodeSettings()
{
    // The file keeps the resolution chosen in the table, which applies at the
    // next start; without a usable table entry it keeps the current one.
    int32_t w = gScreenWidth, h = gScreenHeight;
    if (gDisplayModeIndex >= 0 && gDisplayModeIndex < gDisplayModeCount &&
        UsableSize(gDisplayModeWidths[gDisplayModeIndex], gDisplayModeHeights[gDisplayModeIndex])) {
        w = gDisplayModeWidths[gDisplayModeIndex];
        h = gDisplayModeHeights[gDisplayModeIndex];
    }
    std::string out;
    Put<int32_t>(out, w);
    Put<int32_t>(out, h);
    // From here the order and each global's type set the offsets DecodeSettings reads: 8 bytes of
    // size, then three 1-byte flags, then two floats, and so on.
    Put(out, gDepthOfField);
    Put(out, gMotionBlur);
    Put(out, gBloom);
    Put(out, gSoundVolume);
    Put(out, gMusicVolume);
    Put(out, gShadowLevel);
    Put(out, gGraphicsLevel);
    Put(out, gPostEffectLevel);
    Put(out, gDrawRange);
    Put(out, gTreeRange);
    Put(out, gInvertMouseY);
    Put(out, gControlSensitivity);
    Put(out, gWindowMode);
    Put(out, gAnisotropicFiltering);
    Put(out, gDisplayModeIndex);
    Put(out, gDoublePressEnabled);
    Put(out, gPadDeadZone);
    Put(out, gHeliControlMode);
    Put(out, gHeliToggleEnabled);
    Put(out, gMenuSetting);
    return out;
}

namespace {

// A value the game cannot use goes back to its default, with a line naming
// the file.
template <typename T>
void KeepInRange(const char* file, T& field, bool usable, T fallback, const char* name)
{
    if (usable)
        return;
    field = fallback;
    LogText((std::string(file) + ": " + name + " out of range, default used").c_str());
}

// A value past the largest the game offers is held there, with a line.
void HoldAtMost(const char* file, int32_t& field, int32_t high, const char* name)
{
    if (field <= high)
        return;
    LogText((std::string(file) + ": " + name + " " + std::to_string(field) + " out of range, " + std::to_string(high) +
             " used")
                .c_str());
    field = high;
}

bool InUnit(float v) { return v >= 0.0f && v <= 1.0f; }  // false for NaN too

void CheckSettingRanges(const char* file)
{
    KeepInRange(file, gSoundVolume, InUnit(gSoundVolume), 0.7f, "sound volume");
    KeepInRange(file, gMusicVolume, InUnit(gMusicVolume), 0.0f, "music volume");
    KeepInRange(file, gShadowLevel, gShadowLevel >= 0 && gShadowLevel <= 2, 1, "shadow level");
    KeepInRange(file, gGraphicsLevel, gGraphicsLevel >= 0 && gGraphicsLevel <= 2, 2, "graphics level");
    KeepInRange(file, gPostEffectLevel, gPostEffectLevel == -1 || gPostEffectLevel == 0 || gPostEffectLevel == 8, 0,
                "post effect level");
    // The ranges are numbers of terrain cells and tenths of tree distance: a
    // value past the menu's largest walks the whole grid every frame.
    KeepInRange(file, gDrawRange, gDrawRange > 0, 300, "draw range");
    // The lower bound is checked first, so a non-positive range becomes the default before the
    // upper hold is applied.
    HoldAtMost(file, gDrawRange, SETTINGS_RANGE_MAX, "draw range");
    KeepInRange(file, gTreeRange, gTreeRange > 0, 200, "tree range");
    HoldAtMost(file, gTreeRange, SETTINGS_RANGE_MAX, "tree range");
    KeepInRange(file, gControlSensitivity, gControlSensitivity >= 0 && gControlSensitivity <= 10, 5,
                "control sensitivity");
    // The menu indexes its tables with the mode index.
    KeepInRange(file, gDisplayModeIndex, gDisplayModeIndex >= 0 && gDisplayModeIndex < DISPLAY_MODE_TABLE_SIZE, 0,
                "display mode index");
    // A value of 1 itself is refused. NaN fails both comparisons and gets 0.05.
    KeepInRange(file, gPadDeadZone, gPadDeadZone >= 0.0f && gPadDeadZone < 1.0f, 0.05f, "pad dead zone");
    // The field is unsigned, so only the upper bound can fail.
    KeepInRange(file, gHeliControlMode, gHeliControlMode <= 3, (uint8_t)0, "helicopter control mode");
}

// A stored screen side outside what a window can be keeps the current one.
void TakeScreenSide(const char* file, int32_t stored, int32_t low, int32_t& side, const char* name)
{
    // The lower bound is the minimum width or height passed in. A stored 0, or a value past
    // MAX_SCREEN_SIZE, keeps the current side and logs both.
    if (stored >= low && stored <= MAX_SCREEN_SIZE) {
        side = stored;
        return;
    }
    LogText((std::string(file) + ": " + name + " " + std::to_string(stored) + " out of range " + std::to_string(low) +
             ".." + std::to_string(MAX_SCREEN_SIZE) + ", " + std::to_string(side) + " kept")
                .c_str());
}

}  // namespace

void DecodeSettings(const uint8_t* data, size_t size, const char* file)
{
    // A null name falls back to the file's usual name for the log lines.
    if (!file)
        file = "ini.gam";
    size_t at = 0;
    // Copies the next field only when all of it lies within the data, then advances the offset.
    // Otherwise it leaves both the field and the offset alone and returns false.
    auto get = [&](auto& field) {
        if (at + sizeof field > size)
            return false;
        memcpy(&field, data + at, sizeof field);
        at += sizeof field;
        return true;
    };
    // Each size is taken as far as the file reaches it; a size no window can
    // have keeps the current one.
    int32_t w = 0, h = 0;
    if (get(w))
        TakeScreenSide(file, w, MIN_SCREEN_WIDTH, gScreenWidth, "screen width");
    // The width fails only for data under 4 bytes, and then the height fails too, so a missing
    // width always stops the rest.
    const bool haveHeight = get(h);
    if (haveHeight)
        TakeScreenSide(file, h, MIN_SCREEN_HEIGHT, gScreenHeight, "screen height");
    // Every field lies at its own offset: reading stops at the first one the
    // file does not hold whole.
    haveHeight && get(gDepthOfField) && get(gMotionBlur) && get(gBloom) && get(gSoundVolume) && get(gMusicVolume) &&
        get(gShadowLevel) && get(gGraphicsLevel) && get(gPostEffectLevel) && get(gDrawRange) && get(gTreeRange) &&
        get(gInvertMouseY) && get(gControlSensitivity) && get(gWindowMode) && get(gAnisotropicFiltering) &&
        get(gDisplayModeIndex) && get(gDoublePressEnabled) && get(gPadDeadZone) && get(gHeliControlMode) &&
        get(gHeliToggleEnabled) && get(gMenuSetting);
    // Range checks run even when nothing past the sizes was read. For example, an 8-byte file
    // leaves every other setting as it was, and those values are checked as they stand.
    CheckSettingRanges(file);
}

// The path is rebuilt on each load, save and window set-up from the current user folder.
static void BuildSettingsPath() { gSettingsPath = gUserFolder + "/RFL/ini.gam"; }

void LoadSettings()
{
    BuildSettingsPath();
    std::vector<uint8_t> data;
    std::string fault;
    // A missing or unreadable file is logged and leaves every setting as it was.
    const UserFileRead got = ReadUserFile(gSettingsPath, data, SETTINGS_FILE_SIZE, &fault);
    if (got != USER_FILE_READ) {
        LogText(("no ini.gam: " + gSettingsPath + " " + (got == USER_FILE_MISSING ? "missing" : fault)).c_str());
        return;
    }
    DecodeSettings(data.data(), data.size(), gSettingsPath.c_str());
}

void SaveSettings()
{
    BuildSettingsPath();
    std::string bytes = EncodeSettings();
    std::string fault;
    if (!WriteUserFile(gSettingsPath, bytes.data(), bytes.size(), &fault))
        LogText(("no ini.gam: " + gSettingsPath + " " + fault).c_str());
    // The width is logged whether or not the write succeeded.
    LogTextInt("resx", gScreenWidth);
}

uint32_t GameWindowModeFlags()
{
    BuildSettingsPath();
    // Borderless mode takes the desktop size over whatever the file gave.
    if (gWindowMode == 2) {
        gScreenWidth = VEK_GetDesktopWidth();
        gScreenHeight = VEK_GetDesktopHeight();
        return VEK_WINDOW_BORDERLESS;
    }
    if (gWindowMode != 1)
        return 0;
    // Full screen needs a display mode of exactly this size at 32 bits.
    if (VEK_HasFullscreenMode(gScreenWidth, gScreenHeight, 32))
        return VEK_WINDOW_FULLSCREEN;
    // Asking anyway would stop at the platform's box; a window the platform
    // fits to the display goes on instead. The file keeps its choice.
    LogText((gSettingsPath + ": full screen " + std::to_string(gScreenWidth) + " x " + std::to_string(gScreenHeight) +
             " is not a mode of this display, a window that fits it is used")
                .c_str());
    return 0;
}

void ResetTreeQuadBatch()
{
    // Marks both arrays empty without clearing them; later quads overwrite the old values.
    gTreeQuadBatch.sizesLast = -1;
    gTreeQuadBatch.positionsLast = -1;
}

void AddTreeQuad(float a, float b, float c, float size, float d, float size2, float e, float f)
{
    TreeQuadBatch& t = gTreeQuadBatch;
    // A quad that would reach the end is dropped whole. Were TREE_QUAD_BATCH_SIZE 64, after three
    // quads last is 47, and 47 + 16 = 63 < 64, so a fourth fits and last becomes 63.
    if (t.sizesLast + 16 >= TREE_QUAD_BATCH_SIZE || t.positionsLast + 16 >= TREE_QUAD_BATCH_SIZE)
        return;
    // Each quad is four corners of four floats. The first array carries the corner offsets made
    // from size with d and c repeated; the second carries e or f with signed size2 and a and b
    // repeated.
    const float first[16] = {size, -size, d, c, -size, -size, d, c, -size, size, d, c, size, size, d, c};
    const float second[16] = {e, -size2, a, b, f, -size2, a, b, f, size2, a, b, e, size2, a, b};
    memcpy(&t.sizes[t.sizesLast + 1], first, sizeof first);
    memcpy(&t.positions[t.positionsLast + 1], second, sizeof second);
    t.sizesLast += 16;
    t.positionsLast += 16;
}
