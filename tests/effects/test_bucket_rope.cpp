// Bucket water, the rope group search, the rope length, the developer camera
// placements and the clamped interpolation helpers.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "active_vehicle.h"
#include "bucket_rope.h"
#include "buildings.h"
#include "camera_state.h"
#include "editor_mode.h"
#include "fast_math.h"
#include "terrain_grid.h"
#include "flare_model.h"
#include "game_clock.h"
#include "input_manager.h"
#include "mission_block.h"
#include "vehicle_instance.h"
#include "water_particles.h"

namespace {

// The value the bucket action reports. Tests set it to 1 to hold the action and to 0 to let it go,
// and SetUp resets it to 0.
float sBucketAction = 0.0f;
// SetUp installs this as the action reader, so the bucket code sees sBucketAction through
// gInputManager.
void ReadBucketAction(VEK_ActionCell* cell) { cell->value = sBucketAction; }

// A helicopter with a rope joint, a hooked load over building 0 and the
// bucket action on a map of its own.
class Bucket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture owns this map. gInputManager points at it from SetUp until TearDown clears
        // the pointer before the map is freed.
        map_ = std::make_unique<VEK_ActionMap>(32, 1);
        VEK_SetActionBinding(map_.get(), 11, 0, 1);
        VEK_SetActionReader(map_.get(), 11, 0, ReadBucketAction);
        VEK_EnableActionColumn(map_.get(), 0, 1);
        gInputManager = map_.get();
        sBucketAction = 0.0f;

        // Joint 1 carries the "#rope" comment, and ropeJoint below names it directly instead of
        // searching for it.
        effectstest::BuildJointModel(&heli_.hullModel, {"hull", "#rope"});
        // With liftTime 1000, a release started at 10000 still runs at 11000 and ends at 11001.
        def_.liftTime = 1000;
        heli_.defValues = &def_;
        heli_.ropeJoint = 1;
        gActiveHeli = &heli_;
        gCargoHookJoint = reinterpret_cast<btTypedConstraint*>(&heli_);  // only tested for being set

        btTransform at;
        at.setIdentity();
        // The building's body sits at (10, 20, 30), and the first drop is expected exactly there.
        at.setOrigin(btVector3(10, 20, 30));
        motion_ = std::make_unique<btDefaultMotionState>(at);
        body_ = std::make_unique<btRigidBody>(0.0f, motion_.get(), nullptr);
        gBuildingCount = 1;
        gBuildingBodies[0].body = body_.get();

        // This is called before gMission is zeroed, so parts left by an earlier test are freed and
        // not lost.
        FreeMissionParts();
        gMission = {};
        // -1 means no target has been reached. The camera test expects target 0 to be used then.
        gMission.reachedTarget = -1;
        AllocateMissionParts(1);
        gMission.parts[0].targetCount = 1;
        // The single target of part 0 is building 0, the body set up above.
        gMission.parts[0].targets[0].objectIndex = 0;

        // The bucket is armed, idle, has never dropped, and its latch is open, so holding the
        // action starts a release on the first call.
        gBucketReady = 1;
        gBucketReleasing = 0;
        gBucketStartMs = gBucketLastDropMs = 0;
        gBucketKeyLatch = 0;
        gEditorMode = 0;
        // The clock starts at 10000, so start and drop times can be told apart from the zeros set
        // above.
        gGameTimeMs = 10000;
        ClearWaterParticles();
        // A fixed seed makes the random speed, pitch, life and size of each drop repeat between
        // runs.
        srand(4);
    }
    // Clears the globals that point at this fixture's members before those members are destroyed.
    void TearDown() override
    {
        gInputManager = nullptr;
        gActiveHeli = nullptr;
        gCargoHookJoint = nullptr;
        gBuildingBodies[0].body = nullptr;
        gBuildingCount = 0;
        ClearWaterParticles();
        FreeMissionParts();
    }
    std::unique_ptr<VEK_ActionMap> map_;
    VehicleDef def_ = {};
    VehicleInstance heli_;
    std::unique_ptr<btDefaultMotionState> motion_;
    std::unique_ptr<btRigidBody> body_;
};

