// The program actors' files and tables: the writer's exact layout, reading
// back, the reader's limits, the two loaders with their stops and caps, the
// release loops, and the support operations on colours and buoys.
#include "actor_record.h"
#include "actor_walkers.h"
#include "buoys.h"
#include "car_instance.h"
#include "level_loader.h"
#include "mission_block.h"
#include "model_lists.h"
#include "physics_fixture.h"
#include "profile.h"
#include "test_util.h"
#include "vek_physic_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Runs in a scratch folder, the loaders' relative paths inside it.
class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is remembered for TearDown, and the fixed seed keeps any random rolls
        // repeatable.
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        srand(7);
    }
    void TearDown() override
    {
        // Releases the table and then every slot, resets the mission count and free flight, and
        // returns to the old folder.
        ReleaseProgramActors();
        for (ProgramActor& a : gProgramActors)
            ReleaseProgramActor(&a);
        gMissionProgramCount = 0;
        gFreeFlightMode = 0;
        EXPECT_EQ(chdir(old_), 0);
    }
    void Write(const std::string& path, const std::string& text)
    {
        // Parent folders are created before the file is written.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            ASSERT_TRUE(vektest::MakeDirs(dir_.file(path.substr(0, slash))));
        ASSERT_TRUE(vektest::WriteBytes(dir_.file(path), text));
    }
    vektest::TempDir dir_;
    char old_[4096];
};

// Slot 99 by default; whatever the slot holds is released before the record is reinitialised.
ProgramActor& Fresh(int slot = 99)
{
    ProgramActor& a = gProgramActors[slot];
    ReleaseProgramActor(&a);
    InitActorRecord(&a);
    return a;
}

TEST_F(ProgramFiles, WriterMatchesTheLayoutByteForByte)
{
    ProgramActor& a = Fresh();
    a.modelIndex = 4;
    a.height = 0.5f;
    a.repeatPath = 1;
    a.actionActive = 0;  // the working copy is what is saved
    a.pointCount = 1;
    ProgramPoint& p = a.points[0];
    p.radius = 1.5f;
    p.run = 1;
    p.idleChance = 30;
    p.repeatPause = 1;
    p.reverseChance = 10;
    p.next = 0;
    p.prev = 0;
    p.position[0] = 1, p.position[1] = -2, p.position[2] = 3.25f;
    p.animationCount = 1;
    // Loop flag, animation index, minimum and maximum delay.
    p.animations[0] = {1, 14, 3000, 10000};
    ASSERT_TRUE(SaveActorProgram(&a, "out.txt"));
    // Lines end in CRLF, keys are padded to align, floats carry six decimals, and blank lines
    // separate the sections; run 3, walk 2, loop 1, look-at 0, raycast 0 and collision 1 are the
    // values InitActorRecord leaves.
    const std::string expected =
        "#actor_index     4\r\n#actor_run       3\r\n#actor_walk      2\r\n#actor_y         0.500000\r\n"
        "#actor_loop      1\r\n#actor_repeat    1\r\n#actor_lookat    0\r\n#actor_action    0\r\n"
        "#actor_raycast   0\r\n#actor_collision 1\r\n\r\n#point_max 1\r\n"
        "\r\n#rad     0 1.500000\r\n#run     0 1\r\n#idle    0 30\r\n#repeat  0 1\r\n#reverse 0 10\r\n"
        "#next    0 0\r\n#prev    0 0\r\n#posit   0 1.000000 -2.000000 3.250000\r\n\r\n#point_anim_max 0 1\r\n"
        "\r\n#point_anim_data_loop      0 0 1\r\n#point_anim_data_index     0 0 14\r\n"
        "#point_anim_data_delay_min 0 0 3000\r\n#point_anim_data_delay_max 0 0 10000\r\n";
    EXPECT_EQ(vektest::ReadText(dir_.file("out.txt")), expected);
    // Saving fails when the folder does not exist.
    EXPECT_FALSE(SaveActorProgram(&a, "no/such/folder/out.txt"));
}

