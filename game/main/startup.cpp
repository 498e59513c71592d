// Start-up: from the settings through the splash and the game window to the
// loaded assets, the render targets and the world's buffers; and shutdown.
#include "startup.h"

#include "game_clock.h"
#include "game_frame.h"
#include "mission_run.h"
#include "game_keys.h"
#include "save_states.h"
#include "preflight_room.h"
#include "aircraft_def.h"
#include "mission_actors.h"
#include "aircraft_flight.h"
#include "asset_lists.h"
#include "atmosphere.h"
#include "bitmap_font.h"
#include "dev_mode.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "island_draw_start.h"
#include "building_draw.h"
#include "buildings.h"
#include "flares.h"
#include "map_description.h"
#include "map_editor.h"
#include "profiler.h"
#include "quad_draw.h"
#include "vehicle_def.h"
#include "model_draw.h"
#include "language.h"
#include "loading_screen.h"
#include "localisation.h"
#include "physics_start.h"
#include "post_processing.h"
#include "log.h"
#include "profile.h"
#include "render_state.h"
#include "shadow_map.h"
#include "screen_textures.h"
#include "screen_size.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "frame_seams.h"
#include "game_loop.h"
#include "light_points.h"
#include "game_hooks.h"
#include "frame_renderer.h"
#include "shader_bank.h"
#include "sound_list.h"
#include "text_tables.h"
#include "vek_glutil.h"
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
#include "game_texts.h"
#include "game_loop.h"
#include "mission_seams.h"
#include "player_on_foot.h"
#include "respawn.h"
#include "scene_release.h"
#include "wind.h"
#include "world_effects.h"
#include "vek_utils.h"
#include "vek_window.h"
#include "terrain_fires.h"
#include "test_panel.h"
#include "day_lighting.h"
#include "trees.h"
#include "vegetation.h"
#include "actor_record.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "car_def.h"
#include "car_instance.h"

#include <GL/glew.h>
#include <SDL.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

uint8_t gQuit = 0;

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

StartupSeams gStartupSeams = {};

static void CallStartupSeam(void (*seam)())
{
    if (seam)
        seam();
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
    gDaylightLevelHook = [] { return gDaylightLevel; };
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
    DeleteHalfSizeTarget();
    DeleteMenuFramebuffer();
    DeleteRenderTargetTextures();
}

// ---- Start-up steps ------------------------------------------------------------

