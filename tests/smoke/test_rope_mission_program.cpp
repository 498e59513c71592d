// The rope rescue mission of the demo level in the real program, in the test
// process on the generated content: start-up, the level and the mission
// started as the flight start does, the player getting into the helicopter
// through the fade, the mission started again by the held restart key while
// the sailor hangs on the rope, and then every part flown to the mission's
// success. The engine is started by its key and the buoys dropped by theirs;
// the test holds the helicopter where a pilot would hover (its hull placed
// every frame), so that the run does not hang on flying skill. Frames are the game
// frame's own steps and the mission's, without drawing, on a clock stepped a
// tenth of a second a frame.
//
// VEK_ROPE_SHOTS names a folder for pictures of the skerry, of the rescuer
// on the rope and of the helicopter back on its pad after the restart (drawn
// by the real frame).
#include "active_vehicle.h"
#include "actor_record.h"
#include "bucket_rope.h"
#include "buoys.h"
#include "event_push.h"
#include "flight_start.h"
#include "frame_timer.h"
#include "game_clock.h"
#include "game_loop.h"
#include "image_writers.h"
#include "input_manager.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "level_loader.h"
#include "profile.h"
#include "player_state.h"
#include "program_start.h"
#include "screen_fade.h"
#include "screen_texts.h"
#include "settings.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_hooks.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using steppedflight::Key;

enum { FADE_GET_IN = 1, FADE_LOWER_ROPE = 5, FADE_ROPE_UP = 6, FADE_PART_DONE = 8, FADE_TARGET_DONE = 10 };

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }
btRigidBody* Hull() { return Heli() && Heli()->hullBody ? Heli()->hullBody->body : nullptr; }

// Where the test holds the hull, none until the first Hold.
bool sHolding = false;
VEK_Matrix sHold;
int sLastAction = 0;  // the fade action that ran in the last frame, 0 none
std::vector<int> sActions;  // every fade action that ran, in order

// Pictures asked for: every frame is the loop's whole frame, drawing included,
// so that the world drawn follows the camera.
const char* ShotsFolder()
{
    const char* dir = getenv("VEK_ROPE_SHOTS");
    return dir && *dir ? dir : nullptr;
}
bool Drawn() { return ShotsFolder() != nullptr; }

// One frame as the game loop runs it, without the drawing: the timer, the
// game clock, the input, the game frame (vehicles, people, the rescue, the
// world's physics, the fade and its actions), then the world events and the
// mission's logic, which the loop runs among the screen texts.
void Frame()
{
    if (sHolding && Hull()) {
        VEK_SetBodyTransform(Hull(), sHold);
        VEK_SetBodyLinearVelocity(Hull(), 0, 0, 0);
        VEK_SetBodyAngularVelocity(Hull(), 0, 0, 0);
    }
    const int pending = gScreenFade.state == 1 && gScreenFade.phaseDone ? gScreenFade.action : 0;
    if (Drawn()) {
        steppedflight::StepFrame();
    } else {
        steppedflight::TheClock().ticks += steppedflight::kTicksPerFrame;
        const float fps = VEK_StepFrameTimer();
        StepGameClock(steppedflight::ClockMs(), false);
        StepFrameRate(fps);
        PollInput();
        gGameLoopSeams.updateGameFrame();
        if (gScreenTextSeams.updateEvents)
            gScreenTextSeams.updateEvents();
        if (!gFreeFlightMode && gScreenTextSeams.updateMissionOverlay)
            gScreenTextSeams.updateMissionOverlay();
    }
    sLastAction = pending && gScreenFade.state == 2 ? pending : 0;
    if (sLastAction)
        sActions.push_back(sLastAction);
}

bool Ran(int action) { return std::find(sActions.begin(), sActions.end(), action) != sActions.end(); }

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

template <typename Done>
bool Until(Done done, int limit)
{
    return steppedflight::FlyUntil(done, limit, Frame);
}

// Frames until the fade runs an action; that action, 0 none within the limit.
int UntilFadeAction(int limit)
{
    for (int i = 0; i < limit; ++i) {
        Frame();
        if (sLastAction)
            return sLastAction;
    }
    return 0;
}