TEST_F(Bucket, DropsEvery50MsOverTheTargetBuildingUntilTheLiftTimeEnds)
{
    sBucketAction = 1.0f;
    ReleaseBucketWater();
    // Starting a release also makes the first drop in the same call.
    ASSERT_TRUE(gBucketReleasing);
    EXPECT_EQ(gBucketStartMs, 10000u);
    ASSERT_EQ(CountAliveWaterParticles(), 1);
    const WaterParticle& p = gWaterParticles[0];
    EXPECT_EQ(p.kind, 7);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 20.0f);
    EXPECT_EQ(p.z, 30.0f);
    EXPECT_EQ(p.growth, 0.5f);
    EXPECT_EQ(p.windFactor, 0.1f);
    // Each range is a base plus a random number of steps: speed is 0.1 plus up to 9 steps of
    // 0.025, pitch 70 to 109, life 150 to 249, and size 0.5 plus up to 99 steps of 0.045.
    EXPECT_GE(p.speed, 0.1f);
    EXPECT_LE(p.speed, 0.1f + 9 * 0.025f + 1e-6f);
    EXPECT_GE(p.pitch, 70.0f);
    EXPECT_LE(p.pitch, 109.0f);
    EXPECT_GE(p.life, 150.0f);
    EXPECT_LE(p.life, 249.0f);
    EXPECT_GE(p.size, 0.5f);
    EXPECT_LE(p.size, 0.5f + 99 * 0.045f + 1e-5f);

    // Frames 10 ms apart: one drop per 50 ms (strictly more), never two in a frame.
    for (uint32_t t = 10010; t <= 11000; t += 10) {
        gGameTimeMs = t;
        ReleaseBucketWater();
    }
    // A gap of exactly 50 ms does not count, so at 10 ms frames the drops fall 60 ms apart: (10960
    // - 10060) / 60 + 1 = 16.
    EXPECT_EQ(CountAliveWaterParticles(), 1 + 16);  // 10060, 10120, ... 10960
    EXPECT_TRUE(gBucketReleasing) << "1000 ms have not passed yet";
    // 11001 is 1001 ms after the start at 10000, past liftTime, so this call ends the release and
    // also clears gBucketReady.
    gGameTimeMs = 11001;
    ReleaseBucketWater();
    EXPECT_FALSE(gBucketReleasing);
    EXPECT_FALSE(gBucketReady);
    EXPECT_EQ(CountAliveWaterParticles(), 17) << "the ending frame drops nothing";

    // A long gap still makes one drop.
    ClearWaterParticles();
    // Re-arm the bucket and open the latch by hand, so the action that is still held starts a new
    // release at 50000.
    gBucketReady = 1;
    gBucketKeyLatch = 0;
    gGameTimeMs = 50000;
    ReleaseBucketWater();
    // 900 ms have passed since the last drop, yet a single call makes only one drop, so the count
    // goes from 1 to 2.
    gGameTimeMs = 50900;
    ReleaseBucketWater();
    EXPECT_EQ(CountAliveWaterParticles(), 2);
}

TEST_F(Bucket, LiftTimeZeroGivesExactlyOneDropThenEnds)
{
    // With liftTime 0, the release ends on the first call after its start.
    def_.liftTime = 0;
    // A last drop 1000 ms back adds no extra drop: the start makes one drop and the next call only
    // ends the release.
    gBucketLastDropMs = 9000;
    sBucketAction = 1.0f;
    ReleaseBucketWater();
    EXPECT_EQ(CountAliveWaterParticles(), 1);
    gGameTimeMs += 16;
    ReleaseBucketWater();
    EXPECT_FALSE(gBucketReleasing);
    EXPECT_FALSE(gBucketReady);
    EXPECT_EQ(CountAliveWaterParticles(), 1);
}

TEST_F(Bucket, WithoutAHelicopterTheReleaseNeitherEndsNorDropsButTheClockRuns)
{
    // With no active helicopter, the release starts and its drop timer keeps moving, but no drop
    // is made and nothing ends the release.
    gActiveHeli = nullptr;
    sBucketAction = 1.0f;
    ReleaseBucketWater();
    EXPECT_TRUE(gBucketReleasing);
    EXPECT_EQ(gBucketLastDropMs, 10000u);
    for (uint32_t t = 10010; t <= 30000; t += 10) {
        gGameTimeMs = t;
        ReleaseBucketWater();
    }
    EXPECT_TRUE(gBucketReleasing);
    EXPECT_EQ(CountAliveWaterParticles(), 0);
    // The bound allows the last timer update to land up to 60 ms before the final call at 30000,
    // which is the spacing seen at 10 ms frames.
    EXPECT_GE(gBucketLastDropMs, 29940u);
}

TEST_F(Bucket, DropsNeedTheRopeJointTheHookAndAValidTarget)
{
    struct Case {
        const char* what;
        int ropeJoint;
        bool hooked;
        int objectIndex;
    } cases[] = {{"no rope joint", -1, true, 0}, {"nothing hooked", 1, false, 0},
                 {"no building", 1, true, -1}, {"past the buildings", 1, true, 1}};
    for (const Case& c : cases) {
        ClearWaterParticles();
        heli_.ropeJoint = c.ropeJoint;
        gCargoHookJoint = c.hooked ? reinterpret_cast<btTypedConstraint*>(&heli_) : nullptr;
        // -1 is no building, and 1 is one past gBuildingCount, which is 1 here.
        gMission.parts[0].targets[0].objectIndex = c.objectIndex;
        // Each case forces a release that started 100 ms ago, so a drop is due and only the
        // missing condition stops it.
        gBucketReleasing = 1;
        gBucketStartMs = gGameTimeMs;
        gGameTimeMs += 100;
        ReleaseBucketWater();
        EXPECT_EQ(CountAliveWaterParticles(), 0) << c.what;
        // The drop timer still moves to the current time even though nothing was dropped.
        EXPECT_EQ(gBucketLastDropMs, gGameTimeMs) << c.what;
    }
}

