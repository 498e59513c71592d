// Device, context, listener and the source pool.
#include "vek_sound.h"

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

// Set only by a VEK_InitAudio that fully succeeds, and cleared by VEK_ShutdownAudio. Most calls in
// this file return early while it is false.
bool VEK_SOUND_INITIALISED = false;
bool VEK_SOUND_ENABLED = true;
float VEK_GLOBAL_PITCH = 1.0f;
bool VEK_LISTENER_2D = false;
// Pool size as set by VEK_CreateSoundSources. Indexes into VEK_SOUND_SOURCES must stay below it.
int32_t VEK_SOUND_SOURCE_COUNT = 0;
VEK_SoundSource* VEK_SOUND_SOURCES = nullptr;
ALCdevice* VEK_AL_DEVICE = nullptr;
ALCcontext* VEK_AL_CONTEXT = nullptr;

int32_t VEK_InitAudio()
{
    // A null name opens the default device.
    VEK_AL_DEVICE = alcOpenDevice(nullptr);
    if (!VEK_AL_DEVICE)
        return 0;
    VEK_AL_CONTEXT = alcCreateContext(VEK_AL_DEVICE, nullptr);
    if (!VEK_AL_CONTEXT)
        return 0;
    // Clears any old device error so the check after alcMakeContextCurrent sees only that call.
    alcGetError(VEK_AL_DEVICE);
    alcMakeContextCurrent(VEK_AL_CONTEXT);
    if (alcGetError(VEK_AL_DEVICE) != ALC_NO_ERROR)
        return 0;
    // Starts the listener checks with no pending error on either the AL or the ALC layer.
    alGetError();
    alcGetError(VEK_AL_DEVICE);

    const ALfloat zero[3] = {0, 0, 0};
    // Facing down -Z, with +Y up.
    const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_POSITION, zero);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alListenerfv(AL_VELOCITY, zero);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alListenerfv(AL_ORIENTATION, orientation);
    if (alGetError() != AL_NO_ERROR)
        return 0;

    // EFX is optional. Without it initialisation still succeeds but returns 1 instead of 2; a
    // return of 0 means failure.
    if (VEK_LoadEfxFunctions())
        VEK_EFX_AVAILABLE = true;
    VEK_SOUND_INITIALISED = true;
    return VEK_EFX_AVAILABLE ? 2 : 1;
}

int32_t VEK_ProbeSourceCount(int32_t limit)
{
    if (limit <= 0)
        return 0;
    // Sources are generated one at a time until the driver refuses, then all are deleted in one
    // call. For example, a limit of 64 with a driver cap of 32 returns 32.
    std::vector<ALuint> ids((size_t)limit, 0);
    int32_t count = 0;
    alGetError();
    for (int32_t i = 0; i < limit; ++i) {
        ids[(size_t)i] = 0;
        alGenSources(1, &ids[(size_t)i]);
        if (alGetError() != AL_NO_ERROR || ids[(size_t)i] == 0)
            break;
        ++count;
    }
    if (count > 0)
        alDeleteSources(count, ids.data());
    return count;
}

int32_t VEK_CreateSoundSources(int32_t wanted)
{
    VEK_DestroySoundSources();  // a second call must not leak the first pool
    // The pool is sized by the probe, so it may be smaller than wanted, and it is 0 when wanted is
    // not positive.
    const int32_t count = VEK_ProbeSourceCount(wanted);
    VEK_SOUND_SOURCE_COUNT = count;
    if (count > 0) {
        VEK_SOUND_SOURCES = new VEK_SoundSource[(size_t)count];
        for (int32_t i = 0; i < count; ++i) {
            ALuint id = 0;
            // The probe freed its ids, so they are generated again here. Each slot starts unowned
            // and unreserved.
            alGenSources(1, &id);
            VEK_SOUND_SOURCES[i].source = id;
            VEK_SOUND_SOURCES[i].owner = nullptr;
            VEK_SOUND_SOURCES[i].reserved = 0;
        }
    }
    return count;
}

