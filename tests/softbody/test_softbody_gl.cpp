// The soft-body drawable's buffers and drawing, and mouse picking, in a real
// window: rays come from the GL matrices and viewport.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_window.h"
#include "image_writers.h"
#include "softbody_fixture.h"
#include "test_util.h"
#include "vek_glutil.h"
#include "vek_picking.h"
#include "vek_softbody.h"

using softtest::BuildCloth;
using softtest::EngineWorld;
using softtest::Translation;

namespace {

// Window, viewport and read-back size in pixels; the window is square, so the aspect ratio is 1.
const int kSize = 128;

vektest::GlTestWindow& Window() {
    // A function-local static: the window and its GL context are made on first use, shared by
    // every test and kept until the program ends.
    static vektest::GlTestWindow window(kSize, kSize);
    return window;
}

// Camera at (0, 2, eye) looking down -z at (0, 2, 0).
void Camera(double fov = 60, double eye = 10) {
    // The viewport and both matrices are set on every call, because picking builds its rays from
    // them; the near and far planes are 0.1 and 100.
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 2, eye, 0, 2, 0, 0, 1, 0);
}

// A quarter turn about x: the model's z becomes world y, so the flat cloth
// stands upright facing the camera, spanning x -2..2 and y 0..4 at z 0.
VEK_Matrix Upright() {
    VEK_Matrix m = Translation(-2, 0, 0);
    // Column 1 becomes (0,0,-1) and column 2 becomes (0,1,0), so model (x, 0, z) lands at (x - 2,
    // z, 0); for example, corner (4, 0, 4) goes to (2, 4, 0).
    m.m[5] = 0, m.m[6] = -1, m.m[9] = 1, m.m[10] = 0;
    return m;
}

// A cloth of n x n quads over 4 x 4 (BuildCloth), standing upright as a drawable.
void UprightCloth(VEK_SoftBodyDrawable* d, VEK_Ms3d_model* model, int n) {
    BuildCloth(model, n, 4);
    VEK_CreateSoftBodyDrawable(d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, model, 1, Upright(), false,
                               btVector3(1, 1, 1));
}

// Pins the nodes of the upright cloth's top edge, so that it hangs from it.
void HangByTopEdge(VEK_SoftBodyDrawable* d) {
    // Mass 0 makes Bullet hold a node still. For the four-quad cloths here the next row down sits
    // at y = 3, so only the top row passes.
    for (int i = 0; i < d->softBody->m_nodes.size(); i++)
        if (d->softBody->m_nodes[i].m_x.y() > 3.9f) d->softBody->setMass(i, 0);
}

// A buffered draw leaves its client arrays on and a buffer bound.
void EndBufferedDraw() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // If left on, the arrays and the binding would feed the next draw and the buffer reads that
    // follow.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Shapes of the bodies a test adds; the world's release deletes bodies and
// motion states, not shapes.
std::vector<std::unique_ptr<btCollisionShape>> gShapes;

btRigidBody* AddBox(const btVector3& half, const btVector3& at, float mass, int flags) {
    btBoxShape* shape = new btBoxShape(half);
    // The vector owns the shape; the body only points to it.
    gShapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    // A static body (mass 0) keeps zero inertia.
    if (mass) shape->calculateLocalInertia(mass, inertia);
    btTransform t;
    t.setIdentity();
    t.setOrigin(at);
    btRigidBody* body = new btRigidBody(mass, new btDefaultMotionState(t), shape, inertia);
    // The extra flags are OR'd in, keeping Bullet's own flags.
    body->setCollisionFlags(body->getCollisionFlags() | flags);
    VEK_PHYSICS_WORLD->addRigidBody(body);
    return body;
}

btVector3 RayStart(int x, int y) {
    // Depth 0 is the near plane, so this is where the cursor's ray starts.
    const VEK_Vec4 v = VEK_UnprojectScreenPoint(x, y, 0);
    return btVector3(v.x, v.y, v.z);
}

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> px((size_t)kSize * kSize * 4);
    // glReadPixels fills rows from the bottom up, the same origin gluProject uses, so window
    // coordinates index the frame directly.
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

