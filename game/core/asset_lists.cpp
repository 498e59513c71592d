/*
 * Loads the start-up textures, HUD and map icons, global models, the global model list and the
 * ragdoll definition, and reloads the per-map textures. PlayIntroAndShowLoading runs first: it
 * plays the films outside dev mode, loads the few slots the loading screen uses and starts that
 * screen. LoadGraphicsAndModels then fills the rest of gTextureIds from kStartTexturePaths in
 * ranges, changing wrap, filter and mipmap settings between ranges. Texture ids are published with
 * release stores for the loading screen's thread, and most loads pump window messages through
 * RefreshLoadingScreen between files.
 */
#include "asset_lists.h"
#include "game_hooks.h"
#include "screen_size.h"
#include "video_player.h"

#include "language.h"
#include "loading_screen.h"
#include "log.h"
#include "model_lists.h"
#include "sound_list.h"
#include "settings.h"
#include "vek_model_options.h"
#include "vek_ragdoll_def.h"
#include "vek_sound.h"
#include "vek_textfile.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <cstring>
#include <string>
#include <vector>

#include "dev_mode.h"

// Entry i is the file for gTextureIds[i]. A path may fill several slots, for example
// gfx/logo/loadingmap.png in 0 and 18, and then StartTextureByPath answers with the lower slot.
const char* const kStartTexturePaths[START_TEXTURE_SLOTS] = {
    "gfx/logo/loadingmap.png", "gfx/sky/sky4.dds", "gfx/menu/cursor.png", "" /* localised logo */,
    "gfx/logo/loadingtab.png", "gfx/meters/autohover.png", "gfx/menu/button.png", "gfx/menu/button2.png",
    "gfx/menu/empty.png", "gfx/menu/button3.png", "gfx/sky/sky1.dds", "gfx/sky/sky2.dds",  // 8 .. 11
    "gfx/sky/sky3.dds", "gfx/meters/compasson.png", "gfx/meters/compassback.png", "gfx/leafs.png",
    "gfx/weather.png", "gfx/weathermap.dds", "gfx/logo/loadingmap.png", "gfx/water/dudv.png",  // 16 .. 19
    "gfx/water/normal01.png", "gfx/alphaonly.png", "gfx/water/foam.dds", "gfx/water/foam_NRM.png",
    "gfx/water/normal02.png", "gfx/maps/mapicons.png", "gfx/maps/waterback.png", "gfx/sun.png",  // 24 .. 27
    "gfx/meters/alt.png", "gfx/meters/arrow.png", "gfx/meters/spd.png", "gfx/meters/cspd.png",
    "gfx/meters/comarr.png", "gfx/disp.png", "gfx/meters/waittime.png", "gfx/env.dds",  // 32 .. 35
    "gfx/orbs.png", "gfx/logo/corvane.png", "gfx/gradient.png", "gfx/frame.png",
    "gfx/clouds.png", "gfx/rain.png", "gfx/sky/colors.png", "gfx/black.png",  // 40 .. 43
    "gfx/flares/flares.png", "gfx/lenss.png", "gfx/lightdistflare.png", "gfx/water/foam3d.dds",
    "gfx/water/oil.png", "gfx/water/oil_slick_empty.png", "gfx/blig.png", "gfx/weatherback.png",  // 48 .. 51
    "gfx/water/float.png", "gfx/water/mud.png", "gfx/fog.png", "gfx/reset.png",
    "gfx/empty.png", "gfx/empty.png", "gfx/empty.png", "gfx/empty.png",  // 56 .. 59
    "gfx/meters/turn3.png", "gfx/meters/turn1.png", "gfx/meters/turn2.png", "models/map/detail_NRM_NRM.png",
    "gfx/meters/comarr.png", "gfx/black_bg.png", "gfx/empty.png", "gfx/meters/trn.png",  // 64 .. 67
    "gfx/meters/trn2.png", "gfx/meters/ang.png", "gfx/meters/ang2.png", "gfx/env2.dds",
    "gfx/empty.png", "gfx/bird.dds", "gfx/zeronmap.png", "gfx/meters/time2.png",  // 72 .. 75
    "gfx/sunf.png", "gfx/moon.png", "gfx/water/water.dds", "gfx/snow.dds",
    "gfx/meters/background.png", "gfx/meters/heading.png", "gfx/meters/headingarr.png", "gfx/meters/clock.png",
    "gfx/pilot_NRM.dds", "gfx/env3.dds", "gfx/empty.png", "gfx/searchlight.png",  // 84 .. 87
    "gfx/searchlight_NRM.png", "gfx/searchlightnoise_NRM.png", "gfx/menu/profilebackground.png", "gfx/empty.png",
    "gfx/empty.png", "gfx/env4.dds", "gfx/meters/keysback.png", "gfx/watereye_NRM.png",  // 92 .. 95
    "gfx/empty.png", "gfx/empty.png", "gfx/empty.png", "gfx/empty.png",
    "gfx/empty.png", "gfx/empty.png", "gfx/empty.png", "gfx/meters/precission.png",  // 100 .. 103
    "gfx/sky/shadows.dds", "gfx/empty.png", "gfx/meters/map.png", "gfx/meters/engine.png",
    "gfx/menu/undiscov.png", "gfx/empty.png", "gfx/empty.png", "gfx/empty.png",  // 108 .. 111
    "gfx/numbers.png", "gfx/weatheronoff.png", "gfx/heliback.png", "gfx/nextprevbutton.png",
    "gfx/mononoff.png", "gfx/empty.png", "gfx/statsback.dds", "gfx/ratingstar.png",  // 116 .. 119
    "gfx/empty.png", "gfx/monitorframe.dds", "gfx/weathermap2.dds", "gfx/empty.png",
    "gfx/empty.png", "gfx/stripes.png", "gfx/line.png", "gfx/env.dds",  // 124 .. 127
    "gfx/empty.png", "gfx/noise.dds", "gfx/maps/mapiconsmissions.png", "gfx/empty.png",
    "gfx/lightflare.png", "gfx/lens.png", "gfx/meters/arrow.png", "gfx/mcircle.png",  // 132 .. 135
    "gfx/wet.png", "gfx/lava.png", "gfx/lava2.tga", "gfx/lava2.png",
};

