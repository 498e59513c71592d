// The ground vehicles' and ships' passes read from the draw recording: the
// generated estate car in a real physics world, ships on plain bodies.
// Culling, levels of detail, doors at their bodies, people by distance and
// pass, the nearest vehicle left out, lamps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "camera_state.h"
#include "car_draw.h"
#include "contentgen.h"
#include "draw_ops.h"
#include "game_hooks.h"
#include "model_lists.h"
#include "vek_model_options.h"
#include "nearest_vehicle.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "ship_draw.h"
#include "test_util.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_vehicle.h"
#include "vek_vehicle_def.h"

namespace {

using phystest::Translation;

// Installs its own recording as the global draw target for as long as it lives. Declaring one
// inside each loop case therefore starts every case with empty ops and detaches it again before
// the next case.
struct Recording {
    DrawRecording rec;
    Recording() { gDrawRecording = &rec; }
    ~Recording() { gDrawRecording = nullptr; }
};

// Clears the whole camera first, so only the position differs between cases and no field set by an
// earlier case carries over.
void CameraAt(float x, float y, float z)
{
    gCamera = {};
    gCamera.x = x;
    gCamera.y = y;
    gCamera.z = z;
}

// Stands in for the passenger's body. The hook below returns it only for actor 7, so
// `DrawsOf(&gPassenger)` counts exactly the seats the tests give that actor. Any other actor gets
// no model.
VEK_Ms3d_model gPassenger;
VEK_Ms3d_model* PassengerModel(int32_t actor)
{
    return actor == 7 ? &gPassenger : nullptr;
}

// A null definition must record nothing at all. With a door count of 2, only doors 0 and 1 are
// expected, between the chassis and the glass. Every draw must carry the translation's y of 2 in
// m[13], which is the element these tests read as the y position.
TEST(CarDefAt, DrawsChassisDoorsAndGlassAtTheMatrixAndNothingForNull)
{
    Recording r;
    DrawCarDefAt(nullptr, Translation(1, 2, 3));
    EXPECT_TRUE(r.rec.ops.empty());

    CarDef def;
    def.vehicle = new VEK_WheeledVehicle();
    def.vehicle->chassisModel = new VEK_Ms3d_model();
    def.doorCount = 2;
    DrawCarDefAt(&def, Translation(1, 2, 3));
    ASSERT_EQ(r.rec.ops.size(), 4u);
    const VEK_Ms3d_model* order[4] = {def.vehicle->chassisModel, &def.doors[0].doorModel, &def.doors[1].doorModel,
                                      &def.glassModel};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.rec.ops[i].kind, DRAW_OP_MODEL);
        EXPECT_EQ(r.rec.ops[i].model, order[i]);
        EXPECT_FLOAT_EQ(r.rec.ops[i].matrix.m[13], 2.0f);
    }
    // The recording's matrix stack starts with one entry, so a size of 1 after the call means the
    // pushed car matrix was popped again.
    EXPECT_EQ(r.rec.stack.size(), 1u) << "the matrix is popped";
}

class CarDrawing : public phystest::WorldTest {
protected:
    // Generates the cars once for the whole suite and changes into that folder so the loader's
    // relative "models/cars/..." paths resolve. It then loads car00. The teardown frees the
    // definitions before it leaves the folder and deletes it.
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"cars"}));
        oldDir_ = std::filesystem::current_path().string();
        std::filesystem::current_path(content_->path());
        // The chassis only gets far detail levels when this is 1 during the load, and the
        // level-stepping test asserts it has at least one. Both switches go back to 0 afterwards
        // so nothing else loads with levels.
        gModelListLod = 1;  // as the model list's "#SetLOD 1"
        LoadListedCarDef(0, "models/cars/car00");
        gModelListLod = 0;
        VEK_SetLodLoading(0);
    }
    static void TearDownTestSuite()
    {
        FreeCarDefs();
        std::filesystem::current_path(oldDir_);
        delete content_;
    }
    // Each test gets a fresh physics world and instance slots. No vehicle is marked nearest, so
    // `DrawCars` skips none. The player is in a vehicle in mode 0, and the passenger hook is
    // installed.
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        ASSERT_GE(gCarDefCount, 1);
        AllocCarInstances(CAR_INSTANCE_CAPACITY);
        gNearestVehicle = {NEAREST_NONE, 0};
        gPlayerOnFoot = 0;
        gPlayerMode = 0;
        gActorModelHook = PassengerModel;
        CameraAt(0, 1, 0);
    }
    void TearDown() override
    {
        FreeCarInstances();
        gActorModelHook = nullptr;
        phystest::WorldTest::TearDown();
    }
    // Assumes `CreateCar` appended exactly one instance, so the newest slot is the car just made.
    static CarInstance* Make(float x, float z)
    {
        CreateCar(&gCarDefs[0], Translation(x, 1.2f, z));
        return &gCarInstances[gCarInstanceCount - 1];
    }
    static VEK_Ms3d_model* ChassisOf(CarInstance* car) { return car->vehicle->chassisModel; }

    static vektest::TempDir* content_;
    static std::string oldDir_;
};
vektest::TempDir* CarDrawing::content_ = nullptr;
std::string CarDrawing::oldDir_;

