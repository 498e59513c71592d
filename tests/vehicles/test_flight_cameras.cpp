// The cameras and keys of flying, on a real physics world: the helicopter's
// chase camera (wrap through 0/360, walls, precision pitch), the game camera
// (orbit minimum and floors, zoom keys, intro flight, camera matrix) and the
// view and game keys (F3, F4, F11, the map editor's model search, an action
// that hovers above 0).
#include "active_vehicle.h"
#include "building_models.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "frame_view.h"
#include "game_camera.h"
#include "game_keys.h"
#include "heli_camera.h"
#include "heli_controls.h"
#include "heli_fixture.h"
#include "heli_sounds.h"
#include "input_manager.h"
#include "map_editor.h"
#include "terrain_grid.h"
#include "vehicles_fixture.h"
#include "vek_actionmap.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "buildings.h"
#include "mission_block.h"
#include "key_latches.h"
#include "map_description.h"
#include "screen_fade.h"
#include "ship_instance.h"

#include <cmath>
#include <vector>

namespace {

using phystest::MakeMatrix;
using phystest::Translation;

// Each test starts with a fresh chase camera, zero look angles, an orbit distance of 10, a
// 60-degree field of view and empty camera and key seams.
class FlightCameras : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        gCamera = {};
        gPlayerMode = 0;
        gLookHeading = 0.0f;
        gLookPitch = 0.0f;
        gOrbitDistance = 10.0f;
        gIntroCamera = 0;
        gAircraftMode = 0;
        gViewProjection.fieldOfView = 60.0f;
        gTargetFieldOfView = 60.0f;
        gCameraSeams = {};
        gGameKeySeams = {};
        gDevMode = 0;
        ResetGameKeys();
    }
    void TearDown() override
    {
        // Walls are created with a raw owning pointer, so each one is removed from the world and
        // then deleted.
        for (VEK_PhysicObject* o : walls) {
            VEK_DestroyPhysicObject(o);
            delete o;
        }
        gTerrain.Clear();
        gEditorMode = 0;
        helitest::HeliTest::TearDown();
    }
    // A static wall: the box of half sizes around (x, y, z).
    void Wall(float hx, float hy, float hz, float x, float y, float z)
    {
        // The box is raised by its half height, so its bottom rests at `y`.
        walls.push_back(phystest::GroundBox(hx, hy, hz, x, y + hy, z, 0));
    }
    // A helicopter turned by `heading` degrees about y at (x, y, z).
    VehicleInstance* Heli(float heading, float x = 0, float y = 50, float z = 0)
    {
        return Spawn(MakeMatrix(0, 1, 0, heading, x, y, z));
    }
    std::vector<VEK_PhysicObject*> walls;
};

// ---- The helicopter's chase camera -------------------------------------------------------

TEST_F(FlightCameras, ChaseYawTakesTheShortWayThroughZero)
{
    // Each call moves the chase yaw 7.5% of the short way to heading + 180. For example, going
    // from 5 to 355 the short way is -10, so the yaw steps to 4.25. Going from 0.3 to 350, the
    // step of about 0.77 goes below 0, and the yaw wraps to about 359.53.
    struct Case {
        float heading;    // helicopter; the camera wants heading + 180
        float chaseYaw, expect;
    };
    const Case cases[] = {
        {175, 5, 4.25f},      // wants 355: goes down through 0
        {-175, 355, 355.75f}, // wants 5: goes up through 360
        {170, 0.3f, 359.55f}, // wants 350: wraps below 0
    };
    for (const Case& c : cases) {
        VehicleInstance* h = Heli(c.heading);
        h->camHeading = c.chaseYaw;
        UpdateHeliCamera(h);
        EXPECT_NEAR(h->camHeading, c.expect, 0.05f) << c.heading << " " << c.chaseYaw;
    }
}

// One call moves the distance from 5 to 5.09, out of the gap of 4 to the rest value 9. After 2000
// calls the distance equals exactly 9.
TEST_F(FlightCameras, ChaseDistanceEasesToTheCameraDistanceAtRest)
{
    VehicleInstance* h = Heli(0);
    h->camDistance = 5.0f;
    UpdateHeliCamera(h);
    EXPECT_NEAR(h->camDistance, 5.09f, 1e-4f);
    for (int i = 0; i < 2000; i++) UpdateHeliCamera(h);
    EXPECT_EQ(h->camDistance, 9.0f);
}

