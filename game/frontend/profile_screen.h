#pragma once
// The profile screen: ten pilot slots and a quit row. A used slot is chosen
// or, through its delete button and a confirmation, deleted; an empty slot
// takes a typed name. A pure step over injected input plus a draw;
// RunProfileScreen is the loop (1: a profile was chosen and loaded, 10: quit).
#include <cstdint>
#include <string>

#include "side_screen.h"

enum {
    PROFILE_FIRST_ROW = 2,   // slot s is row s + 2
    PROFILE_QUIT_ROW = 13,
    PROFILE_QUIT_ITEM = 10,
    PROFILE_NAME_MAX = 10,
    // Modes.
    PROFILE_MODE_LIST = 0,
    PROFILE_MODE_NAMING,
    PROFILE_MODE_DELETING,
    // Results of a step.
    PROFILE_GO_ON = 0,
    PROFILE_CHOSEN = 1,  // gProfile names a used slot; LoadChosenProfile loads it
    PROFILE_QUIT = 10,
};

struct ProfileScreenState {
    ScreenRows rows;
    int32_t mode = PROFILE_MODE_LIST;
    int32_t targetRow = -1;  // the slot's row being named or asked about
    std::string name;        // the typed name
    int32_t refusedControls = 0;  // control characters typed in it and left out
    float cursorPhase = 0.0f;
    int32_t clickButton = 0;  // 1 a click in the button area, 2 at or right of the outer area
    int32_t hoverSpot = 0, prevHoverSpot = 0;  // what a hover sound follows besides the item
};

// Whether a slot holds a profile (its name is not "!EMPTY!_").
bool ProfileSlotUsed(int32_t slot);

// Entry: the menu tune if it is not playing, the ten names read, the rows of
// the slots and the quit row active, the page swinging in.
void OpenProfileScreen(ProfileScreenState* state, int32_t w, int32_t h);
// One frame. PROFILE_CHOSEN: a used slot was chosen (gProfile set);
// PROFILE_QUIT: the quit row (the menu tune stopped).
int32_t StepProfileScreen(ProfileScreenState* state, const ScreenInput& input, float frameFactor);
// The chosen profile's name, key bindings and statistics, and its helicopter
// in the menu.
void LoadChosenProfile();
// The hint line of the frame: a menu text number, -1 for none.
int32_t ProfileHintText(const ProfileScreenState& state);

void DrawProfileScreen(const ProfileScreenState& state, float frameFactor);
int32_t RunProfileScreen();