VEK_Ms3d_model* gHidden = nullptr;
// The recording's visibility test. It rejects only the model in `gHidden`, and with `gHidden` null
// everything is in view.
bool AllButHidden(const VEK_Ms3d_model* m, const VEK_Matrix&)
{
    return m != gHidden;
}

TEST_F(CarDrawing, AChassisOutOfViewLeavesOnlyTheGlassAndTheWheels)
{
    CarInstance* car = Make(0, 10);
    car->driver = 0;
    ASSERT_GT(car->doorCount, 0);
    ASSERT_GT(car->vehicle->wheelCount, 0);
    Recording r;
    gHidden = ChassisOf(car);
    r.rec.visible = AllButHidden;
    DrawCar(car, 0, 0, 0, 0);
    EXPECT_EQ(r.rec.DrawsOf(ChassisOf(car)), 0);
    for (int32_t d = 0; d < car->doorCount; ++d)
        EXPECT_EQ(r.rec.DrawsOf(&car->doors[d].doorModel), 0) << d;
    // The driver is seated but not drawn, like the doors, once the chassis is culled.
    EXPECT_EQ(r.rec.DrawsOf(&gPlayerModel), 0);
    EXPECT_EQ(r.rec.DrawsOf(&car->glassModel), 1);
    int wheels = 0;
    // A wheel may be drawn with any of the wheel models, so every model entry is counted. The
    // total must equal one draw per wheel.
    for (const DrawOp& op : r.rec.ops)
        for (int32_t m = 0; m < car->vehicle->wheelModelCount; ++m)
            wheels += IsDrawModelKind(op.kind) && op.model == car->vehicle->wheelModels[m];
    EXPECT_EQ(wheels, car->vehicle->wheelCount);

    // In view, a chassis without levels of detail draws its groups, group 0
    // last after "modyf".
    // (The chassis is the definition's own: its levels are set aside, not freed.)
    VEK_Ms3d_model* chassis = ChassisOf(car);
    // The levels are detached only around this one draw and restored before any assertion can
    // return early. That way a failure cannot leave the chassis without levels when the suite
    // frees the definition.
    VEK_Ms3d_model* lods = chassis->lods;
    const int32_t lodCount = chassis->lodCount;
    chassis->lods = nullptr;
    chassis->lodCount = 0;
    r.rec.ops.clear();
    gHidden = nullptr;
    DrawCar(car, 0, 0, 0, 0);
    chassis->lods = lods;
    chassis->lodCount = lodCount;
    std::vector<DrawOp> groups;
    for (const DrawOp& op : r.rec.ops)
        if (op.model == ChassisOf(car))
            groups.push_back(op);
    // Expects one op per chassis group, with the last being a group op for group 0.
    ASSERT_EQ(groups.size(), (size_t)ChassisOf(car)->groupCount);
    EXPECT_EQ(groups.back().value, 0);
    EXPECT_EQ(groups.back().kind, DRAW_OP_GROUP);
}