int Lit(const std::vector<uint8_t>& px) {
    int n = 0;
    // Only colour counts; alpha is 1 everywhere after the clear.
    for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
    return n;
}

class SoftBodyGl : public ::testing::Test {
protected:
    void SetUp() override {
        // Asserting in SetUp stops the test before any GL call if the window or GLEW failed.
        ASSERT_TRUE(Window().ok());
        ASSERT_TRUE(Window().glewReady());
        Camera();
        // Picker state is global, so it is reset before each test; no world is passed here.
        VEK_ResetBodyPickers(nullptr);
    }
    void TearDown() override {
        // Reset again with the current world so that no hold carries into the next test.
        VEK_ResetBodyPickers(VEK_PHYSICS_WORLD);
        gShapes.clear();  // after each test's world is gone
    }
};

}  // namespace

TEST_F(SoftBodyGl, BuffersHoldCornersTwoOneZeroAndFollowTheNodes) {
    EngineWorld w;
    VEK_Ms3d_model model;
    VEK_SoftBodyDrawable d;
    UprightCloth(&d, &model, 2);
    VEK_CreateSoftBodyBuffers(&d, true);
    const uint32_t old[3] = {d.positionBuffer, d.normalBuffer, d.texCoordBuffer};
    // A second create replaces the buffers, and any old name not reused must have been deleted.
    VEK_CreateSoftBodyBuffers(&d, true);
    ASSERT_TRUE(d.buffersCreated);
    const uint32_t now[3] = {d.positionBuffer, d.normalBuffer, d.texCoordBuffer};
    for (uint32_t name : now) EXPECT_TRUE(glIsBuffer(name));
    for (uint32_t name : old)
        if (name != now[0] && name != now[1] && name != now[2]) EXPECT_FALSE(glIsBuffer(name));

    const int faces = d.softBody->m_faces.size();
    auto read = [](uint32_t buffer, int floats) {
        std::vector<float> out((size_t)floats);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, floats * sizeof(float), out.data());
        return out;
    };
    auto expectPositions = [&]() {
        // Nine floats per face: three corners of x, y and z.
        const std::vector<float> p = read(d.positionBuffer, faces * 9);
        for (int f = 0; f < faces; f++)
            for (int c = 0; c < 3; c++)
                for (int a = 0; a < 3; a++)
                    ASSERT_FLOAT_EQ(p[f * 9 + c * 3 + a], d.softBody->m_faces[f].m_n[2 - c]->m_x[a]);
    };
    expectPositions();
    // Six floats per face: two coordinates per corner, also in reverse order.
    const std::vector<float> uv = read(d.texCoordBuffer, faces * 6);
    for (int f = 0; f < faces; f++)
        for (int c = 0; c < 3; c++)
            for (int t = 0; t < 2; t++) EXPECT_FLOAT_EQ(uv[f * 6 + c * 2 + t], d.faceCoords[f].uv[2 - c][t]);

    // After a step the positions follow; the coordinates stay.
    w.Step(10);
    // The update rewrites positions from the stepped nodes and leaves the coordinates as they
    // were.
    VEK_UpdateSoftBodyBuffers(&d);
    expectPositions();
    EXPECT_EQ(read(d.texCoordBuffer, faces * 6), uv);

    // A cut adds faces: the next update makes the buffers at the new size.
    VEK_ImplicitSphere cut(d.softBody->m_nodes[4].m_x, 0.5f);
    VEK_RefineSoftBody(d.softBody, &cut, btScalar(0.0001), true);
    ASSERT_GT(d.softBody->m_faces.size(), faces);
    // The face count grew, so the update must reallocate; the byte sizes show the new count, faces
    // × 6 × 4 and faces × 9 × 4.
    VEK_UpdateSoftBodyBuffers(&d);
    GLint bytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, d.texCoordBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, (GLint)(d.softBody->m_faces.size() * 6 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, d.positionBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, (GLint)(d.softBody->m_faces.size() * 9 * sizeof(float)));
    const uint32_t now2[3] = {d.positionBuffer, d.normalBuffer, d.texCoordBuffer};

    // The release deletes all three names and zeroes them.
    VEK_ReleaseSoftBodyBuffers(&d);
    EXPECT_FALSE(d.buffersCreated);
    EXPECT_EQ(d.positionBuffer, 0u);
    for (uint32_t name : now2) EXPECT_FALSE(glIsBuffer(name));
    VEK_CreateSoftBodyBuffers(&d, false);  // no buffers: nothing made
    EXPECT_FALSE(d.buffersCreated);
    EXPECT_EQ(d.positionBuffer, 0u);
}

