// The map editor's placement step in a real physics world with the draws
// recorded: the grid of previewed copies, the ground pick on a slope, the
// clone turns, the selected building captured and moved with the numpad, the
// undo request, and the boxes.
#include "object_placement.h"

#include "building_models.h"
#include "buildings.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "editor_state.h"
#include "map_editor.h"
#include "physics_fixture.h"
#include "placed_buildings.h"
#include "ship_def.h"
#include "vehicle_def.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

const float kSlopeDegrees = 20.0f;

struct ObjectDeleter {
    void operator()(VEK_PhysicObject* o) const { delete o; }
};

// Each test starts with cleared keys and mouse, a reset placement, a house and a crate model, and
// every switch off except the three turns. Draws go into recording. The state saved at
// construction is put back in TearDown, so globals do not leak into later tests.
class Placement : public phystest::WorldTest {
protected:
    DrawRecording recording;
    // This copy is taken when the fixture is constructed, before SetUp changes anything.
    MapEditorState saved = gMapEditorState;
    std::unique_ptr<VEK_PhysicObject, ObjectDeleter> slope;

    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
        ResetObjectPlacement();
        gFrameFactor = 1.0f;
        gEditorUndoRequest = 0;
        // Model 0 a house with its floor 0.5 below its origin, 1 a crate.
        phystest::BuildBoxes(&gBuildingModels[0], {{-2, -0.5f, -3, 2, 3, 3}});
        phystest::BuildBoxes(&gBuildingModels[1], {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}});
        gBuildingModelInfos[0].collisionShape = gBuildingModelInfos[1].collisionShape = -1;
        MapEditorState& e = gMapEditorState;
        e.mode = 0;
        e.modelIndex = 0;
        e.selectedBuilding = e.selectedCar = e.selectedShip = e.selectedHeli = -1;
        e.calcNormal = e.autoGround = e.forceGround = 0;
        e.useYaw = e.useRoll = e.usePitch = 1;
        e.addHeight = e.raiseAlongUp = 0;
        e.rotationX = e.rotationY = e.rotationZ = 0;
        e.heightOffset = e.upOffset = 0;
        // A heightStep of 1 gives numpad steps of 0.1 per call. The capture tests rely on this,
        // for example 30 to 30.2 after two calls.
        e.heightStep = 1.0f;
        e.spinYaw = e.spinRoll = e.spinPitch = 0;
        e.arrayColumns = e.arrayRows = 0;
        e.columnSpacing = e.rowSpacing = 5;
        // The pick at (10, 2, 0) facing up sets the grid's first copy at x 10 and the base height
        // 2 of the raised previews.
        SetPick(10, 2, 0, 0, 1, 0);
        // Recording starts only after setup. TearDown clears the pointer before the recording
        // member is destroyed.
        gDrawRecording = &recording;
    }
    void TearDown() override
    {
        gDrawRecording = nullptr;
        // The slope and building bodies are freed before the base TearDown, which runs last.
        slope.reset();
        DestroyBuildingBodies();
        gBuildingCount = 0;
        VEK_FreeModel(&gBuildingModels[0]);
        VEK_FreeModel(&gBuildingModels[1]);
        gMapEditorState = saved;
        gEditorUndoRequest = 0;
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
        phystest::WorldTest::TearDown();
    }
    static void SetPick(float x, float y, float z, float nx, float ny, float nz)
    {
        // The point gets w 1 and the normal w 0, as a position and a direction.
        const float p[4] = {x, y, z, 1}, n[4] = {nx, ny, nz, 0};
        memcpy(gEditorPickPoint, p, sizeof p);
        memcpy(gEditorPickNormal, n, sizeof n);
    }
    // A wide ground plane through the origin, tilted about z: it rises
    // towards +x, its normal leaning towards -x.
    void MakeSlope()
    {
        VEK_Matrix m = phystest::MakeMatrix(0, 0, 1, kSlopeDegrees, 0, 0, 0);
        slope.reset(new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(200, 1, 200)), 0.0f, m));
        // The transform is applied once so that the tilted basis can be read back from the body.
        VEK_SetBodyTransform(slope->body, m);
        // Its top face passes through the origin.
        const btVector3 up = slope->body->getWorldTransform().getBasis().getColumn(1);
        m.m[12] = -up.x();
        m.m[13] = -up.y();
        m.m[14] = -up.z();
        VEK_SetBodyTransform(slope->body, m);
    }
    static VEK_Matrix Edit()
    {
        VEK_Matrix m;
        // The 64 bytes are 16 floats. The tests read the x axis from 0 to 2, the up axis from 4 to
        // 6, and the position from 12 to 14.
        memcpy(m.m, gMapEditorState.placementMatrix, 64);
        return m;
    }
    static void SetEdit(const VEK_Matrix& m) { memcpy(gMapEditorState.placementMatrix, m.m, 64); }
    // Two placed buildings of the crate model with bodies of mass 1.
    static void PlaceCrates()
    {
        gBuildingCount = 2;
        for (int i = 0; i < 2; ++i) {
            gBuildings[i].modelIndex = 1;
            // The crates stand at (30, 4, -5) and (40, 4, -5). The capture and undo tests measure
            // moves from there.
            const VEK_Matrix m = phystest::Translation(30.0f + 10.0f * (float)i, 4, -5);
            memcpy(gBuildings[i].matrix, m.m, 64);
            CreateBuildingBody(i, 1.0f);
        }
    }
    static VEK_Matrix BodyMatrix(int i)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gBuildingBodies[i].body);
        return m;
    }
    static void Keys(std::initializer_list<int> down, bool rightButton = false)
    {
        // Each call releases everything first, so a key stays held only if it is listed again.
        // Index 2 is the button the tests call right.
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        for (int k : down)
            VEK_KEY_DOWN[k] = 1;
        VEK_MOUSE_BUTTONS[2] = rightButton ? 1 : 0;
    }
    std::vector<DrawOp> ModelDraws() const
    {
        std::vector<DrawOp> out;
        // Only draws of the house model count as preview copies. The outline's lines are left out.
        for (const DrawOp& op : recording.ops)
            if (op.kind == DRAW_OP_MODEL && op.model == &gBuildingModels[0])
                out.push_back(op);
        return out;
    }
};