// After door 0 is broken off, its loose body is moved to (30, 0.5, 40), far from the chassis.
// Every draw of that door must then sit at `MatrixAtBody` of the moved body, not at the car.
TEST_F(CarDrawing, ATornOffDoorIsDrawnAtItsBody)
{
    CarInstance* car = Make(0, 10);
    VEK_Matrix chassis;
    VEK_GetBodyTransform(&chassis, CarBody(car));
    BreakOffCarDoor(car, 0, chassis);
    ASSERT_NE(car->doors[0].looseBody, nullptr);
    btRigidBody* door = car->doors[0].looseBody->body;
    btTransform far = door->getWorldTransform();
    far.setOrigin(btVector3(30, 0.5f, 40));
    door->setWorldTransform(far);

    Recording r;
    DrawCar(car, 0, 0, 0, 0);
    VEK_Matrix body;
    VEK_GetBodyTransform(&body, door);
    const VEK_Matrix want = MatrixAtBody(body, &car->doors[0].doorModel);
    int drawn = 0;
    for (const DrawOp& op : r.rec.ops) {
        if (!IsDrawModelKind(op.kind) || op.model != &car->doors[0].doorModel)
            continue;
        ++drawn;
        // Only the translation elements 12 to 14 are compared, within 1e-3.
        for (int i = 12; i < 15; ++i)
            EXPECT_NEAR(op.matrix.m[i], want.m[i], 1e-3f);
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(CarDrawing, PeopleShowOnlyNearAndOutsideTheReflections)
{
    struct Case {
        float mirror, distance;
        int32_t playerMode;
        bool driver, passenger;
    };
    // A reflection draw (mirror 1) hides everyone. At 60 units nobody shows and at 49 both do.
    // Player mode 2 hides the driver but not the passenger.
    const Case cases[] = {
        {1.0f, 10.0f, 0, false, false},  // reflection draws show nobody
        {0.0f, 60.0f, 0, false, false},  // beyond the first level of detail
        {0.0f, 49.0f, 0, true, true},
        {0.0f, 10.0f, 2, false, true},  // the cockpit view hides the driver only
    };
    CarInstance* car = Make(0, 0);
    car->driver = 0;
    car->passengerCount = 1;
    car->seats[0].actor = 7;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, CarBody(car));
    for (const Case& c : cases) {
        // The camera is offset along x from the car body's origin at the same height, so the
        // distance is exactly `c.distance`.
        CameraAt(t.m[12] + c.distance, t.m[13], t.m[14]);
        gPlayerMode = c.playerMode;
        Recording r;
        DrawCar(car, c.mirror, 0, 0, 0);
        EXPECT_EQ(r.rec.DrawsOf(&gPlayerModel), c.driver ? 1 : 0) << c.distance << " " << c.mirror;
        EXPECT_EQ(r.rec.DrawsOf(&gPassenger), c.passenger ? 1 : 0) << c.distance << " " << c.mirror;
    }
}

TEST_F(CarDrawing, TheNearestCarIsLeftOutOfTheListDraw)
{
    CarInstance* a = Make(0, 10);
    CarInstance* b = Make(10, 10);
    // The nearest marker holds a kind and an index. Car index 0 drops car a from the list draw,
    // while a ship with the same index must leave every car drawn.
    gNearestVehicle = {NEAREST_CAR, 0};
    Recording r;
    DrawCars(0, 0, 0, 0);
    EXPECT_EQ(r.rec.DrawsOf(&a->glassModel), 0);
    EXPECT_EQ(r.rec.DrawsOf(&b->glassModel), 1);
    gNearestVehicle = {NEAREST_SHIP, 0};
    r.rec.ops.clear();
    DrawCars(0, 0, 0, 0);
    EXPECT_EQ(r.rec.DrawsOf(&a->glassModel), 1) << "a ship of the same index leaves the cars alone";
}

TEST_F(CarDrawing, TheChassisStepsDownADetailLevelEvery50Units)
{
    CarInstance* car = Make(0, 0);
    VEK_Ms3d_model* chassis = ChassisOf(car);
    ASSERT_GE(VEK_GetModelLodCount(chassis), 1) << "the estate comes with a far chassis";
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, CarBody(car));
    const struct {
        float distance;
        int32_t level;
    } cases[] = {{49.0f, 0}, {120.0f, 2}};
    for (const auto& c : cases) {
        CameraAt(t.m[12], t.m[13] + 30.0f, t.m[14] + c.distance);  // height does not count
        Recording r;
        DrawCar(car, 0, 0, 0, 0);
        DrawCarGeometry(car);
        std::vector<int32_t> levels;
        for (const DrawOp& op : r.rec.ops)
            if (op.model == chassis)
                levels.push_back(op.kind == DRAW_OP_LOD || op.kind == DRAW_OP_LOD_GEOMETRY ? op.value : -1);
        EXPECT_EQ(levels, std::vector<int32_t>({c.level, c.level})) << c.distance;
    }
}

