// The ground-rescue mission of the demo level on the generated content,
// headless: a scripted helicopter (its hull put where the script says, the
// engine switched by it) flies to the farm and lands by the barn; the
// paramedics carry the farmer aboard, his wife walks round the helicopter to
// its door and boards when the part completes; at the church square both get
// out and walk to the doctor, and the flight back to the base ends the
// mission in success; the flying, cargo and fire missions of the demo level
// are flown to success as their texts say. Frames are stepped as the game
// frame steps them, with the screen fade and its actions, without drawing
// and without waiting.
#include "actor_record.h"
#include "actor_runner.h"
#include "contact_scan.h"
#include "contentgen.h"
#include "event_runtime.h"
#include "building_models.h"
#include "buildings.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "gen_vehicles.h"
#include "gl_test_window.h"
#include "bucket_rope.h"
#include "buoys.h"
#include "car_def.h"
#include "car_instance.h"
#include "ground_rescue.h"
#include "hoist_guides.h"
#include "input_manager.h"
#include "level_loader.h"
#include "log.h"
#include "mission_actors.h"
#include "mission_file.h"
#include "mission_load.h"
#include "mission_run_fixture.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "model_lists.h"
#include "placed_buildings.h"
#include "player_on_foot.h"
#include "screen_fade.h"
#include "ship_def.h"
#include "ship_instance.h"
#include "profile.h"
#include "rope_rescue.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_level.h"
#include "vehicle_placement.h"
#include "vek_actionmap.h"
#include "vek_flight_params.h"
#include "vek_model.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "vek_utils.h"
#include "world_events.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

namespace {

enum { FADE_PART_DONE = 8, FADE_TARGET_DONE = 10, FADE_LANDING = 18 };
const float kFrameSeconds = 1.0f / 30.0f;

// A demo mission on the generated content with the level's first
// helicopter on the helipad, started as the menu starts a flight.
class DemoMission : public phystest::WorldTest {
public:
    void SetUp() override
    {
        run_ = vektest::RunDir();
        if (!VEK_FileExists((run_ + "/data/level1/mission2/program/program1.txt").c_str()))
            GTEST_SKIP() << "no generated content in " << run_;
        phystest::WorldTest::SetUp();
        ASSERT_NE(getcwd(oldDir_, sizeof oldDir_), nullptr);
        ASSERT_EQ(0, chdir(run_.c_str()));
        ASSERT_TRUE(window_.ok() && window_.glewReady());
        ASSERT_TRUE(VEK_CreateTextureCache());
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
        VEK_InitModelSettings(1);
        gUserFolder = user_.path();
        vektest::MakeDirs(user_.file("RFL/0"));
        gProfile = 0;
        gCurrentLevel = 1;
        gFrameFactor = kFrameSeconds * 60.0f;
        gGameTimeMs = 1000000;
        gScreenFade = {};
        LoadActorList();
        LoadGround();
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        gVehicleDefCount = 0;
        gLevelHeliLoaded = 0;

        gMissionDataSeams = {};
        gMissionDataSeams.runMissionLogic = RunMissionLogic;
        gProgramRunnerSeams = {};
        gProgramRunnerSeams.updateRescue = UpdateRescue;
        gProgramRunnerSeams.now = [] { return gGameTimeMs; };
        gMissionActorSeams = {};
        gMissionActorSeams.advanceMissionPart = AdvanceMissionPart;
        ResetMissionActors();
        gFreeFlightMode = 0;
        chdirOk_ = true;
    }
    // Mission n of level 1 loaded, its world set up and started, the
    // helicopter on the pad and the walking player beside it.
    void Start(int n, int helicopter = 0)
    {
        ASSERT_TRUE(chdirOk_);
        gProgramSetNumber = n;
        ASSERT_TRUE(LoadMission(n));
        const contentgen::IslandLayout island = contentgen::BuildIslandLayout();
        const float* pad = island.helipad;
        pad_ = VEK_Vec4(pad[0], pad[1], pad[2], 1.0f);
        const float start[3] = {pad[0], pad[2], 0.0f};
        LoadLevelHelicopter(helicopter, start);
        ASSERT_EQ(1, gVehicleInstanceCount);
        gPlayerFlightParams = new VEK_FlightParams;
        contentgen::PlayerFlightParams(gPlayerFlightParams);
        gPlayerStartMatrix =
            phystest::Translation(pad[0] + 20.0f, GetTerrainHeight(pad[0] + 20, pad[2]) + 2.0f, pad[2]);
        LoadPrograms();
        LoadGlobalEvents();
        LoadLevelEvents();
        SetupMissionWorld();
        PlaceVehicles();
        StartMission();
    }
    // The level's ground vehicles and ships, where a flight has them.
    virtual void PlaceVehicles() {}
    void TearDown() override
    {
        if (!chdirDone())
            return;
        ClearMissionWorld();
        ReleaseProgramActors();
        gProgramActorCount = 0;
        ClearControlledVehicles();
        ReleaseLevelHelicopters();
        FreeVehicleInstances();
        FreeVehicleDefs();
        gLevelHeliLoaded = 0;
        ReleasePlayerBody();
        for (VEK_PhysicObject** o : {&gTerrainBody, &rest_})
            if (*o) {
                VEK_DestroyPhysicObject(*o);
                delete *o;
                *o = nullptr;
            }
        VEK_ReleaseModel(&terrain_, 0);
        gTerrain.Clear();
        for (VEK_Ms3d_model& m : gActorModels)
            VEK_ReleaseModel(&m, 0);
        for (VEK_Ms3d_model& m : gActorAnimations)
            VEK_ReleaseModel(&m, 0);
        VEK_DestroyTextureCache();
        gMissionDataSeams = {};
        gProgramRunnerSeams = {};
        gMissionActorSeams = {};
        gFreeFlightMode = 1;
        chdir(oldDir_);
        phystest::WorldTest::TearDown();
    }
    bool chdirDone() const { return oldDir_[0] != 0; }

