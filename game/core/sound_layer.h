#pragma once
// The few sound calls the front end and the music cues make, as one table,
// so a test can record them in place of a sound device. Every entry is the
// engine's own call until someone replaces it.
#include "vek_sound.h"

struct SoundLayer {
    int32_t (*play2D)(VEK_Sound* record);
    void (*stop)(VEK_Sound* record);
    void (*pause)(VEK_Sound* record);
    void (*resume)(VEK_Sound* record);
    void (*setVolume)(VEK_Sound* record, float factor);
};
extern SoundLayer gSoundLayer;

// The engine's calls, to put back after a test.
extern const SoundLayer kEngineSoundLayer;