TEST_F(SoftBodyGl, DrawsTheSameFromBuffersAsImmediately) {
    EngineWorld w;
    VEK_Ms3d_model model;
    VEK_SoftBodyDrawable d;
    UprightCloth(&d, &model, 4);
    // Hang it by its top edge, cut a disc out and let the disc fall, so that
    // faces of the cut are drawn too.
    VEK_ImplicitSphere hole(btVector3(0.3f, 2.2f, 0), 0.6f);
    // The cut comes before the hanging, so the disc separates and falls while the rest hangs from
    // its pinned top row.
    VEK_RefineSoftBody(d.softBody, &hole, btScalar(0.0001), true);
    HangByTopEdge(&d);
    w.Step(40);
    // A checker texture shows the texture coordinates.
    std::vector<uint8_t> checker(8 * 8 * 4);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            uint8_t* p = &checker[(y * 8 + x) * 4];
            // Alternating texels with nearest filtering, so any difference in texture coordinates
            // between the two draws shows up as whole squares.
            const bool on = (x + y) & 1;
            p[0] = on ? 240 : 40, p[1] = on ? 180 : 60, p[2] = on ? 60 : 200, p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, checker.data());
    auto draw = [&]() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Lighting and culling are off: colour is flat, and the cloth is drawn whichever way it
        // faces.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glColor4f(1, 1, 1, 1);
        VEK_DrawSoftBody(&d);
        glFinish();
        return Frame();
    };
    // The first draw has no buffers and goes immediate; after CreateSoftBodyBuffers the same call
    // draws from the buffers.
    const std::vector<uint8_t> immediate = draw();
    VEK_CreateSoftBodyBuffers(&d, true);
    const std::vector<uint8_t> buffered = draw();
    EndBufferedDraw();
    EXPECT_GT(Lit(immediate), kSize * kSize / 10);
    // The frames are equal byte for byte, so both paths draw the same triangles with the same
    // coordinates.
    EXPECT_EQ(immediate, buffered);
    // The hole lets the background through at its centre.
    const btVector3 centre(0.3f, 2.2f, 0);
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    // Projects the hole's world centre to window coordinates; the depth wz is unused.
    gluProject(centre.x(), centre.y(), centre.z(), mv, pr, vp, &wx, &wy, &wz);
    // The coordinates are truncated to the pixel holding the centre; rows count from the bottom in
    // both gluProject and glReadPixels.
    const uint8_t* hole_px = &immediate[((int)wy * kSize + (int)wx) * 4];
    EXPECT_EQ(hole_px[0] | hole_px[1] | hole_px[2], 0);
    contentgen::WritePng("softbody_draw.png", immediate.data(), kSize, kSize, false);

    glDisable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT);
    // The wireframe is drawn with texturing off.
    VEK_DrawSoftBodyWireframe(&d);
    glFinish();
    const int lines = Lit(Frame());
    EXPECT_GT(lines, 0);
    // The edges light some pixels, but fewer than the filled cloth.
    EXPECT_LT(lines, Lit(immediate));
    glDeleteTextures(1, &texture);
}