    // The lines of the model list that begin with one of the keys.
    static void LoadListLines(std::initializer_list<const char*> keys)
    {
        std::istringstream lines(vektest::ReadText("data/model.txt"));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            for (const char* key : keys)
                if (line.rfind(key, 0) == 0)
                    ParseModelListLine(&line[0], (int32_t)line.size(), 0);
        }
    }
    // The actor models, clips and exit programs of the model list.
    static void LoadActorList()
    {
        InstallActorListLoaders();
        LoadListLines({"#s_actor", "#s_animation", "#s_program"});
    }
    // The terrain as the level's ground bodies, and a coarse height grid of it.
    void LoadGround()
    {
        ASSERT_TRUE(VEK_LoadModelBinary(&terrain_, "models/map/orvik2_teren.g3d", 0));
        const VEK_Matrix id = VEK_SetMatrixIdentity();
        gTerrainBody = VEK_CreatePhysicObjectFromModelGroup(VEK_PHYSICS_WORLD, &terrain_, 0, 0, 6, id);
        const int32_t rest[2] = {1, 2};
        rest_ = VEK_CreatePhysicObjectFromModelGroups(VEK_PHYSICS_WORLD, &terrain_, rest, 2, 0, 6, id);
        for (VEK_PhysicObject* o : {gTerrainBody, rest_})
            o->body->setCollisionFlags(o->body->getCollisionFlags() | (o == gTerrainBody ? 0x1800 : 0x800));
        gTerrain.Create(25000.0f, 25000.0f, 250, 250);
        SampleTerrainHeights(&gTerrain, 0x800);
    }

    VehicleInstance& Heli() { return gVehicleInstances[0]; }
    // The script puts the hull here every frame, at rest.
    void Pose(float x, float z, float lift)
    {
        VEK_Matrix m = LevelHelicopterMatrix(&gVehicleDefs[Heli().defIndex], x, z, 0.0f);
        m.m[13] += lift;
        at_ = m;
    }
    // One frame of 1/30 s as the game frame runs it: the rescue and the
    // people, the mission actors' frame (the world's two half steps and the
    // screen fade, whose action runs at full black), the events and the
    // mission overlay. The fade action that ran, 0 none.
    int Frame()
    {
        gGameTimeMs += (uint32_t)(kFrameSeconds * 1000.0f + 0.5f);
        btRigidBody* hull = Heli().hullBody->body;
        VEK_SetBodyTransform(hull, at_);
        VEK_SetBodyLinearVelocity(hull, 0, 0, 0);
        VEK_SetBodyAngularVelocity(hull, 0, 0, 0);
        UpdateProgramsFrame();
        const int pending = gScreenFade.state == 1 && gScreenFade.phaseDone ? gScreenFade.action : 0;
        UpdateMissionActors(kFrameSeconds);
        UpdateEvents();
        UpdateMissionOverlay();
        return pending && gScreenFade.state == 2 ? pending : 0;
    }
    // Frames until the fade's action runs, at most the seconds given.
    int UntilFadeAction(float seconds)
    {
        if (const int action = flightAction_) {
            flightAction_ = 0;
            return action;
        }
        for (int i = 0; i < (int)(seconds / kFrameSeconds); ++i)
            if (const int action = Frame())
                return action;
        return 0;
    }
    // Flies from where the hull is to the point, lift above the ground, in
    // straight steps of frames.
    void FlyTo(const VEK_Vec4& to, float lift, int frames)
    {
        const float x0 = at_.m[12], z0 = at_.m[14];
        for (int i = 1; i <= frames; ++i) {
            const float f = (float)i / (float)frames;
            Pose(x0 + (to.x - x0) * f, z0 + (to.z - z0) * f, lift);
            Frame();
        }
    }
    static float DistanceXZ(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }
    // The hull stands with its middle at height y over (x, z).
    void PoseAt(float x, float y, float z)
    {
        Pose(x, z, 0.0f);
        at_.m[13] = y;
    }
    // What hangs under the hull stops swinging (the pilot's hand on the
    // controls; the script's hull does not move by forces).
    static void Steady(btRigidBody* b)
    {
        if (!b)
            return;
        VEK_SetBodyLinearVelocity(b, 0, 0, 0);
        VEK_SetBodyAngularVelocity(b, 0, 0, 0);
    }
    static void Steady(VEK_PhysicObject* o) { Steady(o ? o->body : nullptr); }
    // The hull comes down by dy, the hook under it with it.
    void Lower(float dy)
    {
        at_.m[13] -= dy;
        if (!gCargoHookBody || !gCargoHookBody->body)
            return;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gCargoHookBody->body);
        m.m[13] -= dy;
        VEK_SetBodyTransform(gCargoHookBody->body, m);
        Steady(gCargoHookBody);
        gCargoHookBody->body->activate(true);
    }
    // Flies at height y, 150 m a second (or the metres a frame given), to
    // above (x, z).
    void FlyAt(float x, float y, float z, float metresPerFrame = 5.0f)
    {
        const float x0 = at_.m[12], y0 = at_.m[13], z0 = at_.m[14];
        const int frames = std::max(30, (int)(DistanceXZ(x0, z0, x, z) / metresPerFrame));
        for (int i = 1; i <= frames; ++i) {
            const float f = (float)i / (float)frames;
            PoseAt(x0 + (x - x0) * f, y0 + (y - y0) * std::min(1.0f, 4.0f * f), z0 + (z - z0) * f);
            // A part or target may end on the way (a sphere reached early).
            const int action = Frame();
            if (action == FADE_PART_DONE || action == FADE_TARGET_DONE)
                flightAction_ = action;
        }
    }
    // The player takes the helicopter's seat, or leaves it for the ground
    // beside it.
    void GetIn()
    {
        gPlayerOnFoot = 0;
        gControlledHeli = 0;
        gActiveHeli = &Heli();
        Heli().pilot = 0;
    }
    void GetOut()
    {
        ClearControlledVehicles();
        gPlayerOnFoot = 1;
        Heli().pilot = -1;
        WalkTo(at_.m[12] + 8.0f, at_.m[14]);
    }
    void WalkTo(float x, float z)
    {
        VEK_SetBodyTransform(gPlayerBody->body, phystest::Translation(x, GetTerrainHeight(x, z) + 1.0f, z));
        VEK_SetBodyLinearVelocity(gPlayerBody->body, 0, 0, 0);
    }

    std::string run_;
    char oldDir_[4096] = {};
    vektest::TempDir user_;
    vektest::GlTestWindow window_{32, 32};
    VEK_Ms3d_model terrain_;
    VEK_PhysicObject* rest_ = nullptr;
    VEK_Matrix at_ = VEK_SetMatrixIdentity();
    VEK_Vec4 pad_;
    bool chdirOk_ = false;
    int flightAction_ = 0;  // a fade action that ran during a flight
};

