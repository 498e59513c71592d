#pragma once
// The sound engine: one OpenAL device and context, a pool of sources that
// caller-owned sound records borrow when they play, WAV and Ogg Vorbis files,
// Ogg streaming and the EFX reverb. Everything runs on the game thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx-presets.h>
#include <vorbis/vorbisfile.h>

#include "vek_memstream.h"

struct VEK_Sound;

// One pool slot.
struct VEK_SoundSource {
    uint32_t source = 0;         // OpenAL source id; 0 = the slot has no source
    uint8_t reserved = 0;        // 1 while a stream holds the slot
    VEK_Sound* owner = nullptr;  // the record that started the last sound here
};

// A sound record. It owns its OpenAL buffers (and, for a stream, its decoder),
// but frees nothing by itself: VEK_FreeSound / VEK_CloseSoundStream do.
struct VEK_Sound {
    uint32_t buffers[2] = {0, 0};  // buffers[0] == 0: not loaded
    uint8_t looping = 0;
    float pitch = 1.0f;
    float gain = 1.0f;
    float savedGain = 1.0f;
    float volume = 1.0f;
    float referenceDistance = 1.0f;
    float rolloffFactor = 1.0f;
    uint32_t effectSlot = 0;
    // Stream fields. The decoder lives on the heap: vorbisfile keeps pointers
    // into its own state, so it must not move when the record is copied.
    FILE* file = nullptr;
    OggVorbis_File* vorbisFile = nullptr;
    vorbis_info* vorbisInfo = nullptr;
    vorbis_comment* vorbisComment = nullptr;
    int32_t format = 0;
    int32_t chunkSize = 32768;
    int32_t sourceSlot = -1;  // -1 pooled; else the stream's pool slot
};

// ---- Engine state ----
extern bool VEK_SOUND_INITIALISED;
extern bool VEK_SOUND_ENABLED;
extern float VEK_GLOBAL_PITCH;
extern bool VEK_LISTENER_2D;
extern int32_t VEK_SOUND_SOURCE_COUNT;
extern VEK_SoundSource* VEK_SOUND_SOURCES;
extern ALCdevice* VEK_AL_DEVICE;
extern ALCcontext* VEK_AL_CONTEXT;

// ---- Engine ----
int32_t VEK_InitAudio();  // 0 failure, 1 up, 2 up with EFX
int32_t VEK_ProbeSourceCount(int32_t limit);
int32_t VEK_CreateSoundSources(int32_t wanted);
int32_t VEK_AcquireFreeSource();
void VEK_DestroySoundSources();
void VEK_ShutdownAudio();
void VEK_SetGlobalPitch(float factor);
void VEK_SetListenerRelativeMode(bool on);
bool VEK_IsListenerRelativeMode();
// The listener's orientation comes from the current GL modelview matrix.
void VEK_SetListener(const float position[3], const float velocity[3]);
void VEK_UpdateListener(const float position[3]);
// The same with the camera's modelview matrix given (16 floats, column-major).
void VEK_SetListenerMatrix(const float position[3], const float velocity[3], const float modelview[16]);
void VEK_UpdateListenerMatrix(const float position[3], const float modelview[16]);
void VEK_SetSoundEnabled(bool enabled);

// ---- Records and playback ----
VEK_Sound VEK_LoadSound(const std::string& path);
void VEK_LoadSoundFile(VEK_Sound* record, const std::string& path, float volume, float referenceDistance);
void VEK_FreeSound(VEK_Sound* record);

int32_t VEK_PlaySoundAt(VEK_Sound* record, const float position[3], const float velocity[3]);
int32_t VEK_PlaySoundAtPosition(VEK_Sound* record, const float position[3]);
int32_t VEK_PlaySound2D(VEK_Sound* record);

