// The mission start and the part advance: a restart opens part 0 with fresh
// targets and clocks, the manual start point, explosions and buoys; the
// advance boards, stays, unloads, goes back, copies targets and ends the
// mission with its statistics and the next mission.
#include "asset_lists.h"
#include "buoys.h"
#include "camera_state.h"
#include "log.h"
#include "map_description.h"
#include "mission_file.h"
#include "mission_load.h"
#include "mission_run_fixture.h"
#include "music_cues.h"
#include "player_on_foot.h"
#include "profile.h"
#include "terrain_grid.h"
#include "test_util.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using missiontest::MissionRunTest;

class MissionStart : public MissionRunTest {
public:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        // The start parks every helicopter: none here.
        VEK_DestroyPhysicObject(Heli().hullBody);
        // Destroy the physics object before deleting the hull body, then null the pointer so the
        // fixture keeps no freed address.
        delete Heli().hullBody;
        Heli().hullBody = nullptr;
        // With the hull gone there are no helicopters, so the instance count must read zero as
        // well.
        gVehicleInstanceCount = 0;
        // The player starts high at y 50, away from the start matrix, so the test can see
        // StartMission move the body to x 7, z 9.
        gPlayerBody = Sphere(0, 50, 0);
        gPlayerStartMatrix = phystest::Translation(7, 3, 9);
        // A single unit box from -0.5 to 0.5 on each axis serves as the buoy model that
        // StartMission builds buoy bodies from.
        phystest::BuildBoxes(&gBuoyModel, {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}});
    }
    void TearDown() override
    {
        // The buoy bodies are cleared before the model is released, the reverse of the order SetUp
        // uses.
        ClearBuoyBodies();
        VEK_ReleaseModel(&gBuoyModel, 0);
        MissionRunTest::TearDown();
    }
};

TEST_F(MissionStart, ARestartOpensPartZeroWithEverythingFresh)
{
    Parts(5);
    // Every part gets a dirty state: both targets done, entry 0 in state 2, entry 3 in state 1 and
    // two carried actors, and the restart must zero all of it.
    for (int p = 0; p < 5; ++p) {
        MissionPart& part = Part(p);
        Target(part, 0, 0, 0, 0, 5);
        Target(part, 1, 0, 0, 0, 5);
        part.targets[0].done = part.targets[1].done = 1;
        part.targets[0].entries[0].state = 2;
        part.targets[1].entries[3].state = 1;
        part.carriedCount = 2;
    }
    // Part 3, a failure, a zero message timer, two part-backs and an active hold are all left over
    // from a run, and StartMission resets each of them.
    gMission.currentPart = 3;
    gMission.failed = 1;
    gMission.messageTimer = 0;
    gMission.partStartPending = 0;
    gMission.partBackCount = 2;
    gMission.holding = 1;
    // The clocks are set to 1 so that the later check shows they take the game time at the first
    // logic frame, not during StartMission.
    gMission.missionStartMs = gMission.partStartMs = 1;
    gPlayerOnFoot = 0;
    gPlayerMode = 2;
    StartMission();
    EXPECT_EQ(0, gMission.currentPart);
    EXPECT_EQ(1, gMission.active);
    EXPECT_EQ(0, gMission.failed);
    EXPECT_EQ(100.0f, gMission.messageTimer);
    EXPECT_EQ(0, gMission.partBackCount);
    EXPECT_EQ(0, gMission.holding);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(0, Part(p).carriedCount);
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(0, Part(p).targets[t].done);
            // ASSERT stops at the first entry that is not zero, so a failed reset reports one line
            // rather than one per entry.
            for (const TargetActorEntry& e : Part(p).targets[t].entries)
                ASSERT_EQ(0, e.state);
        }
    }
    EXPECT_EQ(1, gPlayerOnFoot);
    EXPECT_EQ(0, gPlayerMode);
    VEK_Matrix m;
    // Elements 12 and 14 of the body matrix hold the x and z translation, which match the start
    // matrix's 7 and 9.
    VEK_GetBodyTransform(&m, gPlayerBody->body);
    EXPECT_FLOAT_EQ(7.0f, m.m[12]);
    EXPECT_FLOAT_EQ(9.0f, m.m[14]);
    // The clocks start with the first frame of the logic.
    gGameTimeMs = 555000;
    RunMissionLogic();
    EXPECT_EQ(555000u, gMission.partStartMs);
    EXPECT_EQ(555000u, gMission.missionStartMs);
}

