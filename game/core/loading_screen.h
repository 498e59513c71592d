#pragma once
// The loading screen: drawn by a worker thread through the window's second
// context while the game thread loads and only pumps events. The progress
// values are atomics and the status text sits behind a mutex, so the game
// thread writes them while the worker reads them.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct VEK_Thread;

extern VEK_Thread* gLoadingThread;
extern std::atomic<double> gLoadingProgress;       // loading steps done
extern std::atomic<double> gLoadingProgressTotal;  // steps that fill the bar (5 at start)
extern std::atomic<double> gLoadingBarFill;        // the bar's shown fill, 0..1
extern std::atomic<float> gLoadingSpinnerAngle;    // degrees, kept between screens
extern std::atomic<uint32_t> gLoadingScreenPasses; // passes drawn since the program started

void SetLoadingStatusText(const char* text);
std::string GetLoadingStatusText();

// The 2D state of the loading phase, in which the fonts load and the films
// play: a pixel projection of width x height (y up, both matrices pushed
// until the map description is in), front faces culled, blending and the
// alpha test on.
void PushLoadingState(int32_t width, int32_t height);

// The bar's state between passes.
struct LoadingBarState {
    bool haveTarget = false;
    double lastTarget = 0;
};
// One step of the bar's fill toward progress / total (frame factor f).
double StepLoadingBar(LoadingBarState* state, double progress, double total, double fill, float f);

// Draws one pass into the current context (no swap): the scrolling backdrop,
// the logo and, unless stopping, the spinner and the bar. scroll holds the
// four layer offsets and is advanced.
void DrawLoadingScreenPass(int32_t width, int32_t height, float frameFactor, bool stopping, float scroll[4],
                           LoadingBarState* bar);

void StartLoadingScreen();
void StopLoadingScreen();
void DrawLoadingScreen(VEK_Thread* thread);
// DrawTexturedQuad2D without touching the vertex-buffer binding.
void DrawLoadingQuad(uint32_t texture, float u0, float u1, float v0, float v1, float x0, float x1, float y0,
                     float y1);
// Four corners and their texture coordinates from client arrays, drawn as
// mode (GL_QUADS, GL_TRIANGLE_STRIP) with the texture bound now.
void DrawCornersFromArrays(uint32_t mode, const float corners[8], const float coords[8]);

// The second context's hooks for worker threads (installed by StartLoadingScreen).
void InstallSharedContextHooks();

// "data/dlc1.txt": the add-on aircraft folders.
extern std::vector<std::string> gAddonFolders;  // at most 100
extern int32_t gAddonFolderCount;
extern uint8_t gAddonPresent;
bool ParseAddonLine(const char* line, int32_t length);
void LoadAddonList();
int32_t ReadAddonFile(const char* path);
void FreeAddonList();
// Only the folder names (and the aircraft index); the present flag stays.
void FreeAddonFolders();
void ClearAddonState();

// The level-load step that loads the map textures and, for a new map, the
// map's model list.
extern uint8_t gMapLoaded;  // with gLoadedLevel (settings) and gCurrentLevel (profile)
void LoadMapBuildings();
void ClearMapLoadedFlag();
void DrawMapMeshes();
void FreeMapMeshes();