void VEK_StopSound(VEK_Sound* record);
void VEK_PauseSound(VEK_Sound* record);
void VEK_ResumeSound(VEK_Sound* record);
void VEK_SetSoundLoop(VEK_Sound* record, bool on);
void VEK_ToggleSoundLoop(VEK_Sound* record);
void VEK_SetSoundPitch(VEK_Sound* record, float pitch);
void VEK_SetSoundVolume(VEK_Sound* record, float factor);
void VEK_SetSoundReferenceDistance(VEK_Sound* record, float distance);
void VEK_SetSoundRolloff(VEK_Sound* record, float rolloff);
void VEK_SetSoundPositionVelocity(VEK_Sound* record, const float position[3], const float velocity[3]);
void VEK_SetSoundPosition(VEK_Sound* record, const float position[3]);
float VEK_GetSoundPitch(const VEK_Sound* record);    // -1 while the engine is down
float VEK_GetSoundRolloff(const VEK_Sound* record);  // -1 while the engine is down
float VEK_GetSoundGain(const VEK_Sound* record);     // 0 while the engine is down

// Operations on one pool slot, by the index a play call returned.
void VEK_StopSlot(int32_t slot);
void VEK_ReleaseSlotSource(int32_t slot);
void VEK_PauseSlot(int32_t slot);
void VEK_ResumeSlot(int32_t slot);
void VEK_SetSlotLoop(int32_t slot, bool on);
void VEK_ToggleSlotLoop(int32_t slot);
void VEK_SetSlotPitch(int32_t slot, float pitch);
void VEK_SetSlotVolume(int32_t slot, float factor);
void VEK_SetSlotReferenceDistance(int32_t slot, float distance);
void VEK_SetSlotRolloff(int32_t slot, float rolloff);
void VEK_SetSlotPositionVelocity(int32_t slot, const float position[3], const float velocity[3]);
void VEK_SetSlotPosition(int32_t slot, const float position[3]);
int32_t VEK_GetSourceBufferSize(int32_t slot);
int32_t VEK_GetSourceByteOffset(int32_t slot);
void VEK_SetSourceByteOffset(int32_t slot, int32_t bytes);
float VEK_GetSlotGain(int32_t slot);
bool VEK_SaveSlotGain(int32_t slot);
bool VEK_RestoreSlotGain(int32_t slot);

// ---- Sound files ----
enum { VEK_SOUND_KIND_NONE = -1, VEK_SOUND_KIND_WAV = 0, VEK_SOUND_KIND_OGG = 1 };
int32_t VEK_DetectSoundFileType(const std::string& path);
int32_t VEK_DetectSoundMemoryType(const uint8_t* data, int32_t size);
// On success *data is malloc'd by the reader; the caller frees it.
bool VEK_ReadWavFile(const std::string& path, uint8_t** data, uint32_t* size, uint32_t* frequency, int32_t* format);
bool VEK_ReadWavMemory(VEK_MemStream* stream, uint8_t** data, uint32_t* size, uint32_t* frequency, int32_t* format);
// Takes the open file over and closes it on every way out.
bool VEK_DecodeOggFile(std::vector<uint8_t>& out, int32_t* format, uint32_t* frequency, FILE* file);
bool VEK_DecodeOggMemory(VEK_MemStream stream, std::vector<uint8_t>& out, int32_t* format, uint32_t* frequency);
size_t VEK_OggMemRead(void* destination, size_t itemSize, size_t itemCount, void* stream);
int VEK_OggMemSeek(void* stream, ogg_int64_t offset, int whence);
int VEK_OggMemClose(void* stream);
long VEK_OggMemTell(void* stream);
void VEK_LoadSoundMemory(VEK_Sound* record, VEK_MemStream stream, float volume, float referenceDistance);
VEK_Sound VEK_LoadSoundFromMemory(VEK_MemStream stream);
bool VEK_SoundFileExists(const std::string& path);
void VEK_SetSoundFileSource(int32_t source);  // 0 disk, 1 zip pack
int32_t VEK_GetSoundFileSource();

// The zip pack the sound files may come from (source 1). The platform layer
// installs these; without them the pack holds nothing.
typedef uint8_t* (*VEK_SoundPackReader)(const char* path, uint32_t* size);  // malloc'd block
typedef bool (*VEK_SoundPackExists)(const char* path);
void VEK_SetSoundPackHooks(VEK_SoundPackReader reader, VEK_SoundPackExists exists);

