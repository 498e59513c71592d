#pragma once
// The game's fixed sound effects and music, loaded once at start-up.
#include "vek_sound.h"

extern VEK_Sound gSoundEffects[34];  // slot 28 is loaded elsewhere
extern VEK_Sound gMusic[25];         // slots 0 to 8 are filled here

void LoadSounds();
