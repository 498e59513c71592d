/*
 * Fills the sound call table with the engine's own sound functions.
 */
#include "sound_layer.h"

const SoundLayer kEngineSoundLayer = {VEK_PlaySound2D, VEK_StopSound, VEK_PauseSound, VEK_ResumeSound,
                                      VEK_SetSoundVolume};
SoundLayer gSoundLayer = kEngineSoundLayer;