// Holds the hull level (or turned by yaw and then pitched, in radians) with
// its winch (the rope joint) at (x, y, z), or with its own origin there when
// it has no winch.
void HoldWinchAt(float x, float y, float z, float yaw = 0.0f, float pitch = 0.0f)
{
    VehicleInstance* h = Heli();
    VEK_Matrix m = VEK_MulMatrices(VEK_MakeRotationZ(pitch), VEK_MakeRotationY(yaw));
    m[12] = x, m[13] = y, m[14] = z;
    VEK_Vec4 w;
    if (h->ropeJoint >= 0 && VEK_GetJointRestPositionWorld(&h->hullModel, h->ropeJoint, m, &w)) {
        m[12] -= w.x - x;
        m[13] -= w.y - y;
        m[14] -= w.z - z;
    }
    sHold = m;
    sHolding = true;
}

// Moves the held hull in a straight line to the winch point, in steps of
// at most 4 m a frame (40 m/s), as a flight there would.
void FlyWinchTo(float x, float y, float z)
{
    VehicleInstance* h = Heli();
    VEK_Vec4 from(sHold[12], sHold[13], sHold[14]);
    if (h->ropeJoint >= 0)
        VEK_GetJointRestPositionWorld(&h->hullModel, h->ropeJoint, sHold, &from);
    const float d = std::sqrt((x - from.x) * (x - from.x) + (y - from.y) * (y - from.y) + (z - from.z) * (z - from.z));
    const int steps = std::max(1, (int)std::ceil(d / 4.0f));
    for (int i = 1; i <= steps; ++i) {
        const float f = (float)i / (float)steps;
        HoldWinchAt(from.x + (x - from.x) * f, from.y + (y - from.y) * f, from.z + (z - from.z) * f);
        Frame();
    }
}

std::string BuoysAt()
{
    std::string s;
    for (VEK_PhysicObject* b : gBuoyBodies) {
        VEK_Matrix m;
        if (b && b->body && VEK_GetBodyTransform(&m, b->body))
            s += " (" + std::to_string(m[12]) + " " + std::to_string(m[13]) + " " + std::to_string(m[14]) + ")";
    }
    for (int t = 0; t < 2; ++t)
        s += " ring " + std::to_string(gMission.parts[3].targets[t].point.x) + " " +
             std::to_string(gMission.parts[3].targets[t].point.z);
    return "buoys" + s + " failed " + std::to_string(gMission.failed) + " part " + std::to_string(gMission.currentPart) + " active " + std::to_string(gMission.active) + " ms " + std::to_string(gGameTimeMs - gMission.missionStartMs) + " fade " + std::to_string(gScreenFade.state);
}

void Press(SDL_Scancode key)
{
    Key(key, true);
    Frame();
    Key(key, false);
    Frame();
}

void Shot(const char* name)
{
    const char* dir = ShotsFolder();
    if (!dir)
        return;
    // A few frames at the held pose, the chase camera settled.
    Frames(12);
    const std::vector<uint8_t> frame = steppedflight::ReadFrame();
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

// Into the helicopter through the door's fade, when the start left the player on foot.
void GetIn()
{
    if (gPlayerOnFoot || gControlledHeli != 0) {
        gFadeTargetIndex = 0;
        StartScreenFade(FADE_GET_IN);
        ASSERT_EQ(FADE_GET_IN, UntilFadeAction(60));
    }
    ASSERT_EQ(0, gControlledHeli);
    ASSERT_EQ(0, gPlayerOnFoot);
}

// Part 0: the engine by its key, then up past 50 m over the pad.
void TakeOff()
{
    VehicleInstance& h = *Heli();
    Key(SDL_SCANCODE_R, true);
    Frame();
    Key(SDL_SCANCODE_R, false);
    ASSERT_TRUE(Until([&] { return h.engineOn == 1; }, 10));
    VEK_Matrix pad;
    VEK_GetBodyTransform(&pad, Hull());
    HoldWinchAt(pad[12], pad[13], pad[14]);
    FlyWinchTo(pad[12], pad[13] + 60.0f, pad[14]);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(40));
    ASSERT_EQ(1, gMission.currentPart);
    EXPECT_EQ(9.0f, gRopeLength);
    ASSERT_GE(h.ropeJoint, 0) << "the person rope's winch, found for the rope part";
    ASSERT_NE(h.hoistDef, nullptr);
}