// The splash picture, drawn once in the 600 x 300 splash window while the
// sounds load; its texture is deleted at the teardown.
static uint32_t ShowSplashPicture()
{
    VEK_SetImageInvertAlpha(true);
    glShadeModel(GL_SMOOTH);
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    const uint32_t logo = VEK_LoadTexture("gfx/logo/smallscreen.png");
    glViewport(0, 0, 600, 320);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1.875, 0.01, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearColor(0, 0, 0, 1);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glAlphaFunc(GL_GREATER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    Begin2D(600, 320);
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawTexturedQuad2D(logo, 0, 1, 1, 0, 0, 600, 0, 320);
    VEK_SwapGLBuffers();
    return logo;
}

static void PopLoadingState()
{
    End2D();
    glEnable(GL_DEPTH_TEST);
}

// The menu's helicopter and the remembered choices; then the profile screen
// and the menu decide whether the game starts or the player quits.
static void RunFrontEnd()
{
    CallStartupSeam(gStartupSeams.clearMenuMusicFlag);
    CallStartupSeam(gStartupSeams.setupCredits);
    LoadMenuHelicopter(0, 1);
    CallStartupSeam(gStartupSeams.rememberMenuHelicopters);
    if (gStartupSeams.runProfileScreen && gStartupSeams.runProfileScreen() == 10)
        gQuit = 1;
    else if (gStartupSeams.runMenu)
        gQuit = gStartupSeams.runMenu(0);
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
    CreateTestPanel();

    LoadLanguageList();
    if (!LoadLanguage()) {
        gLanguage = ReadDefaultLanguage();
        SaveLanguage();
    }

    // ---- Splash window: the driver is asked for its capabilities while it shows.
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

    const uint32_t splash = ShowSplashPicture();
    LoadSounds();

    VEK_DeleteTexture(splash);
    VEK_DestroyTextureCache();
    VEK_FreeDisplayModes();
    VEK_KillGLWindow();

    // ---- The game window, from the settings.
    VEK_EnumDisplayModes(0, 0, 32, 60);
    const uint32_t flags = VEK_WINDOW_MULTISAMPLE | VEK_WINDOW_SHARED_CONTEXT | GameWindowModeFlags();
    VEK_CreateGLWindow("Skyhaven", gScreenWidth, gScreenHeight, 32, flags);
    if (!VEK_WIN_HRC) {
        FatalStartup("Could not create the game window");
        return false;
    }
    FollowWindowSize();  // the picture follows the window the platform really made
    VEK_CreateTextureCache();
    InitGLState(gScreenWidth, gScreenHeight);
    LogText("Window created - parameters setup OK");

    // ---- Texts.
    LoadMenuTexts();
    LoadGameTexts();
    LoadTutorialTexts();
    LoadGlobalEvents();
    ClearTextTables();
    gGameLoopSeams.missionWind = [] { return gMission.windKey; };
    gGameLoopSeams.keepWalkerClear = KeepWalkerClearOfWater;
    gMissionDataSeams.scriptFont = [] { return gFontScript; };
    // The mission start restarts the game clock at the system time.
    gMissionRunSeams.restartGameClock = [] {
        gPaused = 0;
        gPausedTotalMs = 0;
        gPauseStartMs = 0;
        gFrameTickMs = gGameLoopSeams.clockMs ? gGameLoopSeams.clockMs() : VEK_GetTimeMs();
        gGameTimeMs = gFrameTickMs;
    };
    // The free camera's pose F11 resumes, set by every mission start.
    gMissionRunSeams.resetFreeCameraLook = ResetFreeCameraLook;
    gMissionRunSeams.resetEditorCamera = PutFreeCameraAtCamera;
    // The mission load keeps the frame around the map picture's drawing in a
    // scratch target that every frame pass rewrites, so that no screen of the
    // menu or the room shows the copy.
    gMissionDataSeams.menuBackdropTexture = [] { return gScreenTexture6; };
    gGameFrameSeams.startMission = StartMission;  // the held restart
    gGameFrameSeams.handleSaveHotkeys = HandleSaveHotkeys;
    gGameFrameSeams.clearProgressCounters = ClearProgressCounters;
    gGameFrameSeams.reloadAircraft = [] { ReloadAircraft(&gAircraft); };
    gMissionActorSeams.updateAircraft = [] { UpdateAircraft(&gAircraft); };
    gGameFrameSeams.respawnPlayer = RespawnPlayer;  // the short restart tap
    gMissionActorSeams.saveRespawnPoint = SaveRespawnPoint;
    gMissionRunSeams.invalidateRespawn = [] { gRespawnSnapshot.valid = 0; };
    gAircraftMouseInputSeam = [](float out[2]) {
        out[0] = gAircraftMouseInput[0];
        out[1] = gAircraftMouseInput[1];
        return true;
    };

    // The game window's context was made current on this thread at creation;
    // asking again costs nothing and makes a lost binding show in the log.
    if (SDL_GL_MakeCurrent(VEK_WIN_HWND, VEK_WIN_HRC) != 0)
        LogText((std::string("Error: the game window's context is not current: ") + SDL_GetError()).c_str());
    // Without the window system's display only GLX's own extensions are
    // missing, and the game calls none of them (SDL swaps and sets the interval).
    bool displayUnreported = false;
    const GLenum glewStatus = VEK_LoadGlEntryPoints(&displayUnreported);
    if (displayUnreported)
        LogText("Status: the window system's display was not reported; the GL entry points are loaded");
    if (glewStatus != GLEW_OK) {
        LogText((std::string("Error: ") + (const char*)glewGetErrorString(glewStatus)).c_str());
        FatalStartup(nullptr);
        return false;
    }
    LogText((std::string("Status: Using GLEW ") + (const char*)glewGetString(GLEW_VERSION) + "\n").c_str());
    gFboSupported = CheckFboSupport() ? 1 : 0;
    if (!glewIsSupported("GL_VERSION_2_0")) {
        FatalStartup(nullptr);
        return false;
    }

    ClearAddonState();
    LoadAddonList();
    if (gAddonPresent && gAddonFolderCount > 8)
        gAircraftIndex = 8;

    LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
    LoadPadInputNames(LocalizedPath("data/xb_input_name.ini").c_str());

    InstallShaderMessageLog();
    LoadAllShaders();
    LogText("shaders loaded");
    if (!glewIsSupported("GL_ARB_vertex_buffer_object")) {
        FatalStartup("vbo not supported");
        return false;
    }

    // Model options: buffers and vertex arrays, draw hooks always called, no
    // silhouettes; textures named with their low-detail suffix and ".dds".
    // The physics world makes the renderer's quadric.
    VEK_InitModelSettings(1);
    VEK_SetAlwaysCallDrawHooks(1);
    VEK_SetSilhouetteData(0);
    VEK_SetSilhouetteCache(1);
    VEK_SetSilhouetteBuffers(1);
    VEK_SetTextureNameSuffix("_low");
    VEK_SetTextureExtension(".dds");

    if (!CreatePhysicsWorld()) {
        FatalStartup("physic error");
        return false;
    }
    ResetRecordsForPhysicsWorld();
    AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
    AllocCarInstances(CAR_INSTANCE_CAPACITY);
    AllocShipInstances(SHIP_INSTANCE_CAPACITY);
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
    VEK_ShowMouseCursor(false);
    VEK_SetMouseClamp(true);
    srand((unsigned)time(nullptr));

    // ---- Loading: fonts, films, the loading screen and the fixed assets.
    PushLoadingState(gScreenWidth, gScreenHeight);
    LoadLanguageFonts();
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    for (BuildingBodySlot& slot : gBuildingBodies)
        slot.body = nullptr;

    InitProfilerClock();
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

    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    ReadMapDescription();
    ResetMapEditorSelection();
    PopLoadingState();
    ResetMissionState();

    // ---- The front end, then the flight sounds and the flare groups in every case.
    RunFrontEnd();
    PrepareFlightSounds(gQuit == 0);
    ApplyFlareGroupPresets(gTextureIds[46]);
    if (gQuit) {
        QuitGame();
        return false;
    }
    return true;
}

void QuitGame()
{
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        VEK_SwapGLBuffers();
    }
    ShutdownGame();
}

void ShutdownGame()
{
    LogText("Shutdown");
    ShutdownInput();
    FreeAddonList();
    FreePadInputNames();
    FreeMissionTexts();
    FreeFonts();
    StopWorldRendering();
    FreeAllShaders();
    for (VEK_Sound& s : gSoundEffects)
        VEK_FreeSound(&s);
    for (VEK_Sound& s : gMusic)
        VEK_FreeSound(&s);
    ClearTreeBodies();
    FreeTreeGrid();
    ReleaseSceneObjects();
    VEK_ShutdownAudio();
    VEK_DestroyTextureCache();
    VEK_KillGLWindow();
    // SDL itself is left to the process exit: unloading the GL driver here
    // only turns the driver's own bookkeeping into anonymous leak reports.
    VEK_Exit(0);
}
