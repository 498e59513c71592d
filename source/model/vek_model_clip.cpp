// Animation clips and their gzip files, taking over another model's or a
// clip's animation (at once or through a two-key transition), key copies and
// the pose recorder.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "vek_model_internal.h"
#include "vek_model_stream.h"
#include "vek_utils.h"

using namespace vekmodel;

// ---- gzip files ----------------------------------------------------------------

// The size a gzip file says it inflates to (its last four bytes, modulo
// 2^32); 0 when it does not look like a gzip file.
static size_t GzipStatedSize(const char* path) {
    // The file is opened through VEK_OpenRegularFile, so a path that is not a regular file gives a
    // hint of 0.
    FILE* f = VEK_OpenRegularFile(path);
    if (!f) return 0;
    uint8_t head[2] = {0, 0}, tail[4] = {0, 0, 0, 0};
    size_t size = 0;
    // 0x1f 0x8b is the gzip magic. The last four bytes hold the inflated size in little-endian
    // order, and ftell after reading them gives the file length.
    if (std::fread(head, 1, 2, f) == 2 && head[0] == 0x1f && head[1] == 0x8b && std::fseek(f, -4, SEEK_END) == 0 &&
        std::fread(tail, 1, 4, f) == 4) {
        size = (size_t)tail[0] | ((size_t)tail[1] << 8) | ((size_t)tail[2] << 16) | ((size_t)tail[3] << 24);
        // Deflate packs at most about 1032 to 1: a larger claim is a lie.
        const long compressed = std::ftell(f);
        // Example: a 1000-byte file that claims 4 GB is taken as 1,100,000 bytes, so the trailer
        // cannot force a huge first allocation.
        if (compressed > 0) size = std::min(size, (size_t)compressed * 1100);
    }
    std::fclose(f);
    return size;
}

// Inflates the whole file into out and fails on a read error or on data longer than limit. opened
// tells the caller that the gzip stream was opened; a path that cannot be opened is reported here.
bool vekmodel::ReadGzipFile(const char* path, GzipBytes& out, size_t limit, bool* opened) {
    out.data.reset();
    out.size = 0;
    if (opened) *opened = false;
    if (!path) return false;
    // gzopen would wait for ever on a named pipe: only a regular file is
    // opened, and whatever else stands at the path is said.
    FILE* regular = VEK_OpenRegularFile(path);
    if (!regular) {
        ReportIfNotRegular(path);
        return false;
    }
    // The descriptor is duplicated so that closing the FILE leaves open the one gzdopen takes
    // over. gzclose closes it later.
    const int fd = dup(fileno(regular));
    std::fclose(regular);
    gzFile f = fd >= 0 ? gzdopen(fd, "rb") : nullptr;
    if (!f) {
        // Without gzdopen nothing owns the duplicate, so it is closed here.
        if (fd >= 0) close(fd);
        return false;
    }
    if (opened) *opened = true;
    gzbuffer(f, 256 * 1024);
    // Inflate straight into the result, sized from the file's own trailer
    // when it has one (one byte more, so that the end is seen without a
    // second growth); the stated size is only a hint. The buffer is not
    // zeroed: every byte of it that counts is written by the inflate.
    size_t capacity = std::min(limit, std::max<size_t>(GzipStatedSize(path) + 1, 64 * 1024));
    out.data.reset(new uint8_t[capacity]);
    bool ok = true;
    for (;;) {
        // Growth doubles the buffer up to limit, keeping the bytes inflated so far.
        if (out.size == capacity) {
            if (capacity >= limit) {
                // One byte past the limit tells a stream that is too long.
                uint8_t probe;
                // A stream of exactly limit bytes succeeds, because the probe read then returns 0.
                if (gzread(f, &probe, 1) != 0) ok = false;
                break;
            }
            const size_t grown = std::min(limit, capacity * 2);
            std::unique_ptr<uint8_t[]> bigger(new uint8_t[grown]);
            std::memcpy(bigger.get(), out.data.get(), out.size);
            out.data = std::move(bigger);
            capacity = grown;
        }
        // gzread takes an unsigned count and returns an int, so each read asks for at most 2^30
        // bytes.
        const unsigned want = (unsigned)std::min<size_t>(capacity - out.size, 1u << 30);
        const int n = gzread(f, out.data.get() + out.size, want);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        out.size += (size_t)n;
    }
    // A stream cut off inside the compressed data ends like a short file; the
    // parser then finds the data short.
    gzclose(f);
    // On failure the caller gets an empty result rather than partial data.
    if (!ok) {
        out.data.reset();
        out.size = 0;
    }
    return ok;
}