// Part 1 up to the hold: over the skerry, the winch 11 m above the sailor's
// feet, the rope goes down with the rescuer and pays out to L - 2.
void LowerTheRopeToTheSailor(const MissionPerson& person)
{
    VehicleInstance& h = *Heli();
    sActions.clear();
    const float over = person.y + 11.0f;
    FlyWinchTo(person.x - 12.0f, over + 8.0f, person.z + 40.0f);
    if (Drawn()) {
        // Nose down, so that the chase camera looks down on the skerry ahead.
        HoldWinchAt(person.x - 12.0f, over + 8.0f, person.z + 40.0f, 3.14159f, 0.6f);
        Shot("skerry_approach");
        HoldWinchAt(person.x - 12.0f, over + 8.0f, person.z + 40.0f);
    }
    FlyWinchTo(person.x, over + 20.0f, person.z);
    FlyWinchTo(person.x, over, person.z);
    ASSERT_TRUE(Until([] { return gRopeJoint != nullptr; }, 40)) << "speed, height and the ray under the rope allow it";
    EXPECT_TRUE(Ran(FADE_LOWER_ROPE));
    ASSERT_NE(gRopeJoint, nullptr);
    ASSERT_NE(gCargoHookBody, nullptr);
    EXPECT_EQ(1, h.ropeRider.active) << "the rescuer rides the rope";
    if (Drawn()) {
        HoldWinchAt(person.x, over, person.z, 3.14159f, 0.6f);
        Shot("rescuer_on_the_rope");
        HoldWinchAt(person.x, over, person.z);
    }
    ASSERT_TRUE(Until([&] { return h.ropeLength >= gRopeLength - 2.0f; }, 200))
        << "the winch pays out from " << h.ropeLength << ", the hook "
        << (h.hookedPerson.active ? "taken by a person" : "free");
    EXPECT_EQ(gRopeLength - 2.0f, h.ropeLength) << "paid out to L - 2";
    EXPECT_FALSE(Ran(FADE_ROPE_UP)) << "the rope went down once and stayed down";
}