int32_t VEK_AcquireFreeSource()
{
    if (!VEK_SOUND_INITIALISED)
        return -1;
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i) {
        VEK_SoundSource& slot = VEK_SOUND_SOURCES[i];
        // Reserved slots are never handed out.
        if (slot.reserved == 1)
            continue;
        if (slot.source != 0) {
            ALint state = AL_INITIAL;
            alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
            // A playing or paused source is busy. A stopped or never-played source is deleted and
            // replaced, so the caller gets a source in its initial state.
            if (state == AL_PLAYING || state == AL_PAUSED)
                continue;
            alDeleteSources(1, &slot.source);
            slot.source = 0;
        }
        // A slot whose source was freed with its sound gets a new one here,
        // so the pool does not shrink for good.
        ALuint id = 0;
        alGetError();
        alGenSources(1, &id);
        // When a new source cannot be made, the slot is left with source 0 and the scan moves on.
        // A return of -1 means no slot could be given.
        if (alGetError() != AL_NO_ERROR || id == 0)
            continue;
        slot.source = id;
        const ALfloat zeros[6] = {0, 0, 0, 0, 0, 0};
        alListenerfv(AL_ORIENTATION, zeros);
        return i;
    }
    return -1;
}

void VEK_DestroySoundSources()
{
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i) {
        VEK_SoundSource& slot = VEK_SOUND_SOURCES[i];
        // Each source is stopped before it is deleted. The array is then freed and the count
        // zeroed, so a call on an empty pool does nothing.
        if (slot.source != 0) {
            alSourceStop(slot.source);
            alDeleteSources(1, &slot.source);
        }
        slot.source = 0;
        slot.reserved = 0;
    }
    delete[] VEK_SOUND_SOURCES;
    VEK_SOUND_SOURCES = nullptr;
    VEK_SOUND_SOURCE_COUNT = 0;
}

void VEK_ShutdownAudio()
{
    if (!VEK_SOUND_INITIALISED)
        return;
    VEK_DestroySoundSources();
    ALCcontext* context = alcGetCurrentContext();
    // Falls back to the stored device when no context is current.
    ALCdevice* device = context ? alcGetContextsDevice(context) : VEK_AL_DEVICE;
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    // Reset so a later VEK_InitAudio starts from the same state. VEK_REVERB_ENABLED is not touched
    // here.
    VEK_AL_CONTEXT = nullptr;
    VEK_AL_DEVICE = nullptr;
    VEK_SOUND_INITIALISED = false;
    VEK_EFX_AVAILABLE = false;
    VEK_REVERB_SLOT = 0;
    VEK_GLOBAL_PITCH = 1.0f;
}

void VEK_SetGlobalPitch(float factor)
{
    if (!VEK_SOUND_INITIALISED)
        return;
    // Clamped to 0..2: for example, 3.5 becomes 2 and -1 becomes 0. The value is then applied to
    // every pool source, playing or not.
    if (!(factor >= 0.0f))
        factor = 0.0f;  // NaN too
    if (factor > 2.0f)
        factor = 2.0f;
    VEK_GLOBAL_PITCH = factor;
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
        if (VEK_SOUND_SOURCES[i].source != 0)
            alSourcef(VEK_SOUND_SOURCES[i].source, AL_PITCH, factor);
}

void VEK_SetListenerRelativeMode(bool on)
{
    VEK_LISTENER_2D = on;
    // Turning the mode on parks the listener at the origin, at rest. While it is on,
    // VEK_SetListener and VEK_SetListenerMatrix do nothing.
    if (VEK_SOUND_INITIALISED && on) {
        const ALfloat zero[3] = {0, 0, 0};
        alListenerfv(AL_POSITION, zero);
        alListenerfv(AL_VELOCITY, zero);
    }
}

bool VEK_IsListenerRelativeMode()
{
    return VEK_LISTENER_2D;
}

void VEK_SetListenerMatrix(const float position[3], const float velocity[3], const float m[16])
{
    if (!VEK_SOUND_INITIALISED || VEK_LISTENER_2D || !position || !velocity || !m)
        return;
    // The facing comes from m[8] and m[10] only, so it stays level, and up is fixed at +Y. The
    // identity matrix gives (0, 0, -1), the same facing set at start-up.
    const ALfloat orientation[6] = {m[8], 0.0f, -m[10], 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, orientation);
}

void VEK_SetListener(const float position[3], const float velocity[3])
{
    if (!VEK_SOUND_INITIALISED || VEK_LISTENER_2D)
        return;
    // Identity when no GL context is current (the call then writes nothing).
    GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    VEK_SetListenerMatrix(position, velocity, m);
}

void VEK_UpdateListener(const float position[3])
{
    const float zero[3] = {0, 0, 0};
    // Velocity is always zero through this path.
    VEK_SetListener(position, zero);
}

void VEK_UpdateListenerMatrix(const float position[3], const float modelview[16])
{
    const float zero[3] = {0, 0, 0};
    VEK_SetListenerMatrix(position, zero, modelview);
}

void VEK_SetSoundEnabled(bool enabled)
{
    VEK_SOUND_ENABLED = enabled;
}