TEST_F(MissionStart, TheCameraStartsAtTheManualStartOrTheLevelStart)
{
    Parts(1);
    // The level start maps element 0 to camera x, element 1 to camera z and element 2 to the
    // heading, so 5, 6, 7 become x 5, z 6, heading 7.
    gMapPlayerStart[0] = 5, gMapPlayerStart[1] = 6, gMapPlayerStart[2] = 7;
    StartMission();
    EXPECT_EQ(5.0f, gCamera.x);
    EXPECT_EQ(6.0f, gCamera.z);
    EXPECT_EQ(7.0f, gCamera.heading);
    // The mission file's manual start point.
    vektest::TempDir dir;
    // The manual start line gives x 100, z 200 and heading 90, sets manualStart and wins over the
    // level start on the next StartMission, which also sets both pitches to 10.
    vektest::WriteBytes(dir.file("mission.txt"), "#manual_mapstartg 100 200 90\n#part_max 1\n");
    ASSERT_TRUE(ReadMissionFile(dir.file("mission.txt").c_str()));
    ASSERT_EQ(1, gMission.manualStart);
    StartMission();
    EXPECT_EQ(100.0f, gCamera.x);
    EXPECT_EQ(200.0f, gCamera.z);
    EXPECT_EQ(90.0f, gCamera.heading);
    EXPECT_EQ(10.0f, gCamera.pitch);
    EXPECT_EQ(10.0f, gLookPitch);
}

TEST_F(MissionStart, OnlyExplosionsWithARadiusAreArmedAgain)
{
    Parts(1);
    MissionTarget& once = Part(0).targets[0];
    MissionTarget& sphere = Part(0).targets[1];
    // The w component is the explosion radius: "once" has 0 and stays spent, "sphere" has 4 and is
    // armed again by the restart.
    once.explosion = VEK_Vec4(10, 0, 0, 0);
    sphere.explosion = VEK_Vec4(10, 0, 0, 4);
    once.explosionArmed = sphere.explosionArmed = 0;  // both have gone off
    StartMission();
    EXPECT_EQ(0, once.explosionArmed);
    EXPECT_EQ(1, sphere.explosionArmed);
}

TEST_F(MissionStart, ABuoyStartsWhereItIsListedAndFalls)
{
    Parts(1);
    gMission.buoyCount = 1;
    // The buoy is listed at (30, 5, 40); its body starts at y 5 and falls at -2.5 on y from the
    // first frame.
    gMission.buoys[0] = VEK_Vec4(30, 5, 40, 1);
    StartMission();
    ASSERT_EQ(1u, gBuoyBodies.size());
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gBuoyBodies[0]->body);
    EXPECT_FLOAT_EQ(5.0f, m.m[13]);
    EXPECT_FLOAT_EQ(-2.5f, VEK_GetBodyLinearVelocity(gBuoyBodies[0]->body).y());
    // The second start rebuilds the body list, so the count stays at one buoy.
    StartMission();  // a restart makes it anew, not a second one
    EXPECT_EQ(1u, gBuoyBodies.size());
}