TEST_F(SoftBodyGl, PickQueriesFollowTheirFilters) {
    EngineWorld w;
    // The camera looks down -z from (0, 2, 10), so the centre ray meets the box's front face at z
    // = 0.5 and then the wall's front at z = -4.5.
    btRigidBody* box = AddBox(btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 2, 0), 1, VEK_CF_GAME_OBJECT);
    btRigidBody* wall = AddBox(btVector3(10, 10, 0.5f), btVector3(0, 2, -5), 0, VEK_CF_GROUND);
    const int cx = kSize / 2, cy = kSize / 2;
    VEK_Vec4 point(9, 9, 9, 9), normal(9, 9, 9, 9);
    // With the fourth argument false, nothing is returned and the outputs keep their 9s.
    EXPECT_EQ(VEK_PickBody(VEK_PHYSICS_WORLD, cx, cy, false, &point, &normal), nullptr);
    EXPECT_EQ(point.x, 9);  // untouched
    EXPECT_EQ(VEK_PickBody(VEK_PHYSICS_WORLD, cx, cy, true, &point, &normal), box);
    EXPECT_NEAR(point.z, 0.5f, 0.05f);
    EXPECT_NEAR(normal.z, 1, 1e-4);
    // Both results come back as points with w = 1.
    EXPECT_EQ(point.w, 1);
    EXPECT_EQ(normal.w, 1);
    // Excluding the box's flag lets the ray pass on to the wall behind it.
    EXPECT_EQ(VEK_PickBodyExcluding(VEK_PHYSICS_WORLD, cx, cy, true, VEK_CF_GAME_OBJECT, &point, &normal), wall);
    EXPECT_NEAR(point.z, -4.5f, 0.05f);
    // Requiring a flag picks the nearest body that carries it.
    EXPECT_EQ(VEK_PickBodyRequired(VEK_PHYSICS_WORLD, cx, cy, true, VEK_CF_GROUND, &point, &normal), wall);
    EXPECT_EQ(VEK_PickBodyRequired(VEK_PHYSICS_WORLD, cx, cy, true, VEK_CF_GAME_OBJECT, &point, &normal), box);

    // A soft body in front: no rigid body, outputs left alone.
    VEK_Ms3d_model model;
    BuildCloth(&model, 2, 4);
    VEK_SoftBodyDrawable d;
    VEK_Matrix front = Upright();
    // m[14] is the translation's z; it moves the upright cloth to z = 3, between the eye and the
    // box.
    front.m[14] = 3;
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, front, false,
                               btVector3(1, 1, 1));
    point = VEK_Vec4(9, 9, 9, 9);
    // The cloth meets the ray first, so the pick returns no rigid body rather than the box behind.
    EXPECT_EQ(VEK_PickBody(VEK_PHYSICS_WORLD, cx, cy, true, &point, &normal), nullptr);
    EXPECT_EQ(point.x, 9);
}

TEST_F(SoftBodyGl, PickedBodyFollowsTheCursorRayAndIsLetGo) {
    EngineWorld w;
    // With no gravity, only the picker moves the box.
    VEK_PHYSICS_WORLD->setGravity(btVector3(0, 0, 0));
    struct Case {
        int before;  // activation state before the pick
        int after;   // after the release
    };
    // A sleeping body comes out active when let go; a body set never to sleep keeps that setting.
    const Case cases[] = {{ISLAND_SLEEPING, ACTIVE_TAG}, {DISABLE_DEACTIVATION, DISABLE_DEACTIVATION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        btRigidBody* box = AddBox(btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 2, 0), 1, 0);
        box->forceActivationState(c.before);
        const int cx = kSize / 2, cy = kSize / 2;
        VEK_Vec4 point, normal;
        // A press on a dynamic body holds it: deactivation is turned off and one point-to-point
        // constraint is added.
        EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 1, 100000, false, &point, &normal), box);
        EXPECT_EQ(box->getActivationState(), DISABLE_DEACTIVATION);
        ASSERT_EQ(box->getNumConstraintRefs(), 1);
        auto* held = static_cast<btPoint2PointConstraint*>(box->getConstraintRef(0));
        // The grab distance runs from the ray's start on the near plane to the hit point.
        const float distance = (btVector3(point.x, point.y, point.z) - RayStart(cx, cy)).length();
        // The cursor moves right: the anchor keeps its distance along the new ray.
        for (int frame = 0; frame < 60; frame++) {
            // The press stays down with the cursor 20 pixels right; each call moves the
            // constraint's pivot, and each step pulls the box after it.
            EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx + 20, cy, 1, 100000, false, &point, &normal), box);
            w.Step(1);
        }
        // The pivot lies along the new ray at the grab distance.
        EXPECT_NEAR((held->getPivotInB() - RayStart(cx + 20, cy)).length(), distance, 1e-3);
        const btVector3 at = box->getCenterOfMassPosition();
        EXPECT_GT(at.x(), 0.8f);  // 20 pixels at this depth are about 1.9 units
        EXPECT_NEAR(at.z(), 0, 0.3f);
        // Pressed 0 lets go: null is returned, the constraint leaves both the body and the world,
        // and the activation state becomes the case's after value.
        EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx + 20, cy, 0, 100000, false, &point, &normal), nullptr);
        EXPECT_EQ(box->getNumConstraintRefs(), 0);
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
        EXPECT_EQ(box->getActivationState(), c.after);
        VEK_PHYSICS_WORLD->removeRigidBody(box);
        // The body and its motion state are deleted here; its shape stays in gShapes until
        // TearDown.
        delete box->getMotionState();
        delete box;
    }
}

