// Animation playback on the wall clock and on the step clock, with loops,
// the three play modes and the end of a pending transition.
#include <cmath>

#include "vek_model_internal.h"
#include "vek_utils.h"

using vekmodel::TruncateFrame;

// Hook that returns milliseconds. While it is null the animation clock is VEK_GetTimeMs, so
// passing null to VEK_SetAnimationClock restores that clock.
static VEK_AnimationClock sClock = nullptr;

void VEK_SetAnimationClock(VEK_AnimationClock clock) { sClock = clock; }

uint32_t VEK_GetAnimationClockMs() { return sClock ? sClock() : VEK_GetTimeMs(); }

// Mode 0 always plays forward, and mode 2 plays forward in every phase but 1. Callers test this
// before PlaysBackward, so a mode 2 phase that is neither 0 nor 1 plays forward. Modes above 2
// match neither test and leave the frame at 0.
static bool PlaysForward(const VEK_Ms3d_model* m) {
    return m->playMode == 0 || (m->playMode == 2 && m->pingPongPhase != 1);
}

static bool PlaysBackward(const VEK_Ms3d_model* m) {
    return m->playMode == 1 || (m->playMode == 2 && m->pingPongPhase != 0);
}

// A non-looping animation stops at its end, except that a ping-pong that has
// not bounced yet bounces once.
static bool StopsAtEnd(const VEK_Ms3d_model* m) { return m->loop == 0 && (m->playMode != 2 || m->endState != 0); }

// A frame below zero gives the rest pose instead of sampling the joint tracks. So does NaN,
// because the comparison fails.
static void PoseAll(VEK_Ms3d_model* m, float frame) {
    if (frame >= 0.0f) {
        for (uint16_t j = 0; m->joints && j < m->jointCount; j++) VEK_AnimateJoint(m, j, frame);
    } else {
        VEK_ResetToRestPose(m);
    }
}

// Derives the frame from the milliseconds since animStartMs, not from currentFrame, so calls may
// come at any rate. busy reads 1 for the whole update.
void VEK_UpdateAnimation(VEK_Ms3d_model* m, float speed) {
    m->busy.store(1);
    float v = 0.0f;
    const uint32_t now = VEK_GetAnimationClockMs();
    // Unsigned subtraction keeps the elapsed time right across clock wrap: a start of 0xFFFFFFF0
    // and a now of 5 give 21 ms.
    const float elapsed = (float)(uint32_t)(now - m->animStartMs);
    if (PlaysForward(m)) {
        // Example: start 10, 600 ms elapsed, speed 1 and fps 30 give 10 + 600/30 = 30. With fps 0
        // the quotient is infinite or NaN, and a NaN frame never passes the end test.
        v = m->startFrame + elapsed * speed / m->fps;
        if (v > m->endFrame) {
            // A stopping animation marks endState 2. Otherwise the clock restarts now, so the next
            // call counts again from startFrame (in ping-pong, back from endFrame); the phase
            // flips and endState becomes 1.
            if (StopsAtEnd(m)) {
                m->endState = 2;
            } else {
                m->animStartMs = now;
                m->pingPongPhase ^= 1;
                m->endState = 1;
            }
            v = m->endFrame;
        }
    } else if (PlaysBackward(m)) {
        v = m->endFrame - elapsed * speed / m->fps;
        if (v < m->startFrame) {
            if (StopsAtEnd(m)) {
                m->endState = 2;
            } else {
                m->animStartMs = now;
                m->pingPongPhase ^= 1;
                m->endState = 1;
            }
            v = m->startFrame;
        }
    }
    PoseAll(m, v);
    m->currentFrame = v;
    m->busy.store(0);
}