TEST_F(MissionStart, EachPartPlacesItsTargetsPeopleFromItsOwnOptionRecords)
{
    Parts(2);
    // People 5 and 6 begin inactive, and 6 is marked released so the test can see placement clear
    // that flag.
    gMissionPeople[5].active = gMissionPeople[6].active = 0;
    gMissionPeople[6].released = 1;
    struct Slot {
        int part, person;
        float x, y, z;
    } slots[] = {{0, -1, 1, 1, 1}, {1, 5, 10, -1, 20}, {1, 6, 30, 4, 40}, {1, MISSION_PEOPLE_CAPACITY, 0, 0, 0}};
    for (int p = 0; p < 2; ++p)
        Part(p).targets[0].options = (TargetActorOptions*)calloc(3, sizeof(TargetActorOptions));
    int count[2] = {};
    for (const Slot& s : slots) {
        // The count of each part grows as its slots are filled, so records are taken in slot order
        // and the count becomes the actor count.
        TargetActorOptions& o = Part(s.part).targets[0].options[count[s.part]++];
        o.person = s.person;
        o.position = VEK_Vec4(s.x, s.y, s.z, 1);
        o.stopMove = o.zombie = o.flareHelp = 1;
        o.animation = -1;
    }
    for (int p = 0; p < 2; ++p)
        Part(p).targets[0].actorCount = count[p];
    // Ten by ten cells over 100 by 100 units; every column's heights are set, including two
    // entries past the row count, so the ground under person 5 at (10, 20) reads 7.
    gTerrain.Create(100.0f, 100.0f, 10, 10);  // level ground 7 high
    for (int c = 0; c < gTerrain.columns; ++c)
        for (int r = 0; r < gTerrain.rows + 2; ++r)
            gTerrain.cells[c][r].height = 7.0f;
    StartMission();
    // The terrain is cleared right after the start, so the checks below use only what placement
    // already stored.
    gTerrain.Clear();
    const MissionPerson& a = gMissionPeople[5];
    EXPECT_EQ(1, a.active);
    EXPECT_EQ(1, a.visible);
    EXPECT_EQ(10.0f, a.x);
    EXPECT_FLOAT_EQ(7.0f, a.y) << "a height of -1 stands on the ground";
    EXPECT_EQ(20.0f, a.z);
    EXPECT_EQ(1, a.stopMove);
    EXPECT_EQ(1, a.zombie);
    EXPECT_EQ(1, a.flareHelp);
    // Placement sets a call timer in the range 2500 to 7500 ms; only the bounds are checked.
    EXPECT_GE(a.callTimerMs, 2500);
    EXPECT_LE(a.callTimerMs, 7500);
    const MissionPerson& b = gMissionPeople[6];
    EXPECT_EQ(4.0f, b.y);
    EXPECT_EQ(0, b.released);
    // Part 0's record names nobody, and an index past the people places nobody.
    for (int i = 0; i < MISSION_PEOPLE_CAPACITY; ++i)
        if (i != 5 && i != 6)
            ASSERT_EQ(0, gMissionPeople[i].active) << i;
}

// ---- Part advance ----------------------------------------------------------------

class PartAdvance : public MissionRunTest {
public:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        // Profile 0 under the temp user folder makes RFL/0 the folder where the statistics file is
        // written.
        gUserFolder = temp_.path();
        vektest::MakeDirs(temp_.file("RFL/0"));
        gProfile = 0;
        gCurrentLevel = 1;
        // The working folder is saved and changed to the temp folder so that the relative
        // data/level1/missionN paths fall inside it; TearDown changes back.
        getcwd(cwd_, sizeof cwd_);
        ASSERT_EQ(0, chdir(temp_.path().c_str()));
        // The first ten actors start as visible records with no animation, so hiding and showing
        // on board and unload can be seen.
        for (int a = 0; a < 10; ++a) {
            InitActorRecord(&gProgramActors[a]);
            gProgramActors[a].person.visible = 1;
            gProgramActors[a].person.animation = -1;
        }
        // The animation copy seam is off during these tests, and TearDown puts CopyActorAnimation
        // back.
        gCopyPersonAnimationSeam = nullptr;
        FlyHeli(0, 1, 0, false);
    }
    void TearDown() override
    {
        chdir(cwd_);
        gCopyPersonAnimationSeam = CopyActorAnimation;
        for (int a = 0; a < 10; ++a)
            InitActorRecord(&gProgramActors[a]);
        MissionRunTest::TearDown();
    }
    // Slot j of target t of part p names actor a in the given state.
    void Person(int p, int t, int j, int a, int state)
    {
        MissionTarget& target = Part(p).targets[t];
        // The actor count grows to take in slot j, so slots can be set in any order.
        if (target.actorCount <= j)
            target.actorCount = j + 1;
        target.entries[j].actor = a;
        target.entries[j].state = (uint8_t)state;
    }
    void MissionFile(int n)
    {
        // Level 1 matches gCurrentLevel, so these folders are the missions the advance looks for
        // when it picks the next one.
        const std::string folder = temp_.file("data/level1/mission" + std::to_string(n));
        vektest::MakeDirs(folder);
        vektest::WriteBytes(folder + "/mission.txt", "#part_max 1\n");
    }
    vektest::TempDir temp_;
    char cwd_[4096] = {};
};