class FarmRescueDemo : public DemoMission {
public:
    void SetUp() override
    {
        DemoMission::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Start(2);
        ASSERT_EQ(5, gMission.partCount);
    }

    // Down on the field by the barn and the engine off: the landing's first
    // fades, as the paramedics go out.
    void LandOnTheField(int landingStages)
    {
        const VEK_Vec4 field = gMission.parts[1].targets[0].point;
        FlyTo(field, 10.0f, 30);
        Pose(field.x, field.z, 0.0f);
        Heli().engineOn = 0;
        for (int stage = 0; stage < landingStages; ++stage)
            ASSERT_EQ(FADE_LANDING, UntilFadeAction(40.0f)) << "landing stage " << stage;
    }
};

TEST_F(FarmRescueDemo, AScriptedHelicopterRescuesTheFarmerAndHisWifeAndEndsTheMission)
{
    VehicleInstance& h = Heli();
    ASSERT_GE(h.seatCount, 2);
    const MissionPart* parts = gMission.parts;
    const int completedBefore = gMissionsCompleted;
    const int wife = parts[2].targets[0].entries[0].actor, farmer = parts[1].targets[0].entries[0].actor;
    const int doctor = 2;
    ASSERT_EQ(0, gProgramActors[doctor].actionActive) << "the doctor waits for the helicopter";
    // The player gets in and starts the engine on the pad.
    gPlayerOnFoot = 0;
    gControlledHeli = 0;
    gActiveHeli = &h;
    h.pilot = 0;
    h.engineOn = 1;
    VEK_GetBodyTransform(&at_, h.hullBody->body);

    // Part 0: to the farm.
    FlyTo(parts[0].targets[0].point, 40.0f, 90);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(1, gMission.currentPart);

    // Part 1: landing on the field, the paramedics fetch the farmer on a
    // stretcher and carry him aboard.
    const VEK_Vec4 field = parts[1].targets[0].point;
    ASSERT_NO_FATAL_FAILURE(LandOnTheField(3));
    ASSERT_EQ(2, gMission.currentPart);
    EXPECT_EQ(2, parts[1].targets[0].entries[0].state);
    EXPECT_EQ(1, h.passengerCount);

    // Part 2: his wife walks round the helicopter to its door and boards at
    // the part's end.
    const MissionTarget& waiting = parts[2].targets[0];
    for (int i = 0; i < 45; ++i)
        ASSERT_EQ(0, Frame());
    const ProgramActor& w = gProgramActors[wife];
    EXPECT_EQ(1, waiting.entries[0].state) << "walking to the helicopter";
    EXPECT_EQ(0, w.linkedHeli);
    EXPECT_GE(w.linkedDoor, 0);
    EXPECT_GE(w.pointCount, 2);
    const float startDistance = DistanceXZ(w.person.x, w.person.z, field.x, field.z);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(30.0f));
    EXPECT_EQ(2, waiting.entries[0].state) << "on board";
    EXPECT_EQ(0, w.person.visible);
    // Where the boarding found her: at the door, nearer the hull than she waited.
    EXPECT_LT(DistanceXZ(w.points[w.pointCount - 1].position[0], w.points[w.pointCount - 1].position[2], w.person.x,
                         w.person.z), 2.0f);
    EXPECT_LT(DistanceXZ(w.person.x, w.person.z, field.x, field.z), startDistance);
    EXPECT_EQ(2, h.passengerCount);
    ASSERT_EQ(3, gMission.currentPart);

    // Part 3: to the church square, where the doctor comes out; landing sets
    // both down, and his wife walks to the drop point (the farmer, lifted
    // off the stretcher, stays where he was set down).
    h.engineOn = 1;
    const VEK_Vec4 square = parts[3].targets[0].point;
    FlyTo(square, 40.0f, 90);
    EXPECT_EQ(1, gProgramActors[doctor].actionActive);
    Pose(square.x, square.z, 0.0f);
    h.engineOn = 0;
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(8.0f));
    EXPECT_EQ(0, h.passengerCount);
    EXPECT_EQ(0, gMission.partBackCount) << "nobody was left behind";
    ASSERT_EQ(4, gMission.currentPart);
    const VEK_Vec4 drop = parts[3].targets[0].actorTargetPoint;
    float before[2];
    const int out[2] = {farmer, wife};
    for (int j = 0; j < 2; ++j) {
        const ProgramActor& a = gProgramActors[out[j]];
        EXPECT_EQ(1, a.person.visible) << j;
        EXPECT_EQ(1, a.gotoActive) << j;
        before[j] = DistanceXZ(a.person.x, a.person.z, drop.x, drop.z);
    }
    h.engineOn = 1;
    for (int i = 0; i < 150; ++i)
        Frame();
    const ProgramActor& f = gProgramActors[farmer];
    EXPECT_EQ(1, f.person.visible);
    EXPECT_NEAR(before[0], DistanceXZ(f.person.x, f.person.z, drop.x, drop.z), 0.01f);
    EXPECT_TRUE(!w.person.visible || DistanceXZ(w.person.x, w.person.z, drop.x, drop.z) < before[1] - 2.0f)
        << "she walks to the drop point";

    // Part 4: back to the base.
    const VEK_Vec4 pad = parts[4].targets[0].point;
    FlyTo(pad, 40.0f, 90);
    Pose(pad.x, pad.z, 0.0f);
    h.engineOn = 0;
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);
    EXPECT_GT(gMission.messageTimer, 140.0f) << "the end text shows";
}

