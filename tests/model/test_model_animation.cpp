// Playback on the wall clock and the step clock against hand-computed frames
// and poses, the end test, taking over animations (at once and through a
// transition) and animation clip files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

// Fake millisecond clock: tests set gNowMs, and the animation code reads it through FakeClock once
// VEK_SetAnimationClock installs it.
uint32_t gNowMs = 0;
uint32_t FakeClock() { return gNowMs; }

class Playback : public ::testing::Test {
protected:
    // Each Playback test starts with the fake clock at 1000 ms; TearDown passes nullptr to remove
    // the fake clock again.
    void SetUp() override {
        VEK_InitModelSettings(0);  // transitions on at speed 0.075
        gNowMs = 1000;
        VEK_SetAnimationClock(FakeClock);
    }
    void TearDown() override { VEK_SetAnimationClock(nullptr); }
};

// One joint at the origin whose position runs from (0,0,0) at frame 0 to
// (10,0,0) at frame 10: two keys, so the spline is the smooth step.
void Slider(VEK_Ms3d_model* m, float axisValue = 10.0f, int axis = 0) {
    // One vertex and one joint, with no triangles, groups or materials.
    VEK_AllocateModel(m, 1, 0, 0, 0, 1);
    VEK_SetJointNames(m, 0, "slider", "");
    VEK_JointKey pos[2] = {{0, {0, 0, 0}}, {10, {0, 0, 0}}};
    // axis picks which coordinate of the end key moves; the default moves x to 10.
    pos[1].value[axis] = axisValue;
    // No rotation keys (nullptr and 0): the joint has position keys only.
    VEK_SetJointKeys(m, 0, nullptr, 0, pos, 2);
    m->totalFrames = 10;
    m->fps = 24.0f;
    VEK_FinishModel(m);
    // Restarting after VEK_FinishModel sets the range to 0..10 and the start time to the fake
    // clock, as RestartersSetRangeClockAndEndState checks.
    VEK_RestartAnimation(m);
}

// The slider's x at a frame, worked out by hand from the smooth step.
float SliderX(float frame) {
    if (frame < 0.0f) return 0.0f;  // rest pose
    if (frame >= 10.0f) return 10.0f;
    // This is the smooth step 3s² - 2s³ with s = frame/10. Frame 5 gives s = 0.5, so 0.75 - 0.25 =
    // 0.5 and x = 5; frame 1 gives 0.03 - 0.002 = 0.028 and x = 0.28.
    const float s = frame / 10.0f;
    return 10.0f * (-2 * s * s * s + 3 * s * s);
}

// Element [0][3] of joint 0's absolute animated matrix, read here as its x position; [1][3] is
// read as y in the tests below.
float JointX(const VEK_Ms3d_model& m) { return m.joints[0].absoluteAnimated[0][3]; }

}  // namespace

// ---- Wall clock --------------------------------------------------------------------

TEST_F(Playback, WallClockFramesAcrossEndsLoopsAndModes) {
    // The expected frame, endState and ping-pong phase once the clock reads the case's start time
    // plus ms.
    struct Step {
        uint32_t ms;  // clock after start
        float frame;
        uint8_t endState;
        uint8_t phase;
    };
    struct Case {
        const char* name;
        uint8_t playMode, loop;
        float speed;
        std::vector<Step> steps;
    };
    // 24 ms of clock is one frame at fps 24 and speed 1.
    const Case cases[] = {
        {"forward, stops", 0, 0, 1.0f, {{0, 0, 0, 0}, {120, 5, 0, 0}, {240, 10, 0, 0}, {264, 10, 2, 0}, {999, 10, 2, 0}}},
        {"forward, loops", 0, 1, 1.0f, {{120, 5, 0, 0}, {264, 10, 1, 1}, {288, 1, 1, 1}, {408, 6, 1, 1}}},
        {"double speed", 0, 0, 2.0f, {{60, 5, 0, 0}, {132, 10, 2, 0}}},
        {"backward, stops", 1, 0, 1.0f, {{0, 10, 0, 0}, {72, 7, 0, 0}, {264, 0, 2, 0}}},
        {"backward, loops", 1, 1, 1.0f, {{264, 0, 1, 1}, {312, 8, 1, 1}}},
        // Non-looping ping-pong: forward, one bounce, back, stop at the start.
        {"ping-pong once", 2, 0, 1.0f, {{120, 5, 0, 0}, {264, 10, 1, 1}, {336, 7, 1, 1}, {600, 0, 2, 1}, {700, 0, 2, 1}}},
        // Looping ping-pong bounces at both ends for ever.
        {"ping-pong loops", 2, 1, 1.0f, {{264, 10, 1, 1}, {528, 0, 1, 0}, {576, 2, 1, 0}}},
    };
    // Each case uses a fresh slider and sets the clock to absolute times after its start, not in
    // increments. For example, 120 ms is 120/24 = 5 frames, and in "double speed" 60 ms is 2.5
    // frames times 2 = 5. The joint's x must match SliderX of the expected frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEK_Ms3d_model m;
        Slider(&m);
        m.playMode = c.playMode;
        m.loop = c.loop;
        const uint32_t start = gNowMs;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.ms);
            gNowMs = start + s.ms;
            VEK_UpdateAnimation(&m, c.speed);
            EXPECT_NEAR(m.currentFrame, s.frame, 1e-4f);
            EXPECT_EQ(m.endState, s.endState);
            EXPECT_EQ(m.pingPongPhase, s.phase);
            EXPECT_NEAR(JointX(m), SliderX(s.frame), 1e-4f);
            // The busy counter must be back at zero when each update returns.
            EXPECT_EQ(m.busy.load(), 0);
        }
    }
}

