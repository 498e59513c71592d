// The placement preview in a real window over a slope: three generated houses
// stand on the ground's normal in a row, the next placement boxed white, and
// a selected crate boxed red. With VEK_LOOK_DIR set the picture is written
// there as a PNG file for a person to look at.
#include <GL/glew.h>
#include <GL/glu.h>

#include "building_models.h"
#include "buildings.h"
#include "gl_test_window.h"
#include "look_scene.h"
#include "map_editor.h"
#include "object_placement.h"
#include "placed_buildings.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_texture_cache.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kSize = 384;
const float kSlope = 12.0f;  // degrees, rising towards +x

TEST(PlacementLook, HousesPreviewedOnASlopeAndASelectedCrateBoxedRed)
{
    const std::string run = vektest::RunDir();
    if (!vektest::ReadBytes(run + "/models/buildings/house_ochre.ms3d").size())
        GTEST_SKIP() << "no generated content in " << run;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(run.c_str()), 0);
    vektest::GlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.ok() && window.glewReady());
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_InitModelSettings(1);
    ASSERT_TRUE(VEK_LoadMs3dFile(&gBuildingModels[0], "models/buildings/house_ochre.ms3d", 0));
    ASSERT_TRUE(VEK_LoadMs3dFile(&gBuildingModels[1], "models/buildings/crate_big.ms3d", 0));
    VEK_LoadModelTextures(&gBuildingModels[0]);
    VEK_LoadModelTextures(&gBuildingModels[1]);
    gBuildingModelInfos[1].collisionShape = -1;

    // The slope: a wide box whose top face passes through the origin.
    ASSERT_TRUE(CreatePhysicsWorld());
    const float a = kSlope * 0.017453292f;
    const float n[3] = {-std::sin(a), std::cos(a), 0};
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[0] = std::cos(a), m.m[1] = std::sin(a);
    m.m[4] = n[0], m.m[5] = n[1];
    m.m[12] = -n[0], m.m[13] = -n[1];
    VEK_PhysicObject* ground = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(300, 1, 300)), 0, m);
    auto groundAt = [&](float x) { return x * std::tan(a); };

    // A crate resting on the slope, placed as building 0.
    gBuildingCount = 1;
    gBuildings[0].modelIndex = 1;
    VEK_Matrix crate = m;
    crate.m[12] = -9.0f, crate.m[13] = groundAt(-9.0f) - gBuildingModels[1].boundMin[1], crate.m[14] = 10.0f;
    memcpy(gBuildings[0].matrix, crate.m, 64);
    CreateBuildingBody(0, 0.0f);

    MapEditorState saved = gMapEditorState;
    MapEditorState& e = gMapEditorState;
    e.mode = 0;
    e.modelIndex = 0;
    e.selectedBuilding = -1;
    e.calcNormal = e.forceGround = 1;
    e.autoGround = 1;
    e.useYaw = e.useRoll = e.usePitch = 1;
    e.rotationX = e.rotationY = e.rotationZ = 0;
    e.arrayColumns = 2;
    e.arrayRows = 0;
    e.columnSpacing = 13.0f;
    e.spinYaw = e.spinRoll = e.spinPitch = 0;
    // The pick lies on the slope; the ground ray ends just under it.
    const float pick[4] = {0.0f, groundAt(0.0f) - 0.05f, 0.0f, 1.0f}, normal[4] = {n[0], n[1], n[2], 0};
    memcpy(gEditorPickPoint, pick, sizeof pick);
    memcpy(gEditorPickNormal, normal, sizeof normal);
    ResetObjectPlacement();

    vektest::LookCamera camera;
    camera.zNear = 1;
    camera.zFar = 300;
    camera.fovy = 55;
    const double eye[3] = {4, 22, 42}, target[3] = {8, 4, 0};
    memcpy(camera.eye, eye, sizeof eye);
    memcpy(camera.target, target, sizeof target);
    vektest::BeginLookScene(kSize, camera);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // The slope itself, grass green.
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.35f, 0.55f, 0.25f);
    glBegin(GL_QUADS);
    const float corners[4][2] = {{-80, 80}, {80, 80}, {80, -80}, {-80, -80}};
    for (const auto& c : corners)
        glVertex3f(c[0], groundAt(c[0]) - 0.02f, c[1]);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    // The crate as the world draws it.
    glPushMatrix();
    glMultMatrixf(crate.m);
    VEK_DrawModel(&gBuildingModels[1]);
    glPopMatrix();

    UpdateObjectPlacement();  // nothing selected: the houses and the white box
    e.selectedBuilding = 0;
    UpdateObjectPlacement();  // the crate selected: its red box

    const std::vector<uint8_t> rgba = vektest::ReadLookPicture(kSize);
    int red = 0, white = 0, ochre = 0;
    for (size_t k = 0; k < rgba.size(); k += 4) {
        const int r = rgba[k], g = rgba[k + 1], b = rgba[k + 2];
        if (r > 220 && g < 70 && b < 70)
            ++red;
        if (r > 235 && g > 235 && b > 235)
            ++white;
        if (r > 120 && g > 80 && b < g - 25 && r > g)
            ++ochre;
    }
    EXPECT_GT(red, 30) << "the selected crate's box";
    EXPECT_GT(white, 60) << "the next placement's box";
    EXPECT_GT(ochre, kSize * kSize / 50) << "the previewed houses";
    vektest::KeepLookPicture(rgba, kSize, "placement.png");

    gMapEditorState = saved;
    DestroyBuildingBodies();
    gBuildingCount = 0;
    delete ground;
    VEK_DestroyPhysicsWorld();
    VEK_ReleaseModel(&gBuildingModels[0], 0);
    VEK_ReleaseModel(&gBuildingModels[1], 0);
    VEK_InitModelSettings(0);
    VEK_DestroyTextureCache();
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