// Deflates bytes into path in chunks of at most 1 MiB, to fit gzwrite's unsigned length. Writing
// stops at the first chunk gzwrite rejects.
bool vekmodel::WriteGzipFile(const char* path, const std::string& bytes) {
    if (!path) return false;
    gzFile f = gzopen(path, "wb");
    if (!f) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const unsigned n = (unsigned)std::min<size_t>(bytes.size() - done, 1u << 20);
        if (gzwrite(f, bytes.data() + done, n) <= 0) break;
        done += n;
    }
    gzclose(f);
    return true;
}

// ---- Clip record -----------------------------------------------------------------

VEK_AnimationClip::VEK_AnimationClip() : loop(0), totalFrames(0), fps(0.0f), jointCount(0), tracks(nullptr) {}

VEK_AnimationClip::~VEK_AnimationClip() { VEK_FreeAnimationClip(this); }

// Frees each non-null track and then the array, and zeroes the header so the clip matches a
// default-constructed one. The destructor calls it too.
void VEK_FreeAnimationClip(VEK_AnimationClip* clip) {
    if (clip->tracks) {
        for (uint16_t i = 0; i < clip->jointCount; i++)
            if (clip->tracks[i]) FreeTrack(clip->tracks[i]);
        delete[] clip->tracks;
    }
    clip->tracks = nullptr;
    clip->loop = 0;
    clip->totalFrames = 0;
    clip->fps = 0.0f;
    clip->jointCount = 0;
}

// Builds tangents only for tracks that lack them, so a second call skips the tracks already done.
void VEK_SetupClipTangents(VEK_AnimationClip* clip) {
    for (uint16_t i = 0; clip->tracks && i < clip->jointCount; i++)
        if (clip->tracks[i] && !clip->tracks[i]->trackTangents) BuildTrackTangents(clip->tracks[i]);
}

int32_t VEK_GetClipFrameCount(const VEK_AnimationClip* clip) { return clip->totalFrames; }
float VEK_GetClipFps(const VEK_AnimationClip* clip) { return clip->fps; }
uint8_t VEK_GetClipLoop(const VEK_AnimationClip* clip) { return clip->loop; }
void VEK_SetClipLoop(VEK_AnimationClip* clip, uint8_t loop) { clip->loop = loop; }
uint16_t VEK_GetClipJointCount(const VEK_AnimationClip* clip) { return clip->jointCount; }
VEK_JointKeyTrack* VEK_GetClipTrack(const VEK_AnimationClip* clip, int32_t i) { return clip->tracks[i]; }

// ---- Clip files ------------------------------------------------------------------

static const size_t kClipFileLimit = (size_t)256 << 20;

// Reads a u16 count and then that many VEK_JointKey records. The count is checked against the
// bytes left before anything is allocated, so a damaged count cannot allocate past the data. A
// count of 0 still gets a one-element array, so the pointer is never null.
static bool ReadClipKeys(ByteReader& r, VEK_JointKey** keys, uint16_t* count) {
    uint16_t n = 0;
    if (!r.get(n) || !r.has(n, sizeof(VEK_JointKey))) return false;
    *keys = new VEK_JointKey[n ? n : 1];
    *count = n;
    return r.get(*keys, n);
}