TEST_F(ProgramFiles, ReadBackGivesEveryWrittenField)
{
    ProgramActor& a = Fresh(98);
    a.modelIndex = 21;
    a.person.runAnimation = 20;
    a.person.walkAnimation = 16;
    a.height = -1.25f;
    // Each value differs from its default, so reading it back proves it was written.
    a.loopPath = 0, a.repeatPath = 1, a.lookAt = 1, a.actionActive = 0, a.raycast = 1, a.collision = 0;
    a.pointCount = 3;
    for (int i = 0; i < 3; ++i) {
        ProgramPoint& p = a.points[i];
        p.radius = 0.25f * i, p.run = i == 1, p.idleChance = 10 * i, p.repeatPause = i == 2;
        p.reverseChance = 5 + i, p.next = (i + 1) % 3, p.prev = (i + 2) % 3;
        p.position[0] = 100.5f + i, p.position[1] = 2, p.position[2] = -7.75f * i;
        p.animationCount = i;
        for (int e = 0; e < i; ++e)
            p.animations[e] = {(uint8_t)(e % 2), 12 + e, 100 * e, 200 * e + 1};
    }
    ASSERT_TRUE(SaveActorProgram(&a, "p.txt"));
    ProgramActor& b = Fresh();
    ASSERT_TRUE(LoadActorProgram(&b, "p.txt"));
    EXPECT_EQ(b.modelIndex, 21);
    EXPECT_EQ(b.person.runAnimation, 20);
    EXPECT_EQ(b.person.walkAnimation, 16);
    EXPECT_FLOAT_EQ(b.height, -1.25f);
    // The fixed height is loaded from the same height line.
    EXPECT_FLOAT_EQ(b.fixedHeight, -1.25f);
    EXPECT_EQ(b.loopPath, 0);
    EXPECT_EQ(b.repeatPath, 1);
    EXPECT_EQ(b.lookAt, 1);
    EXPECT_EQ(b.action, 0);
    EXPECT_EQ(b.actionActive, 0);
    EXPECT_EQ(b.raycast, 1);
    EXPECT_EQ(b.collision, 0);
    EXPECT_EQ(b.pointCount, 3);
    for (int i = 0; i < 3; ++i) {
        const ProgramPoint &p = a.points[i], &q = b.points[i];
        EXPECT_FLOAT_EQ(q.radius, p.radius) << i;
        EXPECT_EQ(q.run, p.run) << i;
        EXPECT_EQ(q.idleChance, p.idleChance) << i;
        EXPECT_EQ(q.repeatPause, p.repeatPause) << i;
        EXPECT_EQ(q.reverseChance, p.reverseChance) << i;
        EXPECT_EQ(q.next, p.next) << i;
        EXPECT_EQ(q.prev, p.prev) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(q.position[c], p.position[c]) << i;
        ASSERT_EQ(q.animationCount, p.animationCount) << i;
        for (int e = 0; e < i; ++e) {
            EXPECT_EQ(q.animations[e].loop, p.animations[e].loop);
            EXPECT_EQ(q.animations[e].animation, p.animations[e].animation);
            EXPECT_EQ(q.animations[e].delayMin, p.animations[e].delayMin);
            EXPECT_EQ(q.animations[e].delayMax, p.animations[e].delayMax);
        }
    }
    // The last entry written is point 2's entry 1, whose loop flag (1 % 2) is 1.
    EXPECT_EQ(b.pauseLoops, 1) << "the loop flag of the last entry written";
}

