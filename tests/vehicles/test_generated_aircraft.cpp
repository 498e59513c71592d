// The generated bush plane through the real loaders, in a real window (the
// models load their textures) and a physics world over flat ground: the
// add-on list names it, every key arrives, it stands on its wheels with the
// tail wheel on its hinge, lifts off at full throttle, and shows its red and
// white paint. With VEK_LOOK_DIR set the picture is kept there.
#include "active_vehicle.h"
#include "aircraft_camera.h"
#include "aircraft_def.h"
#include "aircraft_flight.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "loading_screen.h"
#include "look_scene.h"
#include "map_description.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vek_flight_model.h"
#include "vek_flight_params.h"
#include "vek_keys.h"
#include "vek_model_options.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

namespace fs = std::filesystem;

namespace {

// Width and height in pixels of both the test window and the picture read back, so the paint
// checks below need 256*256/100 = 655 red and 256*256/50 = 1310 white pixels.
const int kSize = 256;

class GeneratedAircraft : public phystest::WorldTest {
protected:
    // Generates the aircraft content once for the whole suite; each test then copies it into its
    // own run folder, so no test sees another's files.
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"aircraft"}));
    }
    static void TearDownTestSuite()
    {
        delete content_;
        content_ = nullptr;
    }
    // The texture cache and the copied models and data must be in place before LoadAddonList and
    // ReloadLevelAircraft, because loading the aircraft reads the add-on list and its textures
    // from the run folder.
    void SetUp() override
    {
        ASSERT_TRUE(window_.ok() && window_.glewReady());
        phystest::WorldTest::SetUp();
        ASSERT_TRUE(VEK_CreateTextureCache());
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
        fs::copy(content_->file("models"), run_.file("models"), fs::copy_options::recursive);
        fs::copy(content_->file("data"), run_.file("data"), fs::copy_options::recursive);
        ClearAddonState();
        LoadAddonList();
        gTerrain.Clear();
        gMapHeliStart[0] = gMapHeliStart[1] = gMapHeliStart[2] = 0.0f;
        ground_ = phystest::GroundBox(400, 1, 400, 0, 0, 0, 0);
        // Without enough friction the wheels would slide on the ground rather than roll.
        ground_->body->setFriction(8.0f);  // the grip of the level's ground
        gFrameFactor = 1.0f;
        gGameTimeMs = 1000;
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        // Clears every key so that none still held from an earlier test reaches UpdateAircraft.
        std::memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        gAircraftMode = 1;
        ReloadLevelAircraft();
    }
    void TearDown() override
    {
        // Releases the aircraft, then destroys and default-constructs the global in place, so the
        // next test's reload starts from a fresh Aircraft. This happens before the ground and the
        // world are torn down.
        ReleaseAircraft(&gAircraft);
        gAircraft.~Aircraft();
        new (&gAircraft) Aircraft();
        VEK_DestroyPhysicObject(ground_);
        delete ground_;
        FreeAddonList();
        std::memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        VEK_DestroyTextureCache();
        phystest::WorldTest::TearDown();
    }
    // One game frame: the aircraft's step, then the world in two halves.
    static void Frame()
    {
        UpdateAircraft(&gAircraft);
        VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
        VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
    }
    // The translation is in elements 12, 13 and 14, so [13] is the body's height wherever it is
    // used below.
    static VEK_Matrix BodyMatrix(btRigidBody* b)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, b);
        return m;
    }
    // How far the wheels' bodies are from their places on the main body, the farthest.
    static float WheelsOffHinges()
    {
        // Moves each bodied part's rest position by the main body's matrix and measures how far
        // the part's body is from that point. Parts without a body are skipped, and it returns 0
        // if there are none.
        float worst = 0.0f;
        const VEK_Matrix m = BodyMatrix(gAircraft.body->body);
        for (int i = 0; i < gAircraft.usedPartCount; ++i) {
            const AircraftPart& wheel = gAircraft.parts[i];
            if (!wheel.body)
                continue;
            const VEK_Vec4 local(wheel.position[0], wheel.position[1], wheel.position[2], 1.0f);
            const VEK_Vec4 at = VEK_TransformPoint(&m, &local);
            const VEK_Matrix w = BodyMatrix(wheel.body->body);
            worst = std::fmax(worst, std::sqrt((w[12] - at.x) * (w[12] - at.x) + (w[13] - at.y) * (w[13] - at.y) +
                                               (w[14] - at.z) * (w[14] - at.z)));
        }
        return worst;
    }

    static vektest::TempDir* content_;
    vektest::GlTestWindow window_{kSize, kSize};
    leveltest::RunFolder run_;
    VEK_PhysicObject* ground_ = nullptr;
};
vektest::TempDir* GeneratedAircraft::content_ = nullptr;

