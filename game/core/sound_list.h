#pragma once
// The game's fixed sound effects and music, loaded once at start-up.
#include "vek_sound.h"

extern VEK_Sound gSoundEffects[34];  // slot 28 is loaded elsewhere
extern VEK_Sound gMusic[25];         // slots 0 to 8 are filled here

void LoadSounds();

// The flight's sound set-up at the end of start-up. When the game goes on
// (flying): the engine and rain loops silent and the reference distances of
// the engines, explosions, crashes, tree hits, ambience and waves. In every
// case the four engine start and stop sounds are started silent, so that
// their sources are claimed before the flight needs them.
void PrepareFlightSounds(bool flying);
