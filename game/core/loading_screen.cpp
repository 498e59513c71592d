/*
 * Draws the loading screen on a worker thread that holds the second, shared GL context, and also
 * keeps the add-on aircraft list and the map-building load steps. The game thread sets
 * gLoadingProgress and gLoadingProgressTotal, plus a status line under a mutex, and each pass
 * eases gLoadingBarFill toward progress/total. StartLoadingScreen installs the context hooks,
 * finishes GL work and starts DrawLoadingScreen. StopLoadingScreen sets request to 1, which makes
 * the worker draw one last pass without spinner or bar, set stop and return before the thread is
 * stopped and deleted.
 */
#include "loading_screen.h"

#include "game_hooks.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "frame_timer.h"
#include "log.h"
#include "model_lists.h"
#include "profile.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "settings.h"
#include "start_textures.h"
#include "vek_textfile.h"
#include "vek_texture.h"
#include "vek_thread.h"
#include "vek_tokenizer.h"
#include "vek_utils.h"
#include "vek_shared_context.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "dev_mode.h"

// Non-null while the screen runs, and StartLoadingScreen does nothing while it is set.
VEK_Thread* gLoadingThread = nullptr;
std::atomic<double> gLoadingProgress{0.0};
// The bar's target is progress/total, so with the default total of 5, a progress of 2 aims at 0.4.
std::atomic<double> gLoadingProgressTotal{5.0};
// Kept across passes so the eased fill carries from one pass to the next.
std::atomic<double> gLoadingBarFill{0.0};
std::atomic<float> gLoadingSpinnerAngle{0.0f};
// Counts every finished pass, the final one included.
std::atomic<uint32_t> gLoadingScreenPasses{0};

static std::mutex sStatusLock;
static std::string sStatusText;

void SetLoadingStatusText(const char* text)
{
    std::lock_guard<std::mutex> lock(sStatusLock);
    // Clipped to 127 characters, and null clears the text; the lock is needed because the worker
    // reads the text while the game thread writes it.
    sStatusText = text ? std::string(text).substr(0, 127) : std::string();
}

std::string GetLoadingStatusText()
{
    std::lock_guard<std::mutex> lock(sStatusLock);
    return sStatusText;
}

// The worker reads texture slots that the game thread fills while it runs.
static uint32_t SlotTexture(int32_t index) { return __atomic_load_n(&gTextureIds[index], __ATOMIC_ACQUIRE); }