TEST_F(FlightCameras, AWallPullsTheChaseCameraInFromTheLookAtPoint)
{
    // A camHeading of 180 and camPitch of 180 put the eye 9 behind the hull on -z. The wall's near
    // face at z -3 then pulls the eye in to between -3.1 and -2, still facing the hull.
    VehicleInstance* h = Heli(0);
    h->camHeading = 180.0f;
    h->camPitch = 180.0f;
    h->camDistance = 9.0f;
    UpdateHeliCamera(h);
    EXPECT_NEAR(gCamera.z, -9.0f, 0.2f);
    // A wall 3 behind the hull, across the line from the hull to the eye.
    Wall(5, 5, 0.25f, 0, 50, -3.25f);
    UpdateHeliCamera(h);
    EXPECT_GT(gCamera.z, -3.1f);
    EXPECT_LT(gCamera.z, -2.0f);
    EXPECT_NEAR(gCamera.heading, 180.0f, 1e-3f) << "looking at the hull";
    EXPECT_GT(gCamera.pitch, 0.0f);
}

TEST_F(FlightCameras, PrecisionModeLowersThePitchTarget)
{
    VehicleInstance* h = Heli(0);
    h->camPitch = 180.0f;
    gZoomView = 1;
    gViewProjection.fieldOfView = 45.0f;
    gTargetFieldOfView = 45.0f;
    UpdateHeliCamera(h);
    // With zoom view on at a 45-degree field of view, one call lowers the pitch by 0.075 * 7.5.
    // With zoom off, a field 10 narrower than the target lowers it by 0.075 * 5.
    EXPECT_NEAR(h->camPitch, 180.0f - 0.075f * 7.5f, 1e-4f);
    // Outside precision mode a narrower field than the target also lowers it.
    gZoomView = 0;
    h->camPitch = 180.0f;
    gViewProjection.fieldOfView = 50.0f;
    gTargetFieldOfView = 60.0f;
    UpdateHeliCamera(h);
    EXPECT_NEAR(h->camPitch, 180.0f - 0.075f * 5.0f, 1e-4f);
}

// ---- The game camera ------------------------------------------------------------------------

TEST_F(FlightCameras, OrbitAgainstAWallSitsOnTheHitOrAtTheMinimum)
{
    // In orbit mode (gPlayerMode 1) at heading 0, the eye sits on +z. The first wall's face at z 7
    // lies beyond the minimum of 4.5, so the eye stops about 0.5 short of the face, and
    // gOrbitDistance keeps 10.
    VehicleInstance* h = Heli(0);
    gControlledHeli = h->index;
    gPlayerMode = 1;
    Wall(5, 5, 0.25f, 0, 50, 7.25f);  // 7 in front: beyond the minimum of 4.5
    CameraView v = ComputeCameraView();
    EXPECT_EQ(v.kind, 1);
    EXPECT_NEAR(gCamera.z, 6.5f, 0.1f);
    EXPECT_EQ(gOrbitDistance, 10.0f);

    // With the wall's face at z 2, inside the minimum, gOrbitDistance drops to 4.5. The pitch goes
    // to 0 even though the look pitch is -20, and the eye sits level with the hull at (0, 50,
    // 4.5).
    Wall(5, 5, 0.25f, 0, 50, 2.25f);  // 2 in front: closer than the minimum
    gLookPitch = -20.0f;
    ComputeCameraView();
    EXPECT_EQ(gOrbitDistance, 4.5f);
    EXPECT_EQ(gCamera.pitch, 0.0f);
    EXPECT_NEAR(gCamera.z, 4.5f, 1e-3f);
    EXPECT_NEAR(gCamera.y, 50.0f, 1e-3f);
}

