#pragma once
// What the frame draws and steps after its post-processing: the mission's
// proximity hints, the HUD message history, the key help, the clock with the
// HUD and the flight statistics, the time of day, the world events, the
// vehicle hint, the mission overlay, the end of the opening camera, the
// shadow-cascade view, free flight's hint to the walking pilot and its
// restart prompt.
#include <cstdint>

class btRigidBody;

// The line of "texts.gam" that tells the walking pilot of a free flight the
// keys to the helicopter (two %s: walk forward, use).
enum { GAME_TEXT_WALK_TO_HELICOPTER = 25 };

extern int32_t gLastClockSecond;        // the clock's seconds drawn last frame
extern float gLastFlightPosition[2];    // x, z of the flying body at the last statistics step
extern uint8_t gShowKeyHelp;            // flipped by the key-help action
extern uint8_t gShowShadowMaps;     // numpad 0 in the game frame step
extern float gRestartPromptTimer;       // 300 while free flight's restart prompt shows
extern float gIntroCameraTimer;         // 1500 when the opening camera starts
extern uint8_t gIntroVoiceStarted;

// The cockpit clock from the time-of-day angle: hours = (184.5 - angle) x 24
// / 6.2831, less 24 when above 24.
struct DayClock {
    int32_t h, m, s;
};
DayClock ClockFromDayAngle(double angle);

// One line of the message history: alpha and y in pixels for line i (0 the
// newest) with visibility timer t and slide offset o, in a window height h.
struct HudHistoryLine {
    float alpha;
    int32_t y;
};
int32_t HudHistoryLineCount(float offset);  // 9 while sliding, else 8
HudHistoryLine HudHistoryLineAt(int32_t i, float visibility, float offset, int32_t height);

// One flying frame of the statistics: a new clock second adds a flight
// second; the ground distance from the last position, x 0.1, adds to the
// distance flown (shown x 0.01 as km, so one unit is a metre).
void StepFlightStatistics(int32_t clockSecond, float x, float z);

// What the running part offers the proximity hint.
struct ProximityHintInput {
    int32_t type;               // the part's type
    uint8_t searchPoint;        // the part has a search point
    uint8_t firstTargetPeople;  // its first target has options and actors
    uint8_t rescued;            // the part's rescue byte
};
// The game text to post when the helicopter is near the part's point, -1 for none.
int32_t ProximityHintText(const ProximityHintInput& in);

// The frame renderer's "ending stuff" section.
void RunScreenTextsAndGameSteps();

// Calls into parts that are not built yet; each does nothing (queries answer
// "no") until its owner installs a function.
struct ScreenTextSeams {
    const char* (*gameText)(int32_t index);  // a texts.gam line; null for none
    // The running part's hint input and its target point (x, z); false
    // without a running mission part.
    bool (*proximityHint)(ProximityHintInput* in, float point[2]);
    void (*drawDirectionIndicators)();
    void (*drawPointTimeProgress)();
    void (*drawMissionTimeLeft)();  // under the top clock while a time limit runs
    void (*drawMissionClock)(float heading, int32_t h, int32_t m, int32_t s);
    void (*drawHud)(uint8_t cockpit, int32_t h, int32_t m, int32_t s);
    void (*drawMapView)(int32_t mode);
    void (*updateEvents)();
    void (*drawMissionText)(const char* text, float timer, int32_t flags);
    void (*updateMissionOverlay)();
    float* (*vehicleHintTimer)();  // the mission block's timer; null for none
    void (*restartMissionVoice)();  // at 0.5 x the sound volume, 2D
    void (*pickAmbientSpawn)();
    // The opening camera's end: fade from the copied frame, the message
    // timer, the camera at the start point, the Esc latch, the first voice;
    // the owner also clears its opening-camera flag.
    void (*endOpeningCamera)();
    btRigidBody* (*activeCarBody)();
    bool (*activeCarWrecked)();
    btRigidBody* (*aircraftBody)();
    bool (*aircraftCrashed)();
    bool (*playerRagdollExists)();  // the walking player has fallen as a ragdoll
};
extern ScreenTextSeams gScreenTextSeams;
