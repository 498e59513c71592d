// Sound records: loading whole sounds, playing them on pool slots, and the
// setters that reach every source a record plays on.
#include "vek_sound_internal.h"

#include <cstdlib>

namespace {

float Clamp01(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

bool IsStream(const VEK_Sound* r)
{
    return r->sourceSlot >= 0;
}

// Gives the pool entry for a slot index, or null when the engine is not up, the index is outside
// the pool, the pool is missing or the slot's source was deleted; so after VEK_ReleaseSlotSource
// every slot operation below does nothing on that slot.
VEK_SoundSource* SlotAt(int32_t slot)
{
    if (!VEK_SOUND_INITIALISED || slot < 0 || slot >= VEK_SOUND_SOURCE_COUNT || !VEK_SOUND_SOURCES)
        return nullptr;
    VEK_SoundSource* s = &VEK_SOUND_SOURCES[slot];
    return s->source != 0 ? s : nullptr;
}

// Calls f on every source that belongs to the record: its stream slot's, or
// every pooled slot whose owner it is.
template <typename F>
void ForEachSource(const VEK_Sound* r, F f)
{
    if (IsStream(r)) {
        // IsStream already rules out a negative index, so only the upper bound is checked; callers
        // check initialisation before they get here.
        if (r->sourceSlot < VEK_SOUND_SOURCE_COUNT && VEK_SOUND_SOURCES[r->sourceSlot].source != 0)
            f(VEK_SOUND_SOURCES[r->sourceSlot].source);
        return;
    }
    // A whole sound takes a fresh slot on each play call, so overlapping plays leave several slots
    // owned by the same record and all of them are visited.
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
        if (VEK_SOUND_SOURCES[i].owner == r && VEK_SOUND_SOURCES[i].source != 0)
            f(VEK_SOUND_SOURCES[i].source);
}

}  // namespace

// Only the buffers, loop flag, effect slot and stream marker are cleared; pitch, gain and
// distances are set afterwards by VEK_SetSoundRecordFields.
void VEK_ResetSoundRecord(VEK_Sound* r)
{
    r->effectSlot = 0;
    r->looping = 0;
    r->buffers[0] = r->buffers[1] = 0;
    r->sourceSlot = -1;
}

// Gain starts equal to the clamped volume, and VEK_SetSoundVolume later scales that volume: volume
// 0.8 with factor 0.5 gives gain 0.4.
void VEK_SetSoundRecordFields(VEK_Sound* r, float volume, float referenceDistance)
{
    r->pitch = 1.0f;
    r->referenceDistance = referenceDistance;
    r->rolloffFactor = 1.0f;
    r->volume = Clamp01(volume);
    r->gain = r->volume;
}

void VEK_PlaceSource(uint32_t source, const float position[3], const float velocity[3], float referenceDistance,
                     float rolloff)
{
    // In 2D mode the given position and velocity are ignored; with the source at the listener and
    // rolloff 0, distance never changes its loudness.
    if (VEK_LISTENER_2D) {
        const ALfloat zero[3] = {0, 0, 0};
        alSourcefv(source, AL_POSITION, zero);
        alSourcefv(source, AL_VELOCITY, zero);
        alSourcefv(source, AL_DIRECTION, zero);
        alSourcef(source, AL_REFERENCE_DISTANCE, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    } else {
        alSourcefv(source, AL_POSITION, position);
        alSourcefv(source, AL_VELOCITY, velocity);
        alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    }
}

// Uploads decoded PCM into a fresh buffer of the record.
bool VEK_UploadSoundBuffer(VEK_Sound* r, int32_t format, const void* data, uint32_t size, uint32_t frequency)
{
    // Bad input is rejected before a buffer exists, so nothing needs deleting on that path.
    if (format == 0 || !data || size == 0 || frequency == 0)
        return false;
    ALuint buffer = 0;
    // Clears any earlier error so the check after alGenBuffers sees only its own.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0)
        return false;
    alBufferData(buffer, format, data, (ALsizei)size, (ALsizei)frequency);
    if (alGetError() != AL_NO_ERROR) {
        // e.g. a size that is no whole number of sample frames
        alDeleteBuffers(1, &buffer);
        return false;
    }
    // The record is changed only on success; a nonzero buffers[0] is what the rest of the file
    // treats as a loaded sound.
    r->buffers[0] = buffer;
    return true;
}

// Loads with volume 1 and reference distance 1 and returns the record by value.
VEK_Sound VEK_LoadSound(const std::string& path)
{
    VEK_Sound r;
    VEK_LoadSoundFile(&r, path, 1.0f, 1.0f);
    return r;
}

void VEK_FreeSound(VEK_Sound* r)
{
    if (!r || !VEK_SOUND_INITIALISED || r->buffers[0] == 0)
        return;
    if (IsStream(r)) {
        // Deleting queued buffers fails in OpenAL and would leak the decoder;
        // closing the stream releases all of it.
        VEK_CloseSoundStream(r);
        return;
    }
    // Each slot the record played on loses its source, so SlotAt then treats it as empty;
    // ownership is cleared even where the source was already gone.
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i) {
        VEK_SoundSource& s = VEK_SOUND_SOURCES[i];
        if (s.owner == r && s.source != 0) {
            alSourceStop(s.source);
            alDeleteSources(1, &s.source);
            s.source = 0;
        }
        if (s.owner == r)
            s.owner = nullptr;  // the record may go away now
    }
    // The buffer goes only after every source holding it is deleted, since OpenAL refuses to
    // delete a buffer still attached to a source.
    alDeleteBuffers(1, &r->buffers[0]);
    r->buffers[0] = 0;
    r->buffers[1] = 0;
}

int32_t VEK_PlaySoundAt(VEK_Sound* r, const float position[3], const float velocity[3])
{
    // Returns -1 when nothing plays; a null position or velocity becomes the origin or zero.
    if (!r || !VEK_SOUND_INITIALISED || !VEK_SOUND_ENABLED || r->buffers[0] == 0)
        return -1;
    const float zero[3] = {0, 0, 0};
    if (!position)
        position = zero;
    if (!velocity)
        velocity = zero;
    if (IsStream(r))
        return VEK_PlayStream(r, position, velocity);
    // A negative slot means the pool has no free source, and the play is dropped.
    const int32_t slot = VEK_AcquireFreeSource();
    if (slot < 0)
        return -1;
    VEK_SoundSource& s = VEK_SOUND_SOURCES[slot];
    s.owner = r;
    const ALuint src = s.source;
    VEK_PlaceSource(src, position, velocity, r->referenceDistance, r->rolloffFactor);
    // The stored pitch is scaled by the global pitch here, e.g. 1.5 × 0.8 plays at 1.2.
    alSourcef(src, AL_PITCH, r->pitch * VEK_GLOBAL_PITCH);
    alSourcef(src, AL_GAIN, r->gain);
    alSourcei(src, AL_LOOPING, r->looping ? AL_TRUE : AL_FALSE);
    // Every property is set before alSourcePlay so the first samples already use them.
    alSourcei(src, AL_BUFFER, (ALint)r->buffers[0]);
    VEK_ApplyReverbSend(src, r);
    alSourcePlay(src);
    return slot;
}

int32_t VEK_PlaySoundAtPosition(VEK_Sound* r, const float position[3])
{
    const float zero[3] = {0, 0, 0};
    return VEK_PlaySoundAt(r, position, zero);
}

// Switches listener-relative mode on for this one play and puts the caller's mode back afterwards,
// whatever it was.
int32_t VEK_PlaySound2D(VEK_Sound* r)
{
    const bool was = VEK_IsListenerRelativeMode();
    VEK_SetListenerRelativeMode(true);
    const float zero[3] = {0, 0, 0};
    const int32_t slot = VEK_PlaySoundAt(r, zero, zero);
    VEK_SetListenerRelativeMode(was);
    return slot;
}

void VEK_StopSound(VEK_Sound* r)
{
    // A stream is not stopped here, while pause and resume below do reach its slot.
    if (!r || !VEK_SOUND_INITIALISED || r->buffers[0] == 0 || IsStream(r))
        return;
    ForEachSource(r, [](ALuint src) { alSourceStop(src); });
}

void VEK_PauseSound(VEK_Sound* r)
{
    if (!r || !VEK_SOUND_INITIALISED || r->buffers[0] == 0)
        return;
    ForEachSource(r, [](ALuint src) { alSourcePause(src); });
}

void VEK_ResumeSound(VEK_Sound* r)
{
    if (!r || !VEK_SOUND_INITIALISED || r->buffers[0] == 0)
        return;
    // Only paused sources start again; stopped or finished ones stay silent.
    ForEachSource(r, [](ALuint src) {
        ALint state = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED)
            alSourcePlay(src);
    });
}