// Moves currentFrame by a fixed step per call, scaled by a*b, so the caller sets the pace. A
// pending transition is played instead of the normal animation.
void VEK_UpdateAnimationStep(VEK_Ms3d_model* m, float a, float b) {
    m->busy.store(1);
    if (m->transitionsEnabled && m->transitionPending) {
        // During a transition currentFrame runs from 0 over the two transition keys. Once it
        // passes 1 it is pinned at 1 and the waiting clip or source is applied at once with the
        // stored range. Each pending pointer is nulled before that call.
        VEK_SetAnimationFrame(m, m->currentFrame);
        if (m->currentFrame > 1.0f) {
            m->currentFrame = 1.0f;
            if (m->pendingClip) {
                VEK_AnimationClip* clip = m->pendingClip;
                m->pendingClip = nullptr;
                VEK_ApplyAnimationClip(m, clip, 1, m->pendingFrame, m->pendingStart, m->pendingEnd);
            } else if (m->pendingSource) {
                VEK_Ms3d_model* source = m->pendingSource;
                m->pendingSource = nullptr;
                VEK_CopyAnimationFrom(m, source, 1, m->pendingFrame, m->pendingStart, m->pendingEnd);
            } else {
                // Nothing waits behind the transition: end it where it is.
                m->transitionPending = 0;
            }
        }
        // VEK_SetAnimationFrame received the frame reached by the previous call, so the step added
        // here shows on the next call.
        m->currentFrame += VEK_MODEL_OPTIONS.transitionSpeed * a * b;
    } else {
        float v = 0.0f;
        if (PlaysForward(m)) {
            // Example: fps 30 and a*b = 1 advance 0.5 frame per call; fps 15 advances a whole
            // frame.
            m->currentFrame += (15.0f / m->fps) * a * b;
            v = m->currentFrame;
            if (v > m->endFrame) {
                if (StopsAtEnd(m)) {
                    m->endState = 2;
                    v = m->endFrame;
                } else {
                    // A forward loop wraps to startFrame, while mode 2 holds at endFrame and the
                    // phase flip turns the next step backward. Example: with start 0 and end 10, a
                    // current of 10.4 becomes 0, or 10 in ping-pong.
                    v = m->playMode == 2 ? m->endFrame : m->startFrame;
                    m->pingPongPhase ^= 1;
                    m->endState = 1;
                }
            }
            m->currentFrame = v;
        } else if (PlaysBackward(m)) {
            m->currentFrame += (-15.0f / m->fps) * a * b;
            v = m->currentFrame;
            if (v < m->startFrame) {
                if (StopsAtEnd(m)) {
                    m->endState = 2;
                    v = m->startFrame;
                } else {
                    v = m->playMode == 2 ? m->startFrame : m->endFrame;
                    m->pingPongPhase ^= 1;
                    m->endState = 1;
                }
            }
            m->currentFrame = v;
        }
        // With a play mode above 2 neither branch runs, so frame 0 is posed and currentFrame is
        // left as it was.
        PoseAll(m, v);
    }
    m->busy.store(0);
}

// Leaves currentFrame alone, because the wall-clock update recomputes it from startFrame on its
// next call.
void VEK_RestartAnimation(VEK_Ms3d_model* m) {
    m->startFrame = 0.0f;
    m->endFrame = (float)m->totalFrames;
    m->animStartMs = VEK_GetAnimationClockMs();
    m->endState = 0;
}

void VEK_PlayAnimationFrom(VEK_Ms3d_model* m, float frame) {
    m->currentFrame = m->startFrame = frame;
    m->endFrame = (float)m->totalFrames;
    m->animStartMs = VEK_GetAnimationClockMs();
    m->endState = 0;
}

void VEK_PlayAnimationRange(VEK_Ms3d_model* m, float start, float end) {
    m->currentFrame = m->startFrame = start;
    m->endFrame = end;
    m->animStartMs = VEK_GetAnimationClockMs();
    m->endState = 0;
}