// The rotor winds down for some seconds after the engine stops: the
// paramedics may bring the farmer back to the helicopter while it still
// turns, and they carry him aboard all the same once it has stopped.
TEST_F(FarmRescueDemo, TheParamedicsComeBackUnderTheStoppedRotorAndCarryTheFarmerAboard)
{
    VehicleInstance& h = Heli();
    ASSERT_NE(h.mainRotorHinge, nullptr);
    const MissionPart* parts = gMission.parts;
    gPlayerOnFoot = 0;
    gControlledHeli = 0;
    gActiveHeli = &h;
    h.pilot = 0;
    h.engineOn = 1;
    h.rotorSpeed = 20.0f;
    VEK_GetBodyTransform(&at_, h.hullBody->body);
    FlyTo(parts[0].targets[0].point, 40.0f, 90);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_NO_FATAL_FAILURE(LandOnTheField(2));
    // Back at the helicopter with the farmer, still in the rotor's wash.
    const ProgramActor& carriers = gProgramActors[gMission.landingActorSlot];
    for (int i = 0; i < 40 * 30 && !carriers.finished && gMission.currentPart == 1; ++i)
        Frame();
    ASSERT_TRUE(IsInRotorWash(carriers.person.x, carriers.person.y, carriers.person.z));
    for (int i = 0; i < 3 * 30; ++i)
        Frame();
    h.rotorSpeed = 0.0f;
    for (int i = 0; i < 40 * 30 && gMission.currentPart == 1; ++i)
        Frame();
    EXPECT_EQ(2, gMission.currentPart) << "the carriers stand by the helicopter, animation "
                                       << carriers.person.animation;
    EXPECT_EQ(2, parts[1].targets[0].entries[0].state);
    EXPECT_EQ(1, h.passengerCount);
}

// A person lands away from the field's middle, stops the engine and gets
// out at once: the get-out's fade starts over the landing's, which lost its
// action and left the landing waiting for ever. Back in with the engine off,
// the paramedics come; out again to wait for them, they carry the farmer
// aboard (the helicopter without its pilot stopped them as an obstacle).
TEST_F(FarmRescueDemo, ThePilotGettingOutAsTheLandingBeginsDoesNotStallIt)
{
    VehicleInstance& h = Heli();
    GetIn();
    h.engineOn = 1;
    h.rotorSpeed = 20.0f;
    VEK_GetBodyTransform(&at_, h.hullBody->body);
    FlyTo(gMission.parts[0].targets[0].point, 40.0f, 90);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    const VEK_Vec4 field = gMission.parts[1].targets[0].point;
    const VEK_Vec4 aside(field.x + 12.0f, field.y, field.z + 16.0f, 1.0f);  // 20 m from the middle
    FlyTo(aside, 10.0f, 30);
    Pose(aside.x, aside.z, 0.0f);
    h.engineOn = 0;
    for (int i = 0; i < 3 * 30 && !(gScreenFade.state == 1 && gScreenFade.action == FADE_LANDING); ++i)
        Frame();
    ASSERT_EQ(FADE_LANDING, gScreenFade.action) << "the landing begins off the field's middle";
    // The door is open: the get-out's fade, as the door step starts it.
    StartScreenFade(2);
    gFadeTargetIndex = h.index;
    ASSERT_EQ(2, UntilFadeAction(2.0f));
    ASSERT_EQ(1, gPlayerOnFoot);
    for (int i = 0; i < 3 * 30; ++i)
        Frame();
    EXPECT_EQ(0, gMission.landingState) << "no landing waits on a fade that will not come";
    GetIn();
    ASSERT_EQ(FADE_LANDING, UntilFadeAction(3.0f)) << "the landing starts again, landing state "
                                                  << gMission.landingState;
    EXPECT_EQ(2, gMission.landingState) << "the paramedics are on their way";
    // Out again to wait beside the helicopter, away from the paramedics'
    // way: the helicopter without its pilot must not stop them.
    GetOut();
    WalkTo(at_.m[12] + 10.0f, at_.m[14] + 12.0f);
    h.rotorSpeed = 0.0f;
    for (int i = 0; i < 90 * 30 && gMission.currentPart == 1; ++i)
        Frame();
    EXPECT_EQ(2, gMission.currentPart) << "the farmer is carried aboard, landing state " << gMission.landingState;
    EXPECT_EQ(1, h.passengerCount) << "he sits in the helicopter the paramedics were sent to";
}

}  // namespace