TEST_F(Playback, WallClockNegativeFramesShowRestPoseAndRestartTheClock) {
    VEK_Ms3d_model m;
    Slider(&m);
    VEK_PlayAnimationRange(&m, -2.0f, 10.0f);
    // endState is set by hand to check that showing a negative frame clears it.
    m.endState = 1;
    gNowMs += 24;  // frame -1: rest pose, the clock starts again
    VEK_UpdateAnimation(&m, 1.0f);
    EXPECT_FLOAT_EQ(m.currentFrame, -1.0f);
    EXPECT_EQ(m.animStartMs, gNowMs);
    EXPECT_EQ(m.endState, 0);
    EXPECT_FLOAT_EQ(JointX(m), 0.0f);
    // Each update that shows a negative frame restarts the clock, so frames count from start frame
    // -2 again. 24 ms gives -2+1 = -1, and the following 72 ms give -2+3 = 1.
    gNowMs += 24;  // one frame from the restarted clock: still below 0
    VEK_UpdateAnimation(&m, 1.0f);
    EXPECT_FLOAT_EQ(m.currentFrame, -1.0f);
    gNowMs += 72;  // three frames: lifted to 1
    VEK_UpdateAnimation(&m, 1.0f);
    EXPECT_NEAR(m.currentFrame, 1.0f, 1e-5f);
    EXPECT_NEAR(JointX(m), SliderX(1.0f), 1e-4f);
}

TEST_F(Playback, WallClockSurvivesTheMillisecondCounterWrapping) {
    VEK_Ms3d_model m;
    Slider(&m);
    m.animStartMs = 0xFFFFFFF0u;  // 16 ms before the counter wraps
    gNowMs = 104;                 // 120 ms later: frame 5
    VEK_UpdateAnimation(&m, 1.0f);
    // The expected 5 follows from unsigned 32-bit subtraction: 104 - 0xFFFFFFF0 wraps to 120 ms,
    // and 120/24 = 5 frames.
    EXPECT_NEAR(m.currentFrame, 5.0f, 1e-4f);
}

// ---- Step clock --------------------------------------------------------------------

TEST_F(Playback, StepClockFramesAcrossEndsLoopsAndModes) {
    // a and b are the two factors passed to every VEK_UpdateAnimationStep call; calls counts steps
    // from the starting frame.
    struct Case {
        const char* name;
        uint8_t playMode, loop;
        float a, b;
        int calls;
        float frame;
        uint8_t endState, phase;
    };
    // 15 / 24 = 0.625 frames per call at a = b = 1; 16 calls reach 10 exactly.
    const Case cases[] = {
        {"forward, one call", 0, 0, 1, 1, 1, 0.625f, 0, 0},
        {"forward, at end", 0, 0, 1, 1, 16, 10.0f, 0, 0},
        {"forward, stops", 0, 0, 1, 1, 17, 10.0f, 2, 0},
        {"forward, wraps to start", 0, 1, 1, 1, 17, 0.0f, 1, 1},
        {"forward, after the wrap", 0, 1, 1, 1, 18, 0.625f, 1, 1},
        {"factors multiply", 0, 0, 2, 0.5f, 8, 5.0f, 0, 0},
        {"backward", 1, 0, 1, 1, 4, 7.5f, 0, 0},
        {"backward, stops", 1, 0, 1, 1, 17, 0.0f, 2, 0},
        {"backward, wraps to end", 1, 1, 1, 1, 17, 10.0f, 1, 1},
        {"ping-pong, bounce holds the end", 2, 0, 1, 1, 17, 10.0f, 1, 1},
        {"ping-pong, coming back", 2, 0, 1, 1, 18, 9.375f, 1, 1},
        {"ping-pong, stops at start", 2, 0, 1, 1, 34, 0.0f, 2, 1},
        {"ping-pong loops, second bounce", 2, 1, 1, 1, 34, 0.0f, 1, 0},
    };
    // Backward mode starts at frame 10 and the others at 0. For example, "backward" after 4 calls
    // is 10 - 4×0.625 = 7.5, and "factors multiply" moves 2×0.5×0.625 = 0.625 per call, so 8 calls
    // reach 5. In "ping-pong, coming back", call 17 holds at 10 and call 18 gives 10 - 0.625 =
    // 9.375.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEK_Ms3d_model m;
        Slider(&m);
        m.playMode = c.playMode;
        m.loop = c.loop;
        m.currentFrame = c.playMode == 1 ? 10.0f : 0.0f;
        for (int i = 0; i < c.calls; i++) VEK_UpdateAnimationStep(&m, c.a, c.b);
        EXPECT_NEAR(m.currentFrame, c.frame, 1e-4f);
        EXPECT_EQ(m.endState, c.endState);
        EXPECT_EQ(m.pingPongPhase, c.phase);
        EXPECT_NEAR(JointX(m), SliderX(c.frame), 1e-4f);
    }
}

TEST_F(Playback, StepClockUnknownModePosesFrameZeroAndKeepsTheFrame) {
    VEK_Ms3d_model m;
    Slider(&m);
    m.playMode = 7;
    // Posing at frame 6 first makes the check below meaningful: the unknown mode poses frame 0 (x
    // = 0) and does not keep the frame-6 pose.
    VEK_SetAnimationFrame(&m, 6.0f);
    VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_FLOAT_EQ(m.currentFrame, 6.0f);
    EXPECT_FLOAT_EQ(JointX(m), 0.0f);
    EXPECT_FALSE(VEK_IsAnimationAtEnd(&m, 1));
}