TEST_F(Placement, TheGridOfCopiesHasOneMoreColumnAndRowThanItsCounts)
{
    struct Case {
        int32_t columns, rows;
        std::vector<std::pair<float, float>> at;  // x, z of each copy in order
    };
    // Columns and rows count extra copies spaced 5 apart from the pick at x 10. For example, 2
    // columns give x 10, 15 and 20, and 1 by 1 gives four copies over two rows.
    const Case cases[] = {
        {2, 0, {{10, 0}, {15, 0}, {20, 0}}},
        {1, 1, {{10, 0}, {15, 0}, {10, 5}, {15, 5}}},
        {0, 0, {{10, 0}}},
    };
    for (const Case& c : cases) {
        recording.ops.clear();
        gMapEditorState.arrayColumns = c.columns;
        gMapEditorState.arrayRows = c.rows;
        UpdateObjectPlacement();
        const std::vector<DrawOp> draws = ModelDraws();
        ASSERT_EQ(draws.size(), c.at.size()) << c.columns << " x " << c.rows;
        for (size_t k = 0; k < draws.size(); ++k) {
            EXPECT_FLOAT_EQ(draws[k].matrix.m[12], c.at[k].first) << k;
            EXPECT_FLOAT_EQ(draws[k].matrix.m[14], c.at[k].second) << k;
        }
        EXPECT_FLOAT_EQ(Edit().m[12], 10.0f) << "the placement is back where the grid started";
        // Then one white box: 12 edges.
        const std::vector<DrawOp> lines = recording.Of(DRAW_OP_LINE);
        // There is a single outline, not one per copy.
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(lines[0].colour[1], 1.0f);
    }
}