namespace {

// The missions flown without a load or people: each part done as its text
// asks (the engine, the climb, the hover switch, a flight into the target,
// held for the part's point time, landed where the target lies on the
// ground, getting out, walking back and getting in) ends in success.
class FlownMission : public DemoMission, public ::testing::WithParamInterface<int> {};

TEST_P(FlownMission, IsWonAsItsTextsSay)
{
    Start(GetParam());
    ASSERT_GT(gMission.partCount, 0);
    VehicleInstance& h = Heli();
    const int completedBefore = gMissionsCompleted;
    GetIn();
    VEK_GetBodyTransform(&at_, h.hullBody->body);
    for (int p = 0; p < gMission.partCount; ++p) {
        const MissionPart& part = gMission.parts[p];
        SCOPED_TRACE("part " + std::to_string(p) + " of type " + std::to_string(part.type));
        ASSERT_EQ(p, gMission.currentPart);
        switch (part.type) {
        case 20: h.engineOn = 1; break;
        case 21: h.engineOn = 0; break;
        case 22:
            h.engineOn = 1;
            FlyAt(at_.m[12], std::max(GetTerrainHeight(at_.m[12], at_.m[14]), 0.0f) + 60.0f, at_.m[14]);
            break;
        case 23: h.hoverMode = 1; break;
        case 1:
        case 2: {
            h.engineOn = 1;
            const VEK_Vec4 t = part.targets[0].point;
            const float ground = GetTerrainHeight(t.x, t.z);
            const bool landing = std::fabs(t.y - ground) < 1.0f;
            if (landing) {
                EXPECT_GT(ground, 0.5f) << "a landing target on dry land";
                FlyAt(t.x, ground + 40.0f, t.z);
                Pose(t.x, t.z, 0.0f);
                if (part.type == 2)
                    h.engineOn = 0;
            } else {
                EXPECT_GT(t.y, std::max(ground, 0.0f) + 10.0f) << "a flying target clear of the ground";
                FlyAt(t.x, t.y, t.z);
            }
            break;
        }
        case 17: GetOut(); break;
        case 11: {
            const float x0 = at_.m[12] + 8.0f;
            for (int i = 1; i <= 30; ++i) {
                WalkTo(x0 - 7.0f * (float)i / 30.0f, at_.m[14]);
                Frame();
            }
            break;
        }
        case 14: GetIn(); break;
        default: FAIL() << "no script for this type";
        }
        ASSERT_EQ(FADE_PART_DONE, UntilFadeAction((float)part.pointTimeMs / 1000.0f + 4.0f));
        h.hoverMode = 0;
        ASSERT_EQ(0, gMission.failed);
    }
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);
}

// The first flight, the supply flight to the lighthouse, the doctor's rounds
// and the evening patrol.
INSTANTIATE_TEST_SUITE_P(Demo, FlownMission, ::testing::Values(1, 7, 8, 9));

}  // namespace