TEST_F(Playback, RestartersSetRangeClockAndEndState) {
    VEK_Ms3d_model m;
    Slider(&m);
    m.currentFrame = 4.0f;
    m.endState = 2;
    m.pingPongPhase = 1;
    gNowMs = 5000;
    VEK_RestartAnimation(&m);
    EXPECT_EQ(m.startFrame, 0.0f);
    EXPECT_EQ(m.endFrame, 10.0f);
    EXPECT_EQ(m.currentFrame, 4.0f);  // untouched
    EXPECT_EQ(m.animStartMs, 5000u);
    EXPECT_EQ(m.endState, 0);
    EXPECT_EQ(m.pingPongPhase, 1);  // a ping-pong restarted going back starts back

    m.endState = 2;
    // Sets the current and start frame to 3, keeps end frame 10 and clears endState 2.
    VEK_PlayAnimationFrom(&m, 3.0f);
    EXPECT_EQ(m.currentFrame, 3.0f);
    EXPECT_EQ(m.startFrame, 3.0f);
    EXPECT_EQ(m.endFrame, 10.0f);
    EXPECT_EQ(m.endState, 0);

    gNowMs = 6000;
    VEK_PlayAnimationRange(&m, 2.0f, 6.0f);
    EXPECT_EQ(m.currentFrame, 2.0f);
    EXPECT_EQ(m.startFrame, 2.0f);
    EXPECT_EQ(m.endFrame, 6.0f);
    EXPECT_EQ(m.animStartMs, 6000u);

    // The arguments are current, start and end, in that order, as the getters read them back.
    VEK_SetAnimationPosition(&m, 1.5f, 1.0f, 9.0f);
    EXPECT_EQ(VEK_GetCurrentFrame(&m), 1.5f);
    EXPECT_EQ(VEK_GetStartFrame(&m), 1.0f);
    EXPECT_EQ(VEK_GetEndFrame(&m), 9.0f);
}

TEST_F(Playback, AModelWithoutJointsStillGetsItsStartTimeAndEndState) {
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 3, 1, 0, 0, 0);
    for (int c = 0; c < 3; c++) m.triangles[0].vertexIndices[c] = c;
    m.endState = 2;
    m.animStartMs = 5;
    gNowMs = 4242;
    // VEK_FinishModel stamps the start time from the fake clock and clears endState even with no
    // joints; with no tracks, ownsKeyTracks stays 0.
    VEK_FinishModel(&m);
    EXPECT_EQ(m.animStartMs, 4242u);
    EXPECT_EQ(m.endState, 0);
    EXPECT_EQ(m.ownsKeyTracks, 0);
}

TEST_F(Playback, FramesThatAreNotNumbersAreAtNoEnd) {
    // fps 0 (a clip or model file can say so) makes the wall clock's frame 0/0.
    VEK_Ms3d_model m;
    Slider(&m);
    m.fps = 0.0f;
    VEK_UpdateAnimation(&m, 1.0f);
    EXPECT_TRUE(std::isnan(m.currentFrame));
    EXPECT_FLOAT_EQ(JointX(m), 0.0f);  // rest pose
    EXPECT_FALSE(VEK_IsAnimationAtEnd(&m, 1));
    // Frames beyond any int still compare, saturated.
    m.currentFrame = m.endFrame = 1e30f;
    EXPECT_TRUE(VEK_IsAnimationAtEnd(&m, 0));
}

TEST(AnimationEnd, TruthTable) {
    struct Case {
        uint8_t loop, mode, endState, phase, loopCounts;
        float start, end, current;
        bool atEnd;
    };
    const Case cases[] = {
        // not looping
        {0, 0, 0, 0, 0, 0, 9, 9.7f, true},  // truncation: 9.7 counts as 9
        {0, 0, 0, 0, 0, 0, 9, 8.9f, false},
        {0, 1, 0, 0, 0, 2, 9, 2.5f, true},
        {0, 1, 0, 0, 0, 2, 9, 3.0f, false},
        {0, 2, 0, 0, 0, 0, 9, 9.0f, false},  // ping-pong not stopped yet
        {0, 2, 2, 0, 0, 0, 9, 9.0f, true},
        {0, 2, 2, 1, 0, 0, 9, 0.0f, true},
        {0, 2, 2, 1, 0, 0, 9, 9.0f, false},
        {2, 0, 0, 0, 0, 0, 9, 9.0f, true},  // any loop value but 1 counts as not looping
        // looping
        {1, 0, 1, 0, 0, 0, 9, 0.0f, false},  // loopCounts 0
        {1, 0, 1, 0, 1, 0, 9, 0.0f, true},
        {1, 0, 1, 0, 1, 0, 9, 9.0f, false},
        {1, 1, 1, 0, 1, 0, 9, 9.0f, true},
        {1, 2, 1, 0, 1, 0, 9, 0.0f, false},
        {1, 2, 2, 0, 1, 0, 9, 0.0f, true},
        {1, 2, 2, 1, 1, 0, 9, 9.0f, true},
        {1, 3, 2, 1, 1, 0, 9, 9.0f, false},  // unknown mode
        {0, 3, 2, 1, 1, 0, 9, 9.0f, false},
    };
    // Each case sets only the playback fields on a fresh model. For example, in the backward rows
    // with start 2, current 2.5 truncates to 2, which is the start, so the model is at its end,
    // while 3.0 is not. loopCounts 0 keeps a looping model from ever counting as at an end.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        VEK_Ms3d_model m;
        m.loop = c.loop;
        m.playMode = c.mode;
        m.endState = c.endState;
        m.pingPongPhase = c.phase;
        m.startFrame = c.start;
        m.endFrame = c.end;
        m.currentFrame = c.current;
        EXPECT_EQ(VEK_IsAnimationAtEnd(&m, c.loopCounts), c.atEnd);
    }
}