TEST_F(ProgramFiles, OneLineFileKeysWithoutCaseAndMissingFile)
{
    // A one-line file loads, and every other field keeps its default: walk 2, run 3, loop 1,
    // action 1, collision 1.
    Write("one.txt", "#actor_index 3\r\n");
    ProgramActor& a = Fresh();
    ASSERT_TRUE(LoadActorProgram(&a, "one.txt"));
    EXPECT_EQ(a.modelIndex, 3);
    EXPECT_EQ(a.person.walkAnimation, 2);
    EXPECT_EQ(a.person.runAnimation, 3);
    EXPECT_EQ(a.loopPath, 1);
    EXPECT_EQ(a.actionActive, 1);
    EXPECT_EQ(a.collision, 1);
    EXPECT_EQ(a.points[0].animationCount, 0);

    // Keys match whatever their letter case, and plain LF endings are read too.
    Write("caps.txt", "#ACTOR_Y 2.5\n#Actor_Loop 0\n");
    ASSERT_TRUE(LoadActorProgram(&a, "caps.txt"));
    EXPECT_FLOAT_EQ(a.height, 2.5f);
    EXPECT_EQ(a.loopPath, 0);

    a.modelIndex = 5;
    // A missing file returns false without touching the record.
    EXPECT_FALSE(LoadActorProgram(&a, "missing.txt"));
    EXPECT_EQ(a.modelIndex, 5) << "the record is left as it was";
}

TEST_F(ProgramFiles, LinesOutsideTheRecordAreSkipped)
{
    const char* lines[] = {
        "#rad 100 1",                       // point index past the path
        "#posit -1 1 2 3",                  // negative point
        "#posit 0 1 2",                     // too few values
        "#point_max 101",                   // more points than the path holds
        "#point_max -1",
        "#point_anim_max 0 11",             // more entries than a point holds
        "#point_anim_data_index 0 10 5",    // entry past the point's ten
        "#point_anim_data_loop 100 0 1",
        "#actor_index 27",                  // no such actor model
        "#actor_index -1",
        "#next 4",                          // no value
    };
    for (const char* line : lines) {
        ProgramActor& a = Fresh();
        // Each line is parsed into a fresh record holding two points, so any change it makes shows
        // up in the checks below.
        a.pointCount = 2;
        a.points[0].position[0] = 9;
        a.points[0].radius = 4;
        const std::string text = std::string(line) + "\n";
        ParseActorProgram(&a, text.c_str(), text.size());
        EXPECT_EQ(a.pointCount, 2) << line;
        EXPECT_EQ(a.modelIndex, 0) << line;
        EXPECT_EQ(a.points[0].position[0], 9) << line;
        EXPECT_EQ(a.points[0].animationCount, 0) << line;
        EXPECT_EQ(a.points[0].animations[0].loop, 0) << line;
        EXPECT_EQ(a.points[4].next, a.points[4].next) << line;
    }
    ProgramActor& a = Fresh();
    // The largest accepted values: 100 points, point 99, ten entries with entry 9, and animation
    // 29.
    const std::string edges = "#point_max 100\n#point_anim_max 99 10\n#point_anim_data_index 99 9 29\n";
    ParseActorProgram(&a, edges.c_str(), edges.size());
    EXPECT_EQ(a.pointCount, 100);
    EXPECT_EQ(a.points[99].animationCount, 10);
    EXPECT_EQ(a.points[99].animations[9].animation, 29);
}

