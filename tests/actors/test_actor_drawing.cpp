// The mission people's and program actors' passes, their model upkeep, the
// fallen player, the developer markers and the light points of program
// vehicles, read from the draw recording and the point-light table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "actor_draw.h"
#include "actor_record.h"
#include "asset_lists.h"
#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "flare_groups.h"
#include "light_points.h"
#include "mission_block.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "point_lights.h"
#include "vehicles_fixture.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "test_util.h"
#include "vek_ragdoll.h"
#include "world_events.h"

namespace {

using phystest::Translation;

// Points gDrawRecording at its own recording while it lives and clears the global when it goes, so
// the draws made inside one scope land in rec.
struct Recording {
    DrawRecording rec;
    Recording() { gDrawRecording = &rec; }
    ~Recording() { gDrawRecording = nullptr; }
};

// A visibility test that rejects every model, so an actor counts as outside the view.
bool NothingVisible(const VEK_Ms3d_model*, const VEK_Matrix&)
{
    return false;
}

class ActorDrawing : public ::testing::Test {
protected:
    // Every program actor and mission person is made inactive, and the camera, player and mission
    // state are cleared, so each test starts from an empty scene.
    void SetUp() override
    {
        for (ProgramActor& a : gProgramActors) {
            a.active = a.isVehicle = a.seen = a.loopPath = a.repeatPath = 0;
            a.pointCount = a.flareCount = 0;
        }
        gProgramActorCount = 0;
        for (MissionPerson& p : gMissionPeople)
            p.active = p.visible = p.released = 0;
        gCamera = {};
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        gMission.active = 0;
        gSelectedProgram = -1;
    }
    void TearDown() override
    {
        // Only the first three slots of each table are freed; the tests here place actors in slots
        // 0 and 1 and people in slot 0.
        for (int32_t i = 0; i < 3; ++i)
            VEK_FreeModelLods(&gProgramActors[i].person.model);
        for (int32_t i = 0; i < 3; ++i)
            VEK_FreeModelLods(&gMissionPeople[i].model);
        gProgramActorCount = 0;
    }
    // An active, visible, acting actor standing at distance along -z.
    static ProgramActor* Actor(int32_t slot, float distance)
    {
        ProgramActor* a = &gProgramActors[slot];
        a->active = a->actionActive = 1;
        a->person.visible = 1;
        a->person.lodIndex = -1;
        // No carried load unless a test sets one.
        a->carryJoint = -1;
        a->carriedModel = nullptr;
        a->person.x = 0;
        a->person.y = 0;
        a->person.z = -distance;
        a->matrix = Translation(0, 0, -distance);
        // The count is raised to cover this slot and never lowered.
        gProgramActorCount = std::max(gProgramActorCount, slot + 1);
        return a;
    }
    // A mission person standing distance units along +x, facing 0 and not released.
    static MissionPerson* Person(int32_t slot, float distance)
    {
        MissionPerson* p = &gMissionPeople[slot];
        p->active = p->visible = 1;
        p->released = 0;
        p->lodIndex = -1;
        p->facing = 0;
        p->x = distance;
        p->y = 0;
        p->z = 0;
        return p;
    }
};

TEST_F(ActorDrawing, OnlyTheMainViewMarksActorsSeenAndOnlyWhatItDraws)
{
    struct Case {
        float a, b;
        bool inView;
        int drawn;
        uint8_t seen;
    };
    const Case cases[] = {
        {0, 0, true, 1, 1},
        {1, 0, true, 1, 0},  // reflection
        {0, 1, true, 1, 0},  // refraction
        {0, 0, false, 0, 0},  // behind the camera
    };
    ProgramActor* a = Actor(0, 10);
    for (const Case& c : cases) {
        // The mark is set to 1 before each pass, so an expected 0 shows that the pass cleared it,
        // not merely that it left it unset.
        a->seen = 1;
        Recording r;
        if (!c.inView)
            r.rec.visible = NothingVisible;
        DrawActors(c.a, c.b);
        EXPECT_EQ(r.rec.DrawsOf(&a->person.model), c.drawn) << c.a << c.b << c.inView;
        EXPECT_EQ(a->seen, c.seen) << c.a << c.b << c.inView;
    }
}

TEST_F(ActorDrawing, PeopleAreLitWithin250AndInTheNormalsWithin50)
{
    struct Case {
        float distance;
        int lit, normals, geometry;
    };
    // The cases sit on both sides of each bound: 49.9 and 50 for the normal and geometry passes,
    // 249 and 250 for the lit pass.
    const Case cases[] = {{49.9f, 1, 1, 1}, {50.0f, 1, 0, 0}, {249.0f, 1, 0, 0}, {250.0f, 0, 0, 0}};
    for (const Case& c : cases) {
        MissionPerson* p = Person(0, c.distance);
        ProgramActor* a = Actor(0, c.distance);
        Recording r;
        DrawActors(0, 0);
        EXPECT_EQ(r.rec.DrawsOf(&p->model), c.lit) << c.distance;
        EXPECT_EQ(r.rec.DrawsOf(&a->person.model), c.lit) << c.distance;
        // The ops are cleared between passes, so each count belongs to a single pass.
        r.rec.ops.clear();
        DrawActorsNormalPass();
        EXPECT_EQ(r.rec.DrawsOf(&p->model), c.normals) << c.distance;
        EXPECT_EQ(r.rec.DrawsOf(&a->person.model), c.normals) << c.distance;
        r.rec.ops.clear();
        DrawActorsGeometry();
        // Both models are summed, so 2 means both were drawn in the geometry pass.
        EXPECT_EQ(r.rec.DrawsOf(&p->model) + r.rec.DrawsOf(&a->person.model), 2 * c.geometry) << c.distance;
    }
}

TEST_F(ActorDrawing, AFrozenActorDrawsNeitherItselfNorWhatItCarries)
{
    ProgramActor* a = Actor(0, 10);
    // The stretcher is only an address that the recording's draws can be matched against.
    VEK_Ms3d_model stretcher;
    a->carryJoint = 0;
    a->carriedModel = &stretcher;
    for (uint8_t acting : {0, 1}) {
        a->actionActive = acting;
        Recording r;
        DrawActors(0, 0);
        DrawActorsGeometry();
        DrawProgramActorsNormalPass();
        // The lit, geometry and normal passes each draw an acting actor once, giving 3, while the
        // load appears only twice.
        EXPECT_EQ(r.rec.DrawsOf(&a->person.model), acting ? 3 : 0);
        EXPECT_EQ(r.rec.DrawsOf(&stretcher), acting ? 2 : 0) << "the geometry pass draws no load";
    }
}

// Where the drawer puts a joint of the carried person, in the frame of the
// bearer's model (the bearer stands at the origin facing +z).
struct CarriedJoints {
    // Joint positions in the bearer's model frame.
    float pelvis[3], head[3], eyes[3];
};

// Draws the actor into a fresh recording, takes the first model draw of the carried model and
// places three of its joints in the bearer's frame; returns false when the carried model was never
// drawn.
bool DrawCarried(ProgramActor* a, VEK_Ms3d_model* carried, CarriedJoints* out)
{
    Recording r;
    DrawProgramActorModel(a);
    for (const DrawOp& op : r.rec.ops) {
        if (op.model != carried || !IsDrawModelKind(op.kind))
            continue;
        // Combining the draw matrix with the inverse of the actor's rigid matrix removes the
        // actor's own placement, here the translation to z = -10, leaving the load's pose relative
        // to the bearer.
        const VEK_Matrix toActor = VEK_MulMatrices(op.matrix, VEK_InvertRigidMatrix(&a->matrix));
        auto place = [&](int32_t joint, float p[3]) {
            float j[16];
            VEK_GetJointMatrix(carried, joint, j);
            for (int i = 0; i < 3; ++i)
                p[i] = toActor.m[i] * j[12] + toActor.m[4 + i] * j[13] + toActor.m[8 + i] * j[14] + toActor.m[12 + i];
        };
        place(VEK_FindJoint(carried, "pelvis"), out->pelvis);
        place(VEK_FindJoint(carried, "head"), out->head);
        place(VEK_FindJoint(carried, "eyes"), out->eyes);
        return true;
    }
    return false;
}

// The generated stretcher bearer, with the drawer's fixed handle offsets,
// carries the person lying on the stretcher in front of its hands; standing
// in the idle clip he would not lie.
TEST_F(ActorDrawing, TheGeneratedBearerCarriesThePersonLyingInFrontAtStretcherHeight)
{
    const std::string people = vektest::RunDir() + "/models/";
    VEK_Ms3d_model down, idle, carried;
    // The test is skipped when the generated models are not in the run folder.
    if (!VEK_LoadMs3dFile(&down, (people + "person_down.ms3d").c_str(), 1))
        GTEST_SKIP() << "no generated content";
    ASSERT_TRUE(VEK_LoadMs3dFile(&idle, (people + "person_idle.ms3d").c_str(), 1));
    ASSERT_TRUE(VEK_LoadMs3dFile(&carried, (people + "people/man1.ms3d").c_str(), 1));
    ProgramActor* a = Actor(0, 10);
    VEK_Ms3d_model& bearer = a->person.model;
    ASSERT_TRUE(VEK_LoadMs3dFile(&bearer, (people + "people/transport_e.ms3d").c_str(), 1));
    // The bearer model must have this joint, or there is nothing to hang the load on.
    a->carryJoint = VEK_FindJoint(&bearer, "wieloryb");
    ASSERT_GE(a->carryJoint, 0);
    a->carriedModel = &carried;
    VEK_SetAnimationFrame(&bearer, 0);

    CarriedJoints lying, standing;
    // The carried person is given the lying clip at frame 3, and then the idle clip at the same
    // frame for comparison.
    ASSERT_TRUE(VEK_CopyAnimationFrom(&carried, &down, 1, -1, -1, -1));
    VEK_SetAnimationFrame(&carried, 3);
    ASSERT_TRUE(DrawCarried(a, &carried, &lying));
    ASSERT_TRUE(VEK_CopyAnimationFrom(&carried, &idle, 1, -1, -1, -1));
    VEK_SetAnimationFrame(&carried, 3);
    ASSERT_TRUE(DrawCarried(a, &carried, &standing));

    // The pelvis must lie within 0.3 of the bearer's line, between 0.8 and 1.2 high, and 0.5 to 2
    // in front.
    const float* p = lying.pelvis;
    EXPECT_NEAR(p[0], 0.0f, 0.3f) << "on the bearer's line";
    EXPECT_GT(p[1], 0.8f) << "on the stretcher, not the ground";
    EXPECT_LT(p[1], 1.2f);
    EXPECT_GT(p[2], 0.5f) << "in front of the bearer";
    EXPECT_LT(p[2], 2.0f);
    const float along = lying.head[2] - p[2];
    EXPECT_GT(std::fabs(along), 0.5f) << "lying along the stretcher";
    EXPECT_LT(std::fabs(lying.head[0] - p[0]), 0.2f);
    EXPECT_LT(std::fabs(lying.head[1] - p[1]), 0.25f) << "flat";
    // Eyes above the head mean the man lies face up.
    EXPECT_GT(lying.eyes[1], lying.head[1] + 0.05f) << "face up";
    // Checks that the upright pose comes from the idle clip, so the lying result above is due to
    // the clip and not to the drawer.
    EXPECT_GT(standing.head[1] - standing.pelvis[1], 0.5f) << "the idle clip stands upright";
    VEK_ReleaseModel(&bearer, 0);
    for (VEK_Ms3d_model* m : {&down, &idle, &carried})
        VEK_ReleaseModel(m, 0);
}

TEST_F(ActorDrawing, ThePersonUpkeepPicksTheDetailAndRetiresReleasedPeopleFarAway)
{
    struct Case {
        float distance;
        uint32_t lods;
        uint8_t released;
        int32_t lod;
        uint8_t active;
    };
    const Case cases[] = {
        {80.0f, 2, 0, 0, 1},    // min(1, 2) - 1
        {49.9f, 2, 0, -1, 1},   // the person's own model
        {400.0f, 2, 0, 1, 1},   // the last detail model; not released, so it stays
        {80.0f, 0, 0, -1, 1},   // no detail models
        {251.0f, 2, 1, 1, 0},   // released beyond 250: gone for good
    };
    for (const Case& c : cases) {
        MissionPerson* p = Person(0, c.distance);
        VEK_FreeModelLods(&p->model);
        if (c.lods)
            ASSERT_TRUE(VEK_AllocModelLods(&p->model, c.lods));
        p->released = c.released;
        // gPlayerBody is null from SetUp, so there is no look target and the heading must stay 33.
        p->facing = 1.0f;  // no look target: the heading stays
        p->heading = 33.0f;
        UpdateMissionPersonModel(p);
        EXPECT_EQ(p->lodIndex, c.lod) << c.distance;
        EXPECT_EQ(p->active, c.active) << c.distance;
        EXPECT_EQ(p->visible, c.active) << c.distance;
        EXPECT_FLOAT_EQ(p->heading, 33.0f);
        // A second update of a retired person must not bring it back.
        UpdateMissionPersonModel(p);
        EXPECT_EQ(p->active, c.active) << "an inactive person stays as it is";
    }
}

// The generated people face +z: drawn with the person's matrix, that face
// looks at the walking player wherever he stands.
TEST_F(ActorDrawing, AFacingPersonTurnsToTheWalkingPlayer)
{
    ASSERT_TRUE(CreatePhysicsWorld());
    const float places[][2] = {{10, 0}, {-10, 0}, {0, 10}, {0, -10}, {6, -8}, {-3, 4}};
    for (const auto& at : places) {
        SCOPED_TRACE(::testing::Message() << at[0] << ", " << at[1]);
        // A box standing one unit up at (x, z) serves as the walking player's body.
        VEK_PhysicObject* walker = phystest::GroundBox(0.5f, 0.5f, 0.5f, at[0], 1, at[1], 0);
        gPlayerBody = walker;
        MissionPerson* p = Person(0, 0);
        p->facing = 1.0f;
        p->heading = 0.0f;
        UpdateMissionPersonModel(p);
        const VEK_Matrix m = PersonMatrix(p);
        const float len = std::hypot(at[0], at[1]);
        // Column 2 of the matrix (m[8], m[10]) is the person's forward axis; for the player at (6,
        // -8), len = 10 and it must be (0.6, -0.8).
        EXPECT_NEAR(m.m[8], at[0] / len, 1e-3f);
        EXPECT_NEAR(m.m[10], at[1] / len, 1e-3f);
        gPlayerBody = nullptr;
        VEK_DestroyPhysicObject(walker);
        delete walker;
    }
    VEK_DestroyPhysicsWorld();
}

TEST_F(ActorDrawing, TheFallenPlayerShowsOnlyAsARagdollNotOnFoot)
{
    ASSERT_TRUE(CreatePhysicsWorld());
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    struct Case {
        bool ragdoll;
        uint8_t onFoot;
        int draws;
    };
    // With no ragdoll nothing is drawn, with a ragdoll but the player on foot still nothing, and
    // with a ragdoll and the player down each of the three passes draws once.
    const Case cases[] = {{false, 0, 0}, {true, 1, 0}, {true, 0, 3}};
    for (const Case& c : cases) {
        // The ragdoll is created once, five units up at z = -10, and kept for the later cases.
        if (c.ragdoll && !gPlayerRagdoll) {
            gPlayerRagdoll = new VEK_Ragdoll();
            ASSERT_TRUE(VEK_CreateRagdoll(gPlayerRagdoll, VEK_PHYSICS_WORLD, &gPlayerModel, gRagdollDef,
                                          Translation(0, 5, -10), 0));
        }
        gPlayerOnFoot = c.onFoot;
        Recording r;
        DrawPlayerModel(0, 0, 0, 0);
        DrawPlayerModelGeometry();
        DrawPlayerModelShaded();
        EXPECT_EQ(r.rec.DrawsOf(&gPlayerModel), c.draws) << c.ragdoll << int(c.onFoot);
        for (const DrawOp& op : r.rec.ops)
            if (IsDrawModelKind(op.kind))
                EXPECT_NEAR(op.matrix.m[13], 5.0f, 0.5f) << "at the first bone";
    }
    gPlayerOnFoot = 0;
    vehiclestest::FreeTestPlayer();
    VEK_DestroyPhysicsWorld();
}

// Lines whose first end lies at the point (raised by its radius).
int LinesFrom(const DrawRecording& rec, const float p[3], float radius)
{
    int n = 0;
    for (const DrawOp& op : rec.Of(DRAW_OP_LINE))
        n += op.values[0] == p[0] && op.values[1] == p[1] + radius && op.values[2] == p[2];
    return n;
}

TEST_F(ActorDrawing, APathClosesBackOnlyWhenItLoopsWithoutRepeating)
{
    struct Case {
        uint8_t loop, repeat;
        int closing;
    };
    // Only a path that loops and does not repeat draws the closing line from the last point back.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}};
    ProgramActor* a = Actor(0, 10);
    a->pointCount = 3;
    // Three points at x = 0, 10 and 20, each with radius 0.5.
    for (int k = 0; k < 3; ++k) {
        a->points[k].radius = 0.5f;
        a->points[k].position[0] = 10.0f * k;
    }
    for (const Case& c : cases) {
        a->loopPath = c.loop;
        a->repeatPath = c.repeat;
        Recording r;
        DrawProgramMarkers();
        EXPECT_EQ(LinesFrom(r.rec, a->points[2].position, 0.5f), c.closing) << int(c.loop) << int(c.repeat);
        // The line leaving point 0 is drawn in every case.
        EXPECT_EQ(LinesFrom(r.rec, a->points[0].position, 0.5f), 1);
        // Five spheres: the three points, the goal and the placement point.
        EXPECT_EQ(r.rec.Of(DRAW_OP_SPHERE).size(), 3u + 1u + 1u) << "points, goal, placement point";
    }
}

TEST_F(ActorDrawing, AnEventMarksOnlyActorsAndPlacementsThatExist)
{
    ASSERT_TRUE(CreatePhysicsWorld());
    VEK_PhysicObject* object = phystest::GroundBox(1, 1, 1, 0, 1, -20, 0);
    // One building body makes placement index 0 exist.
    gBuildingBodies[0].body = object->body;
    gBuildingCount = 1;
    Actor(0, 10);
    Actor(1, 20);
    WorldEvent e = {};
    e.position[3] = 2.0f;
    e.flags = 4 | 8;
    struct Case {
        int32_t actor, placement;
        size_t lines;
        int replacementDraws;
    };
    // Two actors (slots 0 and 1) and one placement exist, so actor 1 and placement 0 are valid, 2
    // and 1 are one past each end, and -1 is valid for neither.
    const Case cases[] = {
        {1, 0, 1, 1},
        {2, 1, 0, 0},   // one past the actors and one past the placements
        {-1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        e.targetIndex = c.actor;
        e.replacement.objectIndex = c.placement;
        e.replacement.model = 3;
        Recording r;
        DrawKeyMarker(&e);
        EXPECT_EQ(r.rec.Of(DRAW_OP_LINE).size(), c.lines) << c.actor;
        EXPECT_EQ(r.rec.DrawsOf(&gBuildingModels[3]), c.replacementDraws) << c.placement;
    }
    // The building table is restored before the body is destroyed.
    gBuildingBodies[0].body = nullptr;
    gBuildingCount = 0;
    VEK_DestroyPhysicObject(object);
    delete object;
    VEK_DestroyPhysicsWorld();
}

// A program vehicle whose model has one flare joint at its origin, distance
// units in front of the camera.
class LightPoints : public ActorDrawing {
protected:
    void SetUp() override
    {
        ActorDrawing::SetUp();
        // The vehicle model gets a single joint named lamp at its origin; every flare group is
        // switched on with size 0.5 and the same colour, the darkness is 0.5 and no daylight hook
        // is set.
        vehiclestest::BuildJointBox(&gProgramActors[0].person.model, 0.5f, {{"lamp", "", {0, 0, 0}}});
        std::memset(&gFlareGroups, 0, sizeof(gFlareGroups));
        for (FlareGroup& g : gFlareGroups.groups) {
            g.on = 1;
            g.size = 0.5f;
            g.colour[0] = 1.0f;
            g.colour[1] = 0.8f;
            g.colour[2] = 0.5f;
            g.colour[3] = 1.0f;
        }
        gDarkness = 0.5f;
        gDaylightLevelHook = nullptr;
        ResetPointLights();
    }
    void TearDown() override
    {
        VEK_FreeModel(&gProgramActors[0].person.model);
        VEK_InitModel(&gProgramActors[0].person.model);
        ResetPointLights();
        ActorDrawing::TearDown();
    }
    // Places a vehicle at the distance whose only flare is joint 0 in the given group, with the
    // given drive state.
    ProgramActor* Vehicle(float distance, int32_t group, int32_t driveState)
    {
        ProgramActor* a = Actor(0, distance);
        a->isVehicle = 1;
        a->driveState = driveState;
        a->flareCount = 1;
        a->flares[0][0] = 0;
        a->flares[0][1] = group;
        return a;
    }
};

TEST_F(LightPoints, NearLightsFadeBetween80And100)
{
    const struct {
        float distance;
        int32_t lights;
        float power;
    } cases[] = {{70.0f, 1, 0.8f}, {90.0f, 1, 0.4f}, {100.0f, 0, 0.0f}};
    for (const auto& c : cases) {
        Vehicle(c.distance, 0, 2);
        ResetPointLights();
        Recording r;
        ProjectProgramLights();
        // The three flare draws happen at every distance, even where no point light is added.
        EXPECT_EQ(r.rec.Of(DRAW_OP_FLARE).size(), 3u) << c.distance;
        ASSERT_EQ(gPointLightCount, c.lights) << c.distance;
        if (c.lights) {
            EXPECT_NEAR(gPointLights[0].power, c.power, 1e-4f) << c.distance;
            // The light sits at the vehicle's z.
            EXPECT_NEAR(gPointLights[0].matrix[14], -c.distance, 1e-3f);
        }
    }
}

TEST_F(LightPoints, AnOversizedGroupGlowsSmallButReachesFar)
{
    gFlareGroups.groups[2].size = 8.0f;
    Vehicle(10.0f, 2, 2);
    Recording r;
    ProjectProgramLights();
    // G = 7 × (0.04 + 0.02 + 0.2) = 1.82, so the first glow is expected at 0.364; its terms use
    // 0.5 where the range uses the group's size, 2 × (0.2 + 0.2 + 8) = 16.8.
    const float G = 7.0f * (0.02f * 10.0f * 0.2f + 0.04f * 0.5f + 0.2f);
    const std::vector<DrawOp> f = r.rec.Of(DRAW_OP_FLARE);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_NEAR(f[0].values[6], 0.2f * G, 1e-4f);
    ASSERT_EQ(gPointLightCount, 1);
    EXPECT_NEAR(gPointLights[0].range, 2.0f * (0.4f * 0.5f + 0.2f + 8.0f), 1e-4f);
}

TEST_F(LightPoints, BrakeLightsShineFullyOnlyWhileBraking)
{
    const struct {
        int32_t group, driveState;
        float power;
    } cases[] = {{4, 1, 0.8f}, {4, 2, 0.4f}, {4, 0, 0.4f}, {3, 2, 0.8f}};
    for (const auto& c : cases) {
        Vehicle(10.0f, c.group, c.driveState);
        ResetPointLights();
        ProjectProgramLights();
        ASSERT_EQ(gPointLightCount, 1);
        EXPECT_NEAR(gPointLights[0].power, c.power, 1e-4f) << c.group << " " << c.driveState;
    }
}

TEST_F(LightPoints, ASwitchedOffGroupGivesNothingAndAFullTableDropsTheLight)
{
    // A switched-off group gives neither glows nor a light.
    gFlareGroups.groups[1].on = 0;
    Vehicle(10.0f, 1, 2);
    {
        Recording r;
        ProjectProgramLights();
        EXPECT_TRUE(r.rec.Of(DRAW_OP_FLARE).empty());
        EXPECT_EQ(gPointLightCount, 0);
    }
    gFlareGroups.groups[1].on = 1;
    // With the table filled to capacity, the glows are still drawn but the light count does not
    // grow.
    for (int32_t i = 0; i < POINT_LIGHT_CAPACITY; ++i)
        ASSERT_NE(AddPointLight(), nullptr);
    Recording r;
    ProjectProgramLights();
    EXPECT_EQ(r.rec.Of(DRAW_OP_FLARE).size(), 3u) << "the glows still show";
    EXPECT_EQ(gPointLightCount, POINT_LIGHT_CAPACITY);
}

}  // namespace
