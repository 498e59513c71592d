// Ogg Vorbis streaming: two buffers take turns on one reserved pool slot and
// are refilled by the caller's per-frame update.
#include "vek_sound_internal.h"
#include "vek_utils.h"

#include <climits>

namespace {

// Consecutive decoder errors one fill accepts before it gives up, so that a
// broken file cannot keep a fill busy for ever.
const int kMaxDecodeErrors = 32;

ALuint StreamSource(const VEK_Sound* r)
{
    if (!VEK_SOUND_INITIALISED || !r || r->sourceSlot < 0 || r->sourceSlot >= VEK_SOUND_SOURCE_COUNT)
        return 0;
    return VEK_SOUND_SOURCES[r->sourceSlot].source;
}

void ReleaseDecoder(VEK_Sound* r)
{
    if (r->vorbisFile) {
        ov_clear(r->vorbisFile);  // closes the file
        delete r->vorbisFile;
    } else if (r->file) {
        fclose(r->file);
    }
    r->vorbisFile = nullptr;
    r->file = nullptr;
    r->vorbisInfo = nullptr;
    r->vorbisComment = nullptr;
}

}  // namespace

void VEK_OpenSoundStreamInto(VEK_Sound* r, const std::string& path, float volume, float referenceDistance)
{
    if (!r)
        return;
    VEK_ResetSoundRecord(r);
    r->chunkSize = 32768;
    r->file = nullptr;
    r->vorbisFile = nullptr;
    r->vorbisInfo = nullptr;
    r->vorbisComment = nullptr;
    if (!VEK_SOUND_INITIALISED)
        return;
    r->file = VEK_OpenRegularFile(path.c_str());
    if (!r->file)
        return;
    r->vorbisFile = new OggVorbis_File;
    if (ov_open(r->file, r->vorbisFile, nullptr, 0) != 0) {
        fclose(r->file);
        delete r->vorbisFile;
        r->file = nullptr;
        r->vorbisFile = nullptr;
        return;
    }
    r->vorbisInfo = ov_info(r->vorbisFile, -1);
    r->vorbisComment = ov_comment(r->vorbisFile, -1);
    if (!r->vorbisInfo || r->vorbisInfo->rate <= 0 || r->vorbisInfo->channels <= 0) {
        ReleaseDecoder(r);
        return;
    }
    r->format = r->vorbisInfo->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alGenBuffers(2, r->buffers);
    const int32_t slot = VEK_AcquireFreeSource();
    if (slot < 0) {
        // A stream without a slot could never play; give everything back
        // at once so the record is plainly not loaded.
        alDeleteBuffers(2, r->buffers);
        r->buffers[0] = r->buffers[1] = 0;
        ReleaseDecoder(r);
        return;
    }
    r->sourceSlot = slot;
    VEK_SOUND_SOURCES[slot].owner = r;
    VEK_SOUND_SOURCES[slot].reserved = 1;
    VEK_SetSoundRecordFields(r, volume, referenceDistance);
}

VEK_Sound VEK_OpenSoundStream(const std::string& path, float volume, float referenceDistance)
{
    VEK_Sound r;
    VEK_OpenSoundStreamInto(&r, path, volume, referenceDistance);
    return r;
}

VEK_Sound VEK_OpenSoundStreamDefault(const std::string& path)
{
    return VEK_OpenSoundStream(path, 1.0f, 1.0f);
}

bool VEK_FillStreamBuffer(VEK_Sound* r, uint32_t* buffer)
{
    if (!VEK_SOUND_INITIALISED || !r || !buffer || !r->vorbisFile || !r->vorbisInfo || r->chunkSize <= 0)
        return false;
    // ov_read hands out whole sample frames only; asking for less than one
    // would read as the end of the file.
    const int frame = 2 * (r->vorbisInfo->channels > 0 ? r->vorbisInfo->channels : 1);
    std::vector<char> scratch((size_t)r->chunkSize);
    int filled = 0;
    int errors = 0;
    bool rewound = false;
    while (filled < r->chunkSize) {
        const int want = (r->chunkSize - filled) / frame * frame;
        if (want <= 0)
            break;
        int section = 0;
        const long n = ov_read(r->vorbisFile, scratch.data() + filled, want, 0, 2, 1, &section);
        if (n > 0) {
            filled += (int)n;
            errors = 0;
        } else if (n == 0) {
            // A looping stream goes on from the start, once per fill, so an
            // empty file cannot spin here.
            if (r->looping && !rewound && ov_pcm_seek(r->vorbisFile, 0) == 0) {
                rewound = true;
                continue;
            }
            break;
        } else if (++errors >= kMaxDecodeErrors) {
            break;
        }
    }
    if (filled <= 0)
        return false;
    alBufferData(*buffer, r->format, scratch.data(), filled, (ALsizei)r->vorbisInfo->rate);
    return true;
}