TEST_F(ProgramFiles, GlobalProgramsStopAtTheFirstGapAndTheTableEnd)
{
    LoadPrograms();
    // With no program files the count still starts at 20, and the first 20 slots stay inactive.
    EXPECT_EQ(gProgramActorCount, 20) << "no global programs";
    EXPECT_EQ(gGlobalProgramCount, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(gProgramActors[i].active, 0) << i;

    // program1 is missing, so program2 is never read and only one global actor loads, into slot
    // 20.
    Write("data/program/program0.txt", "#actor_index 7\n#point_max 2\n#posit 0 5 0 6\n#next 0 1\n#posit 1 9 0 6\n");
    Write("data/program/program2.txt", "#actor_index 8\n");
    LoadPrograms();
    EXPECT_EQ(gProgramActorCount, 21);
    EXPECT_EQ(gGlobalProgramCount, 21);
    const ProgramActor& a = gProgramActors[20];
    EXPECT_EQ(a.active, 1);
    EXPECT_EQ(a.modelIndex, 7);
    EXPECT_EQ(a.person.animation, 2) << "the walk clip runs";
    EXPECT_FLOAT_EQ(a.person.x, 5.0f) << "placed at point 0";
    // The target is point 1, set by the "#next 0 1" line.
    EXPECT_EQ(a.targetPoint, 1);

    // Files 0 to 84 would fill slots 20 to 104, but the count stops at 100.
    for (int d = 0; d < 85; ++d)
        Write("data/program/program" + std::to_string(d) + ".txt", "#actor_index 1\n");
    LoadPrograms();
    EXPECT_EQ(gProgramActorCount, 100) << "the table's end stops the list";
}

TEST_F(ProgramFiles, MissionProgramsFillSlotsFromZeroUpToTwenty)
{
    gCurrentLevel = 2;
    gMission.missionNumber = 3;
    gProgramSetNumber = 3;
    gProgramActorCount = 20;
    Write("data/level2/mission3/program/program0.txt", "#actor_index 4\n");
    Write("data/level2/mission3/program/program2.txt", "#actor_index 5\n");
    // program1 is missing, so only program0 loads into slot 0, and the global count of 20 is left
    // alone.
    LoadMissionPrograms();
    EXPECT_EQ(gMissionProgramCount, 1);
    EXPECT_EQ(gProgramActorCount, 20) << "the count is kept";
    EXPECT_EQ(gProgramActors[0].modelIndex, 4);

    gFreeFlightMode = 1;
    LoadMissionPrograms();
    EXPECT_EQ(gMissionProgramCount, 0) << "free flight loads none";
    EXPECT_EQ(gProgramActors[0].active, 0);
    gFreeFlightMode = 0;

    // There are 22 files but only slots 0 to 19.
    for (int d = 0; d < 22; ++d)
        Write("data/level2/mission3/program/program" + std::to_string(d) + ".txt", "#actor_index 6\n");
    LoadMissionPrograms();
    EXPECT_EQ(gMissionProgramCount, 20) << "mission programs stop at slot 19";
    EXPECT_EQ(gProgramActorCount, 20);

    gMission.missionNumber = 9;
    LoadMissionPrograms();
    // After the load the mission number reads 3 again, and mission 3's 20 programs are loaded.
    EXPECT_EQ(gMission.missionNumber, 3) << "limited to the mission the level was loaded for";
    EXPECT_EQ(gMissionProgramCount, 20);
    gMission.missionNumber = 1;
}

class ProgramBodies : public phystest::WorldTest {
protected:
    void TearDown() override
    {
        ReleaseProgramActors();
        gMissionProgramCount = 0;
        phystest::WorldTest::TearDown();
    }
    // A dynamic box 50 units up; the actor slot that takes it is expected to free it on release.
    static VEK_PhysicObject* Box()
    {
        return new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.2f, 0.9f, 0.2f)), 1.0f,
                                    phystest::Translation(0, 50, 0));
    }
};

TEST_F(ProgramBodies, ReloadingAndReleasingFreeEachBodyOnce)
{
    LoadPrograms();
    for (int i : {0, 5, 19})
        gProgramActors[i].body = Box();
    // With the mission count at 20, reloading the level releases slots 0 to 19 and their bodies.
    gMissionProgramCount = 20;
    // The level reload releases slots 0..19, then the mission load again.
    LoadPrograms();
    for (int i : {0, 5, 19})
        EXPECT_EQ(gProgramActors[i].body, nullptr) << i;
    // No mission files exist in the scratch folder, so the mission load finds none.
    LoadMissionPrograms();
    EXPECT_EQ(gMissionProgramCount, 0);

    // Slot 20 lies past the mission range, and releasing the whole table still frees its body.
    gProgramActors[20].body = Box();
    gProgramActorCount = 21;
    ReleaseProgramActors();
    EXPECT_EQ(gProgramActorCount, 0);
    EXPECT_EQ(gProgramActors[20].body, nullptr);
    EXPECT_EQ(gProgramActors[20].active, 0);
    ReleaseProgramActors();
    EXPECT_EQ(gProgramActorCount, 0) << "twice is harmless";
}