// ---- Take-over and transitions ------------------------------------------------------

namespace {

// One joint whose position keys sit at frames 0, 5, 10, ... with key k at
// (0, k, 0); frame count 5 x (keys - 1).
void Ladder(VEK_Ms3d_model* m, int keys) {
    // One vertex and one joint with keys k = 0 to keys-1 at frame 5k: position (0,k,0) and z
    // rotation 0.1k. With 5 keys the frames run 0 to 20, and frame 15 is key 3 with y = 3.
    VEK_AllocateModel(m, 1, 0, 0, 0, 1);
    VEK_SetJointNames(m, 0, "rung", "");
    std::vector<VEK_JointKey> pos, rot;
    for (int k = 0; k < keys; k++) {
        pos.push_back({5.0f * k, {0, (float)k, 0}});
        rot.push_back({5.0f * k, {0, 0, 0.1f * k}});
    }
    VEK_SetJointKeys(m, 0, rot.data(), (uint16_t)rot.size(), pos.data(), (uint16_t)pos.size());
    // These frame count, fps 30 and loop values are what a take-over copies onto its target.
    m->totalFrames = 5 * (keys - 1);
    m->fps = 30.0f;
    m->loop = 1;
    VEK_FinishModel(m);
}

}  // namespace

TEST_F(Playback, ImmediateTakeOverSharesTheSourceTracks) {
    struct Case {
        const char* name;
        uint8_t transitions, immediate;
        bool hasAnimation;
    };
    // Three routes to an immediate take-over: transitions off, immediate asked for, or a target
    // with no animation yet. In every case the target must end up sharing the source's tracks.
    const Case cases[] = {
        {"transitions off", 0, 0, true},
        {"immediate", 1, 1, true},
        {"no animation yet", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEK_Ms3d_model source, m;
        Ladder(&source, 5);
        Slider(&m);
        m.transitionsEnabled = c.transitions;
        if (!c.hasAnimation) m.hasAnimation = 0;
        gNowMs = 7777;
        m.endState = 2;
        // After immediate come the frame, start and end; -1 in each means the source's default.
        ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &source, c.immediate, -1, -1, -1));
        EXPECT_EQ(m.joints[0].keyTrack, source.joints[0].keyTrack);
        EXPECT_EQ(m.ownsKeyTracks, 0);  // the slider's own tracks were freed
        EXPECT_EQ(m.totalFrames, 20);
        EXPECT_EQ(m.fps, 30.0f);
        EXPECT_EQ(m.loop, 1);
        EXPECT_EQ(m.hasAnimation, 1);
        EXPECT_EQ(m.transitionPending, 0);
        // All -1: the source's whole range from frame 0.
        EXPECT_EQ(m.currentFrame, 0.0f);
        EXPECT_EQ(m.startFrame, 0.0f);
        EXPECT_EQ(m.endFrame, 20.0f);
        EXPECT_EQ(m.animStartMs, 7777u);
        EXPECT_EQ(m.endState, 0);
        VEK_SetAnimationFrame(&m, 10.0f);
        // Frame 10 is ladder key 2, so y is 2.
        EXPECT_NEAR(m.joints[0].absoluteAnimated[1][3], 2.0f, 1e-5f);
    }
}

TEST_F(Playback, TakeOverRefusesOtherJointCountsAndModelsWithoutJoints) {
    VEK_Ms3d_model source, m, empty;
    Ladder(&source, 3);
    modeltest::BuildSample(&m);  // three joints
    // The sample's own track pointer, kept to show that a refused take-over leaves the target
    // untouched.
    VEK_JointKeyTrack* own = m.joints[1].keyTrack;
    EXPECT_FALSE(VEK_CopyAnimationFrom(&m, &source, 1, -1, -1, -1));
    EXPECT_EQ(m.joints[1].keyTrack, own);
    EXPECT_EQ(m.ownsKeyTracks, 1);
    // A model with no joints is refused even as its own source.
    EXPECT_FALSE(VEK_CopyAnimationFrom(&empty, &empty, 1, -1, -1, -1));
    VEK_AnimationClip clip;
    // A clip that was never loaded is refused too.
    EXPECT_FALSE(VEK_ApplyAnimationClip(&m, &clip, 1, -1, -1, -1));
}

TEST_F(Playback, TakingOverOnesOwnAnimationKeepsTheTracks) {
    VEK_Ms3d_model m;
    Ladder(&m, 4);
    m.transitionsEnabled = 1;
    VEK_JointKeyTrack* own = m.joints[0].keyTrack;
    // The arguments are frame 2, start 1 and end 9. With the model as its own source, no
    // transition is queued even though transitions are on and immediate is 0.
    ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &m, 0, 2, 1, 9));
    EXPECT_EQ(m.joints[0].keyTrack, own);
    EXPECT_EQ(m.ownsKeyTracks, 1);
    EXPECT_EQ(m.transitionPending, 0);
    EXPECT_EQ(m.currentFrame, 2.0f);
    EXPECT_EQ(m.endFrame, 9.0f);
    VEK_SetAnimationFrame(&m, 15.0f);
    // Frame 15 is ladder key 3, so y is 3.
    EXPECT_NEAR(m.joints[0].absoluteAnimated[1][3], 3.0f, 1e-5f);
}