TEST_F(GeneratedAircraft, TheAddOnListNamesItAndEveryKeyArrives)
{
    // The generated content must add exactly one add-on folder.
    ASSERT_EQ(gAddonFolderCount, 1);
    EXPECT_EQ(gAddonFolders[0], "models/addons/bushplane/");
    const Aircraft& a = gAircraft;
    ASSERT_NE(a.body, nullptr);
    ASSERT_NE(a.name, nullptr);
    EXPECT_STREQ(a.name, "Bush plane");
    EXPECT_EQ(a.speedMax, 40.0f);
    EXPECT_EQ(a.maxHeightBegin, 900.0f);
    EXPECT_EQ(a.maxHeightEnd, 1400.0f);
    EXPECT_EQ(a.fuel, 100.0f);
    EXPECT_EQ(a.mass, 300.0f);
    EXPECT_EQ(a.shape, 9);
    // The ini mass of 300 must reach the rigid body as an inverse mass of 1/300.
    EXPECT_FLOAT_EQ(a.body->body->getInvMass(), 1.0f / 300.0f);
    EXPECT_EQ(a.partCount, 6);
    EXPECT_EQ(a.usedPartCount, 6);
    EXPECT_EQ(a.doorRadius, 1.6f);
    EXPECT_GE(a.doorJoints[0], 0);
    EXPECT_GE(a.doorJoints[1], 0);
    EXPECT_EQ(a.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED_RIGHT], 7200.0f);
    // Listed in the order of a.parts. Only the three wheels get their own hinged body and control
    // type 0.
    struct Part {
        const char* joint;
        int control, axis;
        bool jointed;
    } parts[6] = {{"#propeller", 1, 0, false}, {"#rudder", 2, 1, false},  {"#elevator", 3, 2, false},
                  {"#wheel0", 0, 2, true},     {"#wheel1", 0, 2, true},   {"#tailwheel", 0, 2, true}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(parts[i].joint);
        const AircraftPart& p = a.parts[i];
        EXPECT_GT(p.model.vertexCount, 0u);
        EXPECT_EQ(p.controlType, parts[i].control);
        EXPECT_EQ(p.pivotAxis, parts[i].axis);
        EXPECT_EQ(p.hinge != nullptr, parts[i].jointed);
        float at[3];
        // Each part's position must equal its joint's rest position exactly, because
        // WheelsOffHinges measures from there.
        ASSERT_TRUE(VEK_GetJointRestPosition(&a.model, VEK_FindJoint(&a.model, parts[i].joint), at));
        EXPECT_EQ(p.position[0], at[0]);
        EXPECT_EQ(p.position[1], at[1]);
        EXPECT_EQ(p.position[2], at[2]);
    }
    // The generated file is the fuzzer's seed.
    const std::string seeds = std::string(AIRCRAFT_SEED_DIR) + "/corpus_fuzz_aircraft_ini";
    fs::create_directories(seeds);
    fs::copy_file(run_.file("models/addons/bushplane/plane.ini"), seeds + "/plane.ini",
                  fs::copy_options::overwrite_existing);
}