namespace {

// A demo mission with the level's buildings and placements, in a helicopter
// it allows. Loads are hooked and let go by the rope key's fades (the rope
// guide, which finds the load within the rope's reach, is a drawing pass:
// the script names the load for it), hang and fall in the physics world, and
// each part ends as its text says.
class LevelMission : public DemoMission {
public:
    void SetUp() override
    {
        DemoMission::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadListLines({"#b_model"});
        ASSERT_TRUE(ReadBuildings("data/bdgs.ini"));
        CreateBuildingBodies();
    }
    void TearDown() override
    {
        gRopeRescueSeam = nullptr;
        gInputManager = nullptr;
        ClearBuoyBodies();
        if (buoyModel_)
            VEK_ReleaseModel(&gBuoyModel, 0);
        if (chdirDone()) {
            ClearMissionWorld();
            DestroyBuildingBodies();
            gBuildingCount = 0;
            ReleaseListedModels(1);
        }
        DemoMission::TearDown();
    }
    // The load of the current part's target 0 (or placement i), where it is.
    VEK_Vec4 Load(int32_t i = -1)
    {
        if (i < 0 && CurrentMissionPart())
            i = CurrentMissionPart()->targets[0].objectIndex;
        if (!IsBuildingIndex(i) || !gBuildingBodies[i].body) {
            ADD_FAILURE() << "no load";
            return VEK_Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        }
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gBuildingBodies[i].body);
        return VEK_Vec4(m.m[12], m.m[13], m.m[14], 1.0f);
    }
    std::unique_ptr<VEK_ActionMap> keys_;  // the input the script holds
    bool buoyModel_ = false;
    // The rope key's fade, run to its action at full black.
    void RopeKey(int action)
    {
        StartScreenFade(action);
        ASSERT_EQ(action, UntilFadeAction(2.0f));
    }
    // Comes down slowly until the hanging load stands on the ground (it no
    // longer follows the hull down), and lets it settle there.
    void SetDown()
    {
        // A pilot steadies a swinging load before setting it down.
        const int32_t i0 = CurrentMissionPart()->targets[0].objectIndex;
        for (int i = 0; i < 60; ++i) {
            Steady(gBuildingBodies[i0].body);
            Steady(gCargoHookBody);
            Frame();
        }
        const float hang = at_.m[13] - Load().y;
        for (int i = 0; i < 1200 && at_.m[13] - Load().y > hang - 0.3f; ++i) {
            at_.m[13] -= 0.05f;
            Frame();
        }
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    // In the helicopter with its engine on and the cargo rope of the part.
    void TakeOffWithTheCargoRope()
    {
        GetIn();
        FindRopeGroup(CurrentMissionPart()->ropeKind);  // as getting in picks the rope
        ASSERT_GE(Heli().ropeJoint, 0);
        Heli().engineOn = 1;
        VEK_GetBodyTransform(&at_, Heli().hullBody->body);
    }
    // The load of a hook part hooked: the part is done.
    void HookThePartsLoad()
    {
        const int part = gMission.currentPart;
        ASSERT_NO_FATAL_FAILURE(Hook());
        ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
        ASSERT_EQ(part + 1, gMission.currentPart);
    }
    // Hovers with the rope's end over the load and hooks it.
    void Hook()
    {
        const VEK_Vec4 load = Load();
        FlyAt(load.x, load.y + gRopeLength + 6.0f, load.z);
        gRopeReachTarget = 0;
        RopeKey(3);
        gRopeReachTarget = -1;
        ASSERT_NE(nullptr, gCargoHookJoint) << "the load hangs on the hook";
    }
};

TEST_F(LevelMission, TheHarbourCargoIsCarriedAndTheDrumSunkAsTheTextsSay)
{
    Start(4, 1);
    ASSERT_EQ(5, gMission.partCount);
    const int completedBefore = gMissionsCompleted;
    ASSERT_NO_FATAL_FAILURE(TakeOffWithTheCargoRope());
    const MissionPart* parts = gMission.parts;

    // Part 0: hook the big crate on the quay.
    ASSERT_NO_FATAL_FAILURE(HookThePartsLoad());

    // Part 1: set it down at the lighthouse, let go, and it stays there.
    const VEK_Vec4 site = parts[1].targets[0].point;
    FlyAt(site.x, site.y + gRopeLength + 30.0f, site.z, 1.0f);
    SetDown();
    EXPECT_LT(DistanceXZ(Load().x, Load().z, site.x, site.z), site.w + 5.0f) << "the crate hangs over the site";
    RopeKey(4);
    EXPECT_EQ(nullptr, gCargoHookJoint);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(4.0f));
    ASSERT_EQ(2, gMission.currentPart);

    // Part 2: hook the leaking drum; coming near it sets it off.
    ASSERT_NO_FATAL_FAILURE(HookThePartsLoad());
    EXPECT_EQ(0, parts[2].targets[0].explosionArmed) << "the leak went off";

    // Part 3: carry it out over the bay into the ring.
    const VEK_Vec4 ring = parts[3].targets[0].point;
    FlyAt(ring.x, ring.y + gRopeLength + 8.0f, ring.z, 1.0f);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(4, gMission.currentPart);

    // Part 4: let it go; it sinks and the mission ends.
    const int32_t drum = parts[4].targets[0].objectIndex;
    RopeKey(4);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(10.0f));
    EXPECT_LT(Load(drum).y, 0.0f);
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);
}

}  // namespace

namespace {

// The grass fire of the valley in a helicopter it allows, on the game's fire
// grid (cells of 25 m): the water tank is hooked, filled under the bay's
// surface and carried to the fire, and taken back to the base and let go.
// The water's fall on the fire belongs to the fire system and is drawn by
// the frame: the script puts the cells out as the falling water does.
TEST_F(LevelMission, TheValleyFireIsFoughtWithTheTankAsTheTextsSay)
{
    gTerrain.Clear();
    gTerrain.Create(25000.0f, 25000.0f, 1000, 1000);
    SampleTerrainHeights(&gTerrain, 0x800);
    gFireSourceCount = 0;
    Start(3, 2);
    ASSERT_EQ(4, gMission.partCount);
    EXPECT_EQ(1, gAnyCellBurning) << "smoke over the valley";
    const int completedBefore = gMissionsCompleted;
    ASSERT_NO_FATAL_FAILURE(TakeOffWithTheCargoRope());
    const MissionPart* parts = gMission.parts;

    // Part 0: hook the water tank at the base.
    ASSERT_NO_FATAL_FAILURE(HookThePartsLoad());

    // Part 1: fill it in the bay: down until it is under the surface.
    const VEK_Vec4 bay = parts[1].targets[0].point;
    FlyAt(bay.x, gRopeLength + 30.0f, bay.z, 1.0f);
    for (int i = 0; i < 1500 && gMission.currentPart == 1; ++i) {
        if (Load().y > -1.0f)
            at_.m[13] -= 0.05f;
        Frame();
    }
    ASSERT_EQ(2, gMission.currentPart) << "the tank went under at " << Load().y;
    EXPECT_EQ(1, gBucketReady);

    // Part 2: over the fire the water falls and puts it out.
    FlyAt(parts[2].searchPoint[0], GetTerrainHeight(parts[2].searchPoint[0], parts[2].searchPoint[1]) + 40.0f,
          parts[2].searchPoint[1], 1.0f);
    ASSERT_EQ(0, flightAction_);
    ASSERT_EQ(2, gMission.currentPart);
    gBucketReady = 0;
    gDousingStarted = 1;
    for (int32_t c = 0; c < gTerrain.columns; ++c)
        for (int32_t r = 0; r < gTerrain.rows; ++r)
            gTerrain.cells[c][r].burning = 0;
    gAnyCellBurning = 0;
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(3, gMission.currentPart);

    // Part 3: the tank back to the base, set down and let go.
    const VEK_Vec4 base = parts[3].targets[0].point;
    FlyAt(base.x, base.y + gRopeLength + 30.0f, base.z, 1.0f);
    SetDown();
    RopeKey(4);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);
}

}  // namespace