TEST_F(FlightCameras, OrbitFloorsAndZoomKeys)
{
    // Flat terrain at height 30 covers the helicopters at (500, 500).
    ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 10, 10));
    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 12; r++) gTerrain.cells[c][r].height = 30.0f;
    VehicleInstance* low = Heli(0, 500, 2, 500);
    gControlledHeli = low->index;
    gPlayerMode = 1;
    ComputeCameraView();
    EXPECT_EQ(gCamera.y, 5.0f) << "below 5 the eye goes to 5, whatever the terrain";
    VehicleInstance* over = Heli(0, 500, 10, 500);
    gControlledHeli = over->index;
    ComputeCameraView();
    // A hull at y 10 over terrain at 30 puts the eye at 31, one above the ground.
    EXPECT_NEAR(gCamera.y, 31.0f, 1e-3f);

    // 0x67 and 0x69 are the numpad 7 and 9 virtual keys. Holding both shortens the orbit by 0.1.
    // With only 9 still held, the next call lengthens it by 0.1, back to 10.
    Key(0x67, true);
    Key(0x69, true);
    ComputeCameraView();
    EXPECT_NEAR(gOrbitDistance, 9.9f, 1e-4f) << "7 and 9 together zoom in";
    Key(0x67, false);
    ComputeCameraView();
    EXPECT_NEAR(gOrbitDistance, 10.0f, 1e-4f);
}

TEST_F(FlightCameras, TheIntroFliesAtLeast25UpAndClimbsTowards45AboveTheGround)
{
    // The intro camera starts at y 10. It is lifted to the floor of 25 and climbs 0.1 per call to
    // 25.1, while drifting 0.2 along its heading of 90 (+x).
    gIntroCamera = 1;
    gCamera.y = 10.0f;
    gIntroHeading = 90.0f;
    gIntroTarget[0] = 100.0f;
    CameraView v = ComputeCameraView();
    EXPECT_EQ(v.kind, 2);
    EXPECT_NEAR(gCamera.y, 25.1f, 1e-4f);
    EXPECT_NEAR(gCamera.x, 0.2f, 1e-4f) << "drifting along its heading";
    gCamera.y = 44.95f;
    ComputeCameraView();
    EXPECT_EQ(gCamera.y, 45.0f) << "no overshoot";
    // A negative repick timer lets PickAmbientSpawn choose a new spot. It sets the snap flag and a
    // timer of at least 300. The next view call clears the flag and keeps the height at 45.
    gIntroRepickTimer = -1.0f;
    PickAmbientSpawn();
    EXPECT_EQ(gIntroSnapHeight, 1);
    EXPECT_GE(GetIntroRepickTimer(), 300.0f);
    ComputeCameraView();
    EXPECT_EQ(gCamera.y, 45.0f);
    EXPECT_EQ(gIntroSnapHeight, 0);
}

TEST_F(FlightCameras, TheCameraMatrixLooksAlongItsZAxisFromTheShakenEye)
{
    // The initializer sets x, y, z, heading and pitch. At heading 90 the camera's z axis (entries
    // 8 to 10) points along world +x, and entry 12 holds the eye's x.
    gCamera = {1, 2, 3, 90, 0, 0};
    ComputeCameraView();
    EXPECT_NEAR(gCameraMatrix[8], 1.0f, 1e-5f);
    EXPECT_NEAR(gCameraMatrix[10], 0.0f, 1e-5f);
    EXPECT_EQ(gCameraMatrix[12], 1.0f);
    gCamera.heading = 0.0f;
    gCamera.pitch = 30.0f;  // looking down
    ComputeCameraView();
    // A pitch of 30 degrees (0.5236 radians) tilts the z axis to y -sin 30 = -0.5 and z -cos 30.
    EXPECT_NEAR(gCameraMatrix[10], -std::cos(0.5236f), 1e-4f);
    EXPECT_NEAR(gCameraMatrix[9], -0.5f, 1e-4f);

    // The shake offset moves only the eye used for the view and matrix, by 0.5 on x. gCamera keeps
    // the unshaken eye.
    gCameraSeams.shakeOffset = [](float o[3]) {
        o[0] = 0.5f;
        o[1] = o[2] = 0.0f;
        return true;
    };
    const CameraView v = ComputeCameraView();
    EXPECT_EQ(v.eye[0], 1.5f);
    EXPECT_EQ(gCameraMatrix[12], 1.5f);
    EXPECT_EQ(gCamera.x, 1.0f) << "gCamera keeps the unshaken eye";
    // A gPlayerMode of -1 yields view kind 0.
    gPlayerMode = -1;
    EXPECT_EQ(ComputeCameraView().kind, 0);
}

// ---- Keys --------------------------------------------------------------------------------------