TEST_F(SoftBodyGl, StaticBodyIsReturnedButNotHeld) {
    EngineWorld w;
    btRigidBody* wall = AddBox(btVector3(10, 10, 0.5f), btVector3(0, 2, -5), 0, 0);
    const int cx = kSize / 2, cy = kSize / 2;
    VEK_Vec4 point, normal;
    // A mass-0 body is returned but gets no constraint, so nothing is held.
    EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 1, 100000, false, &point, &normal), wall);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
    EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 0, 100000, false, &point, &normal), wall);
    // The corner ray still meets the wall: 14.5 units out, a 60° view reaches about 8.4 units off
    // centre each way, which lands at about (-8.4, -6.4), inside the wall's x -10..10 and y
    // -8..12.
    EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, 0, 0, 0, 100000, false, &point, &normal), wall);
    // A press on nothing changes nothing.
    EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, 0, 0, 1, 100000, false, &point, &normal), wall);
}

TEST_F(SoftBodyGl, SoftBodyNodeIsDraggedWithinTheLimit) {
    EngineWorld w;
    VEK_PHYSICS_WORLD->setGravity(btVector3(0, 0, 0));
    // A 90° view at 30 units makes the window's half-width 30 units wide at the cloth, so each of
    // its 64 pixels covers about 0.47 units.
    Camera(90, 30);  // far enough that the window's edge lies over 10 units off the node
    VEK_Ms3d_model model;
    VEK_SoftBodyDrawable d;
    UprightCloth(&d, &model, 4);
    const int cx = kSize / 2, cy = kSize / 2;
    // The record picker names the node a press at the centre takes.
    VEK_PickResult r = VEK_UpdateBodyPickerRecord(VEK_PHYSICS_WORLD, cx, cy, 1);
    EXPECT_EQ(r.softBody, d.softBody);
    EXPECT_EQ(r.body, nullptr);
    ASSERT_NE(r.node, nullptr);
    // The node under the centre ray lies near the cloth's middle, (0, 2, 0).
    EXPECT_LT((r.node->m_x - btVector3(0, 2, 0)).length(), 1.5f);
    btSoftBody::Node* node = r.node;
    // Lets go, so the drag below starts from a fresh press.
    VEK_UpdateBodyPickerRecord(VEK_PHYSICS_WORLD, cx, cy, 0);

    VEK_Vec4 point, normal;
    // A soft-body node is dragged but not returned, so the result is null.
    EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 1, 1000, false, &point, &normal), nullptr);
    struct Move {
        int x;
        float least, most;  // bounds of the velocity change
    };
    // Two pixels pull a little; the window's edge pulls the capped 10 units
    // times strength x 0.0001.
    const Move moves[] = {{cx + 2, 0.01f, 0.2f}, {kSize - 1, 0.999f, 1.001f}, {0, 0.999f, 1.001f}};
    // Roughly, two pixels at 0.47 units each come to about 0.94 units, and times 1000 × 0.0001
    // that gives a change of about 0.09, inside 0.01..0.2.
    for (const Move& m : moves) {
        const btVector3 before = node->m_v;
        VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, m.x, cy, 1, 1000, false, &point, &normal);
        // No step runs between calls, so the change in the node's velocity is the picker's pull
        // alone.
        const btScalar change = (node->m_v - before).length();
        EXPECT_GE(change, m.least) << m.x;
        EXPECT_LE(change, m.most) << m.x;
    }
    // The release pulls once more, then lets go: later calls do nothing.
    const btVector3 before = node->m_v;
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, kSize - 1, cy, 0, 1000, false, &point, &normal);
    // The release call still pulls toward the cursor before letting go.
    EXPECT_NE(node->m_v, before);
    const btVector3 released = node->m_v;
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, 0, cy, 0, 1000, false, &point, &normal);
    // After the release, further calls leave the node alone.
    EXPECT_EQ(node->m_v, released);
    Camera();
}