namespace {

float sDropKey = 0.0f;  // the buoy key, as the script holds it

// The man overboard in the bay, with the level's placements (the sailor
// stands on the skerry): the rescuer goes down on the rope and the sailor is
// hoisted aboard after the hold, flown to the base, where he gets out and
// walks into the hangar, two buoys dropped with the buoy key into the rings,
// and both rings checked from close by.
TEST_F(LevelMission, TheSailorIsHoistedAndTheWreckMarkedAsTheTextsSay)
{
    ASSERT_TRUE(VEK_LoadMs3dFile(&gBuoyModel, "models/buoy.ms3d", 0));
    buoyModel_ = true;
    keys_.reset(new VEK_ActionMap(INPUT_ACTION_COUNT, 1));
    VEK_SetActionBinding(keys_.get(), 11, 0, 1);
    VEK_SetActionReader(keys_.get(), 11, 0, [](VEK_ActionCell* cell) { cell->value = sDropKey; });
    gInputManager = keys_.get();
    gRopeRescueSeam = UpdateRopeRescue;
    Start(5, 1);
    ASSERT_EQ(5, gMission.partCount);
    EXPECT_EQ(3u, gBuoyBodies.size()) << "the buoys of the mission file";
    VehicleInstance& h = Heli();
    const int completedBefore = gMissionsCompleted;
    const MissionPart* parts = gMission.parts;
    GetIn();
    h.engineOn = 1;
    VEK_GetBodyTransform(&at_, h.hullBody->body);

    // Part 0: take off and climb.
    FlyAt(at_.m[12], std::max(GetTerrainHeight(at_.m[12], at_.m[14]), 0.0f) + 60.0f, at_.m[14]);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(1, gMission.currentPart);

    // Part 1: hover over the sailor, lower the rescuer and come down until
    // the hook is within his reach; after the hold both come up.
    FindRopeGroup(parts[1].ropeKind);  // as getting in picks the rope
    ASSERT_GE(h.ropeJoint, 0);
    const ProgramActor& sailor = gProgramActors[parts[1].targets[0].entries[0].actor];
    FlyAt(sailor.person.x, sailor.person.y + gRopeLength + 12.0f, sailor.person.z, 1.0f);
    int fade = 0;
    for (int i = 0; i < 1500 && fade != FADE_PART_DONE; ++i) {
        if (!sailor.person.marked)
            Lower(0.02f);
        fade = Frame();
    }
    ASSERT_EQ(FADE_PART_DONE, fade) << "hoisted at " << at_.m[13] - sailor.person.y;
    ASSERT_EQ(2, gMission.currentPart);
    EXPECT_EQ(2, parts[1].targets[0].entries[0].state) << "the sailor is aboard";
    ASSERT_EQ(6, UntilFadeAction(30.0f)) << "the rope comes up with him";
    EXPECT_EQ(nullptr, gCargoHookBody);

    // Part 2: fly him to the base, where he gets out and walks into the hangar.
    auto seated = [&] {
        for (const PassengerSeat& seat : h.seats)
            if (seat.actor == parts[1].targets[0].entries[0].actor)
                return true;
        return false;
    };
    ASSERT_TRUE(seated()) << "the sailor sits in the helicopter";
    const int passengers = h.passengerCount;
    const VEK_Vec4 pad = parts[2].targets[0].point;
    FlyAt(pad.x, pad.y + 40.0f, pad.z);
    Pose(pad.x, pad.z, 0.0f);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(3, gMission.currentPart);
    EXPECT_FALSE(seated()) << "the sailor got out at the base";
    EXPECT_EQ(passengers - 1, h.passengerCount);
    const VEK_Vec4 door = parts[2].targets[0].actorTargetPoint;
    ASSERT_GT(door.w, 0.0f) << "the part names where he walks";
    EXPECT_EQ(1, sailor.person.visible);
    EXPECT_EQ(1, sailor.gotoActive);
    EXPECT_EQ(1, sailor.vanishAtGoal);
    EXPECT_LT(DistanceXZ(sailor.person.x, sailor.person.z, pad.x, pad.z), 40.0f) << "out beside the helicopter";
    for (int i = 0; i < 1800 && sailor.person.visible; ++i)
        Frame();
    EXPECT_EQ(0, sailor.person.visible) << "he walked into the hangar, "
                                        << DistanceXZ(sailor.person.x, sailor.person.z, door.x, door.z) << " m off";
    EXPECT_LT(DistanceXZ(sailor.person.x, sailor.person.z, door.x, door.z), 1.5f);

    // Part 3: a buoy into each ring.
    ASSERT_EQ(2, parts[3].targetCount);
    for (int t = 0; t < 2; ++t) {
        const VEK_Vec4 ring = parts[3].targets[t].point;
        FlyAt(ring.x, 15.0f, ring.z);
        sDropKey = 1.0f;
        Frame();
        sDropKey = 0.0f;
        Frame();
    }
    EXPECT_EQ(5u, gBuoyBodies.size());
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(4.0f));
    ASSERT_EQ(4, gMission.currentPart);

