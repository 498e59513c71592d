#pragma once
// The pre-flight room: a small lit crew room seen from one standpoint, in
// which the player looks round with the mouse. Five objects are hot spots;
// the one centred in the view glows and shows its caption, and a click or
// Enter activates it (the monitor's mission page, the television's weather
// page, the statistics board, the free flight, the tablet back to the menu).
// The state steps below are pure over injected input so that tests drive
// them; RunPreflightScreen is the blocking loop that feeds them from the
// window, and DrawPreflightFrame (preflight_render.cpp) draws one frame.
#include <cstdint>

#include "vek_math.h"

// Results of RunPreflightScreen.
enum {
    PREFLIGHT_BACK = 0,
    PREFLIGHT_MISSION = 1,
    PREFLIGHT_FREE_FLIGHT = 3,
    PREFLIGHT_STAY = -1,  // a frame's input step: the room goes on
};

// The hot spots in their fixed order: highlight priority and caption order.
enum {
    SPOT_MONITOR = 0,
    SPOT_TELEVISION,
    SPOT_TABLET,
    SPOT_FREE_FLIGHT,
    SPOT_STATISTICS,
    SPOT_COUNT,
};

struct PreflightSpotDef {
    float anchor[3];
    int32_t caption;     // menu text
    int32_t menuModel;   // the highlight model's slot in gMenuModels
};
extern const PreflightSpotDef kPreflightSpots[SPOT_COUNT];

extern uint8_t gPreflightEscLatch;   // shared with every screen that reads Esc
extern int32_t gFreeFlightWeather;   // the weather icon 0..7 (7 the night icon)
extern float gChosenTimeOfDay[2];    // the day-time pair chosen for a free flight
extern float gWeatherIconPhase;      // 0..6.2831, kept between runs
extern float gPreflightGlowPhase;    // the highlight's pulse, kept between runs

// The free-flight tutorial starts again: its look accumulator back to 0.
void ClearProgressCounters();
// The world's shadow casters and quality back in place of the room's.
void RestoreWorldShadows();
// The textures of the room models (building models 100 and 101) exist only
// while the room runs: DrawMapMeshes loads them, FreeMapMeshes deletes them.

// The fixed standpoint and the look angles (degrees).
struct PreflightCamera {
    float position[3];
    float yaw, pitch;
};
// The room's camera while it runs (set on every entry).
extern PreflightCamera gPreflightCamera;
void ResetPreflightCamera(PreflightCamera* camera);
// One frame of mouse look: 0.06 degrees a pixel, yaw wrapped into 0..360,
// pitch stopped at -70..70.
void StepPreflightLook(PreflightCamera* camera, int32_t dx, int32_t dy);
// The room's modelview: pitch about x, yaw about y, minus the position.
VEK_Matrix PreflightViewMatrix(const PreflightCamera& camera);
// The view the shadow cascades are fitted to.
VEK_Matrix PreflightCascadeViewMatrix(const PreflightCamera& camera);

// The rank after one visit: at most one step, by the first threshold passed.
int32_t PromotedPilotRank(int32_t rank, int32_t careerPoints);

// One spot this frame: whether it is looked at, and its truncated window
// position (y up).
struct PreflightSpotView {
    bool lookedAt;
    int32_t x, y;
};
// Whether an anchor that projected to the truncated window point (x, y) of
// a w x h view is looked at from the camera: inside the centre box and not
// behind the viewer.
bool IsSpotLookedAt(const PreflightCamera& camera, const float anchor[3], int32_t x, int32_t y, int32_t w, int32_t h);
// Projects every anchor and the sun point with the given matrices and
// viewport (as read back from GL) and tests them.
void TestPreflightSpots(const PreflightCamera& camera, const double modelview[16], const double projection[16],
                        const int32_t viewport[4], PreflightSpotView spots[SPOT_COUNT], int32_t sun[2]);
// This frame's record of the room while it runs.
extern PreflightSpotView gPreflightSpots[SPOT_COUNT];
// The first looked-at spot in table order, -1 for none.
int32_t HighlightedSpot(const PreflightSpotView spots[SPOT_COUNT]);

// The held state of the keys the room reads.
struct PreflightInput {
    bool escDown = false, enterDown = false, mouseDown = false;
};
// The room's own flags: set on entry, the two pages queued by the input step.
struct PreflightFlags {
    uint8_t clickLatch;
    uint8_t firstFrame;
    uint8_t weatherPageQueued;
    uint8_t statsPageQueued;
};
// The input step after the swap: PREFLIGHT_STAY, or the result to leave
// with. The monitor runs the mission page through its seam.
int32_t StepPreflightInput(PreflightFlags* flags, const PreflightInput& input,
                           const PreflightSpotView spots[SPOT_COUNT]);
// Runs the queued pages (weather first, then statistics) and clears their flags.
void RunQueuedPreflightPages(PreflightFlags* flags);

// Entry steps without GL: the camera, the free-flight mode cleared, the rank
// promotion (after the statistics were saved) and the room's flags.
void EnterPreflightState(PreflightCamera* camera, PreflightFlags* flags);
// Leaving with a result: the world's shadows back, the room textures freed,
// and for a free flight its set-up (time of day, mode, tutorial, events,
// wind, aircraft).
int32_t LeavePreflight(int32_t result);

// The pages the room opens. Each is null until the pages exist; a null page
// returns at once (the data sheet reports no start).
struct PreflightPageSeams {
    bool (*drawHeliDataSheet)(bool interactive);
    void (*runTimeWeatherPage)();
    void (*drawStatsScreen)();
    void (*drawTvPicture)(bool bright, bool firstOverlay);
};
extern PreflightPageSeams gPreflightPageSeams;

// One drawn frame of the room, up to the captions (no swap).
void DrawPreflightFrame(const PreflightCamera& camera, PreflightSpotView spots[SPOT_COUNT], bool firstFrame,
                        int32_t dx, int32_t dy);
// The cascades' caster callback while the room runs: the caster model 102.
void DrawPreflightShadowCasters(int32_t cascade);
// The clock's hands in degrees about x: hour, minute, second.
void ClockHandAngles(int32_t hours, int32_t minutes, int32_t seconds, float angles[3]);
// The room's cascade set-up on entry.
void SetPreflightShadowCascades();

// The blocking screen: 0 back to the menu, 1 the mission flight, 3 a free flight.
int32_t RunPreflightScreen();