TEST_F(PartAdvance, AOnePartMissionSucceedsAndSavesTheStatistics)
{
    Parts(1);
    // Statistics after success: missions 3 becomes 4 and career points 10 plus reputation 20 gives
    // 30, and no mission 2 file keeps the number at 1.
    gMission.reputation = 20;
    gMissionsCompleted = 3;
    gCareerPoints = 10;
    gFlightMusicOn = 1;
    AdvanceMissionPart();
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(150.0f, gMission.messageTimer);
    EXPECT_EQ(0, gFlightMusicOn);
    EXPECT_EQ(1, gMission.missionNumber);  // no mission 2
    const std::vector<uint8_t> saved = vektest::ReadBytes(temp_.file("RFL/0/stats.txt"));
    ASSERT_FALSE(saved.empty());
    // Both values are zeroed before decoding, so the expected 4 and 30 can come only from the
    // saved file.
    gMissionsCompleted = gCareerPoints = 0;
    DecodeStats(saved.data(), saved.size());
    EXPECT_EQ(4, gMissionsCompleted);
    EXPECT_EQ(30, gCareerPoints);
}

TEST_F(PartAdvance, TheLastMissionOfALevelLeadsBackToTheFirst)
{
    struct Case {
        int number, files;  // missions 1..files exist
        int next, progressAfter;
    } cases[] = {{4, 4, 1, 7}, {2, 4, 3, 8}};
    for (const Case& c : cases) {
        for (int n = 1; n <= c.files; ++n)
            MissionFile(n);
        Parts(1);
        gMission.missionNumber = c.number;
        gProgressLevel = gCurrentLevel;
        gProgressMissions = 7;
        AdvanceMissionPart();
        EXPECT_EQ(c.next, gMission.missionNumber) << c.number;
        // A replayed mission raises the reached mission again.
        EXPECT_EQ(c.progressAfter, gProgressMissions) << c.number;
    }
}

TEST_F(PartAdvance, ABoardPartWithAnotherTargetWaitingStays)
{
    Parts(2);
    MissionPart& p = Part(0);
    // Action 1 boards: target 0 at the origin has two waiting people (state 1), and target 1 at x
    // 90 has one person in state 0, who is not yet boarding.
    p.targetActorAction = 1;
    Target(p, 0, 0, 0, 0, 10);
    Target(p, 1, 90, 0, 0, 10);
    Person(0, 0, 0, 3, 1);
    Person(0, 0, 1, 4, 1);
    Person(0, 1, 0, 5, 0);
    gMission.reachedTarget = 0;
    gMission.messageTimer = 0;
    // Target 0 is finished, and both of its people go aboard (state 2) and vanish. Target 1 still
    // waits, so the part stays at 0 with a new message and a pending part start.
    AdvanceMissionPart();
    EXPECT_EQ(0, gMission.currentPart);
    EXPECT_EQ(1, p.targets[0].done);
    EXPECT_EQ(0, p.targets[1].done);
    EXPECT_EQ(2, Heli().passengerCount);
    EXPECT_EQ(2, p.targets[0].entries[0].state);
    EXPECT_EQ(0, gProgramActors[3].person.visible);
    EXPECT_EQ(100.0f, gMission.messageTimer);
    EXPECT_EQ(1, gMission.partStartPending);
    // The other target boarded too: nobody waits, the part is done.
    gMission.reachedTarget = 1;
    // With the reached target set to 1 and its person now waiting, no target is left and the
    // advance goes on to part 1.
    Person(0, 1, 0, 5, 1);
    AdvanceMissionPart();
    EXPECT_EQ(1, gMission.currentPart);
}