TEST_F(FlightCameras, F3OrbitsOnceF4GoesToTheCockpitSound)
{
    // F3 (virtual key 0x72) starts the orbit view from the chase camera's heading of 123, with a
    // fixed look pitch of -25; gCamera.pitch of 10 is not used. Each press is followed by a
    // release call so the next press counts.
    VehicleInstance* h = Heli(0);
    gControlledHeli = h->index;
    h->camHeading = 123.0f;
    gCamera.pitch = 10.0f;
    static std::vector<int32_t> lines;
    lines.clear();
    gGameKeySeams.pushHudGameText = [](int32_t line) { lines.push_back(line); };

    Key(0x72, true);  // F3
    EXPECT_TRUE(CameraKeys());
    EXPECT_EQ(gPlayerMode, 1);
    EXPECT_EQ(gLookHeading, 123.0f);
    EXPECT_EQ(gLookPitch, -25.0f);
    Key(0x72, false);
    CameraKeys();

    Key(0x73, true);  // F4
    EXPECT_TRUE(CameraKeys());
    EXPECT_EQ(gPlayerMode, 2);
    EXPECT_EQ(gCockpitSounds, 1);
    EXPECT_EQ(lines, std::vector<int32_t>{14});
    Key(0x73, false);
    CameraKeys();

    // F3 while already orbiting only switches the sound back.
    gPlayerMode = 1;
    gLookHeading = 7.0f;
    Key(0x72, true);
    EXPECT_FALSE(CameraKeys());
    EXPECT_EQ(gLookHeading, 7.0f);
    EXPECT_EQ(gCockpitSounds, 0);
    Key(0x72, false);
    CameraKeys();

    // F4 in aircraft mode: the message and the cockpit sound, the view stays.
    gAircraftMode = 1;
    // In aircraft mode F4 returns false and leaves the view mode at 1. It still pushes a second
    // HUD line and turns the cockpit sound on.
    Key(0x73, true);
    EXPECT_FALSE(CameraKeys());
    EXPECT_EQ(gPlayerMode, 1);
    EXPECT_EQ(gCockpitSounds, 1);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(FlightCameras, LeavingTheCockpitViewTakesItsNameOffTheScreen)
{
    // F4 shows "Cockpit view" among the HUD messages; F2 and F3 go to views
    // that are not the cockpit, so the name goes with them.
    VehicleInstance* h = Heli(0);
    gControlledHeli = h->index;
    static std::vector<int32_t> shown, withdrawn;
    gGameKeySeams.pushHudGameText = [](int32_t line) { shown.push_back(line); };
    gGameKeySeams.withdrawHudGameText = [](int32_t line) { withdrawn.push_back(line); };
    struct Case {
        const char* what;
        int32_t key;
        int32_t mode;
    } cases[] = {{"F2, chase", 0x71, 0}, {"F3, orbit", 0x72, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        withdrawn.clear();
        gPlayerMode = 0;
        Key(0x73, true);  // F4
        CameraKeys();
        Key(0x73, false);
        CameraKeys();
        EXPECT_EQ(shown, std::vector<int32_t>{14});
        EXPECT_TRUE(withdrawn.empty());
        Key(c.key, true);
        EXPECT_TRUE(CameraKeys());
        EXPECT_EQ(gPlayerMode, c.mode);
        EXPECT_EQ(withdrawn, std::vector<int32_t>{14}) << "the cockpit's name goes";
        Key(c.key, false);
        CameraKeys();
        EXPECT_EQ(withdrawn.size(), 1u) << "once per press";
    }
    gGameKeySeams.pushHudGameText = nullptr;
    gGameKeySeams.withdrawHudGameText = nullptr;
}

float sHover = 0.0f;
// The reader hands the keyboard column of the action whatever value the test has put in sHover.
void HoverReader(VEK_ActionCell* cell) { cell->value = sHover; }

TEST_F(FlightCameras, AnActionHoveringAboveZeroActsOnce)
{
    // Action 20 reads sHover. Values that stay above zero (0.3, 0.05, 0.9, 0.01) advance gHudMode
    // only once. It advances again only after the value has dropped to 0.
    VEK_SetActionReader(gInputManager, 20, INPUT_COLUMN_KEYBOARD, HoverReader);
    gHudMode = 0;
    for (float v : {0.3f, 0.05f, 0.9f, 0.01f}) {
        sHover = v;
        CameraKeys();
    }
    EXPECT_EQ(gHudMode, 1);
    sHover = 0.0f;
    CameraKeys();
    sHover = 0.2f;
    CameraKeys();
    EXPECT_EQ(gHudMode, 2);
}

// F11 (0x7A) toggles the free camera in dev mode. The first entry keeps the current camera.
// Leaving keeps the free camera's pose, here x 99. Entering again restores that saved pose (x 99,
// heading 40) over the game view's {1, 2, 3, 4, 5}.
TEST_F(FlightCameras, F11ResumesTheFreeCameraWhereItWasLeft)
{
    gDevMode = 1;
    auto f11 = [&] {
        Key(0x7A, true);
        GameKeys();
        Key(0x7A, false);
        GameKeys();
    };
    gCamera = {10, 20, 30, 40, 5, 0};
    f11();
    EXPECT_EQ(gEditorMode, 1);
    EXPECT_EQ(gCamera.x, 10.0f);
    gCamera.x = 99.0f;  // the free camera flies
    f11();
    EXPECT_EQ(gEditorMode, 0);
    EXPECT_EQ(gCamera.x, 99.0f);
    gCamera = {1, 2, 3, 4, 5, 0};  // the game view moves on
    f11();
    EXPECT_EQ(gCamera.x, 99.0f);
    EXPECT_EQ(gCamera.heading, 40.0f);
}

TEST_F(FlightCameras, TheMapEditorSearchesTheModelSlots)
{
    // Slots 5 and 7 get models. Slot 7 is the only one with a mass.
    vehiclestest::BuildJointBox(&gBuildingModels[5], 1.0f, {});
    vehiclestest::BuildJointBox(&gBuildingModels[7], 1.0f, {});
    gBuildingModelInfos[7].mass = 10.0f;
    gEditorMode = 1;
    gMapEditorState.mode = 0;
    auto press = [&](int key, bool rightShift) {
        // 0xA1 is the right Shift key. It stays down across the press and release calls.
        Key(0xA1, rightShift);
        Key(key, true);
        GameKeys();
        Key(key, false);
        GameKeys();
        Key(0xA1, false);
        return *EditorDefinitionIndex(0);
    };
    struct Case {
        int32_t from;
        int key;
        bool shift;
        int32_t expect;
    };
    // With 0xBB (plus), the index goes to the next slot with a model, or to index + 1 when none
    // lies above. It stays at 299 at the top. With 0xBD (minus), the index goes to the previous
    // slot with a model, or to index - 1, and from 0 it wraps to 299. With Shift, both searches
    // land on slot 7, the only slot with a mass.
    const Case cases[] = {
        {0, 0xBB, false, 5}, {0, 0xBB, true, 7}, {7, 0xBB, false, 8},   // none above: index + 1
        {299, 0xBB, false, 299}, {0, 0xBD, false, 299}, {1, 0xBD, false, 0},
        {8, 0xBD, false, 7}, {7, 0xBD, false, 5}, {5, 0xBD, false, 4},  // none below: index - 1
        {8, 0xBD, true, 7},
    };
    for (const Case& c : cases) {
        *EditorDefinitionIndex(0) = c.from;
        EXPECT_EQ(press(c.key, c.shift), c.expect) << c.from << " " << c.key << " " << c.shift;
    }
    VEK_ReleaseModel(&gBuildingModels[5], 0);
    VEK_ReleaseModel(&gBuildingModels[7], 0);
    gBuildingModelInfos[7].mass = 0.0f;
}

// The free camera's V puts the flown helicopter where the camera is; its
// rotors come along, seated on the hull again and still.
TEST_F(FlightCameras, VMovesTheHelicopterToTheCameraWithItsRotorsSeated)
{
    // The helicopter is running before the move. The test then checks that the rotor speed is left
    // as it was.
    VehicleInstance* h = Heli(0, 0, 50, 0);
    Running(h);
    gActiveHeli = h;
    gEditorMode = 1;
    // The camera is at (300, 80, -200) with heading 90. After V, the hull must be within 0.5 of
    // that point.
    gCamera = {300, 80, -200, 90, 0, 0};
    Key('V', true);
    GameKeys();
    Key('V', false);
    GameKeys();
    const btTransform hull = h->hullBody->body->getWorldTransform();
    EXPECT_NEAR(hull.getOrigin().distance(btVector3(300, 80, -200)), 0.0f, 0.5f);
    ASSERT_NE(h->mainRotorHinge, nullptr);
    // The main rotor must sit mainRotorY along the moved hull's up axis.
    const btVector3 seat = hull.getOrigin() + hull.getBasis().getColumn(1) * gVehicleDefs[0].mainRotorY;
    EXPECT_LT(h->mainRotorBody->body->getWorldTransform().getOrigin().distance(seat), 0.05f)
        << "the rotor sits on the moved hull";
    EXPECT_EQ(h->rotorSpeed, 20.0f) << "the rebuild leaves the rotor speed";
}

// The map editor's Delete removes the selected ground vehicle, ship or
// helicopter of its mode, and the selection ends.
TEST_F(FlightCameras, TheMapEditorDeletesTheSelectedVehicleOfItsMode)
{
    // Delete (virtual key 0x2E) in editor modes 1, 2 and 3 removes the selected car, ship or
    // helicopter. Each list's count drops from 2 to 1, and the selection becomes -1.
    AllocCarInstances(4);
    AllocShipInstances(4);
    Spawn();
    Spawn(Translation(20, 50, 0));
    gEditorMode = 1;
    struct Case {
        int32_t mode;
        int32_t* count;
        int32_t* selected;
    } cases[] = {{1, &gCarInstanceCount, &gMapEditorState.selectedCar},
                 {2, &gShipInstanceCount, &gMapEditorState.selectedShip},
                 {3, &gVehicleInstanceCount, &gMapEditorState.selectedHeli}};
    // The counts are set by hand over the allocated records. Two helicopters come from the Spawn
    // calls.
    gCarInstanceCount = 2;  // empty records stand in for the vehicles
    gShipInstanceCount = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        gMapEditorState.mode = c.mode;
        *c.selected = 0;
        Key(0x2E, true);
        GameKeys();
        Key(0x2E, false);
        GameKeys();
        EXPECT_EQ(*c.count, 1);
        EXPECT_EQ(*c.selected, -1);
    }
    FreeCarInstances();
    FreeShipInstances();
}

// The opening camera circles a point chosen by the loaded mission's first
// part, never below 25, and is placed near it at once.
TEST_F(FlightCameras, TheOpeningCameraAimsAtTheFirstPartsPoint)
{
    // The first helicopter is at (300, 5, 400), a raised ground box is at (600, 60, 700), and
    // building 4 is at (-70, 3, -80).
    VehicleInstance* heli = Spawn(Translation(300.0f, 5.0f, 400.0f));
    walls.push_back(phystest::GroundBox(50.0f, 1.0f, 50.0f, 600.0f, 60.0f, 700.0f, 0));  // high ground
    btRigidBody building(0.0f, nullptr, nullptr);
    building.getWorldTransform().setOrigin(btVector3(-70.0f, 3.0f, -80.0f));
    gBuildingBodies[4].body = &building;
    const int32_t savedCount = gBuildingCount;
    gBuildingCount = 5;
    struct Case {
        const char* name;
        int32_t type;
        bool search;
        int32_t objectIndex;
        bool heliAlive;
        float x, y, z;
    };
    // Each case picks the intro target in a different way. A set search point uses searchPoint[0]
    // and [1] as x and z. Type 3 uses its building, and object 9 lies beyond gBuildingCount 5, so
    // it falls back to the target point. Type 11 uses the first helicopter unless its hull is
    // gone. Every other type uses the target point. Heights are never below 25, and over the
    // raised ground the expected height is 60.
    const Case cases[] = {
        {"search point first", 3, true, 4, true, 11.0f, 25.0f, 22.0f},
        {"type 3 at its building", 3, false, 4, true, -70.0f, 25.0f, -80.0f},
        {"type 3, no such building", 3, false, 9, true, 100.0f, 25.0f, 200.0f},
        {"type 11 at the first helicopter", 11, false, -1, true, 300.0f, 25.0f, 400.0f},
        {"type 11 without its hull", 11, false, -1, false, 100.0f, 25.0f, 200.0f},
        {"any other type at the first target", 5, false, -1, true, 100.0f, 25.0f, 200.0f},
        {"over high ground", 5, false, -1, true, 600.0f, 60.0f, 700.0f},
    };
    std::vector<MissionPart> parts(1);
    gMission.parts = parts.data();
    gMission.partCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts[0] = MissionPart{};
        parts[0].type = c.type;
        parts[0].searchPointSet = c.search;
        parts[0].searchPoint[0] = 11.0f;
        parts[0].searchPoint[1] = 22.0f;
        parts[0].targets[0].objectIndex = c.objectIndex;
        const bool high = c.y > 25.0f;
        // The target point moves to (600, 700) only for the high-ground case.
        parts[0].targets[0].point = VEK_Vec4(high ? 600.0f : 100.0f, 0.0f, high ? 700.0f : 200.0f, 15.0f);
        VEK_PhysicObject* hull = heli->hullBody;
        // The hull is taken away only for the call and put back right after.
        if (!c.heliAlive)
            heli->hullBody = nullptr;
        gFrameFactor = 1.0f;
        gIntroRepickTimer = 500.0f;
        gIntroSnapHeight = 0;
        AimMenuCamera();
        heli->hullBody = hull;
        EXPECT_NEAR(gIntroTarget[0], c.x, 1e-3f);
        EXPECT_NEAR(gIntroTarget[1], c.y, 1e-3f);
        EXPECT_NEAR(gIntroTarget[2], c.z, 1e-3f);
        // Placed at once: a vantage point on the 10-unit grid around the target.
        EXPECT_EQ(gIntroSnapHeight, 1);
        EXPECT_GE(gIntroRepickTimer, 300.0f);
        // The camera snaps to within 250 of the target on both x and z.
        EXPECT_LE(std::fabs(gCamera.x - c.x), 250.0f);
        EXPECT_LE(std::fabs(gCamera.z - c.z), 250.0f);
    }
    // Without a mission part the target stays; the camera still moves.
    gMission.parts = nullptr;
    gMission.partCount = 0;
    gIntroSnapHeight = 0;
    AimMenuCamera();
    EXPECT_NEAR(gIntroTarget[0], 600.0f, 1e-3f);
    EXPECT_EQ(gIntroSnapHeight, 1);
    gBuildingBodies[4].body = nullptr;
    gBuildingCount = savedCount;
}