TEST_F(SoftBodyGl, HeldObjectDestroyedWhileHeldIsLetGoSafely) {
    EngineWorld w;
    btBoxShape* shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    // The object owns its body; deleting it must also end the picker's hold.
    VEK_PhysicObject* object = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, shape, 1, Translation(0, 2, 0));
    const int cx = kSize / 2, cy = kSize / 2;
    VEK_Vec4 point, normal;
    ASSERT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 1, 100000, false, &point, &normal), object->body);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 1);
    delete object;  // takes the picker's constraint out of the world
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
    w.Step(2);
    // A drag after the deletion must not reach the deleted body; the steps around it run with no
    // constraint in the world.
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx + 5, cy, 1, 100000, false, &point, &normal);
    w.Step(2);
    // The release finds nothing held and returns null.
    EXPECT_EQ(VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 0, 100000, false, &point, &normal), nullptr);
}

TEST_F(SoftBodyGl, CuttingPickCutsOnRelease) {
    EngineWorld w;
    VEK_Ms3d_model model;
    VEK_SoftBodyDrawable d;
    UprightCloth(&d, &model, 4);
    const int faces = d.softBody->m_faces.size();
    const int cx = kSize / 2, cy = kSize / 2;
    VEK_Vec4 point, normal;
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 1, 1000, true, &point, &normal);
    EXPECT_EQ(d.softBody->m_faces.size(), faces);  // the press only records the hit
    // Node 12 is the centre of the 5 × 5 grid, at (0, 2, 0) under the cursor, so its velocity
    // shows whether it was dragged.
    const btVector3 still = d.softBody->m_nodes[12].m_v;
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, cx, cy, 0, 1000, true, &point, &normal);
    // The release makes the cut, and the drawable's per-face records grow to match the new face
    // count.
    EXPECT_GT(d.softBody->m_faces.size(), faces);
    EXPECT_EQ(d.faceCoords.size(), (size_t)d.softBody->m_faces.size());
    EXPECT_EQ(d.softBody->m_nodes[12].m_v, still);  // nothing was dragged
}