void VEK_StartStream(VEK_Sound* r)
{
    const ALuint src = StreamSource(r);
    if (!src)
        return;
    const bool first = VEK_FillStreamBuffer(r, &r->buffers[0]);
    const bool second = VEK_FillStreamBuffer(r, &r->buffers[1]);
    // A buffer that got no data would play stale or empty audio.
    if (first)
        alSourceQueueBuffers(src, 1, &r->buffers[0]);
    if (second)
        alSourceQueueBuffers(src, 1, &r->buffers[1]);
    VEK_ApplyReverbSend(src, r);
    alSourcePlay(src);
}

int32_t VEK_PlayStream(VEK_Sound* r, const float position[3], const float velocity[3])
{
    const ALuint src = StreamSource(r);
    if (!src || !r->vorbisFile)
        return -1;
    VEK_SOUND_SOURCES[r->sourceSlot].owner = r;  // the record may have been copied since it opened
    ALint state = AL_INITIAL;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        // A play while it plays starts it over, through the decoder.
        if (ov_pcm_seek(r->vorbisFile, 0) != 0)
            return r->sourceSlot;
        alSourceStop(src);
        VEK_UnqueueStreamBuffers(r);
    } else {
        // Paused or stopped: go on from where the decoder stands. Buffers
        // the source has finished come out for refilling; a paused source
        // keeps the ones it has not played yet.
        ALint processed = 0;
        alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(src, 1, &buffer);
        }
    }
    VEK_PlaceSource(src, position, velocity, r->referenceDistance, r->rolloffFactor);
    alSourcef(src, AL_PITCH, r->pitch * VEK_GLOBAL_PITCH);
    alSourcef(src, AL_GAIN, r->gain);
    // The stream loops through its decoder; a looping queue would never
    // hand a buffer back for refilling.
    alSourcei(src, AL_LOOPING, AL_FALSE);
    ALint queued = 0;
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0) {
        VEK_StartStream(r);
    } else {
        // One buffer still waits in the queue: refill the other behind it.
        ALint id = 0;
        alGetSourcei(src, AL_BUFFER, &id);
        uint32_t free = (ALuint)id == r->buffers[0] ? r->buffers[1] : r->buffers[0];
        if (queued < 2 && VEK_FillStreamBuffer(r, &free))
            alSourceQueueBuffers(src, 1, &free);
        VEK_ApplyReverbSend(src, r);
        alSourcePlay(src);
    }
    return r->sourceSlot;
}

bool VEK_UpdateSoundStream(VEK_Sound* r)
{
    bool result = true;
    if (!VEK_SOUND_INITIALISED)
        return result;
    const ALuint src = StreamSource(r);
    if (!src || !r->vorbisFile)
        return false;
    VEK_SOUND_SOURCES[r->sourceSlot].owner = r;
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(src, 1, &buffer);
        if (buffer == 0)
            break;
        result = VEK_FillStreamBuffer(r, &buffer);
        // A buffer that got nothing new stays out of the queue instead of
        // playing its old data again.
        if (result)
            alSourceQueueBuffers(src, 1, &buffer);
    }
    ALint state = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        ALint queued = 0;
        alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
            alSourcePlay(src);
    }
    return result;
}

void VEK_UnqueueStreamBuffers(VEK_Sound* r)
{
    const ALuint src = StreamSource(r);
    if (!src)
        return;
    ALint queued = 0;
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(src, 1, &buffer);
    }
}

void VEK_CloseSoundStream(VEK_Sound* r)
{
    if (!VEK_SOUND_INITIALISED || !r)
        return;
    if (r->sourceSlot < 0 && !r->vorbisFile)
        return;
    const ALuint src = StreamSource(r);
    if (src) {
        alSourceStop(src);
        VEK_UnqueueStreamBuffers(r);
        alSourcei(src, AL_BUFFER, 0);
    }
    if (r->buffers[0] || r->buffers[1])
        alDeleteBuffers(2, r->buffers);
    ReleaseDecoder(r);
    if (r->sourceSlot >= 0 && r->sourceSlot < VEK_SOUND_SOURCE_COUNT) {
        VEK_SOUND_SOURCES[r->sourceSlot].reserved = 0;
        VEK_SOUND_SOURCES[r->sourceSlot].owner = nullptr;
    }
    r->buffers[0] = r->buffers[1] = 0;
    r->sourceSlot = -1;
}

void VEK_SetStreamChunkSize(VEK_Sound* r, int32_t bytes)
{
    if (r)
        r->chunkSize = bytes;
}

int32_t VEK_GetStreamChunkSize(VEK_Sound r)
{
    return r.chunkSize;
}