TEST_F(Bucket, AHeldActionStartsNoSecondReleaseAndTheFreeCameraStartsNone)
{
    def_.liftTime = 100;
    sBucketAction = 1.0f;
    // With liftTime 100, this release has ended by the call 200 ms later.
    ReleaseBucketWater();
    gGameTimeMs += 200;
    ReleaseBucketWater();
    ASSERT_FALSE(gBucketReleasing);
    gBucketReady = 1;  // the mission arms it again while the key is held
    // While the action stays held, the latch stops the re-armed bucket from starting a new
    // release.
    for (int i = 0; i < 5; ++i) {
        gGameTimeMs += 20;
        ReleaseBucketWater();
        EXPECT_FALSE(gBucketReleasing);
    }
    sBucketAction = 0.0f;
    ReleaseBucketWater();
    EXPECT_EQ(gBucketKeyLatch, 0);
    // In editor mode a held action starts nothing. Once editor mode is left with the action still
    // held, the next call starts the release.
    gEditorMode = 1;
    sBucketAction = 1.0f;
    ReleaseBucketWater();
    EXPECT_FALSE(gBucketReleasing);
    gEditorMode = 0;
    ReleaseBucketWater();
    EXPECT_TRUE(gBucketReleasing);
}

TEST_F(Bucket, RopeGroupByKind)
{
    VehicleInstance heli;
    // Joint 1 is "#stuff_rope" and joint 2 is "#rope", so the two kinds pick different joints.
    effectstest::BuildJointModel(&heli.hullModel, {"hull", "#stuff_rope", "#rope"});
    gActiveHeli = &heli;
    struct Case {
        int kind, joint;
        float radius;
    } cases[] = {{0, 2, 0.035f}, {1, 1, 0.055f}, {2, -1, 0.055f}, {-1, -1, 0.055f}, {0, 2, 0.035f}};
    for (const Case& c : cases) {
        FindRopeGroup(c.kind);
        EXPECT_EQ(heli.ropeJoint, c.joint) << c.kind;
        EXPECT_FLOAT_EQ(heli.ropeOffset, c.radius) << c.kind;
    }
    VehicleInstance bare;
    effectstest::BuildJointModel(&bare.hullModel, {"hull"});
    gActiveHeli = &bare;
    // A stale index is replaced by -1 when the model has no rope joint.
    bare.ropeJoint = 5;
    FindRopeGroup(1);
    EXPECT_EQ(bare.ropeJoint, -1);
    gActiveHeli = nullptr;
    FindRopeGroup(0);  // nothing to do, nothing touched
    EXPECT_EQ(bare.ropeJoint, -1);
}

TEST_F(Bucket, RopeLengthSetsBothAttachments)
{
    // Each attachment sits half the length from the middle on the second axis: a length of 9 gives
    // +4.5 on top and -4.5 at the bottom.
    SetRopeLength(9.0f);
    EXPECT_EQ(gRopeLength, 9.0f);
    EXPECT_EQ(gRopeAttachTop[1], 4.5f);
    EXPECT_EQ(gRopeAttachBottom[1], -4.5f);
}

TEST_F(Bucket, CameraAtTheSelectedActor)
{
    // Only actor 1 is filled in. A count of 2 makes -1, 2 and 500 out of range below.
    gProgramActorCount = 2;
    MissionPerson& person = gProgramActors[1].person;
    person.x = 1, person.y = 2, person.z = 3, person.heading = 30;
    gProgramActors[1].height = 1.5f;
    gCamera = {7, 7, 7, 7, 7, 7};
    gSelectedProgram = 1;
    PlaceCameraAtActor();
    EXPECT_FLOAT_EQ(gCamera.heading, 510.0f);
    EXPECT_EQ(gCamera.pitch, 0.0f);
    EXPECT_EQ(gCamera.roll, 0.0f);
    EXPECT_FLOAT_EQ(gCamera.x, 1.0f);
    EXPECT_FLOAT_EQ(gCamera.y, 4.0f);
    EXPECT_FLOAT_EQ(gCamera.z, 3.0f);
    // A selection below 0, or at or past gProgramActorCount, must leave every camera value as it
    // was.
    for (int bad : {-1, 2, 500}) {
        gCamera = {7, 7, 7, 7, 7, 7};
        gSelectedProgram = bad;
        PlaceCameraAtActor();
        EXPECT_EQ(gCamera.x, 7.0f) << bad;
        EXPECT_EQ(gCamera.heading, 7.0f) << bad;
    }
    // Reset so later tests see no actors and no selection.
    gProgramActorCount = 0;
    gSelectedProgram = 0;
}