// Entries 5 to 13 load with message pumping and 0 to 4 without, in that order.
static const char* const kHudIconPaths[HUD_ICON_COUNT] = {
    "gfx/flight.png", "gfx/door.png",  "gfx/landing.png", "gfx/put.png",   "gfx/target.png",
    "gfx/gui/l.png",  "gfx/gui/r.png", "gfx/gui/u.png",   "gfx/gui/d.png", "gfx/gui/c.png",
    "gfx/gui/ld.png", "gfx/gui/lu.png", "gfx/gui/rd.png", "gfx/gui/ru.png",
};
static const char* const kMapMarkerPaths[MAP_MARKER_COUNT] = {
    "gfx/maps/map_arrow.png", "gfx/maps/map_target.png", "gfx/maps/map_target_dir.png",
    "gfx/maps/map_heli_target.png"};
// The null entry at index 7 has no model and is skipped by the loader; only indices 0 to 3 also
// load their textures.
static const char* const kMenuModelPaths[MENU_MODEL_COUNT] = {
    "models/clock/clock.ms3d",       "models/clock/short.ms3d",   "models/clock/long.ms3d",
    "models/clock/sec.ms3d",         "models/menuitems/monitor.ms3d", "models/menuitems/tablet.ms3d",
    "models/menuitems/tv.ms3d",      nullptr,                     "models/menuitems/stats.ms3d",
    "models/menuitems/exit.ms3d",    "models/menuitems/freeflight.ms3d"};

