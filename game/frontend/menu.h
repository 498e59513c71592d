#pragma once
// The front-end menu, which is also the in-game menu: the main page (1), the
// options (0), the controller options (5) and the key-binding pages (2, 3, 4
// for actions 0-12, 13-25, 26-31). Each frame is a pure step over injected
// input and frame factor (StepMenuFrame) plus a draw (DrawMenuFrame); RunMenu
// is the blocking loop that feeds them from the window and runs the screens
// the menu opens.
#include <cstdint>
#include <string>

#include "menu_frame.h"

enum {
    MENU_PAGE_OPTIONS = 0,
    MENU_PAGE_MAIN = 1,
    MENU_PAGE_KEYS_FIRST = 2,
    MENU_PAGE_KEYS_LAST = 4,
    MENU_PAGE_CONTROLLER = 5,
    MENU_PAGE_COUNT = 6,
};

// What a frame of the menu asks the loop to do.
enum MenuOutcome {
    MENU_GO_ON = 0,
    MENU_RESUME,           // back to the interrupted flight
    MENU_START_FLIGHT,     // the flight start (pre-flight room, level, music)
    MENU_OPEN_PROFILES,
    MENU_OPEN_LANGUAGE,
    MENU_OPEN_CREDITS,
    MENU_QUIT_GAME,        // the quit item: the program ends
};

// The input of one frame: the cursor in window coordinates (y down), the held
// state of the keys the menu reads and the input a binding page would take
// (GetPressedInputForBinding, 0 for none).
struct MenuInput {
    int32_t mouseX = 0, mouseY = 0;
    bool mouseDown = false;  // left button
    bool enterDown = false, escDown = false, leftDown = false, rightDown = false;
    int32_t bindingInput = 0;
};

struct MenuState {
    int32_t w = 0, h = 0;
    int32_t page = MENU_PAGE_MAIN;
    bool inGame = false;
    int32_t row = -1, item = -1, zone = MENU_ZONE_OUTSIDE;  // this frame
    int32_t prevItem = -1, prevZone = MENU_ZONE_OUTSIDE;
    bool click = false, clickLatch = false;
    MenuRowOutline outlines[MENU_ROW_COUNT];
};

// A binding page's wait for an input (pages 2, 3, 4), kept across menu calls.
struct BindWait {
    uint8_t waiting;
    uint8_t releaseLatch;  // set until Enter and the left button are both up
    int32_t action;
};
extern BindWait gBindWait[3];

extern float gMenuHintAlpha;
extern int32_t gMenuEntryLevel;
extern uint8_t gLastFlightWasMission;

// Screens the menu opens, each returning its result; null runs nothing and
// answers 1. The profile screen's 10 quits the game.
typedef int32_t (*MenuScreenSeam)();
extern MenuScreenSeam gRunProfileScreenSeam;
extern MenuScreenSeam gRunLanguageScreenSeam;
extern MenuScreenSeam gRunCreditsScreenSeam;
// The flight start: true when a flight was started, false when the player
// backed out of the pre-flight room. Null starts nothing and backs out.
typedef bool (*MenuFlightStartSeam)();
extern MenuFlightStartSeam gMenuFlightStartSeam;
// The program's shutdown before the quit item ends the process.
typedef void (*MenuShutdownSeam)();
extern MenuShutdownSeam gMenuShutdownSeam;
// Whether the program has been asked to end (a quit signal): the loop then
// returns true. Null never asks.
typedef bool (*MenuQuitRequestSeam)();
extern MenuQuitRequestSeam gMenuQuitRequestSeam;
// The shadow row's new level applied to the shadow maps; null applies nothing.
typedef void (*MenuShadowQualitySeam)(int32_t level);
extern MenuShadowQualitySeam gApplyShadowQualitySeam;

// Row kinds (MENU_ROW_*) of a page, row 0 at the top; the item of a row (its
// place among the rows of a kind above 0), -1 for a row without one.
int32_t MenuRowKind(int32_t page, int32_t row);
int32_t MenuItemOfRow(int32_t page, int32_t row);

// The pure part of opening: page 1, the outlines of a w x h window, nothing
// hovered, the swing reset. A left button still held from the flight (the
// left pedal) acts only after it has been let go.
void OpenMenuState(MenuState* state, bool inGame, int32_t w, int32_t h, bool mouseHeld = false);
// The opening's sounds: the 17 flight sounds paused, the flight track
// stopped, the menu tune started, the page swinging in.
void OpenMenuSounds();
// Resuming's sounds: the menu tune off, the 17 sounds on, the track again.
void ResumeFlightSounds();

// One frame's hover, swing, page input and hint fading.
MenuOutcome StepMenuFrame(MenuState* state, const MenuInput& input, float frameFactor);
// Back from a screen the menu opened (profiles, language, credits) with its
// result: true when the game is to quit (the profile screen's 10).
bool FinishMenuScreen(MenuState* state, MenuOutcome screen, int32_t result);

// Back from the flight start: true when a flight started (the menu ends);
// otherwise the player backed out of the pre-flight room and the interrupted
// flight can no longer be resumed from this menu.
bool FinishFlightStart(MenuState* state, bool started);

// What a row shows: its text and whether it is a binding row waiting for its
// input (drawn in yellow-green). Reading the volume rows snaps a volume at or
// below 0.05 to 0, as drawing them does.
std::string MenuRowCaption(const MenuState& state, int32_t row, bool* waiting);

// The whole frame on the screen, from the page into gMenuFramebuffer to the cursor.
void DrawMenuFrame(const MenuState& state, float frameFactor);

// The menu loop. inGame: opened from a flight by Esc. False when a flight
// starts or resumes, true when the player quits through the profile screen
// (gQuit set); the quit item ends the process.
bool RunMenu(bool inGame);