// Layout: u16 joint count, i32 frame count, u8 loop, float fps, then for each joint a rotation key
// block and a position key block. The clip's old contents are freed first, so a failed load leaves
// it empty.
bool VEK_LoadAnimationClipMemory(VEK_AnimationClip* clip, const uint8_t* data, size_t size) {
    VEK_FreeAnimationClip(clip);
    ByteReader r(data, size);
    uint16_t joints = 0;
    int32_t frames = 0;
    uint8_t loop = 0;
    float fps = 0.0f;
    // Every joint block takes at least its two counts.
    if (!r.get(joints) || !r.get(frames) || !r.get(loop) || !r.get(fps) || !r.has(joints, 4)) {
        std::fprintf(stderr, "clip: damaged header\n");
        return false;
    }
    // The array starts as nulls and jointCount is set before the loop, so a failure partway frees
    // only the tracks already made.
    clip->tracks = new VEK_JointKeyTrack*[joints ? joints : 1]();
    clip->jointCount = joints;
    for (uint16_t j = 0; j < joints; j++) {
        VEK_JointKeyTrack* track = clip->tracks[j] = new VEK_JointKeyTrack();
        if (!ReadClipKeys(r, &track->rotationKeys, &track->rotationKeyCount) ||
            !ReadClipKeys(r, &track->positionKeys, &track->positionKeyCount)) {
            std::fprintf(stderr, "clip: joint %u: keys run past the end of the data\n", (unsigned)j);
            VEK_FreeAnimationClip(clip);
            return false;
        }
    }
    // The header fields are stored only once every track has loaded.
    clip->totalFrames = frames;
    clip->loop = loop;
    clip->fps = fps;
    VEK_SetupClipTangents(clip);
    return true;
}

// Prints only for failures after the gzip stream opened; failures before that are left to
// ReadGzipFile.
bool VEK_LoadAnimationClip(VEK_AnimationClip* clip, const char* path) {
    GzipBytes bytes;
    bool opened = false;
    if (!ReadGzipFile(path, bytes, kClipFileLimit, &opened)) {
        if (opened) std::fprintf(stderr, "clip: %s: unreadable\n", path);
        return false;
    }
    if (!VEK_LoadAnimationClipMemory(clip, bytes.data.get(), bytes.size)) {
        std::fprintf(stderr, "clip: %s: not loaded\n", path);
        return false;
    }
    return true;
}

// Writes a rotation count and its keys, then a position count and its keys; each key is its time
// followed by three floats. A null track writes two zero counts, so every joint still takes the
// four bytes the loader checks for.
static void WriteClipTrack(ByteWriter& w, const VEK_JointKeyTrack* t) {
    const uint16_t nr = t ? t->rotationKeyCount : 0, np = t ? t->positionKeyCount : 0;
    w.put(nr);
    for (uint16_t k = 0; k < nr; k++) {
        w.put(t->rotationKeys[k].time);
        w.put(t->rotationKeys[k].value, 3);
    }
    w.put(np);
    for (uint16_t k = 0; k < np; k++) {
        w.put(t->positionKeys[k].time);
        w.put(t->positionKeys[k].value, 3);
    }
}

// Writes the header in the loader's order, then one track per joint, and gzips the result.
bool VEK_SaveAnimationClip(const VEK_AnimationClip* clip, const char* path) {
    std::string bytes;
    ByteWriter w(bytes);
    w.put(clip->jointCount);
    w.put(clip->totalFrames);
    w.put(clip->loop);
    w.put(clip->fps);
    for (uint16_t j = 0; j < clip->jointCount; j++) WriteClipTrack(w, clip->tracks ? clip->tracks[j] : nullptr);
    return WriteGzipFile(path, bytes);
}

// Saves the model's own tracks in the clip format, so VEK_LoadAnimationClip can read the file
// back. A model without joints writes a joint count of 0.
bool VEK_SaveModelAnimation(const VEK_Ms3d_model* m, const char* path) {
    std::string bytes;
    ByteWriter w(bytes);
    const uint16_t joints = m->joints ? m->jointCount : 0;
    w.put(joints);
    w.put(m->totalFrames);
    w.put(m->loop);
    w.put(m->fps);
    for (uint16_t j = 0; j < joints; j++) WriteClipTrack(w, m->joints[j].keyTrack);
    return WriteGzipFile(path, bytes);
}

// ---- Key copies --------------------------------------------------------------------

static void CopyKey(VEK_JointKey* keys, uint16_t count, int32_t key, const float value[3]) {
    // Indices outside the destination's keys are ignored. The key's time is set to its index, so
    // key 5 plays at frame 5 whatever time the source key had.
    if (key < 0 || count <= key) return;
    keys[key].time = (float)key;
    std::memcpy(keys[key].value, value, sizeof(float) * 3);
}