void VEK_SetSoundLoop(VEK_Sound* r, bool on)
{
    if (!r || !VEK_SOUND_INITIALISED)
        return;
    // The flag is stored even for an unloaded record, and VEK_PlaySoundAt reads it at each play.
    r->looping = on ? 1 : 0;
    // A stream loops through its decoder, never through its source's queue.
    if (r->buffers[0] != 0 && !IsStream(r))
        ForEachSource(r, [on](ALuint src) { alSourcei(src, AL_LOOPING, on ? AL_TRUE : AL_FALSE); });
}

void VEK_ToggleSoundLoop(VEK_Sound* r)
{
    if (!r || !VEK_SOUND_INITIALISED)
        return;
    // Flips the record's flag, not the state of any source.
    VEK_SetSoundLoop(r, r->looping == 0);
}

void VEK_SetSoundPitch(VEK_Sound* r, float pitch)
{
    if (!r || !VEK_SOUND_INITIALISED)
        return;
    // The pitch is stored unscaled, so a later change of the global pitch still applies at the
    // next play.
    r->pitch = pitch;
    const float value = pitch * VEK_GLOBAL_PITCH;
    if (r->buffers[0] != 0)
        ForEachSource(r, [value](ALuint src) { alSourcef(src, AL_PITCH, value); });
}