// ---- Streaming ----
VEK_Sound VEK_OpenSoundStream(const std::string& path, float volume, float referenceDistance);
VEK_Sound VEK_OpenSoundStreamDefault(const std::string& path);
void VEK_OpenSoundStreamInto(VEK_Sound* record, const std::string& path, float volume, float referenceDistance);
bool VEK_UpdateSoundStream(VEK_Sound* record);
void VEK_CloseSoundStream(VEK_Sound* record);
void VEK_SetStreamChunkSize(VEK_Sound* record, int32_t bytes);
int32_t VEK_GetStreamChunkSize(VEK_Sound record);
bool VEK_FillStreamBuffer(VEK_Sound* record, uint32_t* buffer);
void VEK_StartStream(VEK_Sound* record);
void VEK_UnqueueStreamBuffers(VEK_Sound* record);

// ---- EFX reverb and EAX-RAM ----
// The EAX reverb preset layout of the EFX SDK's utility header.
typedef struct {
    unsigned long ulEnvironment;
    float flEnvironmentSize;
    float flEnvironmentDiffusion;
    long lRoom;
    long lRoomHF;
    long lRoomLF;
    float flDecayTime;
    float flDecayHFRatio;
    float flDecayLFRatio;
    long lReflections;
    float flReflectionsDelay;
    float vReflectionsPan[3];
    long lReverb;
    float flReverbDelay;
    float vReverbPan[3];
    float flEchoTime;
    float flEchoDepth;
    float flModulationTime;
    float flModulationDepth;
    float flAirAbsorptionHF;
    float flHFReference;
    float flLFReference;
    float flRoomRolloffFactor;
    unsigned long ulFlags;
} EAXREVERBPROPERTIES;

extern bool VEK_EFX_AVAILABLE;
extern bool VEK_REVERB_ENABLED;
extern uint32_t VEK_REVERB_SLOT;

bool VEK_LoadEfxFunctions();
bool VEK_LoadEaxRamFunctions();
void VEK_SetReverbEnabled(bool on);
bool VEK_IsReverbEnabled();
bool VEK_CreateEffect(uint32_t* effect, int32_t type);
void VEK_DeleteEffect(uint32_t* effect);
bool VEK_CreateEffectSlot(uint32_t* slot);
void VEK_DeleteEffectSlot(uint32_t* slot);
void VEK_AttachEffectToSlot(uint32_t slot, uint32_t effect);
void VEK_DetachEffectFromSlot(uint32_t slot);
void VEK_ConvertReverbPreset(const EAXREVERBPROPERTIES* eax, EFXEAXREVERBPROPERTIES* efx);
bool VEK_SetReverbEffect(const EFXEAXREVERBPROPERTIES* properties, uint32_t effect);
void VEK_SetGlobalReverbSlot(uint32_t slot);
void VEK_SetSlotReverbSlot(int32_t poolSlot, uint32_t slot);
void VEK_SetSoundReverbSlot(VEK_Sound* record, uint32_t slot);

// Every extension look-up goes through these, so that tests can take an
// extension away. A null member (or a null table) uses OpenAL's own.
struct VEK_SoundExtensionHooks {
    ALCboolean (*alcIsExtensionPresent)(ALCdevice* device, const ALCchar* name) = nullptr;
    ALboolean (*alIsExtensionPresent)(const ALchar* name) = nullptr;
    void* (*alGetProcAddress)(const ALchar* name) = nullptr;
    ALenum (*alGetEnumValue)(const ALchar* name) = nullptr;
};
void VEK_SetSoundExtensionHooks(const VEK_SoundExtensionHooks* hooks);

// EAX-RAM entry points and values, once VEK_LoadEaxRamFunctions found them.
typedef ALboolean (*VEK_EAXSetBufferModeFn)(ALsizei n, ALuint* buffers, ALint value);
typedef ALenum (*VEK_EAXGetBufferModeFn)(ALuint buffer, ALint* value);
struct VEK_EaxRamFunctions {
    VEK_EAXSetBufferModeFn setBufferMode = nullptr;
    VEK_EAXGetBufferModeFn getBufferMode = nullptr;
    ALenum ramSize = 0, ramFree = 0, storageAutomatic = 0, storageHardware = 0, storageAccessible = 0;
};
extern VEK_EaxRamFunctions VEK_EAXRAM_FUNCTIONS;

// Internal: the send rule a starting sound follows.
void VEK_ApplyReverbSend(uint32_t source, const VEK_Sound* record);