static void CopyTrackKey(VEK_JointKeyTrack* dst, const VEK_JointKeyTrack* src, int32_t sourceKey, int32_t key) {
    // Each kind is copied only when the source has sourceKey of that kind, so a track short of
    // rotation keys can still pass on its position.
    if (!dst || !src || key < 0 || sourceKey < 0) return;
    if (src->rotationKeyCount > sourceKey)
        CopyKey(dst->rotationKeys, dst->rotationKeyCount, key, src->rotationKeys[sourceKey].value);
    if (src->positionKeyCount > sourceKey)
        CopyKey(dst->positionKeys, dst->positionKeyCount, key, src->positionKeys[sourceKey].value);
}

// Writes each joint's current pose rotation and position into key number key of its track, making
// the pose a keyframe. Joints without a track are skipped.
void VEK_StoreCurrentPoseKeys(VEK_Ms3d_model* m, int32_t key) {
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
        VEK_JointKeyTrack* t = m->joints[j].keyTrack;
        if (!t) continue;
        CopyKey(t->rotationKeys, t->rotationKeyCount, key, m->joints[j].poseRotation);
        CopyKey(t->positionKeys, t->positionKeyCount, key, m->joints[j].posePosition);
    }
}

void VEK_CopyModelKeys(VEK_Ms3d_model* m, const VEK_Ms3d_model* source, int32_t sourceKey, int32_t key) {
    if (!m->joints || !source->joints) return;
    // Copies only the joints present in both models, matched by index.
    for (uint16_t j = 0; j < m->jointCount && j < source->jointCount; j++)
        CopyTrackKey(m->joints[j].keyTrack, source->joints[j].keyTrack, sourceKey, key);
}

void VEK_CopyClipKeys(VEK_Ms3d_model* m, const VEK_AnimationClip* clip, int32_t sourceKey, int32_t key) {
    if (!m->joints || clip->jointCount == 0 || !clip->tracks) return;
    for (uint16_t j = 0; j < m->jointCount && j < clip->jointCount; j++)
        CopyTrackKey(m->joints[j].keyTrack, clip->tracks[j], sourceKey, key);
}

// ---- Take-over ---------------------------------------------------------------------