TEST_F(CarDrawing, LampsGlowOnlyFromARunningWholeCar)
{
    CarInstance* car = Make(0, 10);
    CarLight& front = car->lights[CAR_LIGHT_FRONT];
    ASSERT_FALSE(front.points.empty());
    for (CarLight& l : car->lights)
        l.on = 0;
    front.on = 1;
    const size_t lamps = front.points.size();
    struct Case {
        const char* name;
        uint8_t engine, wrecked, lampOn;
        size_t flares;
    };
    // Each lit lamp point yields three flares (glow, streak, core, as the next test reads them).
    // So only the fully running case expects 3 × the front light's point count, and each other
    // condition alone yields none.
    const Case cases[] = {
        {"running", 1, 0, 1, 3 * lamps},
        {"engine off", 0, 0, 1, 0},
        {"wrecked", 1, 1, 1, 0},
        {"lamps broken", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        car->engineOn = c.engine;
        car->wrecked = c.wrecked;
        for (CarLightPoint& p : front.points)
            p.on = c.lampOn;
        Recording r;
        ProjectCarsToScreen();
        EXPECT_EQ(r.rec.Of(DRAW_OP_FLARE).size(), c.flares) << c.name;
    }
}

TEST_F(CarDrawing, TheBackLampsDimWithTheBrakeLightAndTheStreaksFollowDistance)
{
    CarInstance* car = Make(0, 0);
    for (CarLight& l : car->lights)
        l.on = 0;
    CarLight& back = car->lights[CAR_LIGHT_BACK];
    ASSERT_FALSE(back.points.empty());
    back.on = 1;
    back.colour[0] = 1.0f;
    back.colour[1] = 0.2f;
    back.colour[2] = 0.1f;
    back.colour[3] = 1.0f;
    // Keeping a single point gives exactly three flares to index.
    back.points.resize(1);
    back.points[0].size = 0.5f;
    car->engineOn = 1;
    car->brakeLight = 0.5f;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, CarBody(car));
    VEK_Vec4 p;
    // The lamp's world position is the distance origin, so the camera distances below are measured
    // from the lamp itself rather than from the body.
    ASSERT_TRUE(VEK_GetJointRestPositionWorld(ChassisOf(car), back.points[0].joint, t, &p));
    // 40 units away: the streak is 0.5 x 40 - 3 x 15 < 0, so 0; at 10 units it is 5.
    const struct {
        float distance, streak;
    } cases[] = {{40.0f, 0.0f}, {10.0f, 5.0f}};
    for (const auto& c : cases) {
        CameraAt(p.x, p.y, p.z + c.distance);
        Recording r;
        ProjectCarLights(car);
        const std::vector<DrawOp> f = r.rec.Of(DRAW_OP_FLARE);
        ASSERT_EQ(f.size(), 3u);
        EXPECT_FLOAT_EQ(f[0].values[6], 0.5f) << "the glow keeps the lamp's size";
        EXPECT_FLOAT_EQ(f[0].values[9], 0.5f) << "red halved by the brake light";
        EXPECT_NEAR(f[1].values[6], c.streak, 1e-3f);
        EXPECT_NEAR(f[2].values[6], 1.3f * c.streak, 1e-3f);
        EXPECT_FLOAT_EQ(f[2].values[9], 1.0f) << "the core is white";
    }
}

// Ships on plain static bodies with an empty hull of two levels of detail.
class ShipDrawing : public phystest::WorldTest {
protected:
    // Ships get four slots, no nearest vehicle, the passenger hook, and a camera at (0, 2, 0).
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        AllocShipInstances(4);
        gNearestVehicle = {NEAREST_NONE, 0};
        gPlayerOnFoot = 0;
        gPlayerMode = 0;
        gActorModelHook = PassengerModel;
        CameraAt(0, 2, 0);
    }
    // Frees only what `Make` allocated here, the hull levels and the heap body, for every counted
    // slot. That includes a bodyless one, whose null body is passed over.
    void TearDown() override
    {
        for (int32_t i = 0; i < gShipInstanceCount; ++i) {
            ShipInstance& s = gShipInstances[i];
            VEK_FreeModelLods(&s.hullModel);
            if (s.body) {
                VEK_DestroyPhysicObject(s.body);
                delete s.body;
                s.body = nullptr;
            }
        }
        FreeShipInstances();
        gShipInstanceCount = 0;
        gActorModelHook = nullptr;
        phystest::WorldTest::TearDown();
    }
    // Takes the next slot and gives it a static `GroundBox` body at x, z. When `lods` is non-zero,
    // the hull gets that many empty detail levels.
    ShipInstance* Make(float x, float z, uint32_t lods)
    {
        ShipInstance* s = &gShipInstances[gShipInstanceCount++];
        s->body = phystest::GroundBox(2, 1, 5, x, 1, z, 0);
        if (lods)
            EXPECT_TRUE(VEK_AllocModelLods(&s->hullModel, lods));
        return s;
    }
};