TEST_F(Placement, WithoutTheGroundSwitchesTheGroundPickCastsNoRayAndOnlyTurns)
{
    MakeSlope();
    struct Case {
        const char* what;
        float yaw, roll, pitch;
        float x0, x2;  // the placement's x axis afterwards (x and z parts)
    };
    // A yaw of 90 turns the x axis from (1, 0, 0) to (0, 0, -1). Negative spins act as zero.
    const Case cases[] = {
        {"no turns", 0, 0, 0, 1, 0},
        {"negative turns are ignored", -90, -45, -30, 1, 0},
        {"a quarter turn about y", 90, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        gMapEditorState.spinYaw = c.yaw;
        gMapEditorState.spinRoll = c.roll;
        gMapEditorState.spinPitch = c.pitch;
        SetEdit(phystest::Translation(20, -50, 0));  // under the slope, where a ray would find it
        // With forceGround off, the position stays even though it lies 50 below the slope. Only
        // the spins act.
        PickGroundPoint();
        const VEK_Matrix m = Edit();
        EXPECT_FLOAT_EQ(m.m[13], -50.0f) << c.what << ": no ray, the height stays";
        EXPECT_FLOAT_EQ(m.m[12], 20.0f) << c.what;
        EXPECT_NEAR(m.m[0], c.x0, 1e-5f) << c.what;
        EXPECT_NEAR(m.m[2], c.x2, 1e-5f) << c.what;
    }
}

TEST_F(Placement, OnASlopeTheGroundRaySetsTheHeightAndTheAlignSwitchStandsTheModelOnTheNormal)
{
    MakeSlope();
    // 0.017453292 converts degrees to radians. groundAt20 is 20 × tan 20° ≈ 7.28, where the
    // downward ray from (20, -50, 0) meets the slope.
    const float t = std::tan(kSlopeDegrees * 0.017453292f);
    const float groundAt20 = 20.0f * t;
    MapEditorState& e = gMapEditorState;
    e.forceGround = 1;
    // The ray runs from 3000 above the placement down to it.
    SetEdit(phystest::Translation(20, -50, 0));
    PickGroundPoint();
    EXPECT_NEAR(Edit().m[13], groundAt20, 1e-3f);
    EXPECT_NEAR(Edit().m[5], 1.0f, 1e-6f) << "no tilt without the align switch";

    e.calcNormal = 1;
    struct Case {
        const char* what;
        uint8_t sitOnBase, addHeight;
        float lift;  // along the normal
    };
    // With the align switch on, the floor offset and the height offset are applied along the
    // normal rather than straight up. A lift of 2 gives x 20 - 0.684 and y 7.28 + 1.879.
    const Case cases[] = {
        {"on the ground", 0, 0, 0.0f},
        {"sitting on its floor", 1, 0, 0.5f},
        {"with the height offset", 0, 1, 2.0f},
    };
    // The normal is about (-0.342, 0.940, 0).
    const float n[3] = {-std::sin(kSlopeDegrees * 0.017453292f), std::cos(kSlopeDegrees * 0.017453292f), 0};
    for (const Case& c : cases) {
        e.autoGround = c.sitOnBase;
        e.addHeight = c.addHeight;
        e.heightOffset = 2.0f;
        SetEdit(phystest::Translation(20, -50, 0));
        PickGroundPoint();
        const VEK_Matrix m = Edit();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m.m[4 + i], n[i], 1e-4f) << c.what << ": the model's up axis is the ground normal";
        EXPECT_NEAR(m.m[12], 20.0f + c.lift * n[0], 1e-3f) << c.what;
        EXPECT_NEAR(m.m[13], groundAt20 + c.lift * n[1], 1e-3f) << c.what;
        EXPECT_NEAR(m.m[14], 0.0f, 1e-3f) << c.what;
    }
}

TEST_F(Placement, WithoutASelectionTheNumpadMovesTheFreeOffsetAndEndClearsIt)
{
    MapEditorState& e = gMapEditorState;
    e.heightStep = 2.0f;  // 0.2 a frame
    e.autoGround = 1;     // the house's floor is 0.5 below its origin
    e.addHeight = 1;
    e.heightOffset = 1.0f;
    e.raiseAlongUp = 1;
    e.upOffset = 0.25f;
    Keys({0x66, 0x69, 0x62});  // +x, +y, -z
    ComputeObjectPlacement();
    ComputeObjectPlacement();
    EXPECT_FLOAT_EQ(Edit().m[12], 10.4f);
    // From the pick height of 2, the sum is the floor 0.5, the height offset 1, the up offset 0.25
    // and two steps of 0.2, giving 4.15.
    EXPECT_FLOAT_EQ(Edit().m[13], 2.0f + 0.5f + 1.0f + 0.25f + 0.4f);
    EXPECT_FLOAT_EQ(Edit().m[14], -0.4f);
    ClearPlacementDrag();  // a grab in the picking
    Keys({});
    ComputeObjectPlacement();
    // With the drag cleared and no key held, x is back at the pick's 10.
    EXPECT_FLOAT_EQ(Edit().m[12], 10.0f);
    Keys({0x64});
    ComputeObjectPlacement();
    Keys({0x23});
    ComputeObjectPlacement();
    // After one step with 0x64, End sets the free offset back to zero.
    EXPECT_FLOAT_EQ(Edit().m[12], 10.0f) << "End";
}