TEST_F(GeneratedAircraft, ItStandsOnItsWheelsAndLiftsOffAtFullThrottle)
{
    ASSERT_NE(gAircraft.body, nullptr);
    btRigidBody* body = gAircraft.body->body;
    // 180 frames, or 3 s, to settle on the ground. Element [2] of the Euler angles is pitch and
    // [1] is bank, as the trace labels show.
    for (int i = 0; i < 180; ++i) {
        Frame();
        if (getenv("VEK_AIRCRAFT_TRACE") && i % 10 == 0) {
            const VEK_Matrix m = BodyMatrix(body);
            fprintf(stderr, "settle %d y %.2f pitch %.1f bank %.1f off %.3f wrecked %d\n", i, m[13],
                    gAircraftEuler[2], gAircraftEuler[1], WheelsOffHinges(), gAircraft.wrecked);
        }
    }
    ASSERT_EQ(gAircraft.wrecked, 0) << "settling on the ground is no crash";
    EXPECT_LT(WheelsOffHinges(), 0.05f);
    EXPECT_NEAR(gAircraftEuler[2], 7.0f, 2.0f) << "a tail-dragger, nose up";
    EXPECT_NEAR(gAircraftEuler[1], 0.0f, 1.0f);
    const float parked = BodyMatrix(body)[13];
    EXPECT_NEAR(parked, 0.75f, 0.3f);

    // The throttle key stays down for the whole run; TearDown clears it.
    SetAircraftEngine(&gAircraft, 1);
    VEK_KEY_DOWN[0x21] = 1;  // Page Up
    float rolling = 0.0f, worst = 0.0f;
    bool airborne = false;
    int frames = 0;
    // Stops after 900 frames (15 s) or once the body is 5 above its parked height.
    for (; frames < 900 && BodyMatrix(body)[13] < parked + 5.0f; ++frames) {
        Frame();
        worst = std::fmax(worst, WheelsOffHinges());
        // Airborne latches once the body is 0.5 above its parked height. From then on rolling
        // stops growing, so hinge stretch from bounces counts only toward worst.
        airborne = airborne || BodyMatrix(body)[13] > parked + 0.5f;
        if (!airborne)
            rolling = std::fmax(rolling, WheelsOffHinges());
        if (getenv("VEK_AIRCRAFT_TRACE") && frames % 20 == 0) {
            const VEK_Matrix m = BodyMatrix(body);
            const btVector3 v = VEK_GetBodyLinearVelocity(body);
            fprintf(stderr, "%d x %.1f y %.2f v %.1f %.1f thrust %.1f pitch %.1f bank %.1f ctl %.2f contact %d\n",
                    frames, m[12], m[13], v.x(), v.y(), gAircraft.thrust, gAircraftEuler[2], gAircraftEuler[1],
                    gAircraft.pitchControl, gAircraftPartContact);
        }
    }
    EXPECT_EQ(gAircraft.wrecked, 0);
    EXPECT_GT(BodyMatrix(body)[13], parked + 5.0f) << "after " << frames << " frames";
    EXPECT_LT(rolling, 0.05f) << "the wheels roll on their hinges";
    EXPECT_LT(worst, 0.5f) << "a bounce stretches the hinges but does not tear them";
    // A positive propeller angle after the run shows the engine drove the propeller.
    EXPECT_GT(gAircraft.parts[0].rotation[0], 0.0f) << "the propeller turns";
}

TEST_F(GeneratedAircraft, ItShowsItsRedAndWhitePaint)
{
    // The model settings are switched on for drawing and switched back off at the end.
    VEK_InitModelSettings(1);
    vektest::LookCamera camera;
    const double eye[3] = {-7.0, 4.0, 9.0}, target[3] = {-0.5, 0.3, 0};
    std::memcpy(camera.eye, eye, sizeof eye);
    std::memcpy(camera.target, target, sizeof target);
    camera.fovy = 60;
    vektest::BeginLookScene(kSize, camera);
    // Drawn from the identity, not from the physics pose, so the camera framing does not depend on
    // where the aircraft stands.
    VEK_Matrix m = VEK_SetMatrixIdentity();
    // Index -1 draws the main model; 0 and up draw each part.
    for (int i = -1; i < gAircraft.usedPartCount; ++i) {
        VEK_Ms3d_model* model = i < 0 ? &gAircraft.model : &gAircraft.parts[i].model;
        const VEK_Matrix at = i < 0 ? m : AircraftPartMatrix(m, gAircraft.parts[i]);
        glPushMatrix();
        // A part with its own body is drawn at its rest position translated from the root. Other
        // parts use AircraftPartMatrix, which includes their control movement.
        glMultMatrixf(i < 0 || !gAircraft.parts[i].body ? at.m : m.m);
        if (i >= 0 && gAircraft.parts[i].body) {
            const VEK_Vec4 p(gAircraft.parts[i].position[0], gAircraft.parts[i].position[1],
                             gAircraft.parts[i].position[2], 1.0f);
            glTranslatef(p.x, p.y, p.z);
        }
        VEK_DrawModel(model);
        glPopMatrix();
    }
    const std::vector<uint8_t> rgba = vektest::ReadLookPicture(kSize);
    int red = 0, white = 0;
    // Four bytes per pixel. As examples, (200, 80, 60) counts as red, and (200, 195, 190) counts
    // as white. (220, 190, 100) counts as neither, because its blue is too low for white and its
    // green too high for red.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (r > 90 && r > 2 * g && r > 2 * b)
            ++red;
        if (r > 170 && g > 170 && b > 160 && std::abs(r - g) < 20)
            ++white;
    }
    // Both counts are shares of the whole picture, so a small or badly framed model fails here.
    EXPECT_GT(red, kSize * kSize / 100);
    EXPECT_GT(white, kSize * kSize / 50);
    vektest::KeepLookPicture(rgba, kSize, "aircraft.png");
    VEK_InitModelSettings(0);
}

}  // namespace