void VEK_SetSoundVolume(VEK_Sound* r, float factor)
{
    if (!r || !VEK_SOUND_INITIALISED)
        return;
    // The factor scales the load-time volume, not the current gain, so calls do not compound:
    // volume 0.8 with factor 0.5 gives 0.4 however often it is called.
    r->gain = Clamp01(r->volume * factor);
    const float gain = r->gain;
    if (r->buffers[0] != 0)
        ForEachSource(r, [gain](ALuint src) { alSourcef(src, AL_GAIN, gain); });
}

void VEK_SetSoundReferenceDistance(VEK_Sound* r, float distance)
{
    if (!r || !VEK_SOUND_INITIALISED)
        return;
    r->referenceDistance = distance;
    if (r->buffers[0] != 0)
        ForEachSource(r, [distance](ALuint src) { alSourcef(src, AL_REFERENCE_DISTANCE, distance); });
}

void VEK_SetSoundRolloff(VEK_Sound* r, float rolloff)
{
    if (!r || !VEK_SOUND_INITIALISED)
        return;
    r->rolloffFactor = rolloff;
    if (r->buffers[0] != 0)
        ForEachSource(r, [rolloff](ALuint src) { alSourcef(src, AL_ROLLOFF_FACTOR, rolloff); });
}

void VEK_SetSoundPositionVelocity(VEK_Sound* r, const float position[3], const float velocity[3])
{
    // Does nothing in 2D mode, where sources sit at the listener; the position is not stored, so a
    // later play uses its own argument.
    if (!r || !VEK_SOUND_INITIALISED || VEK_LISTENER_2D || r->buffers[0] == 0 || !position || !velocity)
        return;
    ForEachSource(r, [position, velocity](ALuint src) {
        alSourcefv(src, AL_POSITION, position);
        alSourcefv(src, AL_VELOCITY, velocity);
    });
}

void VEK_SetSoundPosition(VEK_Sound* r, const float position[3])
{
    const float zero[3] = {0, 0, 0};
    VEK_SetSoundPositionVelocity(r, position, zero);
}

float VEK_GetSoundPitch(const VEK_Sound* r)
{
    // -1 marks a missing record or engine for pitch and rolloff, while the gain getter returns 0
    // instead.
    return (r && VEK_SOUND_INITIALISED) ? r->pitch : -1.0f;
}

float VEK_GetSoundRolloff(const VEK_Sound* r)
{
    return (r && VEK_SOUND_INITIALISED) ? r->rolloffFactor : -1.0f;
}

float VEK_GetSoundGain(const VEK_Sound* r)
{
    return (r && VEK_SOUND_INITIALISED) ? r->gain : 0.0f;
}

// ---- Slot operations ----

void VEK_StopSlot(int32_t slot)
{
    // Slot operations act on the pool entry directly and leave the owning record's fields
    // unchanged.
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourceStop(s->source);
}

