// Start-up: from the settings through the splash and the game window to the
// loaded assets, the render targets and the world's buffers; and shutdown.
#include "startup.h"
#include "asset_lists.h"
#include "atmosphere.h"
#include "bitmap_font.h"
#include "dev_mode.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "island_draw_start.h"
#include "building_draw.h"
#include "model_draw.h"
#include "language.h"
#include "loading_screen.h"
#include "physics_start.h"
#include "log.h"
#include "profile.h"
#include "render_state.h"
#include "shadow_map.h"
#include "screen_textures.h"
#include "screen_size.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "frame_seams.h"
#include "game_hooks.h"
#include "frame_renderer.h"
#include "shader_bank.h"
#include "sound_list.h"
#include "text_tables.h"
#include "vek_hooks.h"
#include "vek_image.h"
#include "vek_keys.h"
#include "vek_model_options.h"
#include "vek_physics.h"
#include "vek_sound.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "mission_block.h"
#include "world_events.h"
#include "game_loop.h"
#include "mission_seams.h"
#include "player_on_foot.h"
#include "wind.h"
#include "world_effects.h"
#include "vek_utils.h"
#include "vek_window.h"
#include "terrain_fires.h"
#include "day_lighting.h"
#include "trees.h"
#include "vegetation.h"
#include "vehicle_instance.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

uint8_t gQuit = 0;

uint32_t gFontMenu = 0;
uint32_t gFontScript = 0;
uint32_t gFontMini = 0;

// Frees the scene's objects so that vehicles and ragdolls go before the
// physics world: the helicopters here; the actors, cars, gPlayerRagdoll and
// gRopeChain join with their code.
static void ReleaseSceneObjects() { ReleaseHelicopters(); }

// Logs the line (when given) and ends the program; start-up failures end with 0.
static void FatalStartup(const char* line)
{
    if (line)
        LogText(line);
    VEK_Exit(0);
}

static bool ScanDeveloperMode(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (strstr(argv[i], "tarpkin"))
            return true;
    return false;
}

static void LoadLanguageFonts()
{
    const std::string folder = LocalizedPath("gfx/fonts/");
    const int32_t glyphSize = (int32_t)(gScreenWidth * 48 * 0.001);
    gFontMenu = LoadFont(LocalizedPath("gfx/fonts/font_menu.png").c_str(), folder.c_str(), glyphSize);
    gFontScript = LoadFont(LocalizedPath("gfx/fonts/font_script.png").c_str(), folder.c_str(), glyphSize);
    gFontMini = LoadFont(LocalizedPath("gfx/fonts/font_mini.png").c_str(), folder.c_str(), glyphSize);
    SetTextFont(gFontScript, 1);
}

