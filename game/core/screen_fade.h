#pragma once
// The screen fade: every change of the player's situation that must not be
// seen happening (getting in or out, hooking cargo, finishing a part) starts
// a fade with an action code, which runs in the one frame at full black. The
// vehicles start it; the mission frame step advances it and runs the action.
#include <cstdint>

struct ScreenFade {
    uint8_t state;      // 0 idle, 1 fading to black, 2 fading back
    uint8_t phaseDone;  // the running phase reached its end value
    float level;        // 0 clear .. 1 black
    float step;         // level change per frame at frame factor 1
    int32_t action;     // run at full black; 0 none
    uint32_t texture;   // drawn instead of black; 0 plain black
};

extern ScreenFade gScreenFade;
extern int32_t gFadeTargetIndex;  // the vehicle a pending get-in or get-out applies to

// A starter writes the state, the step and the action only.
inline void StartScreenFade(int32_t action)
{
    gScreenFade.state = 1;
    gScreenFade.step = 0.05f;
    gScreenFade.action = action;
}

// For an action that changes nothing the player could see happen (a part of
// the flying lesson done): it runs at the fade's next step, the screen stays
// clear. A fade already running goes on as a normal one.
inline void StartClearScreenFade(int32_t action)
{
    if (gScreenFade.state != 0) {
        StartScreenFade(action);
        return;
    }
    gScreenFade.state = 1;
    gScreenFade.phaseDone = 1;  // as if at full black, without going there
    gScreenFade.step = 0.05f;
    gScreenFade.action = action;
}

// The fade back from a full cover (a picture, or black with 0) to the game,
// running `action` when it has cleared.
inline void StartScreenFadeBack(uint32_t texture, int32_t action)
{
    gScreenFade.level = 1.0f;
    gScreenFade.state = 2;
    gScreenFade.phaseDone = 0;
    gScreenFade.step = 0.05f;
    gScreenFade.action = action;
    gScreenFade.texture = texture;
}

// False while the fade's action is one that the vehicle updates must not
// race with the use key (getting in or out, and the hook actions 14 to 17).
bool IsPartCodeActive();