// At its end the opening camera hands over with a fade from the copied frame
// and puts the camera at the mission's own start point, else the map's.
TEST_F(FlightCameras, TheOpeningCameraEndsAtTheStartPoint)
{
    // The start point is read as x, z and heading: index 0 is x, index 1 is z, index 2 is the
    // heading.
    gMapPlayerStart[0] = 10.0f;
    gMapPlayerStart[1] = 20.0f;
    gMapPlayerStart[2] = 30.0f;
    gMission.parts = nullptr;  // no voice to play
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        gMission.manualStart = manual;
        gMission.manualStartPos[0] = 100.0f;
        gMission.manualStartPos[1] = 200.0f;
        gMission.manualStartPos[2] = 90.0f;
        gIntroCamera = 1;
        gEscLatch = 0;
        gMission.messageTimer = 0.0f;
        gScreenFade = ScreenFade{};
        // Ending the intro starts fade state 2 at full level from texture 77, with no action. It
        // sets the message timer to 150 and latches Esc. The camera goes to the manual start
        // position when manualStart is set, otherwise to the map's start.
        EndOpeningCamera(77);
        EXPECT_EQ(gIntroCamera, 0);
        EXPECT_EQ(gScreenFade.state, 2);
        EXPECT_EQ(gScreenFade.level, 1.0f);
        EXPECT_EQ(gScreenFade.texture, 77u);
        EXPECT_EQ(gScreenFade.action, 0);
        EXPECT_EQ(gMission.messageTimer, 150.0f);
        EXPECT_EQ(gEscLatch, 1) << "the press that ended it opens no menu";
        EXPECT_EQ(gCamera.x, manual ? 100.0f : 10.0f);
        EXPECT_EQ(gCamera.z, manual ? 200.0f : 20.0f);
        EXPECT_EQ(gCamera.heading, manual ? 90.0f : 30.0f);
    }
    gMission.manualStart = 0;
}

}  // namespace