uint32_t gSsaoNoiseTexture = 0;
uint32_t gHudIconTextures[HUD_ICON_COUNT];
uint32_t gMapMarkerTextures[MAP_MARKER_COUNT];
uint32_t gElevationTexture = 0;
uint32_t gDetailTexture = 0;
uint32_t gDetailNormalTexture = 0;

VEK_Ms3d_model gSkySphereModel;
VEK_Ms3d_model gDiskModel;
VEK_Ms3d_model gSphereModel;
VEK_Ms3d_model gSmallSphereModel;
VEK_Ms3d_model gMenuModels[MENU_MODEL_COUNT];
VEK_Ms3d_model gBuoyModel;
VEK_Ms3d_model gMarkerModel;
SDL_Event gLoaderMessage;
float gDrawMatrixTransposed[16];

// Declared ahead because PlayIntroAndShowLoading and the model loaders use it before its
// definition.
static void MipmapsOnLinear();

VEK_RagdollDef* gRagdollDef = nullptr;

// A new definition replaces the one before; without the file the old one stays.
static void LoadRagdollDefinition(const char* path)
{
    // Both the definition's contents and the object itself are released before a new one is made.
    if (gRagdollDef) {
        VEK_FreeRagdollDef(gRagdollDef);
        delete gRagdollDef;
    }
    gRagdollDef = new VEK_RagdollDef;
    // The new definition is initialised before the file is read into it.
    VEK_InitRagdollDef(gRagdollDef);
    VEK_LoadRagdollDefFile(gRagdollDef, path);
}

// Answers with the id stored at start-up for a path in kStartTexturePaths, so other code can find
// a fixed texture by its file name.
uint32_t StartTextureByPath(const char* path)
{
    // The scan is bounded by both table sizes, skips null entries and stops at the first match; a
    // path in no slot gives 0.
    for (int32_t i = 0; i < START_TEXTURE_SLOTS && i < TEXTURE_ID_COUNT; ++i)
        if (kStartTexturePaths[i] && std::strcmp(kStartTexturePaths[i], path) == 0)
            return gTextureIds[i];
    return 0;
}

// Processes pending window messages through gLoaderMessage. The loaders call it between files.
void RefreshLoadingScreen() { VEK_ProcessMessages(&gLoaderMessage); }

// Slot writes are atomic: the loading screen reads the table from its thread.
static void LoadSlot(uint32_t* slot, const char* path, bool pump)
{
    // VEK_LoadTexture finishes before the release store, so the other thread sees either the old
    // id or the complete new one.
    __atomic_store_n(slot, VEK_LoadTexture(path), __ATOMIC_RELEASE);
    if (pump)
        RefreshLoadingScreen();
}

// Both bounds are inclusive: (38, 38) loads only slot 38.
static void LoadStartSlots(int32_t first, int32_t last)
{
    for (int32_t i = first; i <= last; ++i)
        LoadSlot(&gTextureIds[i], kStartTexturePaths[i], true);
}

// Turns mipmaps on with a mipmapped linear minifying filter and a linear magnifying filter, the
// setting most texture ranges load with.
static void MipmapsOnLinear()
{
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
}