TEST_F(PartAdvance, AnUnloadWithSomeoneLeftBehindGoesBackWithThePartBackVoice)
{
    Parts(3);
    MissionPart& board = Part(1);
    board.targetActorAction = 1;
    board.partBackText = strdup("Someone still waits.");
    // The back text index 6 is checked below as voice number 7.
    board.partBackTextIndex = 6;
    board.textIndex = 4;
    Target(board, 0, 0, 0, 0, 10);
    Target(board, 1, 200, 0, 0, 10);
    Person(1, 0, 0, 3, 2);
    Person(1, 0, 1, 4, 0);  // left behind
    Person(1, 1, 0, 5, 2);  // this target's people are all aboard
    // Actor 3 is both carried by the board part and seated in the helicopter, so the unload has
    // someone to let out.
    board.carriedCount = 1;
    board.carriedActors[0] = 3;
    Heli().passengerCount = 1;
    Heli().seats[0].actor = 3;
    MissionPart& drop = Part(2);
    // Part 2 unloads the people carried for part 1 at the target at x 500 with radius 20, and they
    // walk to the point (520, 2, 0).
    drop.targetActorAction = 2;
    drop.actorOutPartIndex = 1;
    Target(drop, 0, 500, 0, 0, 20);
    drop.targets[0].actorTargetPoint = VEK_Vec4(520, 2, 0, 4);
    gMission.currentPart = 2;
    gMission.reachedTarget = 0;
    // The helicopter hovers over the drop target, so the people get out around x 500.
    FlyHeli(500, 1, 0, false);
    AdvanceMissionPart();
    // Actor 4 was left behind, so the mission goes back to part 1 and counts one part-back; target
    // 1 keeps its done flag because all its people were aboard.
    EXPECT_EQ(1, gMission.currentPart);
    EXPECT_EQ(1, gMission.partBackCount);
    EXPECT_EQ(7, MissionVoiceNumber(false));
    EXPECT_EQ(0, board.targets[0].done);
    EXPECT_EQ(1, board.targets[1].done);
    // The carried person got out and walks to the drop point.
    EXPECT_EQ(0, Heli().passengerCount);
    EXPECT_EQ(0, board.carriedCount);
    const ProgramActor& a = gProgramActors[3];
    EXPECT_EQ(1, a.person.visible);
    EXPECT_EQ(1, a.gotoActive);
    EXPECT_EQ(520.0f, a.gotoPoint[0]);
    EXPECT_EQ(1, a.vanishAtGoal);
    EXPECT_NEAR(20.0f, std::hypot(a.person.x - 500.0f, a.person.z), 1e-3f);  // the reached target's radius
    // The height comes from the target point's y of 2, not from the helicopter's height.
    EXPECT_EQ(2.0f, a.person.y);
}

TEST_F(PartAdvance, UnloadEdges)
{
    // At part 0 there is no earlier part: nobody waits, the mission goes on.
    Parts(2);
    // Part 0 unloads from part 0 itself; the test expects no going back and an advance to part 1.
    Part(0).targetActorAction = 2;
    Part(0).actorOutPartIndex = 0;
    Part(0).carriedCount = 1;
    Part(0).carriedActors[0] = 3;
    AdvanceMissionPart();
    EXPECT_EQ(1, gMission.currentPart);
    EXPECT_EQ(0, gMission.partBackCount);

    // On foot there is no vehicle: the people stand 2.0 round the walker.
    FreeMissionParts();
    Parts(3);
    ClearControlledVehicles();
    gPlayerOnFoot = 1;
    // No vehicle is under control, so the walker's sphere at (40, 1, 60) is the centre of the 2.0
    // ring.
    gPlayerBody = Sphere(40, 1, 60);
    Part(0).carriedCount = 1;
    Part(0).carriedActors[0] = 3;
    Part(1).targetActorAction = 2;
    Part(1).actorOutPartIndex = 0;
    gMission.currentPart = 1;
    AdvanceMissionPart();
    const ProgramActor& a = gProgramActors[3];
    EXPECT_NEAR(2.0f, std::hypot(a.person.x - 40.0f, a.person.z - 60.0f), 1e-3f);
    EXPECT_EQ(2, gMission.currentPart);
}