// The source is deleted and zeroed, but owner and reservation stay on the slot.
void VEK_ReleaseSlotSource(int32_t slot)
{
    if (VEK_SoundSource* s = SlotAt(slot)) {
        alSourceStop(s->source);
        alDeleteSources(1, &s->source);
        s->source = 0;
    }
}

void VEK_PauseSlot(int32_t slot)
{
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourcePause(s->source);
}

void VEK_ResumeSlot(int32_t slot)
{
    if (VEK_SoundSource* s = SlotAt(slot)) {
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED)
            alSourcePlay(s->source);
    }
}

void VEK_SetSlotLoop(int32_t slot, bool on)
{
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourcei(s->source, AL_LOOPING, on ? AL_TRUE : AL_FALSE);
}

void VEK_ToggleSlotLoop(int32_t slot)
{
    // Reads the source's own looping state, so the owner's loop flag may differ afterwards.
    if (VEK_SoundSource* s = SlotAt(slot)) {
        ALint looping = 0;
        alGetSourcei(s->source, AL_LOOPING, &looping);
        alSourcei(s->source, AL_LOOPING, looping ? AL_FALSE : AL_TRUE);
    }
}

void VEK_SetSlotPitch(int32_t slot, float pitch)
{
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourcef(s->source, AL_PITCH, pitch * VEK_GLOBAL_PITCH);
}

void VEK_SetSlotVolume(int32_t slot, float factor)
{
    // Needs an owner because the gain is the owner's volume times the factor; the result is not
    // stored in the owner's gain.
    VEK_SoundSource* s = SlotAt(slot);
    if (s && s->owner)
        alSourcef(s->source, AL_GAIN, Clamp01(s->owner->volume * factor));
}

void VEK_SetSlotReferenceDistance(int32_t slot, float distance)
{
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourcef(s->source, AL_REFERENCE_DISTANCE, distance);
}

void VEK_SetSlotRolloff(int32_t slot, float rolloff)
{
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourcef(s->source, AL_ROLLOFF_FACTOR, rolloff);
}

void VEK_SetSlotPositionVelocity(int32_t slot, const float position[3], const float velocity[3])
{
    VEK_SoundSource* s = SlotAt(slot);
    if (!s || VEK_LISTENER_2D || !position || !velocity)
        return;
    alSourcefv(s->source, AL_POSITION, position);
    alSourcefv(s->source, AL_VELOCITY, velocity);
}

void VEK_SetSlotPosition(int32_t slot, const float position[3])
{
    const float zero[3] = {0, 0, 0};
    VEK_SetSlotPositionVelocity(slot, position, zero);
}

// Reports the owner's first buffer; for a stream owner that is one chunk buffer, not the whole
// file.
int32_t VEK_GetSourceBufferSize(int32_t slot)
{
    VEK_SoundSource* s = SlotAt(slot);
    if (!s || !s->owner || s->owner->buffers[0] == 0)
        return -1;
    ALint size = -1;
    alGetBufferi(s->owner->buffers[0], AL_SIZE, &size);
    return size;
}

int32_t VEK_GetSourceByteOffset(int32_t slot)
{
    VEK_SoundSource* s = SlotAt(slot);
    if (!s)
        return -1;
    ALint offset = -1;
    alGetSourcei(s->source, AL_BYTE_OFFSET, &offset);
    return offset;
}

void VEK_SetSourceByteOffset(int32_t slot, int32_t bytes)
{
    if (VEK_SoundSource* s = SlotAt(slot))
        alSourcei(s->source, AL_BYTE_OFFSET, bytes);
}

float VEK_GetSlotGain(int32_t slot)
{
    VEK_SoundSource* s = SlotAt(slot);
    return (s && s->owner) ? s->owner->gain : 0.0f;
}

// Saves and restores only the owner's gain field, not the source's AL_GAIN; a restored gain
// reaches the sound at the record's next play.
bool VEK_SaveSlotGain(int32_t slot)
{
    VEK_SoundSource* s = SlotAt(slot);
    if (!s || !s->owner)
        return false;
    s->owner->savedGain = s->owner->gain;
    return true;
}

bool VEK_RestoreSlotGain(int32_t slot)
{
    VEK_SoundSource* s = SlotAt(slot);
    if (!s || !s->owner)
        return false;
    s->owner->gain = s->owner->savedGain;
    return true;
}