namespace {

// The source of a take-over: another model's joints or a clip's tracks.
struct AnimationSource {
    // The fields mirror the source's header. track and owner let TakeOver fetch joint j's track
    // the same way from a model or a clip.
    uint16_t jointCount;
    int32_t totalFrames;
    float fps;
    uint8_t loop;
    VEK_JointKeyTrack* (*track)(const void* owner, uint16_t j);
    const void* owner;
};

VEK_JointKeyTrack* ModelTrack(const void* owner, uint16_t j) {
    const VEK_Ms3d_model* m = static_cast<const VEK_Ms3d_model*>(owner);
    return m->joints ? m->joints[j].keyTrack : nullptr;
}

VEK_JointKeyTrack* ClipTrack(const void* owner, uint16_t j) {
    const VEK_AnimationClip* c = static_cast<const VEK_AnimationClip*>(owner);
    return c->tracks ? c->tracks[j] : nullptr;
}

// Key 1 of a transition track starts as the source's key closest to index k:
// its last key when it has fewer, the rest pose when it has none. The copy of
// key k that follows overwrites it when the source has that key.
void SeedTransitionTarget(VEK_JointKeyTrack* t, const VEK_JointKeyTrack* src) {
    static const float kZero[3] = {0.0f, 0.0f, 0.0f};
    const uint16_t nr = src ? src->rotationKeyCount : 0, np = src ? src->positionKeyCount : 0;
    CopyKey(t->rotationKeys, t->rotationKeyCount, 1, nr ? src->rotationKeys[nr - 1].value : kZero);
    CopyKey(t->positionKeys, t->positionKeyCount, 1, np ? src->positionKeys[np - 1].value : kZero);
}

// Two zeroed keys of each kind: key 0 receives the current pose and key 1 the target.
VEK_JointKeyTrack* NewTransitionTrack() {
    VEK_JointKeyTrack* t = new VEK_JointKeyTrack();
    t->rotationKeys = new VEK_JointKey[2]();
    t->positionKeys = new VEK_JointKey[2]();
    t->rotationKeyCount = t->positionKeyCount = 2;
    return t;
}

// True when the source plays tracks this model owns.
bool PlaysOwnTracks(const VEK_Ms3d_model* m, const AnimationSource& src) {
    // A model that does not own its tracks frees nothing when it takes over, so only owners need
    // this check. Tracks are compared by pointer over this model's joint count, which TakeOver has
    // already matched to the source's.
    if (!m->ownsKeyTracks) return false;
    for (uint16_t j = 0; j < m->jointCount; j++) {
        const VEK_JointKeyTrack* t = src.track(src.owner, j);
        if (t && t == m->joints[j].keyTrack) return true;
    }
    return false;
}

// There are three outcomes: replay own tracks, share the source's tracks at once, or build a
// two-key transition from the current pose to the source's key at current. Returns false only when
// the joint counts differ or are 0, or when this model has no joints.
bool TakeOver(VEK_Ms3d_model* m, const AnimationSource& src, VEK_Ms3d_model* sourceModel,
              VEK_AnimationClip* sourceClip, uint8_t immediate, float current, float start, float end) {
    const uint16_t n = m->jointCount;
    if (src.jointCount != n || n == 0 || !m->joints) return false;
    // -1 or below, or NaN, asks for the default. Example: current -1, start 3 and end -5 with a
    // 40-frame source give 0, 3 and 40.
    current = current > -1.0f ? current : 0.0f;
    start = start > -1.0f ? start : 0.0f;
    end = end > -1.0f ? end : (float)src.totalFrames;

    if (sourceModel == m || PlaysOwnTracks(m, src)) {
        // Taking over one's own animation, directly or from a model that plays
        // it (B took A's tracks, now A takes B's), would free the tracks it is
        // about to share and that the other model still plays: just play the
        // requested range of the tracks it has.
        m->transitionPending = 0;
        VEK_SetAnimationPosition(m, current, start, end);
        return true;
    }

    if (m->transitionsEnabled == 0 || immediate == 1 || m->hasAnimation == 0) {
        m->transitionPending = 0;
        VEK_FreeKeyTracks(m);
        m->totalFrames = src.totalFrames;
        m->fps = src.fps;
        m->loop = src.loop;
        // This model's tracks are freed first, then the source's track pointers are shared, not
        // copied.
        for (uint16_t j = 0; j < n; j++) m->joints[j].keyTrack = src.track(src.owner, j);
        VEK_SetAnimationPosition(m, current, start, end);
        m->hasAnimation = 1;
        return true;
    }

    // The requested range is kept for when the step clock finishes the transition and applies the
    // source with it.
    m->pendingFrame = current;
    m->pendingStart = start;
    m->pendingEnd = end;
    VEK_FreeKeyTracks(m);
    // A two-frame animation at fps 1 that does not loop. UpdateAnimationStep moves currentFrame
    // from 0 past 1 at transitionSpeed per step.
    m->totalFrames = 2;
    m->loop = 0;
    m->fps = 1.0f;
    for (uint16_t j = 0; j < n; j++) m->joints[j].keyTrack = NewTransitionTrack();
    VEK_StoreCurrentPoseKeys(m, 0);
    // Example: a pendingFrame of 12.7 gives k = 12. Key 1 becomes the source's key 12 where the
    // source has one, and otherwise stays the seeded last key.
    const int32_t k = TruncateFrame(m->pendingFrame, -1);
    for (uint16_t j = 0; j < n; j++) SeedTransitionTarget(m->joints[j].keyTrack, src.track(src.owner, j));
    if (sourceModel)
        VEK_CopyModelKeys(m, sourceModel, k, 1);
    else
        VEK_CopyClipKeys(m, sourceClip, k, 1);
    VEK_SetupKeyTangents(m);
    m->currentFrame = 0.0f;
    m->startFrame = 0.0f;
    m->endFrame = 2.0f;
    m->animStartMs = VEK_GetAnimationClockMs();
    m->transitionPending = 1;
    // Only pointers are kept, so the source model or clip must outlive the transition; it is
    // applied again when the transition ends.
    m->pendingSource = sourceModel;
    m->pendingClip = sourceClip;
    m->hasAnimation = 1;
    return true;
}

}  // namespace

bool VEK_CopyAnimationFrom(VEK_Ms3d_model* m, VEK_Ms3d_model* source, uint8_t immediate, float current, float start,
                           float end) {
    if (!source) return false;
    // A source without joints reports 0 joints, which TakeOver rejects.
    const AnimationSource src{source->joints ? source->jointCount : (uint16_t)0,
                              source->totalFrames,
                              source->fps,
                              source->loop,
                              ModelTrack,
                              source};
    return TakeOver(m, src, source, nullptr, immediate, current, start, end);
}