TEST_F(PartAdvance, ExitProgramsAreCopiedUpToAFullPath)
{
    // The test expects 3 stored points to become 4 and a full 100 to stay 100. Index 150 and an
    // empty program leave the actor's own 9 points and it does not start moving.
    struct Case {
        const char* what;
        int program;
        int storedPoints;
        int pointCount;  // of the unloaded actor, -1 unchanged
        bool moving;
    } cases[] = {
        {"three points", 2, 3, 4, true},
        {"a full stored program", 2, 100, 100, true},
        {"naming nothing", 150, 0, -1, false},
        {"an empty stored program", 2, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeMissionParts();
        Parts(2);
        InitActorRecord(&gProgramActors[3]);
        // Nine points marks the actor's path as unchanged in the cases that copy nothing.
        gProgramActors[3].pointCount = 9;
        ProgramActor& stored = gListedActorPrograms[2];
        InitActorRecord(&stored);
        stored.pointCount = c.storedPoints;
        stored.raycast = 1;
        // Each stored point has x 100 plus its index, so the copied point 1 reading 100 shows
        // stored point 0 landed in slot 1.
        for (int k = 0; k < c.storedPoints; ++k)
            stored.points[k].position[0] = 100.0f + k;
        Part(0).carriedCount = 1;
        Part(0).carriedActors[0] = 3;
        Part(1).targetActorAction = 2;
        Part(1).actorOutPartIndex = 0;
        Part(1).outProgramIndex = c.program;
        gMission.currentPart = 1;
        AdvanceMissionPart();
        const ProgramActor& a = gProgramActors[3];
        EXPECT_EQ(c.pointCount < 0 ? 9 : c.pointCount, a.pointCount);
        EXPECT_EQ(c.moving, a.moving != 0);
        EXPECT_EQ(1, a.person.visible);
        if (c.pointCount > 0) {
            EXPECT_EQ(1, a.raycast);
            EXPECT_EQ(100.0f, a.points[1].position[0]);
            // The copied path closes as a ring: the last point's next is 0, point 0's prev is the
            // last point, and the actor heads for point 1.
            EXPECT_EQ(0, a.points[c.pointCount - 1].next);
            EXPECT_EQ(c.pointCount - 1, a.points[0].prev);
            EXPECT_EQ(1, a.targetPoint);
        }
    }
    // The stored program is reset so the next tests find slot 2 empty.
    InitActorRecord(&gListedActorPrograms[2]);
}

TEST_F(PartAdvance, ACopiedTargetKeepsItsOwnExplosion)
{
    Parts(2);
    MissionPart& from = Part(0);
    Target(from, 0, 1, 2, 3, 4);
    Target(from, 1, 5, 6, 7, 8);
    from.targets[0].explosion = VEK_Vec4(9, 9, 9, 9);
    from.targets[0].explosionArmed = 1;
    from.targets[0].actorCount = 1;
    from.targets[0].options = (TargetActorOptions*)calloc(1, sizeof(TargetActorOptions));
    MissionPart& to = Part(1);
    // A copy from part 0 brings both targets with their radii 4 and 8, while target 0 keeps its
    // own explosion (x 5, unarmed) and shares part 0's options array.
    to.targetCopy = 0;
    to.targets[0].explosion = VEK_Vec4(5, 5, 5, 1);
    to.targets[0].explosionArmed = 0;
    AdvanceMissionPart();
    ASSERT_EQ(1, gMission.currentPart);
    EXPECT_EQ(2, to.targetCount);
    EXPECT_EQ(4.0f, to.targets[0].point.w);
    EXPECT_EQ(8.0f, to.targets[1].point.w);
    EXPECT_EQ(5.0f, to.targets[0].explosion.x);
    EXPECT_EQ(0, to.targets[0].explosionArmed);
    EXPECT_EQ(from.targets[0].options, to.targets[0].options);

    // A copy from a part that does not exist changes nothing.
    FreeMissionParts();
    Parts(2);
    // Index 7 is past the two parts, so part 1 keeps its one target with radius 3.
    Part(1).targetCopy = 7;
    Target(Part(1), 0, 3, 3, 3, 3);
    AdvanceMissionPart();
    EXPECT_EQ(1, Part(1).targetCount);
    EXPECT_EQ(3.0f, Part(1).targets[0].point.w);
}

}  // namespace