TEST_F(Playback, ModelsTakingOverEachOthersAnimationKeepTheTracksAlive) {
    // B plays A's tracks; A then takes B's animation, which is its own: the
    // tracks stay A's and both keep playing them (the sanitizer sees a use
    // after free otherwise), at once or when a transition is asked for.
    for (uint8_t immediate : {1, 0}) {
        SCOPED_TRACE(immediate);
        VEK_Ms3d_model a, b;
        Ladder(&a, 5);
        Ladder(&b, 2);
        a.transitionsEnabled = b.transitionsEnabled = 1;
        VEK_JointKeyTrack* own = a.joints[0].keyTrack;
        // b now plays a's tracks without owning them.
        ASSERT_TRUE(VEK_CopyAnimationFrom(&b, &a, 1, -1, -1, -1));
        ASSERT_EQ(b.joints[0].keyTrack, own);
        // a takes b's animation, whose tracks are a's own, from frame 5.
        ASSERT_TRUE(VEK_CopyAnimationFrom(&a, &b, immediate, 5, -1, -1));
        EXPECT_EQ(a.joints[0].keyTrack, own);
        EXPECT_EQ(a.ownsKeyTracks, 1);
        EXPECT_EQ(a.transitionPending, 0);
        EXPECT_EQ(a.currentFrame, 5.0f);
        EXPECT_EQ(a.endFrame, 20.0f);
        for (VEK_Ms3d_model* m : {&a, &b}) {
            VEK_SetAnimationFrame(m, 15.0f);
            EXPECT_NEAR(m->joints[0].absoluteAnimated[1][3], 3.0f, 1e-5f);
        }
        // b goes first (it plays a's tracks), then a frees them once.
    }
}

TEST_F(Playback, TransitionBlendsFromThePoseShownToTheSourceKeyThenStartsIt) {
    VEK_Ms3d_model source, m;
    Ladder(&source, 5);
    Slider(&m);
    m.transitionsEnabled = 1;
    VEK_SetAnimationFrame(&m, 5.0f);  // shows (5, 0, 0) and records it
    gNowMs = 2000;
    // Not immediate, with transitions on: a two-frame blend at fps 1 is built in tracks the target
    // owns, and the source waits in pendingSource.
    ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &source, 0, 3.7f, -1, -1));
    EXPECT_EQ(m.transitionPending, 1);
    EXPECT_EQ(m.pendingSource, &source);
    EXPECT_EQ(m.ownsKeyTracks, 1);
    EXPECT_EQ(m.totalFrames, 2);
    EXPECT_EQ(m.fps, 1.0f);
    EXPECT_EQ(m.loop, 0);
    EXPECT_EQ(m.endFrame, 2.0f);
    EXPECT_EQ(m.animStartMs, 2000u);
    const VEK_JointKeyTrack* t = m.joints[0].keyTrack;
    ASSERT_NE(t, source.joints[0].keyTrack);
    ASSERT_EQ(t->positionKeyCount, 2);
    ASSERT_EQ(t->rotationKeyCount, 2);
    // Key 0: the pose shown; key 1: the source's key with index 3 (3.7 truncated).
    EXPECT_EQ(t->positionKeys[0].time, 0.0f);
    // x = 5 is the slider's pose at frame 5, recorded before the take-over.
    EXPECT_NEAR(t->positionKeys[0].value[0], 5.0f, 1e-5f);
    EXPECT_EQ(t->positionKeys[1].time, 1.0f);
    EXPECT_EQ(t->positionKeys[1].value[1], 3.0f);
    // Ladder key 3 has z rotation 0.1 × 3.
    EXPECT_NEAR(t->rotationKeys[1].value[2], 0.3f, 1e-6f);
    // 12 tangent floats is 6 per key for 2 keys; all zero makes the blend a plain smooth step
    // between the keys.
    for (int i = 0; i < 12; i++) EXPECT_EQ(t->trackTangents[i], 0.0f);

    // Halfway through the blend: the smooth step between the two keys.
    m.currentFrame = 0.5f;
    // The expected values are the blend at frame 0.5, before this call's advance. The smooth step
    // there is 0.5, so x goes halfway from 5 to 0 (2.5) and y halfway from 0 to 3 (1.5).
    VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_NEAR(m.joints[0].absoluteAnimated[0][3], 2.5f, 1e-5f);
    EXPECT_NEAR(m.joints[0].absoluteAnimated[1][3], 1.5f, 1e-5f);

    // From frame 0 at speed 0.075: frame 1.0 is passed on the 14th call and
    // the waiting animation starts on the 15th.
    m.currentFrame = 0.0f;
    for (int i = 0; i < 14; i++) VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_EQ(m.transitionPending, 1);
    // 14 × 0.075 = 1.05 is past frame 1.0, yet the waiting animation only starts on the next call.
    EXPECT_NEAR(m.currentFrame, 1.05f, 1e-5f);
    gNowMs = 3000;
    VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_EQ(m.transitionPending, 0);
    EXPECT_EQ(m.pendingSource, nullptr);
    EXPECT_EQ(m.joints[0].keyTrack, source.joints[0].keyTrack);
    EXPECT_EQ(m.ownsKeyTracks, 0);  // the transition tracks were freed
    EXPECT_NEAR(m.currentFrame, 3.7f + 0.075f, 1e-5f);  // advanced by one transition step
    EXPECT_EQ(m.startFrame, 0.0f);
    EXPECT_EQ(m.endFrame, 20.0f);
    // The source's animation clock starts at the fake time of the call that ended the transition.
    EXPECT_EQ(m.animStartMs, 3000u);
    EXPECT_EQ(m.totalFrames, 20);
}