bool VEK_ApplyAnimationClip(VEK_Ms3d_model* m, VEK_AnimationClip* clip, uint8_t immediate, float current, float start,
                            float end) {
    if (!clip) return false;
    const AnimationSource src{clip->tracks ? clip->jointCount : (uint16_t)0, clip->totalFrames, clip->fps, clip->loop,
                              ClipTrack, clip};
    return TakeOver(m, src, nullptr, clip, immediate, current, start, end);
}

void VEK_ClearAnimation(VEK_Ms3d_model* m) {
    // Borrowed tracks are only unlinked, since they belong to another model or clip. Owned tracks
    // are freed.
    if (!m->ownsKeyTracks) {
        m->totalFrames = 0;
        m->fps = 0.0f;
        for (uint16_t j = 0; m->joints && j < m->jointCount; j++) m->joints[j].keyTrack = nullptr;
    } else {
        VEK_FreeKeyTracks(m);
    }
    m->loop = 0;
    m->hasAnimation = 0;
    m->currentFrame = m->startFrame = 0.0f;
    m->endFrame = (float)m->totalFrames;
    m->animStartMs = 0;
}

// ---- Pose recorder ---------------------------------------------------------------------

void VEK_CreateAnimationSkeleton(VEK_Ms3d_model* m, const VEK_Ms3d_model* source, int32_t keyCount) {
    // The keys are counted in u16 like every track.
    const uint16_t n = (uint16_t)(keyCount < 0 ? 0 : keyCount > 65535 ? 65535 : keyCount);
    // n clamps keyCount into the u16 key count: -5 gives 0 keys and 70000 gives 65535.
    m->jointCount = source->joints ? source->jointCount : 0;
    if (m->jointCount != 0) {
        m->totalFrames = keyCount;
        m->loop = 1;
        m->fps = 1.0f;
        m->joints = new VEK_ModelJoint[m->jointCount];
        for (uint16_t j = 0; j < m->jointCount; j++) {
            const VEK_ModelJoint& s = source->joints[j];
            VEK_ModelJoint& d = m->joints[j];
            InitJoint(&d);
            // Drops any track InitJoint left; every joint gets a fresh recorder track below.
            delete d.keyTrack;
            d.keyTrack = nullptr;
            d.comment = s.comment ? CopyString(s.comment) : nullptr;
            std::memcpy(d.color, s.color, sizeof(d.color));
            d.flags = s.flags;
            // Names are copied with a bound of 33, and a missing name becomes an empty string.
            d.name = CopyString(s.name ? s.name : "", s.name ? std::strlen(s.name) : 0, 33);
            d.parentName = CopyString(s.parentName ? s.parentName : "", s.parentName ? std::strlen(s.parentName) : 0, 33);
            std::memcpy(d.rotation, s.rotation, sizeof(d.rotation));
            std::memcpy(d.position, s.position, sizeof(d.position));
        }
        m->hasAnimation = source->hasAnimation;
    }
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
        VEK_JointKeyTrack* t = m->joints[j].keyTrack = new VEK_JointKeyTrack();
        // Keys start zeroed. With n of 0 both arrays are null and the counts are 0, so CopyKey
        // ignores every index.
        t->rotationKeys = n ? new VEK_JointKey[n]() : nullptr;
        t->positionKeys = n ? new VEK_JointKey[n]() : nullptr;
        t->rotationKeyCount = t->positionKeyCount = n;
    }
    // The recorded tracks belong to this model.
    if (m->joints) m->ownsKeyTracks = 1;
}

// The pose track holds one key per joint: its key j is joint j's value, stored as key number key
// in joint j's track. Joints past the pose's counts keep their keys.
void VEK_RecordAnimationPose(VEK_Ms3d_model* m, const VEK_JointKeyTrack* pose, int32_t key) {
    if (!pose || key < 0) return;
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
        VEK_JointKeyTrack* t = m->joints[j].keyTrack;
        if (!t) continue;
        if (pose->rotationKeys && j < pose->rotationKeyCount)
            CopyKey(t->rotationKeys, t->rotationKeyCount, key, pose->rotationKeys[j].value);
        if (pose->positionKeys && j < pose->positionKeyCount)
            CopyKey(t->positionKeys, t->positionKeyCount, key, pose->positionKeys[j].value);
    }
}