TEST_F(Bucket, CameraAtTheMissionTarget)
{
    MissionPart& part = gMission.parts[0];
    part.targetCount = 2;
    // Target 0 is building 0 with body origin (10, 20, 30). Target 1 has an object index past the
    // single building.
    part.targets[0] = {};
    part.targets[0].point = VEK_Vec4(1, 2, 3, 0);
    part.targets[0].objectIndex = 0;
    part.targets[1] = {};
    part.targets[1].point = VEK_Vec4(4, 5, 6, 0);
    part.targets[1].objectIndex = 3;  // not a building
    struct Case {
        int type, reached;
        float x, y, z;
    } cases[] = {
        {2, -1, 1, 3, 3},     // a point target, index 0 when none is reached
        {1, 1, 4, 6, 6},
        {3, 0, 10, 21, 30},   // an object target: its building's body
        {5, 1, 9, 9, 9},      // not a building: the camera stays
    };
    for (const Case& c : cases) {
        // Heading 45 and pitch 10 must survive each placement. Point and building targets put the
        // camera one unit above them: (1, 2, 3) gives (1, 3, 3), and the body at (10, 20, 30)
        // gives (10, 21, 30).
        gCamera = {9, 9, 9, 45, 10, 0};
        part.type = c.type;
        gMission.reachedTarget = c.reached;
        PlaceCameraAtMissionTarget();
        EXPECT_FLOAT_EQ(gCamera.x, c.x) << c.type;
        EXPECT_FLOAT_EQ(gCamera.y, c.y) << c.type;
        EXPECT_FLOAT_EQ(gCamera.z, c.z) << c.type;
        EXPECT_EQ(gCamera.heading, 45.0f);
        EXPECT_EQ(gCamera.pitch, 10.0f);
    }
    // With a search point set, the camera moves even for the type 5 case that left it in place
    // above. The two values are x and z, and y is the terrain height there plus one.
    part.searchPointSet = 1;
    part.searchPoint[0] = 100;
    part.searchPoint[1] = 200;
    PlaceCameraAtMissionTarget();
    EXPECT_FLOAT_EQ(gCamera.x, 100.0f);
    EXPECT_FLOAT_EQ(gCamera.z, 200.0f);
    EXPECT_FLOAT_EQ(gCamera.y, GetTerrainHeight(100, 200) + 1.0f);
}

TEST(Interpolation, ClampedLerpsAndPlanarDistance)
{
    struct Lerp {
        float a, b, t, expected;
    } lerps[] = {{10, 20, 1.5f, 20}, {10, 20, -0.5f, 10}, {10, 20, 0.25f, 12.5f}, {20, 10, 0.5f, 15}, {3, 3, 0.7f, 3}};
    for (const Lerp& c : lerps) EXPECT_FLOAT_EQ(LerpClamped(c.a, c.b, c.t), c.expected) << c.t;

    struct Inverse {
        float a, b, x, expected;
    } inverses[] = {
        {90, 180, 135, 0.5f}, {90, 180, 89.9f, 0}, {90, 180, -1000, 0}, {90, 180, 180.1f, 1}, {90, 180, 90, 0},
        {90, 180, 180, 1},
        // An empty range: 0 up to a, 1 above, never a division by zero.
        {5, 5, 5, 0}, {5, 5, 4, 0}, {5, 5, 5.001f, 1},
    };
    // 135 lies halfway through 90..180, so it gives 0.5, and values outside the range give 0 or 1.
    // With a equal to b, the result steps from 0 to 1 just above a.
    for (const Inverse& c : inverses) {
        const float v = InverseLerpClamped(c.a, c.b, c.x);
        EXPECT_FALSE(std::isnan(v)) << c.a << " " << c.b << " " << c.x;
        EXPECT_FLOAT_EQ(v, c.expected) << c.a << " " << c.b << " " << c.x;
    }

    struct Distance {
        VEK_Vec4 p, q;
        float expected;
    } distances[] = {
        {{0, 0, 0, 1}, {3, 100, 4, 0}, 5},  // y and w are not read
        {{1, 1, 1, 1}, {1, -50, 1, 1}, 0},
        {{-6, 0, 0, 1}, {0, 0, 8, 1}, 10},
    };
    // Only x and z count: (0, 0) to (3, 4) is 5, and (-6, 0) to (0, 8) is 10, whatever y and w
    // hold.
    for (const Distance& c : distances) EXPECT_NEAR(PlanarDistance(c.p, c.q), c.expected, 1e-3f) << c.expected;
}

}  // namespace