TEST_F(Placement, TheCapturedBuildingKeepsMovingAfterTheButtonIsReleasedAndAnotherStartsWhereItStands)
{
    PlaceCrates();
    MapEditorState& e = gMapEditorState;
    e.selectedBuilding = 0;
    e.rotationY = 45;
    Keys({}, true);
    // The right button with a building selected captures that building's body. Its angles reset
    // and it keeps its place.
    ComputeObjectPlacement();
    EXPECT_EQ(gPlacementHold.capturedBody, gBuildingBodies[0].body);
    EXPECT_EQ(e.rotationY, 0.0f) << "the angles start at 0";
    EXPECT_FLOAT_EQ(BodyMatrix(0).m[12], 30.0f);

    Keys({0x66});  // released; numpad 6
    ComputeObjectPlacement();
    ComputeObjectPlacement();
    // Only the captured crate moves, by two steps of 0.1. The other stays at 40.
    EXPECT_FLOAT_EQ(BodyMatrix(0).m[12], 30.2f);
    EXPECT_FLOAT_EQ(BodyMatrix(1).m[12], 40.0f);

    // Selected without the button: neither crate is carried off.
    e.selectedBuilding = 1;
    ComputeObjectPlacement();
    EXPECT_FLOAT_EQ(BodyMatrix(1).m[12], 40.0f);
    EXPECT_FLOAT_EQ(BodyMatrix(0).m[12], 30.2f);
    // Taken with the button, the second starts from its own transform.
    Keys({}, true);
    ComputeObjectPlacement();
    EXPECT_FLOAT_EQ(BodyMatrix(1).m[12], 40.0f);
    Keys({0x68});
    ComputeObjectPlacement();
    // The newly captured crate moves along z from -5 by 0.1. The first keeps its 30.2.
    EXPECT_FLOAT_EQ(BodyMatrix(1).m[14], -4.9f);
    EXPECT_FLOAT_EQ(BodyMatrix(0).m[12], 30.2f);

    // No selection: the moved flag goes.
    e.selectedBuilding = -1;
    ComputeObjectPlacement();
    EXPECT_EQ(gPlacementHold.moved, 0);
}

TEST_F(Placement, AnUndoRequestPutsTheHeldPositionBackAndIsCleared)
{
    PlaceCrates();
    MapEditorState& e = gMapEditorState;
    e.selectedBuilding = 0;
    Keys({}, true);
    // Crate 0 is captured. Five steps with 0x66 and 0x69 then carry it 0.5 along x and up, and the
    // angle of 90 turns its x axis towards -z.
    ComputeObjectPlacement();
    Keys({0x66, 0x69});
    for (int i = 0; i < 5; ++i)
        ComputeObjectPlacement();
    e.rotationY = 90;
    Keys({});
    ComputeObjectPlacement();
    EXPECT_NEAR(BodyMatrix(0).m[2], -1.0f, 1e-5f) << "turned with the angle";

    struct Case {
        const char* what;
        bool request;
        std::initializer_list<int> keys;
    };
    // Both ways restore the position held at capture, (30, 4), with the angles at 0, and both
    // clear the request flag.
    const Case cases[] = {{"the panel's Undo", true, {}}, {"right Ctrl with numpad 5", false, {0xA3, 0x65}}};
    for (const Case& c : cases) {
        // Each round first moves the crate again, so the restore has a move to undo.
        Keys({0x66});
        ComputeObjectPlacement();
        e.rotationY = 90;
        gEditorUndoRequest = c.request ? 1 : 0;
        Keys(c.keys);
        ComputeObjectPlacement();
        const VEK_Matrix m = BodyMatrix(0);
        EXPECT_FLOAT_EQ(m.m[12], 30.0f) << c.what;
        EXPECT_FLOAT_EQ(m.m[13], 4.0f) << c.what;
        EXPECT_NEAR(m.m[0], 1.0f, 1e-6f) << c.what << ": the angles are 0";
        EXPECT_EQ(e.rotationY, 0.0f) << c.what;
        EXPECT_EQ(gPlacementHold.heldOffset[0], 0.0f) << c.what;
        EXPECT_EQ(gEditorUndoRequest, 0) << c.what;
    }

    // Without a selection the request waits.
    e.selectedBuilding = -1;
    gEditorUndoRequest = 1;
    ComputeObjectPlacement();
    EXPECT_EQ(gEditorUndoRequest, 1);
}

