// The generated actor content through the model list's real reader and the
// actor loaders: every listed person and vehicle model and all 30 clips on
// the person's skeleton, the stretcher bearers' joint, the vehicles' lamps
// and the exit program; then the people and vehicles drawn in a row, each in
// its own clothes (the picture is kept as actors.png), and the stretcher
// bearer carrying a man.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "actor_draw.h"
#include "actor_record.h"
#include "flare_groups.h"
#include "gl_test_window.h"
#include "image_writers.h"
#include "model_lists.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

namespace {

const int kWidth = 1024, kHeight = 320;

TEST(ActorContent, ListedModelsClipsAndProgramsLoadAndDraw)
{
    const std::string run = vektest::RunDir();
    const std::string list = vektest::ReadText(run + "/data/model.txt");
    if (list.empty())
        GTEST_SKIP() << "no generated content in " << run;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(run.c_str()), 0);
    vektest::GlTestWindow window(kWidth, kHeight);
    ASSERT_TRUE(window.ok() && window.glewReady());
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_InitModelSettings(1);
    InstallActorListLoaders();
    // Only the actor lines: the rest of the list is the level's business.
    std::istringstream lines(list);
    std::string line;
    int actorLines = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("#s_actor", 0) != 0 && line.rfind("#s_animation", 0) != 0 && line.rfind("#s_program", 0) != 0)
            continue;
        ParseModelListLine(&line[0], (int32_t)line.size(), 0);
        ++actorLines;
    }
    EXPECT_EQ(actorLines, 19 + 30 + 1);

    const std::set<int> people = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18, 20, 21};
    for (int i = 0; i < ACTOR_MODEL_SLOTS; ++i) {
        const bool listed = people.count(i) || i == 23 || i == 24;
        EXPECT_EQ(VEK_GetModelGeometryState(&gActorModels[i]) != 0, listed) << gActorModelNames[i];
        if (people.count(i))
            EXPECT_EQ(VEK_FindJoint(&gActorModels[i], "eyes"), 7) << "the person's skeleton: " << gActorModelNames[i];
    }
    EXPECT_GE(VEK_FindJoint(&gActorModels[21], "wieloryb"), 0) << "the stretcher bearer's hold";
    EXPECT_LT(VEK_FindJoint(&gActorModels[20], "wieloryb"), 0);
    for (int v : {23, 24}) {
        int32_t pairs[FLARE_JOINT_CAPACITY][2], count = 0;
        gFlareGroups.count = 0;
        EXPECT_EQ(CollectFlareJoints(pairs, &count, &gActorModels[v], "#walker_flare_group%d_num%d"), 0);
        EXPECT_EQ(count, 5) << gActorModelNames[v];
        EXPECT_EQ(gFlareGroups.count, 6) << "a beacon in group 3, brake lamps in group 4, head lamps in group 5";
        bool brake = false;
        for (int32_t i = 0; i < count; ++i)
            brake |= pairs[i][1] == 4;
        EXPECT_TRUE(brake) << "the drive state dims the brake lamps of group 4";
    }
    gFlareGroups.count = 0;
    for (int a = 0; a < ACTOR_ANIMATION_SLOTS; ++a) {
        EXPECT_GT(VEK_GetTotalFrames(&gActorAnimations[a]), 0) << gActorAnimationNames[a];
        EXPECT_EQ(VEK_GetJointCount(&gActorAnimations[a]), 12) << gActorAnimationNames[a];
    }
    EXPECT_EQ(gListedActorPrograms[0].pointCount, 2) << "the exit program";
    EXPECT_EQ(gListedActorPrograms[0].loopPath, 0);

    // A row of the people walking, then the van and the tractor.
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.45f, 0.62f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, (double)kWidth / kHeight, 0.5, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float sun[4] = {-0.4f, 0.8f, 0.6f, 0}, ambient[4] = {0.5f, 0.5f, 0.5f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_FRONT);
    gluLookAt(0, 2.0, 19, 0, 1.2, 0, 0, 1, 0);
    static ProgramActor row[19];
    std::vector<int> slots(people.begin(), people.end());
    slots.push_back(23);
    slots.push_back(24);
    float x = -13.5f;
    for (size_t k = 0; k < slots.size(); ++k) {
        ProgramActor& a = row[k];
        InitActorRecord(&a);
        a.modelIndex = slots[k];
        SetProgramActorAnimation(&a, slots[k] < 22 ? 2 : -1);
        VEK_LoadModelTextures(&a.person.model);
        VEK_UpdateAnimation(&a.person.model, 1.0f);
        VEK_UpdateSkinnedVertices(&a.person.model);
        glPushMatrix();
        glTranslatef(x, 0, 0);
        glRotatef(slots[k] < 22 ? 20.0f : 60.0f, 0, 1, 0);
        VEK_DrawModel(&a.person.model);
        glPopMatrix();
        x += slots[k] < 22 ? 1.2f : 4.5f;
    }
    std::vector<uint8_t> rgba((size_t)kWidth * kHeight * 4), top(rgba.size());
    // Reads the frame (rows from the bottom) and keeps it top-down as a picture.
    auto keep = [&](const char* picture) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < kHeight; y++)
            std::memcpy(&top[(size_t)y * kWidth * 4], &rgba[(size_t)(kHeight - 1 - y) * kWidth * 4],
                        (size_t)kWidth * 4);
        for (size_t i = 3; i < top.size(); i += 4)
            top[i] = 255;
        contentgen::WritePng(std::string(old) + "/" + picture, top.data(), kWidth, kHeight, false);
    };
    keep("actors.png");
    ASSERT_EQ(chdir(old), 0);
    // The clothes: many colours away from the sky, coarsely bucketed.
    std::set<int> colours;
    for (size_t i = 0; i < top.size(); i += 4) {
        const int r = top[i], g = top[i + 1], b = top[i + 2];
        if (std::abs(r - 115) + std::abs(g - 158) + std::abs(b - 204) > 40)
            colours.insert(r / 48 * 100 + g / 48 * 10 + b / 48);
    }
    EXPECT_GE(colours.size(), 20u);

    // The stretcher bearers from the side, carrying a man through the actor
    // drawer: he lies at their hands' height between them (the picture is
    // kept as stretcher.png).
    ASSERT_EQ(chdir(run.c_str()), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(7, 1.4, 1.0, 0, 0.9, 1.0, 0, 1, 0);
    static ProgramActor bearer, carried;
    for (ProgramActor* a : {&bearer, &carried}) {
        InitActorRecord(a);
        a->modelIndex = a == &bearer ? 21 : 7;
        SetProgramActorAnimation(a, a == &bearer ? 29 : 8);
        VEK_LoadModelTextures(&a->person.model);
        VEK_UpdateAnimation(&a->person.model, 1.0f);
        VEK_UpdateSkinnedVertices(&a->person.model);
    }
    bearer.active = bearer.actionActive = bearer.person.visible = 1;
    bearer.person.lodIndex = -1;
    bearer.matrix = VEK_SetMatrixIdentity();
    bearer.carryJoint = VEK_FindJoint(&bearer.person.model, "wieloryb");
    bearer.carriedModel = &carried.person.model;
    DrawProgramActorModel(&bearer);
    keep("stretcher.png");
    ASSERT_EQ(chdir(old), 0);
    GLdouble model[16], projection[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, view);
    // Sky above the stretcher's middle, the man on it, the ground clear below,
    // the bearer's mate at the front end.
    const struct {
        float y, z;
        bool covered;
    } probes[] = {{1.6f, 1.2f, false}, {0.97f, 0.6f, true}, {0.97f, 1.2f, true}, {0.97f, 1.8f, true}, {0.4f, 1.2f, false},
                  {1.3f, 2.45f, true}};
    for (const auto& p : probes) {
        GLdouble wx, wy, wz;
        ASSERT_TRUE(gluProject(0, p.y, p.z, model, projection, view, &wx, &wy, &wz));
        const uint8_t* px = &rgba[((size_t)wy * kWidth + (size_t)wx) * 4];
        const bool sky = std::abs(px[0] - 115) + std::abs(px[1] - 158) + std::abs(px[2] - 204) <= 40;
        EXPECT_EQ(!sky, p.covered) << "at height " << p.y << ", " << p.z << " in front";
    }
    VEK_ReleaseModel(&bearer.person.model, 0);
    VEK_ReleaseModel(&carried.person.model, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    for (ProgramActor& a : row)
        VEK_ReleaseModel(&a.person.model, 0);
    for (VEK_Ms3d_model& m : gActorModels)
        VEK_ReleaseModel(&m, 0);
    for (VEK_Ms3d_model& m : gActorAnimations)
        VEK_ReleaseModel(&m, 0);
    gModelListLoaders = {};
    VEK_DestroyTextureCache();
    VEK_InitModelSettings(0);
}

}  // namespace