// QUAD_KEEP_TEXTURE leaves the current binding alone. Corners go (x0,y0), (x1,y0), (x1,y1),
// (x0,y1), so passing y0 greater than y1, as the callers do with h and 0, flips the quad
// vertically.
void DrawLoadingQuad(uint32_t texture, float u0, float u1, float v0, float v1, float x0, float x1, float y0,
                     float y1)
{
    if (texture != QUAD_KEEP_TEXTURE)
        glBindTexture(GL_TEXTURE_2D, texture);
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float coords[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    DrawCornersFromArrays(GL_QUADS, corners, coords);
}

// The client arrays are switched on only around glDrawArrays, which uses the caller's arrays
// before returning.
void DrawCornersFromArrays(uint32_t mode, const float corners[8], const float coords[8])
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays((GLenum)mode, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void PushLoadingState(int32_t width, int32_t height)
{
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    Begin2D((float)width, (float)height);
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilter(GL_LINEAR);
    // The fonts measure their glyphs by drawing them textured and blended
    // and reading the alpha back.
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
}

// First call stores the target, so it counts as stalled and creeps. Example with progress 2, total
// 5, fill 0.1 and f 1 on a changed target: target is 0.4 and fill becomes min(0.4, 0.1 + 0.05 *
// 0.3), which is 0.115. The creep can push fill above the target, and the result never exceeds 1;
// a total of 0 gives a target of 0.
double StepLoadingBar(LoadingBarState* state, double progress, double total, double fill, float f)
{
    const double target = total != 0 ? progress / total : 0.0;
    if (!state->haveTarget) {
        state->haveTarget = true;
        state->lastTarget = target;
    }
    if (target == state->lastTarget)
        fill += 0.00025 * f;  // a stalled load still shows movement
    else
        state->lastTarget = target;
    if (target > fill)
        fill = std::min(target, fill + 0.05 * (target - fill) * f);
    return std::min(fill, 1.0);
}

void DrawLoadingScreenPass(int32_t W, int32_t H, float f, bool stopping, float s[4], LoadingBarState* bar)
{
    const float w = (float)W, h = (float)H;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    const uint32_t atlas = SlotTexture(0);
    DrawLoadingQuad(atlas, 0, 0.748f, 0.5f, 0.75f, 0, w, h, 0);
    // Each layer is 2w wide with u running 0..2 from x = (s-1)w, so the offset scrolls it; with s
    // = 0.25 and w = 800 it spans -600 to 1000.
    DrawLoadingQuad(atlas, 0, 2, 0, 0.18f, (s[0] - 1) * w, (s[0] + 1) * w, h, 0.35f * h);
    DrawLoadingQuad(atlas, 0, 2, 0.25f, 0.5f, (s[1] - 1) * w, (s[1] + 1) * w, h, 0);
    DrawLoadingQuad(atlas, 0, 2, 0.75f, 1, (s[2] - 1) * w, (s[2] + 1) * w, h, 0);
    DrawLoadingQuad(atlas, 0, 2, 0.18f, 0.25f, (s[3] - 1) * w, (s[3] + 1) * w, 0.35f * h, 0);
    DrawLoadingQuad(SlotTexture(3), 0, 1, 0, 1, 0.1f * w, 0.9f * w, 0.85f * h, 0.5f * h);
    DrawLoadingQuad(atlas, 0.75f, 1, 0.51f, 0.74f, 0, w, h, 0);
    // Per-layer speeds scale with f, and each offset wraps by subtracting 1 once it passes 1, so
    // it stays in 0..1.
    const float speeds[4] = {0.0005f, 0.00025f, 0.0001f, 0.000325f};
    for (int i = 0; i < 4; ++i) {
        s[i] += speeds[i] * f;
        if (s[i] > 1)
            s[i] -= 1;
    }
    // The stopping pass leaves out the spinner and bar, so the last frame shown is static.
    if (!stopping) {
        glPushMatrix();
        glTranslatef(0.5f * w, 0.35f * h, 0);
        glRotatef(gLoadingSpinnerAngle.load(), 0, 0, 1);
        DrawLoadingQuad(SlotTexture(4), 0, 1, 0, 1, -0.1f * h, 0.1f * h, -0.1f * h, 0.1f * h);
        glPopMatrix();
        gLoadingSpinnerAngle = gLoadingSpinnerAngle.load() - 5 * f;

        const double progress = gLoadingProgress.load();
        // The bar appears only once some progress has been reported.
        if (progress > 0) {
            glPushMatrix();
            glTranslatef(0.5f * w, 0.15f * h, 0);
            DrawLoadingQuad(SlotTexture(34), 0, 1, 0, 1, -0.2f * h, 0.2f * h, 0.025f * h, -0.025f * h);
            const double fill =
                StepLoadingBar(bar, progress, gLoadingProgressTotal.load(), gLoadingBarFill.load(), f);
            gLoadingBarFill = fill;
            // u and v are each a single value, so the fill samples one point of the texture that
            // moves with the fill, and its width grows by 0.378h * fill from -0.19h.
            DrawLoadingQuad(SlotTexture(38), 0.5f, 0.5f, (float)fill, (float)fill, -0.19f * h,
                            -0.19f * h + 0.378f * h * (float)fill, 0.01575f * h, -0.0155f * h);
            glPopMatrix();
        }
    }
    // The status line is drawn only in developer mode and only when it is not empty.
    if (gDevMode) {
        const std::string status = GetLoadingStatusText();
        if (!status.empty())
            PrintText((int32_t)(0.5f * w), (int32_t)(0.05f * h), status.c_str(), 0, 0.5f);
    }
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    gLoadingScreenPasses.fetch_add(1);
}

// Sets a screen-sized orthographic projection once, then draws passes until stop is set; f scales
// each pass's motion and is clamped to 0.01..60.
void DrawLoadingScreen(VEK_Thread* thread)
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gScreenWidth, 0, gScreenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float scroll[4] = {0, 0, 0, 0};
    LoadingBarState bar;
    while (!thread->stop.load()) {
        const float f = ClampFloat(60.0f / VEK_StepFrameTimer(), 0.01f, 60.0f);
        const bool stopping = thread->request.load() != 0;
        DrawLoadingScreenPass(gScreenWidth, gScreenHeight, f, stopping, scroll, &bar);
        VEK_SwapGLBuffers();
        // glFinish makes sure the final frame is done before stop is set and the thread leaves.
        if (stopping) {
            glFinish();
            thread->stop = 1;
            return;
        }
        // Sleeps between passes (StartLoadingScreen sets 10 ms) and checks stop again after
        // waking.
        const uint32_t ms = thread->sleepMs.load();
        if (ms) {
            VEK_SleepMs(ms);
            if (thread->stop.load())
                return;
        }
    }
}

// The second context goes to one thread at a time (the shader bank's helper
// takes it the same way).
static bool TakeSharedContext()
{
    // Needs the window, the second context and the engine's lock on that context; if making the
    // context current fails, the lock is handed back.
    if (!VEK_WIN_HWND || !VEK_WIN_HRC2 || !VEK_TryTakeSharedContext())
        return false;
    if (SDL_GL_MakeCurrent(VEK_WIN_HWND, VEK_WIN_HRC2) != 0) {
        VEK_ReleaseSharedContext();
        return false;
    }
    return true;
}

static void ReleaseSharedContext()
{
    // The context is unbound before the lock goes, so the next holder can make it current.
    SDL_GL_MakeCurrent(VEK_WIN_HWND, nullptr);
    VEK_ReleaseSharedContext();
}

void InstallSharedContextHooks() { VEK_SetThreadContextHooks({TakeSharedContext, ReleaseSharedContext}); }

void StartLoadingScreen()
{
    if (gLoadingThread)
        return;
    InstallSharedContextHooks();
    // Everything the game thread made so far must be visible to the second context.
    glFinish();
    VEK_Thread* thread = new VEK_Thread;
    gLoadingThread = thread;
    VEK_StartThread(thread, DrawLoadingScreen, VEK_THREAD_SHARED_CONTEXT);
    VEK_SetThreadSleep(thread, 10);
    // request is cleared before the job starts, so the first passes are not taken as the final
    // one.
    thread->request = 0;
    VEK_RequestThreadJob(thread);
}

void StopLoadingScreen()
{
    VEK_Thread* thread = gLoadingThread;
    if (!thread)
        return;
    // Asks for the final pass and waits up to 5000 ms for the job; with no thread running it
    // returns at once.
    thread->request = 1;
    VEK_WaitForThreadJob(thread, 5000);
    glFinish();
    VEK_StopThread(thread);  // waits for the last pass; nothing is killed
    delete thread;
    gLoadingThread = nullptr;
}

// ---- Add-on list ----------------------------------------------------------------

std::vector<std::string> gAddonFolders;
// Mirrors gAddonFolders.size(), and ParseAddonLine adds no entry once it reaches 100.
int32_t gAddonFolderCount = 0;
// 1 only when the list file was read and the table holds at least one folder.
uint8_t gAddonPresent = 0;

// The aircraft code owns its folder index and mode; the list resets them.
static void ResetAircraftIndex() { CallFrameSeam(gResetAircraftIndexHook); }
static void ResetAircraftChoice() { CallFrameSeam(gResetAircraftChoiceHook); }

void ClearAddonState()
{
    gAddonPresent = 0;
    ResetAircraftChoice();
    // The count is the table's size: the names go with it, or a second list
    // would come after the first.
    gAddonFolders.clear();
    gAddonFolderCount = 0;
}

// Stores only from a line whose first token is "#plane" (any case) and that has a second token;
// "#PLANE alpha x" stores "alpha". The tokens are freed on every path, and the result is true only
// when something was stored.
bool ParseAddonLine(const char* line, int32_t length)
{
    if (!line || length < 2)
        return false;
    char** tokens = nullptr;
    const int32_t count = VEK_TokenizeLine(line, &tokens);
    bool stored = false;
    if (count >= 2 && strcasecmp(tokens[0], "#plane") == 0 && gAddonFolderCount < 100) {
        gAddonFolders.push_back(tokens[1]);
        gAddonFolderCount = (int32_t)gAddonFolders.size();
        stored = true;
    }
    for (int32_t i = 0; i < count; ++i)
        free(tokens[i]);
    free(tokens);
    return stored;
}

// Returns 1 whenever the file opened, even if no line matched. A missing file is silent, while any
// other open failure is logged.
int32_t ReadAddonFile(const char* path)
{
    FILE* file = VEK_OpenTextFile(path, "r");
    if (!file) {
        // No list is no add-on; a list that is there and unreadable is said.
        if (errno != ENOENT)
            LogFileFault(path, OpenFaultText(errno, path) + ", no add-on aircraft");
        return 0;
    }
    std::string line;
    while (ReadModelListLine(file, line))
        ParseAddonLine(line.c_str(), (int32_t)line.size());
    fclose(file);
    return 1;
}

void LoadAddonList()
{
    // New folders are added after whatever gAddonFolders already holds, so the present flag counts
    // earlier entries as well.
    if (!ReadAddonFile("data/dlc1.txt")) {
        gAddonPresent = 0;
        return;
    }
    gAddonPresent = gAddonFolderCount > 0 ? 1 : 0;
}

void FreeAddonFolders()
{
    gAddonFolders.clear();
    gAddonFolderCount = 0;
    ResetAircraftIndex();
}

// Does the same as FreeAddonFolders, then also resets the aircraft choice and clears the present
// flag.
void FreeAddonList()
{
    FreeAddonFolders();
    ResetAircraftChoice();
    gAddonPresent = 0;
}

// ---- Map buildings ----------------------------------------------------------------

uint8_t gMapLoaded = 1;

// The forced-extension texture option is on only for this load. Buildings reload when the level
// changed or gMapLoaded is set; since it starts at 1, the first call always loads, and
// ClearMapLoadedFlag lets a repeat of the same level skip.
void LoadMapBuildings()
{
    VEK_EnableTextureOption(VEK_TEXOPT_FORCED_EXT);
    LoadMapTextures();
    LogText("terrain textures loaded");
    RefreshLoadingScreen();
    LogText("terain stuff done");
    if (gLoadedLevel != gCurrentLevel || gMapLoaded) {
        LogText("loading map buildings");
        LoadModelList("data/model.txt", 0);
        LogText("map buildings loaded");
        SkipToLoadedBuildingModel();
        LogText("editor stuff generated");
    }
    VEK_DisableTextureOption(VEK_TEXOPT_FORCED_EXT);
}

void ClearMapLoadedFlag() { gMapLoaded = 0; }

void DrawMapMeshes()
{
    // Loads the textures of building models 100 and 101, which FreeMapMeshes deletes.
    VEK_LoadModelTextures(&gBuildingModels[100]);
    VEK_LoadModelTextures(&gBuildingModels[101]);
}

void FreeMapMeshes()
{
    VEK_DeleteModelTextures(&gBuildingModels[100]);
    VEK_DeleteModelTextures(&gBuildingModels[101]);
}