TEST_F(Playback, TransitionTargetFallsBackToTheSourcesLastKey) {
    // Key index 7 does not exist in a three-key source: the last key stands
    // in; a joint without keys blends to its rest pose.
    VEK_Ms3d_model source, m;
    Ladder(&source, 3);
    Slider(&m);
    m.transitionsEnabled = 1;
    // Frame 10 is the slider's end, so key 0 of the blend records x = 10.
    VEK_SetAnimationFrame(&m, 10.0f);
    ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &source, 0, 7.0f, -1, -1));
    const VEK_JointKeyTrack* t = m.joints[0].keyTrack;
    EXPECT_EQ(t->positionKeys[1].time, 1.0f);
    // The last ladder key, k = 2, gives y 2 and z rotation 0.2.
    EXPECT_EQ(t->positionKeys[1].value[1], 2.0f);
    EXPECT_NEAR(t->rotationKeys[1].value[2], 0.2f, 1e-6f);

    VEK_Ms3d_model bare;
    // One joint with no keys at all.
    VEK_AllocateModel(&bare, 0, 0, 0, 0, 1);
    VEK_SetJointNames(&bare, 0, "still", "");
    VEK_FinishModel(&bare);
    VEK_SetAnimationFrame(&m, 0.5f);
    ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &bare, 0, 0.0f, -1, -1));
    t = m.joints[0].keyTrack;
    for (int a = 0; a < 3; a++) {
        EXPECT_EQ(t->positionKeys[1].value[a], 0.0f);
        EXPECT_EQ(t->rotationKeys[1].value[a], 0.0f);
    }
}

TEST_F(Playback, ANewTransitionReplacesThePendingOne) {
    VEK_Ms3d_model first, second, m;
    Ladder(&first, 5);
    Ladder(&second, 4);
    Slider(&m);
    m.transitionsEnabled = 1;
    ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &first, 0, 0, -1, -1));
    // Five steps into the first blend, 5 × 0.075 = 0.375 frames, before the second request
    // arrives.
    for (int i = 0; i < 5; i++) VEK_UpdateAnimationStep(&m, 1, 1);
    ASSERT_TRUE(VEK_CopyAnimationFrom(&m, &second, 0, 1, -1, -1));
    EXPECT_EQ(m.pendingSource, &second);
    // Fifteen steps are enough to finish a blend that starts from frame 0 (see the transition test
    // above). second has 4 keys, so its frame count is 5 × 3 = 15.
    for (int i = 0; i < 15; i++) VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_EQ(m.joints[0].keyTrack, second.joints[0].keyTrack);
    EXPECT_EQ(m.totalFrames, 15);
}

TEST_F(Playback, ATransitionWithNothingWaitingEndsWhereItIs) {
    VEK_Ms3d_model m;
    Slider(&m);
    m.transitionsEnabled = 1;
    // Marked pending by hand, with no source or clip queued.
    m.transitionPending = 1;
    m.currentFrame = 1.5f;
    VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_EQ(m.transitionPending, 0);
    EXPECT_EQ(m.joints[0].keyTrack->positionKeyCount, 2);  // its own animation stays
    // This call advances by the step clock's 0.625 (15/24 at factors 1), not by the transition's
    // 0.075.
    VEK_UpdateAnimationStep(&m, 1, 1);                      // and plays on the step clock again
    EXPECT_NEAR(m.currentFrame, 1.075f + 0.625f, 1e-5f);
}

TEST_F(Playback, ClipTransitionEndsOnTheClip) {
    vektest::TempDir dir;
    VEK_Ms3d_model source, m;
    Ladder(&source, 5);
    const std::string path = dir.file("walk.anim");
    ASSERT_TRUE(VEK_SaveModelAnimation(&source, path.c_str()));
    VEK_AnimationClip clip;
    ASSERT_TRUE(VEK_LoadAnimationClip(&clip, path.c_str()));
    Slider(&m);
    m.transitionsEnabled = 1;
    // Key index 2 of the clip is the blend target, which gives y = 2.
    ASSERT_TRUE(VEK_ApplyAnimationClip(&m, &clip, 0, 2, -1, -1));
    EXPECT_EQ(m.pendingClip, &clip);
    EXPECT_EQ(m.joints[0].keyTrack->positionKeys[1].value[1], 2.0f);
    // Fifteen blend steps end the transition; the model then plays the clip's own track and takes
    // the clip's loop flag, which is 1 from the ladder.
    for (int i = 0; i < 15; i++) VEK_UpdateAnimationStep(&m, 1, 1);
    EXPECT_EQ(m.transitionPending, 0);
    EXPECT_EQ(m.pendingClip, nullptr);
    EXPECT_EQ(m.joints[0].keyTrack, clip.tracks[0]);
    EXPECT_EQ(m.loop, 1);
}

// ---- Clips ---------------------------------------------------------------------------

namespace {

// Decompresses a gzip file into bytes through zlib; the result is empty if the file cannot be
// opened.
std::vector<uint8_t> Inflate(const std::string& path) {
    std::vector<uint8_t> out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof(buf))) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

}  // namespace