// Like the other setters here, this restarts the wall clock at now and clears endState, so the end
// is detected afresh.
void VEK_SetAnimationPosition(VEK_Ms3d_model* m, float current, float start, float end) {
    m->currentFrame = current;
    m->startFrame = start;
    m->endFrame = end;
    m->animStartMs = VEK_GetAnimationClockMs();
    m->endState = 0;
}

// Saturates instead of casting out of range, which C++ leaves undefined. 2147483647.0f rounds up
// to 2^31, so that value and anything larger give INT32_MAX. NaN gives the caller's value.
int32_t vekmodel::TruncateFrame(float frame, int32_t nan) {
    if (std::isnan(frame)) return nan;
    if (frame >= 2147483647.0f) return INT32_MAX;
    if (frame <= -2147483648.0f) return INT32_MIN;
    return (int32_t)frame;
}

bool VEK_IsAnimationAtEnd(const VEK_Ms3d_model* m, uint8_t loopCounts) {
    // A frame that is not a number (a clip or file with fps 0) is at no end.
    if (std::isnan(m->startFrame) || std::isnan(m->endFrame) || std::isnan(m->currentFrame)) return false;
    // Frames are compared after truncation, so an end of 24.7 and a current of 24.2 both give 24
    // and count as the end.
    const int32_t s = TruncateFrame(m->startFrame, 0), e = TruncateFrame(m->endFrame, 0),
                  c = TruncateFrame(m->currentFrame, 0);
    if (m->playMode > 2) return false;
    // Any loop value but 1 is tested as non-looping. Ping-pong counts as ended only with endState
    // 2, and then at the frame it was heading for.
    if (m->loop != 1) {
        if (m->playMode == 0) return c == e;
        if (m->playMode == 1) return c == s;
        if (m->endState != 2) return false;
        return m->pingPongPhase != 1 ? c == e : c == s;
    }
    // A looping animation is at its end only when loopCounts is nonzero and it stands on the frame
    // it wraps to.
    if (loopCounts == 0) return false;
    if (m->playMode == 0) return c == s;
    if (m->playMode == 1) return c == e;
    if (m->endState != 2) return false;
    return m->pingPongPhase != 1 ? c == s : c == e;
}

uint32_t VEK_GetAnimationStartTime(const VEK_Ms3d_model* m) { return m->animStartMs; }
void VEK_SetAnimationStartTime(VEK_Ms3d_model* m, uint32_t ms) { m->animStartMs = ms; }
float VEK_GetCurrentFrame(const VEK_Ms3d_model* m) { return m->currentFrame; }
float VEK_GetStartFrame(const VEK_Ms3d_model* m) { return m->startFrame; }
float VEK_GetEndFrame(const VEK_Ms3d_model* m) { return m->endFrame; }
uint8_t VEK_GetPlayMode(const VEK_Ms3d_model* m) { return m->playMode; }
void VEK_SetPlayMode(VEK_Ms3d_model* m, uint8_t mode) { m->playMode = mode; }
uint8_t VEK_GetAnimationLoop(const VEK_Ms3d_model* m) { return m->loop; }
void VEK_SetAnimationLoop(VEK_Ms3d_model* m, uint8_t loop) { m->loop = loop; }
uint8_t VEK_HasAnimation(const VEK_Ms3d_model* m) { return m->hasAnimation; }
uint8_t VEK_GetWeightedSkinning(const VEK_Ms3d_model* m) { return m->weightedSkinning; }
void VEK_SetWeightedSkinning(VEK_Ms3d_model* m, uint8_t weighted) { m->weightedSkinning = weighted; }
uint8_t VEK_IsRagdollDriven(const VEK_Ms3d_model* m) { return m->ragdollDriven; }
uint8_t VEK_GetModelDeferFlag(const VEK_Ms3d_model* m) { return m->deferUpload; }
uint8_t VEK_GetModelGeometryState(const VEK_Ms3d_model* m) { return m->geometryState; }
uint8_t VEK_GetModelTextureState(const VEK_Ms3d_model* m) { return m->textureState; }
