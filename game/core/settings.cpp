#include "settings.h"

#include "input_manager.h"
#include "log.h"
#include "vek_utils.h"

#include <cstdio>
#include <cstring>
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
TreeQuadBatch gTreeQuadBatch = {{}, -1, {}, -1};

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
        if (gDisplayModeWidths[i] == gScreenWidth && gDisplayModeHeights[i] == gScreenHeight)
            gDisplayModeIndex = i;
    }
}

void ApplyDefaultResolution()
{
    for (int32_t i = 0; i < gDisplayModeCount; ++i) {
        const int32_t w = gDisplayModeWidths[i], h = gDisplayModeHeights[i];
        if (w > 1024 && (float)h / (float)w < 0.74f) {
            gScreenWidth = w;
            gScreenHeight = h;
            return;
        }
    }
}

static bool UsableSize(int32_t w, int32_t h) { return w > 0 && h > 0 && w <= MAX_SCREEN_SIZE && h <= MAX_SCREEN_SIZE; }

template <typename T>
static void Put(std::string& out, T value)
{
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

// A value the game cannot use goes back to its default, with a line saying so.
template <typename T>
void KeepInRange(T& field, bool usable, T fallback, const char* name)
{
    if (usable)
        return;
    field = fallback;
    LogText((std::string("ini.gam: ") + name + " out of range, default used").c_str());
}

bool InUnit(float v) { return v >= 0.0f && v <= 1.0f; }  // false for NaN too

void CheckSettingRanges()
{
    KeepInRange(gSoundVolume, InUnit(gSoundVolume), 0.7f, "sound volume");
    KeepInRange(gMusicVolume, InUnit(gMusicVolume), 0.0f, "music volume");
    KeepInRange(gShadowLevel, gShadowLevel >= 0 && gShadowLevel <= 2, 1, "shadow level");
    KeepInRange(gGraphicsLevel, gGraphicsLevel >= 0 && gGraphicsLevel <= 2, 2, "graphics level");
    KeepInRange(gPostEffectLevel, gPostEffectLevel == -1 || gPostEffectLevel == 0 || gPostEffectLevel == 8, 0,
                "post effect level");
    KeepInRange(gDrawRange, gDrawRange > 0, 300, "draw range");
    KeepInRange(gTreeRange, gTreeRange > 0, 200, "tree range");
    KeepInRange(gControlSensitivity, gControlSensitivity >= 0 && gControlSensitivity <= 10, 5, "control sensitivity");
    // The menu indexes its tables with the mode index.
    KeepInRange(gDisplayModeIndex, gDisplayModeIndex >= 0 && gDisplayModeIndex < DISPLAY_MODE_TABLE_SIZE, 0,
                "display mode index");
    KeepInRange(gPadDeadZone, gPadDeadZone >= 0.0f && gPadDeadZone < 1.0f, 0.05f, "pad dead zone");
    KeepInRange(gHeliControlMode, gHeliControlMode <= 3, (uint8_t)0, "helicopter control mode");
}

}  // namespace

void DecodeSettings(const uint8_t* data, size_t size)
{
    size_t at = 0;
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
    if (get(w) && UsableSize(w, gScreenHeight))
        gScreenWidth = w;
    const bool haveHeight = get(h);
    if (haveHeight && UsableSize(gScreenWidth, h))
        gScreenHeight = h;
    // Every field lies at its own offset: reading stops at the first one the
    // file does not hold whole.
    haveHeight && get(gDepthOfField) && get(gMotionBlur) && get(gBloom) && get(gSoundVolume) && get(gMusicVolume) &&
        get(gShadowLevel) && get(gGraphicsLevel) && get(gPostEffectLevel) && get(gDrawRange) && get(gTreeRange) &&
        get(gInvertMouseY) && get(gControlSensitivity) && get(gWindowMode) && get(gAnisotropicFiltering) &&
        get(gDisplayModeIndex) && get(gDoublePressEnabled) && get(gPadDeadZone) && get(gHeliControlMode) &&
        get(gHeliToggleEnabled) && get(gMenuSetting);
    CheckSettingRanges();
}

static void BuildSettingsPath() { gSettingsPath = gUserFolder + "/RFL/ini.gam"; }

void LoadSettings()
{
    BuildSettingsPath();
    FILE* f = fopen(gSettingsPath.c_str(), "rb");
    if (!f) {
        LogText("no ini.gam");
        return;
    }
    uint8_t data[SETTINGS_FILE_SIZE];
    size_t got = fread(data, 1, sizeof data, f);
    fclose(f);
    DecodeSettings(data, got);
}

void SaveSettings()
{
    BuildSettingsPath();
    std::string bytes = EncodeSettings();
    if (!VEK_WriteFile(gSettingsPath.c_str(), bytes.data(), bytes.size()))
        LogText("no ini.gam");
    LogTextInt("resx", gScreenWidth);
}

void ResetTreeQuadBatch()
{
    gTreeQuadBatch.sizesLast = -1;
    gTreeQuadBatch.positionsLast = -1;
}

void AddTreeQuad(float a, float b, float c, float size, float d, float size2, float e, float f)
{
    TreeQuadBatch& t = gTreeQuadBatch;
    if (t.sizesLast + 16 >= TREE_QUAD_BATCH_SIZE || t.positionsLast + 16 >= TREE_QUAD_BATCH_SIZE)
        return;
    const float first[16] = {size, -size, d, c, -size, -size, d, c, -size, size, d, c, size, size, d, c};
    const float second[16] = {e, -size2, a, b, f, -size2, a, b, f, size2, a, b, e, size2, a, b};
    memcpy(&t.sizes[t.sizesLast + 1], first, sizeof first);
    memcpy(&t.positions[t.positionsLast + 1], second, sizeof second);
    t.sizesLast += 16;
    t.positionsLast += 16;
}