    // Part 4: both rings once more from close by, one after the other.
    const int expected[2] = {FADE_TARGET_DONE, FADE_PART_DONE};
    for (int t = 0; t < 2; ++t) {
        const VEK_Vec4 ring = parts[4].targets[t].point;
        FlyAt(ring.x, 10.0f, ring.z);
        EXPECT_EQ(expected[t], UntilFadeAction(3.0f)) << "ring " << t;
    }
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);

}

}  // namespace

namespace {

// The vehicles of the harbour with the level's ground vehicles and boat:
// out on foot, the fire truck by the hangar driven to the church, the boat
// at the quay steered out to the lighthouse, and back into the helicopter.
class VehicleMission : public LevelMission {
public:
    void SetUp() override
    {
        LevelMission::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallVehicleDefLoaders();
        gModelListLoaders.loadVehicleDef = nullptr;  // the level helicopter is the fixture's
        gModelListLoaders.freeDefinitions = nullptr;
        LoadListLines({"#c_model", "#s_model"});
        AllocCarInstances(CAR_INSTANCE_CAPACITY);
        AllocShipInstances(SHIP_INSTANCE_CAPACITY);
    }
    void TearDown() override
    {
        if (chdirDone()) {
            ClearControlledVehicles();
            ReleaseAllCars();
            ReleaseShips();
            FreeCarInstances();
            FreeShipInstances();
            FreeCarDefs();
            FreeShipDefs();
            gModelListLoaders = {};
        }
        LevelMission::TearDown();
    }
    void PlaceVehicles() override { ASSERT_TRUE(LoadVehiclePlacement("data/level1/mission6/mission_vehicles.data")); }

    static VEK_Vec4 At(btRigidBody* body)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        return VEK_Vec4(m.m[12], m.m[13], m.m[14], 1.0f);
    }
    // Moves a body in straight steps of about a metre a frame to (x, z),
    // at the ground (or the water) with its height above it kept.
    void Drive(btRigidBody* body, float x, float z)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        const float x0 = m.m[12], z0 = m.m[14];
        const float lift = m.m[13] - std::max(GetTerrainHeight(x0, z0), 0.0f);
        const int frames = std::max(30, (int)DistanceXZ(x0, z0, x, z));
        for (int i = 1; i <= frames; ++i) {
            const float f = (float)i / (float)frames;
            m.m[12] = x0 + (x - x0) * f;
            m.m[14] = z0 + (z - z0) * f;
            m.m[13] = std::max(GetTerrainHeight(m.m[12], m.m[14]), 0.0f) + lift;
            VEK_SetBodyTransform(body, m);
            Steady(body);
            if (const int action = Frame())
                if (action == FADE_PART_DONE)
                    flightAction_ = action;
        }
    }
};

TEST_F(VehicleMission, TheCarTheBoatAndTheHelicopterAreTakenAsTheTextsSay)
{
    Start(6);
    ASSERT_EQ(6, gMission.partCount);
    ASSERT_GE(gCarInstanceCount, 1);
    ASSERT_GE(gShipInstanceCount, 1);
    const MissionPart* parts = gMission.parts;
    const int completedBefore = gMissionsCompleted;
    VEK_GetBodyTransform(&at_, Heli().hullBody->body);

    // Part 0: the flight starts on foot: out of the helicopter.
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));

    // Part 1: the ground vehicle nearest the helicopter (by the hangar).
    int car = 0;
    for (int i = 1; i < gCarInstanceCount; ++i)
        if (DistanceXZ(At(CarBody(&gCarInstances[i])).x, At(CarBody(&gCarInstances[i])).z, pad_.x, pad_.z) <
            DistanceXZ(At(CarBody(&gCarInstances[car])).x, At(CarBody(&gCarInstances[car])).z, pad_.x, pad_.z))
            car = i;
    const VEK_Vec4 truck = At(CarBody(&gCarInstances[car]));
    EXPECT_LT(DistanceXZ(truck.x, truck.z, pad_.x, pad_.z), 100.0f) << "a ground vehicle by the hangar";
    WalkTo(truck.x + 3.0f, truck.z);
    gPlayerOnFoot = 0;
    gControlledCar = car;
    gActiveCar = &gCarInstances[car];
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(2, gMission.currentPart);

    // Part 2: drive to the church.
    const VEK_Vec4 church = parts[2].targets[0].point;
    EXPECT_GT(church.y, 0.5f) << "the church square lies on dry land";
    Drive(CarBody(gActiveCar), church.x, church.z);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(3, gMission.currentPart);

    // Part 3: on foot to the boat at the quay and aboard.
    ShipInstance& boat = gShipInstances[0];
    const VEK_Vec4 quay = At(boat.body->body);
    ClearControlledVehicles();
    gPlayerOnFoot = 1;
    WalkTo(quay.x, quay.z);
    gPlayerOnFoot = 0;
    gControlledShip = 0;
    gActiveShip = &boat;
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(4, gMission.currentPart);

    // Part 4: steer out to the lighthouse; the ring lies on the water.
    const VEK_Vec4 ring = parts[4].targets[0].point;
    EXPECT_LT(GetTerrainHeight(ring.x, ring.z), 0.0f) << "the ring off the lighthouse is at sea";
    Drive(boat.body->body, ring.x, ring.z);
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    ASSERT_EQ(5, gMission.currentPart);

    // Part 5: back to the base and into the helicopter.
    ClearControlledVehicles();
    gPlayerOnFoot = 1;
    WalkTo(at_.m[12] + 3.0f, at_.m[14]);
    GetIn();
    ASSERT_EQ(FADE_PART_DONE, UntilFadeAction(3.0f));
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);
}

}  // namespace