// A cut from the picker while the drawable draws from buffers: the next draw
// draws every face of the cut body, never more vertices than the buffers hold,
// and looks as the immediate draw does.
TEST_F(SoftBodyGl, DrawAfterACutStaysWithinItsBuffers) {
    EngineWorld w;
    VEK_Ms3d_model model;
    VEK_SoftBodyDrawable d;
    UprightCloth(&d, &model, 4);
    // The buffers exist before the cut, sized for the old face count.
    VEK_CreateSoftBodyBuffers(&d, true);
    const int faces = d.softBody->m_faces.size();
    VEK_Vec4 point, normal;
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, kSize / 2, kSize / 2, 1, 1000, true, &point, &normal);
    // A press and release with cutting on; the cut happens on the release.
    VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, kSize / 2, kSize / 2, 0, 1000, true, &point, &normal);
    ASSERT_GT(d.softBody->m_faces.size(), faces);
    // Hung by its top edge, the cut-out disc falls away and leaves a hole.
    HangByTopEdge(&d);
    w.Step(40);

    auto draw = [&](GLuint* triangles) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glColor4f(1, 1, 1, 1);
        GLuint query = 0;
        glGenQueries(1, &query);
        // GL_PRIMITIVES_GENERATED counts the triangles the draw emits, whether they come from
        // buffers or from immediate calls.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        VEK_DrawSoftBody(&d);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, triangles);
        glDeleteQueries(1, &query);
        EndBufferedDraw();
        glFinish();
        return Frame();
    };
    GLuint drawn = 0;
    const std::vector<uint8_t> buffered = draw(&drawn);
    ASSERT_TRUE(d.buffersCreated);
    // One triangle per face, so the draw covers the cut's new faces too.
    EXPECT_EQ(drawn, (GLuint)d.softBody->m_faces.size());
    // Floats per triangle: 9 for positions, 9 for normals and 6 for texture coordinates.
    const GLint floatsPerTriangle[3] = {9, 9, 6};
    const uint32_t names[3] = {d.positionBuffer, d.normalBuffer, d.texCoordBuffer};
    for (int b = 0; b < 3; b++) {
        GLint bytes = 0;
        glBindBuffer(GL_ARRAY_BUFFER, names[b]);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        // A buffer smaller than this would make the draw read past its end.
        EXPECT_GE(bytes, (GLint)(drawn * floatsPerTriangle[b] * sizeof(float))) << "buffer " << b;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Any GL error from the draw or the queries shows up here.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // Without buffers, the same draw goes immediate.
    VEK_ReleaseSoftBodyBuffers(&d);
    const std::vector<uint8_t> immediate = draw(&drawn);
    EXPECT_EQ(drawn, (GLuint)d.softBody->m_faces.size());
    EXPECT_GT(Lit(immediate), kSize * kSize / 10);
    EXPECT_EQ(buffered, immediate);
    // The centre pixel looks along the cut's ray at (0, 2, 0), where the hole now is.
    const uint8_t* hole = &buffered[((kSize / 2) * kSize + kSize / 2) * 4];
    EXPECT_EQ(hole[0] | hole[1] | hole[2], 0) << "the hole shows the background";
    contentgen::WritePng("softbody_cut_draw.png", buffered.data(), kSize, kSize, false);
}

namespace {
// Hook counters, kept global because the hooks are plain functions.
int gPreHooks = 0, gPostHooks = 0;
void CountPre(VEK_ModelGroup*) { gPreHooks++; }
void CountPost(VEK_ModelGroup*) { gPostHooks++; }
}  // namespace

TEST_F(SoftBodyGl, DrawCallsTheGroupHooksWhenTheyApply) {
    EngineWorld w;
    VEK_Ms3d_model model;
    BuildCloth(&model, 1, 4);
    VEK_SoftBodyDrawable d;
    VEK_SetPreDrawHook(CountPre);
    VEK_SetPostDrawHook(CountPost);
    // The always-call flag is global, so its value is saved here and put back at the end.
    const uint8_t always = VEK_GetAlwaysCallDrawHooks();
    VEK_SetAlwaysCallDrawHooks(1);
    VEK_DrawSoftBody(&d);  // no soft body yet: nothing at all
    EXPECT_EQ(gPreHooks + gPostHooks, 0);
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, Upright(), false,
                               btVector3(1, 1, 1));
    // With the flag on, one draw calls each hook once.
    VEK_DrawSoftBody(&d);
    EXPECT_EQ(gPreHooks, 1);
    EXPECT_EQ(gPostHooks, 1);
    VEK_SetAlwaysCallDrawHooks(0);
    // With the flag off, neither hook runs for this drawable.
    VEK_DrawSoftBody(&d);
    EXPECT_EQ(gPreHooks, 1);
    EXPECT_EQ(gPostHooks, 1);
    VEK_SetAlwaysCallDrawHooks(always);
    // The hooks are global; clearing them keeps later draws from counting.
    VEK_SetPreDrawHook(nullptr);
    VEK_SetPostDrawHook(nullptr);
}