TEST(AnimationClip, ModelAnimationRoundTripsWithTangentsRecomputed) {
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    m.loop = 1;
    VEK_JointKey pos[4] = {{0, {0, 0, 0}}, {4, {1, 2, 3}}, {9, {-1, 0, 2}}, {20, {0, 0, 0}}};
    // Joint 2 gets four position keys, so its tangents come from a track with more than two keys.
    VEK_SetJointKeys(&m, 2, nullptr, 0, pos, 4);
    m.ownsKeyTracks = 0;
    // Tangents are computed on the model side here and compared below with those the clip loader
    // produces.
    VEK_SetupKeyTangents(&m);
    const std::string path = dir.file("sample.anim");
    ASSERT_TRUE(VEK_SaveModelAnimation(&m, path.c_str()));

    VEK_AnimationClip clip;
    ASSERT_TRUE(VEK_LoadAnimationClip(&clip, path.c_str()));
    EXPECT_EQ(VEK_GetClipJointCount(&clip), 3);
    EXPECT_EQ(VEK_GetClipFrameCount(&clip), 20);
    EXPECT_EQ(VEK_GetClipFps(&clip), 24.0f);
    EXPECT_EQ(VEK_GetClipLoop(&clip), 1);
    for (int j = 0; j < 3; j++) {
        SCOPED_TRACE(j);
        const VEK_JointKeyTrack* a = m.joints[j].keyTrack;
        const VEK_JointKeyTrack* b = VEK_GetClipTrack(&clip, j);
        ASSERT_EQ(a->rotationKeyCount, b->rotationKeyCount);
        ASSERT_EQ(a->positionKeyCount, b->positionKeyCount);
        if (a->rotationKeyCount)
            EXPECT_EQ(0, std::memcmp(a->rotationKeys, b->rotationKeys, sizeof(VEK_JointKey) * a->rotationKeyCount));
        if (a->positionKeyCount)
            EXPECT_EQ(0, std::memcmp(a->positionKeys, b->positionKeys, sizeof(VEK_JointKey) * a->positionKeyCount));
        if (a->positionKeyCount) {
            ASSERT_NE(b->trackTangents, nullptr);
            // Six tangent floats per position key.
            EXPECT_EQ(0, std::memcmp(a->trackTangents, b->trackTangents, sizeof(float) * 6 * a->positionKeyCount));
        }
    }
    // Written again from the clip: the same bytes.
    const std::string again = dir.file("again.anim");
    ASSERT_TRUE(VEK_SaveAnimationClip(&clip, again.c_str()));
    // The decompressed streams are compared, not the gzip files themselves.
    EXPECT_EQ(Inflate(path), Inflate(again));
    VEK_SetClipLoop(&clip, 0);
    EXPECT_EQ(VEK_GetClipLoop(&clip), 0);
}

TEST(AnimationClip, LayoutOfAClipWithoutKeys) {
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 0, 0, 0, 0, 4);
    m.totalFrames = 33;
    m.fps = 12.5f;
    m.loop = 1;
    const std::string path = dir.file("empty.anim");
    ASSERT_TRUE(VEK_SaveModelAnimation(&m, path.c_str()));
    const std::vector<uint8_t> bytes = Inflate(path);
    // The header is 11 bytes: u16 joint count (2), i32 frame count (4), loop byte (1) and f32 fps
    // (4). Each of the 4 keyless joints then takes 4 zero bytes.
    ASSERT_EQ(bytes.size(), 11u + 4 * 4);
    std::vector<uint8_t> expect;
    vektest::PutU16(expect, 4);
    vektest::PutI32(expect, 33);
    expect.push_back(1);
    vektest::PutF32(expect, 12.5f);
    // Pads the expected header with zeros up to the stream's full size.
    expect.resize(bytes.size(), 0);
    EXPECT_EQ(bytes, expect);
}

TEST(AnimationClip, DamagedFilesFailAndLeaveTheClipEmpty) {
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    const std::string path = dir.file("sample.anim");
    ASSERT_TRUE(VEK_SaveModelAnimation(&m, path.c_str()));
    const std::vector<uint8_t> bytes = Inflate(path);

    VEK_AnimationClip clip;
    EXPECT_FALSE(VEK_LoadAnimationClip(&clip, dir.file("missing.anim").c_str()));
    // Every cut short of the whole stream fails; a clip holding tracks is
    // emptied by each attempt.
    for (size_t n = 0; n < bytes.size(); n++) {
        // Loading the whole stream first fills the clip, so each failing cut must also empty a
        // clip that held tracks.
        ASSERT_TRUE(VEK_LoadAnimationClipMemory(&clip, bytes.data(), bytes.size()));
        EXPECT_FALSE(VEK_LoadAnimationClipMemory(&clip, bytes.data(), n)) << n;
        EXPECT_EQ(clip.jointCount, 0);
        EXPECT_EQ(clip.tracks, nullptr);
    }
    // A key count far beyond the data.
    std::vector<uint8_t> bad = bytes;
    // Bytes 11 and 12 are the first two bytes after the 11-byte header (see
    // LayoutOfAClipWithoutKeys); both are set to 0xFF.
    bad[11] = 0xFF;
    bad[12] = 0xFF;
    EXPECT_FALSE(VEK_LoadAnimationClipMemory(&clip, bad.data(), bad.size()));
    // A truncated gzip file through the file reader.
    const std::vector<uint8_t> gz = vektest::ReadBytes(path);
    // Half of the gzip file, so the decompressor meets the end of the data early.
    ASSERT_TRUE(vektest::WriteBytes(dir.file("cut.anim"), std::vector<uint8_t>(gz.begin(), gz.begin() + gz.size() / 2)));
    EXPECT_FALSE(VEK_LoadAnimationClip(&clip, dir.file("cut.anim").c_str()));
    EXPECT_EQ(clip.tracks, nullptr);
}