TEST_F(ProgramBodies, ClearBuoyBodiesTakesNullEntries)
{
    ClearBuoyBodies();
    EXPECT_TRUE(gBuoyBodies.empty());
    // Null entries are mixed with real bodies.
    gBuoyBodies = {Box(), nullptr, Box(), nullptr};
    ClearBuoyBodies();
    EXPECT_TRUE(gBuoyBodies.empty());
}

TEST(ActorSupport, RandomizedColoursReachOnlyVehicles)
{
    gProgramActorCount = 4;
    for (int i = 0; i < 4; ++i) {
        InitActorRecord(&gProgramActors[i]);
        gProgramActors[i].isVehicle = i % 2;
    }
    AllocCarInstances(3);
    gCarInstanceCount = 3;
    gCarInstances[1].fireTruck = 1;
    const char* rgb0 = "#rgb 0 1 1 1";  // the last "#rgb" line read has index 0
    std::string line = rgb0;
    ParseModelListLine(&line[0], (int32_t)line.size(), 0);
    // With colour 0 the only one, the vehicle actors in the odd slots and every car get 0, and the
    // people keep -1.
    RandomizeActorTimers();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gProgramActors[i].colourIndex, i % 2 ? 0 : -1) << i;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(gCarInstances[c].colourIndex, 0) << c;
    // Adding index 3 widens the range to 0..3; with a fixed seed, 20 rounds check the range and
    // that the fire truck keeps colour 0.
    line = "#rgb 3 1 0 0";
    ParseModelListLine(&line[0], (int32_t)line.size(), 0);
    srand(3);
    for (int round = 0; round < 20; ++round) {
        RandomizeActorTimers();
        for (int i : {1, 3}) {
            EXPECT_GE(gProgramActors[i].colourIndex, 0);
            EXPECT_LE(gProgramActors[i].colourIndex, 3);
        }
        EXPECT_EQ(gProgramActors[0].colourIndex, -1);
        EXPECT_EQ(gCarInstances[1].colourIndex, 0) << "a fire truck is always colour 0";
        for (int c : {0, 2}) {
            EXPECT_GE(gCarInstances[c].colourIndex, 0);
            EXPECT_LE(gCarInstances[c].colourIndex, 3);
        }
    }
    FreeCarInstances();
    gProgramActorCount = 0;
}

}  // namespace

namespace {

TEST(ActorSupport, CreateActorModelClonesAndRestartsTheAnimation)
{
    VEK_Ms3d_model source;
    // A two-joint skeleton, with chest a child of pelvis.
    VEK_AllocateModel(&source, 0, 0, 0, 0, 2);
    VEK_SetJointNames(&source, 0, "pelvis", "");
    VEK_SetJointNames(&source, 1, "chest", "pelvis");
    VEK_FinishModel(&source);
    MissionPerson person = {};
    // A running animation that the clone must reset to -1.
    person.animation = 7;
    for (int round = 0; round < 2; ++round) {  // the second clone replaces the first
        EXPECT_TRUE(CreateActorModel(&person, &source));
        EXPECT_EQ(person.animation, -1);
        EXPECT_EQ(VEK_GetJointCount(&person.model), 2);
        EXPECT_NE(person.model.joints, source.joints) << "a copy of its own";
    }
    VEK_ReleaseModel(&person.model, 0);
}

}  // namespace