void PlayIntroAndShowLoading()
{
    // The films play before any texture is loaded.
    if (!gDevMode)
        PlayStartupFilms(gScreenWidth, gScreenHeight);
    VEK_SetTextureWrap(GL_REPEAT);
    MipmapsOnLinear();
    // No pumping here: the loading screen starts only at the end of this function. Slots 0, 4, 1
    // and 2 load with mipmaps on and repeat wrap.
    LoadSlot(&gTextureIds[0], kStartTexturePaths[0], false);
    LoadSlot(&gTextureIds[4], kStartTexturePaths[4], false);
    LoadSlot(&gTextureIds[1], kStartTexturePaths[1], false);
    LoadSlot(&gTextureIds[2], kStartTexturePaths[2], false);
    // The localised logo in slot 3 loads with mipmaps off and a plain linear filter, and from
    // LocalizedPath rather than from the table.
    VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilter(GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    LoadSlot(&gTextureIds[3], LocalizedPath("gfx/logo/logo.png").c_str(), false);
    // Mipmaps go back on before the loading screen starts, so LoadGraphicsAndModels inherits that
    // setting.
    MipmapsOnLinear();
    StartLoadingScreen();
}

// Index 0 to 3 stands for global model slots 6 to 9.
static VEK_Ms3d_model* sTreeModels[4];

// A slot outside 6 to 9 gives null. For example, slot 8 reads sTreeModels[2].
VEK_Ms3d_model* GetTreeModel(int32_t slot)
{
    return (slot >= 6 && slot <= 9) ? sTreeModels[slot - 6] : nullptr;
}

// A slot outside 6 to 9 is ignored; null clears the entry.
void SetTreeModel(int32_t slot, VEK_Ms3d_model* model)
{
    if (slot >= 6 && slot <= 9)
        sTreeModels[slot - 6] = model;
}

bool LoadGlobalModelList()
{
    // When the list file fails to load, the tree entries keep their earlier values.
    if (!LoadModelListFile("data/model_global.txt", 1))
        return false;
    // Global slots 6 to 9 are the tree models; a slot that did not load is
    // left out, so the trees draw as billboards only.
    for (int32_t slot = 6; slot <= 9; ++slot)
        SetTreeModel(slot, VEK_GetVertexCount(&gExtraModels[slot]) > 0 ? &gExtraModels[slot] : nullptr);
    return true;
}

static void LoadGlobalModel(VEK_Ms3d_model* model, const char* path, bool withTextures)
{
    // The third argument stays 0 for every global model loaded here.
    VEK_LoadModel(model, path, 0);
    if (withTextures)
        VEK_LoadModelTextures(model);
}

void LoadGraphicsAndModels()
{
    // Volumes are applied to every effect and music track before the loads start.
    for (VEK_Sound& s : gSoundEffects)
        VEK_SetSoundVolume(&s, gSoundVolume);
    for (VEK_Sound& s : gMusic)
        VEK_SetSoundVolume(&s, gMusicVolume);

    // Slots 5 to 9 load with the settings PlayIntroAndShowLoading left: mipmaps on, mipmapped
    // linear filters and repeat wrap.
    LoadStartSlots(5, 9);
    VEK_SetTextureFilter(GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    // The SSAO noise texture loads with a plain linear filter and repeat wrap, and without
    // pumping.
    LoadSlot(&gSsaoNoiseTexture, "gfx/ssao_noise.png", false);
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
    MipmapsOnLinear();
    // The HUD icons load clamped to the edge with mipmaps on.
    for (int32_t i = 5; i < HUD_ICON_COUNT; ++i)
        LoadSlot(&gHudIconTextures[i], kHudIconPaths[i], true);
    for (int32_t i = 0; i < 5; ++i)
        LoadSlot(&gHudIconTextures[i], kHudIconPaths[i], false);
    VEK_SetTextureWrap(GL_REPEAT);
    // Wrap changes by range: 10 to 37 repeat, 38 (gfx/gradient.png) clamped, 39 to 129 repeat.
    LoadStartSlots(10, 37);
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
    LoadStartSlots(38, 38);
    VEK_SetTextureWrap(GL_REPEAT);
    LoadStartSlots(39, 89);
    VEK_SetTextureWrap(GL_REPEAT);
    LoadStartSlots(90, 129);
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
    // Slot 130 (gfx/maps/mapiconsmissions.png) loads clamped, without mipmaps and with a linear
    // filter.
    VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilter(GL_LINEAR);
    // gVolumetricTexture and gParticleTexture load with the world effects
    // (StartWorldEffects), which also runs InitParticleEffects.
    LoadStartSlots(130, 130);
    VEK_SetTextureWrap(GL_REPEAT);
    MipmapsOnLinear();
    // Slots 131 to 139 and the map markers load with repeat wrap and mipmaps on again.
    LoadStartSlots(131, 139);
    for (int32_t i = 0; i < MAP_MARKER_COUNT; ++i)
        LoadSlot(&gMapMarkerTextures[i], kMapMarkerPaths[i], true);
    // The nine terrain surfaces load with the terrain drawing (LoadTerrainTextures).
    LoadSlot(&gElevationTexture, "models/map/elev.png", false);
    LogText("loading gfx - done");

    LoadGlobalModel(&gSkySphereModel, "models/sky/sphere.ms3d", true);
    LoadGlobalModel(&gDiskModel, "models/disk.ms3d", false);
    LoadGlobalModel(&gSphereModel, "models/sphere.ms3d", false);
    LoadGlobalModel(&gSmallSphereModel, "models/smallsphere.ms3d", false);
    // Only non-null paths load, and textures load only for indices up to 3.
    for (int32_t i = 0; i < MENU_MODEL_COUNT; ++i)
        if (kMenuModelPaths[i])
            LoadGlobalModel(&gMenuModels[i], kMenuModelPaths[i], i <= 3);

    // Both global tables are cleared before LoadGlobalModelList fills them again.
    memset(gExtraModelGlobal, 0, sizeof(gExtraModelGlobal));
    memset(gBuildingModelGlobal, 0, sizeof(gBuildingModelGlobal));
    LoadGlobalModel(&gBuoyModel, "models/buoy.ms3d", true);
    LoadGlobalModel(&gMarkerModel, "models/!.ms3d", false);
    gHelipadLightCount = 0;

    MipmapsOnLinear();
    VEK_SetTextureWrap(GL_REPEAT);
    // The result is ignored, so a missing list still lets the remaining steps run.
    LoadGlobalModelList();
    // Only the textures of building slots 100 and 101 are released here.
    VEK_DeleteModelTextures(&gBuildingModels[100]);
    VEK_DeleteModelTextures(&gBuildingModels[101]);
    // Without the file, gRagdollDef keeps whatever it held, null on a first run.
    if (VEK_FileExists("data/ragdoll.ini"))
        LoadRagdollDefinition("data/ragdoll.ini");
    LogText("loading models - done");
}

void LoadMapTextures()
{
    // Mipmaps go on first, because the five files below all load with them.
    MipmapsOnLinear();
    struct MapTexture {
        const char* path;
        uint32_t* slot;
    };
    const MapTexture list[] = {{"models/map/heightmap_NRM.png", &gTerrainNormalMap},
                               {"models/map/vegetation/bush.dds", &gBushTexture},
                               {"models/map/vegetation/trees.dds", &gTreesTexture},
                               {"models/map/detail.png", &gDetailTexture},
                               {"models/map/detail_NRM.png", &gDetailNormalTexture}};
    for (const MapTexture& m : list) {
        // Filters are set again before the trees, detail and detail normal textures. The normal
        // map and bush load with the filters already in place, which for the first entry are those
        // MipmapsOnLinear just set.
        if (m.slot != &gTerrainNormalMap && m.slot != &gBushTexture)
            VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
        // Loaded before the old id goes back, so a cached file is not read again.
        const uint32_t fresh = VEK_LoadTexture(m.path);
        // Submits the upload's GL commands before the new id is stored for the other thread.
        glFlush();
        const uint32_t old = *m.slot;
        __atomic_store_n(m.slot, fresh, __ATOMIC_RELEASE);
        // The old texture is deleted only after the slot holds the new id; on a first load the
        // slot is 0 and nothing is deleted.
        if (old)
            VEK_DeleteTexture(old);
        RefreshLoadingScreen();
    }
    RefreshLoadingScreen();
}

// Copies m into gDrawMatrixTransposed with rows and columns swapped.
void SetShadowTextureMatrix(const VEK_Matrix* m)
{
    const float* e = m->m;
    // Destination element 4*i+j takes source element 4*j+i; for example, element 1 takes element 4
    // and element 4 takes element 1.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            gDrawMatrixTransposed[4 * i + j] = e[4 * j + i];
}