TEST(AnimationClip, ImmediateApplyAndKeyCopies) {
    VEK_Ms3d_model source, m;
    Ladder(&source, 4);
    vektest::TempDir dir;
    ASSERT_TRUE(VEK_SaveModelAnimation(&source, dir.file("l.anim").c_str()));
    VEK_AnimationClip clip;
    ASSERT_TRUE(VEK_LoadAnimationClip(&clip, dir.file("l.anim").c_str()));

    Slider(&m);
    // Immediate, frame 1, start 2 and end -1; the end defaults to the clip's 15 frames, which is 5
    // × (4 - 1).
    ASSERT_TRUE(VEK_ApplyAnimationClip(&m, &clip, 1, 1, 2, -1));
    EXPECT_EQ(m.joints[0].keyTrack, clip.tracks[0]);
    EXPECT_EQ(m.currentFrame, 1.0f);
    EXPECT_EQ(m.startFrame, 2.0f);
    EXPECT_EQ(m.endFrame, 15.0f);

    // Key copies into a track of two keys: key 1 takes clip key 3 with time 1;
    // indices past either track change nothing.
    VEK_Ms3d_model target;
    Slider(&target);
    VEK_CopyClipKeys(&target, &clip, 3, 1);
    const VEK_JointKeyTrack* t = target.joints[0].keyTrack;
    EXPECT_EQ(t->positionKeys[1].time, 1.0f);
    EXPECT_EQ(t->positionKeys[1].value[1], 3.0f);
    EXPECT_EQ(t->positionKeys[1].value[0], 0.0f);
    VEK_CopyModelKeys(&target, &source, 9, 0);
    VEK_CopyModelKeys(&target, &source, 0, 5);
    EXPECT_EQ(t->positionKeys[0].value[0], 0.0f);
    // Source key 2 into target key 0 gives y = 2 with time 0, just as key 1 got time 1 above.
    VEK_CopyModelKeys(&target, &source, 2, 0);
    EXPECT_EQ(t->positionKeys[0].value[1], 2.0f);
    EXPECT_EQ(t->positionKeys[0].time, 0.0f);
}

TEST(AnimationClip, ClearAnimation) {
    VEK_Ms3d_model owner, borrower;
    Ladder(&owner, 3);
    Ladder(&borrower, 2);
    // An immediate take-over, so borrower shares owner's tracks without owning them.
    ASSERT_TRUE(VEK_CopyAnimationFrom(&borrower, &owner, 1, 1, -1, -1));
    VEK_ClearAnimation(&borrower);  // borrowed: the tracks stay with their owner
    EXPECT_EQ(borrower.joints[0].keyTrack, nullptr);
    EXPECT_EQ(owner.joints[0].keyTrack->positionKeyCount, 3);
    VEK_ClearAnimation(&owner);  // owned: freed
    // Both models end with every animation field zeroed and no track pointer.
    for (const VEK_Ms3d_model* m : {&owner, &borrower}) {
        EXPECT_EQ(m->hasAnimation, 0);
        EXPECT_EQ(m->totalFrames, 0);
        EXPECT_EQ(m->fps, 0.0f);
        EXPECT_EQ(m->loop, 0);
        EXPECT_EQ(m->currentFrame, 0.0f);
        EXPECT_EQ(m->endFrame, 0.0f);
        EXPECT_EQ(m->animStartMs, 0u);
        EXPECT_EQ(m->joints[0].keyTrack, nullptr);
    }
}

TEST(AnimationClip, PoseRecorderWritesAClip) {
    VEK_Ms3d_model source, rec;
    modeltest::BuildSample(&source);
    // A 3-frame recording skeleton whose joint names, parents, comments and rest rotations are
    // copied into strings of its own, so the name pointers differ.
    VEK_CreateAnimationSkeleton(&rec, &source, 3);
    ASSERT_EQ(rec.jointCount, 3);
    EXPECT_EQ(rec.totalFrames, 3);
    EXPECT_EQ(rec.loop, 1);
    EXPECT_EQ(rec.fps, 1.0f);
    EXPECT_STREQ(rec.joints[2].name, "tip");
    EXPECT_STREQ(rec.joints[2].parentName, "arm");
    EXPECT_STREQ(rec.joints[2].comment, "#smoke here");
    EXPECT_EQ(rec.joints[1].rotation[2], 0.5f);
    EXPECT_NE(rec.joints[2].name, source.joints[2].name);

    VEK_JointKey rot[3], pos[3];
    for (int key = 0; key < 3; key++) {
        for (int j = 0; j < 3; j++) {
            rot[j] = {0, {0.1f * key, 0, (float)j}};
            pos[j] = {0, {(float)key, (float)j, 0}};
        }
        // A track used as one pose: for joint j it holds rotation (0.1·key, 0, j) and position
        // (key, j, 0), and key is the frame slot filled.
        VEK_JointKeyTrack pose{nullptr, rot, pos, 3, 3};
        VEK_RecordAnimationPose(&rec, &pose, key);
    }
    VEK_JointKeyTrack none{nullptr, rot, pos, 3, 3};
    VEK_RecordAnimationPose(&rec, &none, 3);  // past the keys: nothing
    // A null pose is ignored as well.
    VEK_RecordAnimationPose(&rec, nullptr, 0);

    vektest::TempDir dir;
    ASSERT_TRUE(VEK_SaveModelAnimation(&rec, dir.file("rec.anim").c_str()));
    VEK_AnimationClip clip;
    ASSERT_TRUE(VEK_LoadAnimationClip(&clip, dir.file("rec.anim").c_str()));
    ASSERT_EQ(clip.jointCount, 3);
    const VEK_JointKeyTrack* t = clip.tracks[2];
    ASSERT_EQ(t->positionKeyCount, 3);
    // Joint 2's key 2 takes time 2 from its slot and position (2, 2, 0).
    EXPECT_EQ(t->positionKeys[2].time, 2.0f);
    EXPECT_EQ(t->positionKeys[2].value[0], 2.0f);
    EXPECT_EQ(t->positionKeys[2].value[1], 2.0f);
    // Joint 2's rotation key 1 is (0.1, 0, 2).
    EXPECT_NEAR(t->rotationKeys[1].value[0], 0.1f, 1e-6f);
    EXPECT_EQ(t->rotationKeys[1].value[2], 2.0f);
}
