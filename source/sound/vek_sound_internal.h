#pragma once
// Steps shared between the sound engine's source files; not for callers.
#include "vek_sound.h"

// Placement of a starting source: listener-relative at the origin in 2D mode,
// else at the position with the record's distance settings.
void VEK_PlaceSource(uint32_t source, const float position[3], const float velocity[3], float referenceDistance,
                     float rolloff);
// A new buffer in record->buffers[0] holding the PCM; false leaves it 0.
bool VEK_UploadSoundBuffer(VEK_Sound* record, int32_t format, const void* data, uint32_t size, uint32_t frequency);
// The stream branch of the play call.
int32_t VEK_PlayStream(VEK_Sound* record, const float position[3], const float velocity[3]);
// The record's reset before a load.
void VEK_ResetSoundRecord(VEK_Sound* record);
void VEK_SetSoundRecordFields(VEK_Sound* record, float volume, float referenceDistance);
// The extension look-ups, through the test hooks when installed.
ALCboolean VEK_SoundAlcExtensionPresent(ALCdevice* device, const char* name);
ALboolean VEK_SoundAlExtensionPresent(const char* name);
void* VEK_SoundGetProcAddress(const char* name);
ALenum VEK_SoundGetEnumValue(const char* name);
// Largest PCM a whole-file decode produces (OpenAL sizes are int); the fuzz
// drivers lower it to keep their memory small.
extern size_t VEK_SOUND_DECODE_LIMIT;