static void Set2DProjection()
{
    glViewport(0, 0, gScreenWidth, gScreenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gScreenWidth, 0, gScreenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The render targets and framebuffers, then the world's vertex buffers and
// textures: what the frame draws with once the start-up assets are in.
void StartWorldRendering()
{
    // Render targets: the textures of the table in screen_textures.h, then
    // the framebuffers they are attached to.
    ComputeRenderTargetSizes();
    CreateRenderTargetTextures();
    if (gFboSupported) {
        CreateFramebuffers();
        CreateMenuFramebuffer();
        InitGameShadowCascades();
        VEK_CreateShadowMap();
    }
    InstallFrameSeams();
    // Vertex buffers of the world: tree billboards and grass blades.
    CreateTreeBillboardBuffers();
    InitGrass();
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    StartWorldEffects();

    // The sky's moving parts: their vertex buffers and textures.
    CreateAtmosphereBuffers();
    LoadAtmosphereTextures();

    StartIslandDrawing();
}

void StopWorldRendering()
{
    StopWorldEffects();
    StopIslandDrawing();
    DeleteAtmosphereBuffers();
    DeleteGrassBuffers();
    DeleteTreeBillboardBuffers();
    VEK_DeleteShadowMap();
    ReleaseGameShadowCascades();
    DeleteFramebuffers();
    DeleteMenuFramebuffer();
    DeleteRenderTargetTextures();
}

bool StartGame(int argc, char** argv)
{
    gDevMode = ScanDeveloperMode(argc, argv) ? 1 : 0;

    if (!VEK_InitFrameTimer()) {
        FatalStartup(nullptr);  // no log yet
        return false;
    }
    VEK_GetElapsedSeconds();

    // Display modes, default settings and the default resolution.
    VEK_EnumDisplayModes(0, 0, 32, 60);
    SetDefaultSettings();
    InitDisplayModeTable();
    ApplyDefaultResolution();
    InitDisplayModeTable();

    InitUserFolders();  // also empties the log and sends stdout and stderr into it
    LoadSettings();
    InitDisplayModeTable();

    LoadLanguageList();
    if (!LoadLanguage()) {
        gLanguage = ReadDefaultLanguage();
        SaveLanguage();
    }

    // Splash window: the driver is asked for its capabilities while it shows.
    VEK_CreateGLWindow("Rotorfall", 600, 300, 32, VEK_WINDOW_BORDERLESS);
    WriteLogHeader();
    glewInit();
    VEK_CreateTextureCache();
    if (!CheckFboSupport()) {
        FatalStartup("FBO not supported");
        return false;
    }
    if (!glewIsSupported("GL_VERSION_2_0")) {
        FatalStartup("OpenGL 2.0 not supported");
        return false;
    }
    if (!glewIsSupported("GL_ARB_vertex_buffer_object")) {
        FatalStartup("VBO not supported");
        return false;
    }

    if (VEK_InitAudio())
        VEK_CreateSoundSources(24);
    else
        LogText("no sound support");
    LogText("sound initialized");

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    VEK_SwapGLBuffers();
    LoadSounds();

    VEK_DestroyTextureCache();
    VEK_FreeDisplayModes();
    VEK_KillGLWindow();

    // The game window, from the settings.
    VEK_EnumDisplayModes(0, 0, 32, 60);
    uint32_t flags = VEK_WINDOW_MULTISAMPLE | VEK_WINDOW_SHARED_CONTEXT;
    if (gWindowMode == 1) {
        flags |= VEK_WINDOW_FULLSCREEN;
    } else if (gWindowMode == 2) {
        gScreenWidth = VEK_GetDesktopWidth();
        gScreenHeight = VEK_GetDesktopHeight();
        flags |= VEK_WINDOW_BORDERLESS;
    }
    VEK_CreateGLWindow("Skyhaven", gScreenWidth, gScreenHeight, 32, flags);
    if (!VEK_WIN_HRC) {
        FatalStartup("Could not create the game window");
        return false;
    }
    FollowWindowSize();  // the picture follows the window the platform really made
    VEK_CreateTextureCache();
    InitGLState(gScreenWidth, gScreenHeight);
    LogText("Window created - parameters setup OK");

    LoadMenuTexts();
    LoadGlobalEvents();
    ResetMissionState();
    gGameLoopSeams.missionWind = [] { return gMission.windKey; };
    gGameLoopSeams.keepWalkerClear = KeepWalkerClearOfWater;
    gMissionDataSeams.scriptFont = [] { return gFontScript; };

    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        LogText((std::string("Error: ") + (const char*)glewGetErrorString(glewStatus)).c_str());
        FatalStartup(nullptr);
        return false;
    }
    LogText((std::string("Status: Using GLEW ") + (const char*)glewGetString(GLEW_VERSION) + "\n").c_str());
    gFboSupported = CheckFboSupport() ? 1 : 0;

    ClearAddonState();
    LoadAddonList();  // the aircraft issue picks the ninth aircraft when the list is long

    LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
    LoadPadInputNames(LocalizedPath("data/xb_input_name.ini").c_str());

    InstallShaderMessageLog();
    LoadAllShaders();
    LogText("shaders loaded");

    // Model options: buffers and vertex arrays, draw hooks always called, no silhouettes.
    VEK_InitModelSettings(1);
    VEK_SetAlwaysCallDrawHooks(1);
    VEK_SetSilhouetteData(0);
    VEK_SetSilhouetteCache(1);

    if (!CreatePhysicsWorld()) {
        FatalStartup("physic error");
        return false;
    }
    ResetRecordsForPhysicsWorld();
    AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
    InstallVehicleDefLoaders();
    LogText("physic initialized");

    InitInputBindings();
    VEK_DetectAnisotropy();
    VEK_SetImageInvertAlpha(true);
    // On a software rasterizer anisotropic filtering of the terrain's tiled
    // layers costs seconds a frame; it stays off there.
    if (gAnisotropicFiltering && IsSoftwareRenderer())
        LogText("anisotropic filtering off: software renderer");
    else if (gAnisotropicFiltering)
        VEK_SetAnisotropy(4);
    // A software rasterizer decodes DXT blocks at every texel fetch; decoded
    // once at load the same texels cost a third less on the textured surfaces.
    VEK_SetDecodeCompressedTextures(IsSoftwareRenderer() && !getenv("VEK_KEEP_DXT"));
    LogText("texture manager created");
    srand((unsigned)time(nullptr));

    // 2D state for loading: the fonts measure their glyphs by drawing them
    // textured and blended and reading the alpha back.
    Set2DProjection();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    LoadLanguageFonts();

    // The loading screen runs on its worker while the fixed assets load; the
    // world issues add their vertex buffers between these two calls.
    PlayIntroAndShowLoading();
    LogText("start loading");
    LoadGraphicsAndModels();
    StopLoadingScreen();
    LogText("main loading done");

    StartWorldRendering();
    TakeFrameImages();
    // The building passes draw through the game's per-group model draws.
    gBuildingModelDraws = BuildingModelDraws{DrawModelShaded, DrawModelShadedB, DrawModelShadedC, DrawModelShadedD};
    return true;
}

void ShutdownGame()
{
    LogText("Shutdown");
    ShutdownInput();
    FreePadInputNames();
    FreeFonts();
    StopWorldRendering();
    FreeAllShaders();
    for (VEK_Sound& s : gSoundEffects)
        VEK_FreeSound(&s);
    for (VEK_Sound& s : gMusic)
        VEK_FreeSound(&s);
    VEK_ShutdownAudio();
    ClearTreeBodies();
    FreeTreeGrid();
    ReleaseSceneObjects();
    VEK_DestroyPhysicsWorld();
    VEK_DestroyTextureCache();
    VEK_KillGLWindow();
    // SDL itself is left to the process exit: unloading the GL driver here
    // only turns the driver's own bookkeeping into anonymous leak reports.
}