TEST_F(ShipDrawing, NearShipsShowTheirPeopleAndFarOnesOnlyADetailModel)
{
    ShipInstance* ship = Make(0, 0, 2);
    ship->driver = 0;
    ship->passengerCount = 1;
    ship->seats[0].actor = 7;
    struct Case {
        float distance;
        int32_t playerMode;
        const VEK_Ms3d_model* hull;
        int driver, passenger;
    };
    // At 49 units the full hull shows with both people. At 100 units only the hull's level 1 is
    // drawn, with nobody. In cockpit mode 2 the driver is hidden but the passenger is not.
    const Case cases[] = {
        {49.0f, 0, &ship->hullModel, 1, 1},
        {100.0f, 0, VEK_GetModelLod(&ship->hullModel, 1), 0, 0},
        {10.0f, 2, &ship->hullModel, 0, 1},  // the cockpit view
    };
    for (const Case& c : cases) {
        CameraAt(0, 40, c.distance);
        gPlayerMode = c.playerMode;
        Recording r;
        DrawShips(0, 0, 0);
        EXPECT_EQ(r.rec.DrawsOf(c.hull), 1) << c.distance;
        EXPECT_EQ(r.rec.DrawsOf(&gPlayerModel), c.driver) << c.distance;
        EXPECT_EQ(r.rec.DrawsOf(&gPassenger), c.passenger) << c.distance;
        // Every model draw must have x and y translation 0, so people are placed relative to the
        // ship's frame. The total count rules out any extra model draws.
        for (const DrawOp& op : r.rec.ops)
            if (IsDrawModelKind(op.kind)) {
                EXPECT_NEAR(op.matrix.m[12], 0.0f, 1e-4f);
                EXPECT_NEAR(op.matrix.m[13], 0.0f, 1e-4f) << "in the ship's frame";
            }
        int drawsOfAll = 0;
        for (const DrawOp& op : r.rec.ops)
            drawsOfAll += IsDrawModelKind(op.kind);
        EXPECT_EQ(drawsOfAll, 1 + c.driver + c.passenger) << c.distance;
    }
}

TEST_F(ShipDrawing, TheNearestShipIsLeftToTheRendererAndABodylessShipIsSkipped)
{
    ShipInstance* a = Make(0, 0, 0);
    ShipInstance* b = Make(10, 0, 0);
    // This slot is counted but never given a body, so every pass must skip it.
    ShipInstance* bare = &gShipInstances[gShipInstanceCount++];
    gNearestVehicle = {NEAREST_SHIP, 0};
    Recording r;
    DrawShips(0, 0, 0);
    EXPECT_EQ(r.rec.DrawsOf(&a->hullModel), 0);
    EXPECT_EQ(r.rec.DrawsOf(&b->hullModel), 1);
    // The normal pass's hulls have no nearest vehicle of their own.
    r.rec.ops.clear();
    DrawShipHullNormals();
    EXPECT_EQ(r.rec.DrawsOf(&a->hullModel), 1);
    EXPECT_EQ(r.rec.DrawsOf(&b->hullModel), 1);
    EXPECT_EQ(r.rec.DrawsOf(&bare->hullModel), 0);
}

TEST_F(ShipDrawing, HullNormalsUseTheDetailOfTheHorizontalDistance)
{
    ShipInstance* ship = Make(0, 0, 1);
    const struct {
        float distance;
        const VEK_Ms3d_model* model;
    } cases[] = {{120.0f, VEK_GetModelLod(&ship->hullModel, 0)}, {30.0f, &ship->hullModel}};
    for (const auto& c : cases) {
        CameraAt(c.distance, 80, 0);
        Recording r;
        DrawShipHullNormals();
        DrawShipsRaysPass();
        const std::vector<DrawOp> g = r.rec.Of(DRAW_OP_GEOMETRY);
        ASSERT_EQ(g.size(), 2u) << c.distance;
        EXPECT_EQ(g[0].model, c.model) << c.distance;
        EXPECT_EQ(g[1].model, c.model) << c.distance;
    }
}

// With the hull culled, no model of the ship, including the seated driver, may be drawn by any of
// the four passes.
TEST_F(ShipDrawing, AShipOutOfViewDrawsNothingInAnyPass)
{
    ShipInstance* ship = Make(0, 0, 0);
    ship->driver = 0;
    Recording r;
    gHidden = &ship->hullModel;
    r.rec.visible = AllButHidden;
    DrawShips(0, 0, 0);
    DrawShipsRaysPass();
    DrawShipsNormals();
    DrawShipHullNormals();
    gHidden = nullptr;
    for (const DrawOp& op : r.rec.ops)
        EXPECT_FALSE(IsDrawModelKind(op.kind));
}

}  // namespace