TEST(RopeMissionProgram, RestartedWithTheSailorOnTheHookTheMissionIsFlownAgainToSuccess)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    steppedflight::UseSmallSettings();
    if (Drawn()) {
        // Large enough that the HUD and the map leave room for the view.
        gScreenWidth = 1024;
        gScreenHeight = 768;
    }
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), runDir, &why)) << why << "\n"
                                                                          << vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(steppedflight::StartSteppedMission(1, 5)) << "the man-overboard mission of level 1";
    const int completedBefore = gMissionsCompleted;
    ASSERT_EQ(5, gMission.partCount);
    ASSERT_NE(Hull(), nullptr);
    Frames(5);

    // The sailor waits on the skerry, above the sea.
    const MissionPart* parts = gMission.parts;
    ASSERT_EQ(1, parts[1].rescueType);
    ASSERT_EQ(1, parts[1].targets[0].actorCount);
    const int sailor = parts[1].targets[0].entries[0].actor;
    ASSERT_GE(sailor, 0);
    ASSERT_LT(sailor, gProgramActorCount);
    const MissionPerson& person = gProgramActors[sailor].person;
    ASSERT_EQ(1, gProgramActors[sailor].active);
    EXPECT_GT(person.y, 1.5f) << "on the rock, not in the water";
    const VEK_Vec4 rock = parts[1].targets[0].point;
    EXPECT_LT(std::hypot(person.x - rock.x, person.z - rock.z), 3.0f);
    VEK_Matrix pad;
    VEK_GetBodyTransform(&pad, Hull());

    ASSERT_NO_FATAL_FAILURE(GetIn());
    VehicleInstance& h = *Heli();
    ASSERT_NO_FATAL_FAILURE(TakeOff());
    ASSERT_NO_FATAL_FAILURE(LowerTheRopeToTheSailor(person));

    // The restart key (Backspace) held from halfway through the sailor's
    // three seconds on the hook: he goes aboard by the hoist and hangs on the
    // rope while it reels in, and the restart fires three seconds after the
    // press, the helicopter still over the skerry.
    ASSERT_TRUE(Until([] { return gMission.holding && gGameTimeMs - gMission.holdStartMs >= 1500; }, 40));
    Key(SDL_SCANCODE_BACKSPACE, true);
    bool hanging = false;
    for (int i = 0; i < 40 && gMission.currentPart != 0; ++i) {
        hanging = h.hookedPerson.active && h.ropeLength > 0.0f;
        Frame();
    }
    sHolding = false;
    Key(SDL_SCANCODE_BACKSPACE, false);
    ASSERT_EQ(0, gMission.currentPart) << "the held key restarts the mission";
    ASSERT_TRUE(hanging) << "the sailor hung on the rope when the restart came";
    Frame();
    EXPECT_EQ(1, gMission.active);
    EXPECT_EQ(0, h.hookedPerson.active) << "nobody left on the hook";
    EXPECT_EQ(0, h.hookedPerson.visible);
    EXPECT_EQ(0.0f, h.ropeLength) << "the rope as at the spawn";
    EXPECT_EQ(0, h.ropeLatch);
    EXPECT_EQ(-1, h.hookedActor);
    EXPECT_EQ(nullptr, gRopeJoint);
    EXPECT_EQ(nullptr, gCargoHookBody);
    EXPECT_EQ(0, h.ropeRider.active);
    EXPECT_EQ(0, h.passengerCount);
    EXPECT_EQ(0, parts[1].targets[0].entries[0].state) << "the sailor waits again";
    VEK_Matrix at;
    VEK_GetBodyTransform(&at, Hull());
    EXPECT_LT(std::hypot(at[12] - pad[12], at[14] - pad[14]), 1.0f) << "back on the pad";
    Shot("restarted_on_the_pad");

    // The mission flown again: the rope goes down, pays out, the sailor holds
    // on for three seconds and goes aboard; reeled in, the rope comes up and
    // he takes a seat.
    ASSERT_NO_FATAL_FAILURE(GetIn());
    ASSERT_NO_FATAL_FAILURE(TakeOff());
    ASSERT_NO_FATAL_FAILURE(LowerTheRopeToTheSailor(person));
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(100)) << "holding " << (int)gMission.holding;
    EXPECT_EQ(2, gMission.currentPart);
    EXPECT_EQ(1, parts[1].carriedCount);
    EXPECT_EQ(sailor, parts[1].carriedActors[0]);
    EXPECT_EQ(2, parts[1].targets[0].entries[0].state) << "on board";
    EXPECT_EQ(1, h.hookedPerson.visible) << "the sailor hangs on the hook";
    EXPECT_EQ(0, person.visible);
    const int seated = h.passengerCount;
    ASSERT_EQ(FADE_ROPE_UP, UntilFadeAction(200)) << "reeled in from " << h.ropeLength;
    EXPECT_EQ(nullptr, gRopeJoint);
    EXPECT_EQ(nullptr, gCargoHookBody);
    EXPECT_EQ(0, h.hookedPerson.active);
    EXPECT_EQ(-1, h.hookedSlot);
    EXPECT_EQ(nullptr, gMission.ropePerson);
    EXPECT_EQ(seated + 1, h.passengerCount) << "the sailor takes a seat";

    // Part 2: back to the base, where the sailor gets out and walks off to
    // the hangar door.
    const VEK_Vec4 base = parts[2].targets[0].point;
    FlyWinchTo(base.x, base.y + 40.0f, base.z);
    FlyWinchTo(base.x, base.y + 8.0f, base.z);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(40));
    ASSERT_EQ(3, gMission.currentPart);
    EXPECT_EQ(seated, h.passengerCount) << "the sailor got out";
    EXPECT_EQ(1, person.visible);
    EXPECT_EQ(1, gProgramActors[sailor].gotoActive) << "on his way to the hangar door";

    // Part 3: a buoy into each ring by the drop key; the second, once
    // afloat, ends the part.
    for (int t = 0; t < 2; ++t) {
        const VEK_Vec4 ring = parts[3].targets[t].point;
        FlyWinchTo(ring.x, 40.0f, ring.z);
        FlyWinchTo(ring.x, 12.0f, ring.z);
        Press(SDL_SCANCODE_E);
        if (t == 0)
            Frames(30);  // the buoy falls and settles afloat
    }
    ASSERT_TRUE(Until([] { return gMission.currentPart == 4; }, 60)) << BuoysAt();
    EXPECT_EQ(FADE_PART_DONE, sActions.back());

    // Part 4: both rings once more from close by. The helicopter is over the
    // second already: that one is done by itself; the first ends the mission.
    ASSERT_TRUE(Until([&] { return parts[4].targets[1].done == 1; }, 40));
    ASSERT_EQ(FADE_TARGET_DONE, UntilFadeAction(40));
    const VEK_Vec4 first = parts[4].targets[0].point;
    FlyWinchTo(first.x, 30.0f, first.z);
    FlyWinchTo(first.x, 10.0f, first.z);
    ASSERT_TRUE(Until([] { return gMission.active == 0; }, 60)) << "part " << gMission.currentPart;
    EXPECT_EQ(FADE_PART_DONE, sActions.back());
    EXPECT_EQ(0, gMission.active) << "the mission is over";
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted) << "and counts as done";

    sHolding = false;
    // The shutdown does not release the scene's buoys yet (the scene release
    // does, once it runs there).
    ClearBuoyBodies();
    gGameLoopSeams.clockMs = nullptr;
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