TEST_F(Placement, TheSelectedBuildingIsBoxedRedAtItsBodyAndNothingIsPreviewed)
{
    PlaceCrates();
    gMapEditorState.selectedBuilding = 1;
    UpdateObjectPlacement();
    // A selection replaces the preview, so no copies are drawn.
    EXPECT_TRUE(ModelDraws().empty());
    const std::vector<DrawOp> lines = recording.Of(DRAW_OP_LINE);
    ASSERT_EQ(lines.size(), 12u);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const DrawOp& l : lines) {
        EXPECT_FLOAT_EQ(l.colour[0], 1.0f);
        EXPECT_FLOAT_EQ(l.colour[1], 0.15f);
        // The box is drawn at the body's place, (40, 4), and its endpoints are in model space.
        EXPECT_FLOAT_EQ(l.matrix.m[12], 40.0f);
        EXPECT_FLOAT_EQ(l.matrix.m[13], 4.0f);
        int along = 0;  // each edge runs along one axis
        for (int i = 0; i < 3; ++i) {
            // An edge of an axis-aligned box differs from its other end in exactly one coordinate.
            along += l.values[i] != l.values[3 + i];
            lo[i] = std::fmin(lo[i], std::fmin(l.values[i], l.values[3 + i]));
            hi[i] = std::fmax(hi[i], std::fmax(l.values[i], l.values[3 + i]));
        }
        EXPECT_EQ(along, 1);
    }
    for (int i = 0; i < 3; ++i) {
        // The edges together span the crate's -0.5 to 0.5 on every axis.
        EXPECT_EQ(lo[i], -0.5f);
        EXPECT_EQ(hi[i], 0.5f);
    }
}

TEST_F(Placement, ShipsAndHelicoptersArePreviewedRaisedByTheirHullsLowestPointAndBoxedWhite)
{
    phystest::BuildBoxes(&gShipDefs[0].hullModel, {{-3, -1.5f, -8, 3, 2, 8}});
    phystest::BuildBoxes(&gVehicleDefs[0].hullModel, {{-1, -0.75f, -4, 1, 1.5f, 4}});
    gShipDefCount = gVehicleDefCount = 1;
    struct Case {
        int32_t mode;
        VEK_Ms3d_model* hull;
        float rise;  // |lowest y| + the mode's margin
        bool drawnHere;  // the helicopter's own drawer is not recorded
    };
    // The ship's hull bottom at -1.5, with a margin of 1, raises it 2.5 above the pick height of
    // 2. The helicopter's hull bottom at -0.75, with a margin of 0.5, raises it 1.25.
    const Case cases[] = {
        {2, &gShipDefs[0].hullModel, 1.5f + 1.0f, true},
        {3, &gVehicleDefs[0].hullModel, 0.75f + 0.5f, false},
    };
    for (const Case& c : cases) {
        recording.ops.clear();
        gMapEditorState.mode = c.mode;
        UpdateObjectPlacement();
        EXPECT_FLOAT_EQ(Edit().m[13], 2.0f + c.rise) << c.mode;
        int hullDraws = 0;
        for (const DrawOp& op : recording.ops)
            if (op.kind == DRAW_OP_MODEL && op.model == c.hull) {
                ++hullDraws;
                EXPECT_FLOAT_EQ(op.matrix.m[13], 2.0f + c.rise);
            }
        EXPECT_EQ(hullDraws, c.drawnHere ? 1 : 0) << c.mode;
        const std::vector<DrawOp> lines = recording.Of(DRAW_OP_LINE);
        ASSERT_EQ(lines.size(), 12u) << c.mode;
        EXPECT_FLOAT_EQ(lines[0].matrix.m[13], 2.0f + c.rise) << c.mode;
        // A blue part of 1 tells the white box from the selection's red one.
        EXPECT_EQ(lines[0].colour[2], 1.0f) << c.mode;
    }
    // TearDown frees only the two building models, so the counts and these hull models are reset
    // here.
    gShipDefCount = gVehicleDefCount = 0;
    VEK_FreeModel(&gShipDefs[0].hullModel);
    VEK_FreeModel(&gVehicleDefs[0].hullModel);
}

}  // namespace
