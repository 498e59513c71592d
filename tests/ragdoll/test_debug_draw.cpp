// The physics debug drawers: geometry captured through GL feedback, the GL
// state they leave behind, the hull cache, and a small world's shapes and
// contacts drawn and read back as pixels.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gl_test_window.h"
#include "image_writers.h"
#include "vek_debug_draw.h"

namespace {

constexpr int kSize = 128;

// One captured vertex: window x, y and depth turned back into world units, then the four colour
// floats that GL_3D_COLOR feedback appends, seven floats per vertex in all.
struct Vert {
    btVector3 p;
    float rgba[4];
};
// One feedback record. A line holds its two ends, a polygon as many vertices as its count says,
// and a point-like token one vertex.
struct Prim {
    GLenum token;  // GL_LINE_TOKEN (resets too), GL_POLYGON_TOKEN, GL_POINT_TOKEN
    std::vector<Vert> v;
};

// One GL window serves the whole suite. Each test starts from a cleared frame, an 8-unit
// orthographic view and a white current colour.
class DebugDraw : public ::testing::Test {
protected:
    // The window, and so the GL context, is created once for all tests. State one test leaves
    // behind, such as line width, is seen by the next.
    static void SetUpTestSuite() { window_ = new vektest::GlTestWindow(kSize, kSize); }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        // If the window has no context, ASSERT in SetUp stops the test before any GL call is made.
        ASSERT_TRUE(window_->ok());
        Project(8);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Culling would drop back faces from feedback, and lighting or texturing would change the
        // colours the tests compare.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        // ExpectStateRestored(true) compares the current colour after a draw against this white.
        glColor4f(1, 1, 1, 1);
    }

    // Orthographic view of [-extent, extent] in x and y, looking down -z.
    void Project(float extent) {
        // The extent is kept so Capture and the pixel probes can map window coordinates back to
        // world units. Project(110) widens it for long lines.
        extent_ = extent;
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Depth spans twice the extent, so Capture recovers z as (1 - 2 * depth) * 2 * extent.
        // With extent 8, depth 0.5 gives z 0 and depth 0.25 gives z 8.
        glOrtho(-extent, extent, -extent, extent, -2 * extent, 2 * extent);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Everything draw() sends to GL, as primitives in world units.
    template <class F>
    std::vector<Prim> Capture(F draw) {
        // A line record takes 15 floats (a token and two 7-float vertices), so 1 << 20 floats hold
        // about 70000 segments. On overflow glRenderMode returns a negative count, which the
        // EXPECT_GE reports.
        std::vector<GLfloat> buf(1 << 20);
        glFeedbackBuffer((GLsizei)buf.size(), GL_3D_COLOR, buf.data());
        // In feedback mode nothing reaches the framebuffer. GL writes the transformed, clipped
        // vertices into buf, and switching back to GL_RENDER returns how many floats were written.
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint n = glRenderMode(GL_RENDER);
        std::vector<Prim> out;
        EXPECT_GE(n, 0) << "feedback buffer overflow";
        // Undoes the viewport mapping. With kSize 128 and extent 8, a window x of 96 gives (96 -
        // 64) / 64 * 8 = 4.
        auto vert = [&](GLint& i) {
            Vert v;
            const float half = kSize * 0.5f;
            v.p = btVector3((buf[i] - half) / half * extent_, (buf[i + 1] - half) / half * extent_,
                            (1 - 2 * buf[i + 2]) * 2 * extent_);
            for (int k = 0; k < 4; k++) v.rgba[k] = buf[i + 3 + k];
            i += 7;
            return v;
        };
        for (GLint i = 0; i < n;) {
            // Each record begins with its token, stored as a float.
            const GLenum token = (GLenum)buf[i++];
            Prim p;
            p.token = token;
            // A reset token only marks the first segment of a new strip or loop. Folding it into
            // GL_LINE_TOKEN lets tests count edges without caring how the lines were batched.
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                p.token = GL_LINE_TOKEN;
                p.v.push_back(vert(i));
                p.v.push_back(vert(i));
            } else if (token == GL_POLYGON_TOKEN) {
                // A polygon record gives its vertex count before the vertices. Triangles arrive
                // with a count of 3.
                const int count = (int)buf[i++];
                for (int k = 0; k < count; k++) p.v.push_back(vert(i));
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                       token == GL_COPY_PIXEL_TOKEN) {
                p.v.push_back(vert(i));
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                // A pass-through record carries one float and no geometry, so it is stepped over
                // without producing a Prim.
                i++;
                continue;
            } else {
                // An unknown token means the walk has lost its place in the buffer, so reading
                // stops instead of misreading the remaining floats.
                ADD_FAILURE() << "unknown feedback token " << token;
                break;
            }
            out.push_back(p);
        }
        return out;
    }

    // Checks that drawing leaves both polygon faces in GL_FILL. The colour check runs only when
    // white is true.
    static void ExpectStateRestored(bool white) {
        GLint mode[2];
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_FILL);
        EXPECT_EQ(mode[1], GL_FILL);
        if (white) {
            GLfloat c[4];
            glGetFloatv(GL_CURRENT_COLOR, c);
            EXPECT_FLOAT_EQ(c[0], 1.0f);
            EXPECT_FLOAT_EQ(c[1], 1.0f);
            EXPECT_FLOAT_EQ(c[2], 1.0f);
            EXPECT_FLOAT_EQ(c[3], 1.0f);
        }
    }

    // getOpenGLMatrix writes the transform column-major, as drawShape takes it. The ±1e18 bounds
    // span every shape these tests draw.
    void Draw(GL_ShapeDrawer& drawer, const btCollisionShape* shape, const btTransform& t, const btVector3& colour,
              int mode = 0) {
        btScalar m[16];
        t.getOpenGLMatrix(m);
        drawer.drawShape(m, shape, colour, mode, btVector3(-1e18f, -1e18f, -1e18f), btVector3(1e18f, 1e18f, 1e18f));
    }

    static vektest::GlTestWindow* window_;
    // Matches SetUp's Project(8) until a test calls Project itself.
    float extent_ = 8;
};

vektest::GlTestWindow* DebugDraw::window_ = nullptr;

// The frame as a PNG beside the test, top row first, for a person to look at.
void SaveSnapshot(const char* name) {
    // glReadPixels returns the bottom row first. The loop copies row y into row kSize - 1 - y, so
    // row 0 lands in row 127.
    std::vector<uint8_t> rgba(kSize * kSize * 4), flipped(rgba.size());
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < kSize; y++)
        std::copy(rgba.begin() + (size_t)y * kSize * 4, rgba.begin() + (size_t)(y + 1) * kSize * 4,
                  flipped.begin() + (size_t)(kSize - 1 - y) * kSize * 4);
    contentgen::WritePng(name, flipped.data(), kSize, kSize, false);
}

bool Near(const btVector3& a, const btVector3& b, float tol = 0.02f) { return (a - b).length() < tol; }

TEST_F(DebugDraw, BoxDrawsTwelveOutlinedTrianglesOnItsCorners) {
    GL_ShapeDrawer drawer;
    btBoxShape box(btVector3(1, 2, 3));
    // The margin is included in these half extents, so corners can be compared directly against 1,
    // 2 and 3.
    ASSERT_TRUE(Near(box.getHalfExtentsWithMargin(), btVector3(1, 2, 3), 1e-5f));
    const auto prims = Capture([&] { Draw(drawer, &box, btTransform::getIdentity(), btVector3(0, 1, 0)); });
    ExpectStateRestored(true);

    // Outlines: every triangle arrives as three edges (36 lines), in the colour given.
    ASSERT_EQ(prims.size(), 36u);
    for (const Prim& p : prims) {
        EXPECT_EQ(p.token, (GLenum)GL_LINE_TOKEN);
        for (const Vert& v : p.v) {
            // Every outline vertex is a box corner. z gets a looser tolerance because it is
            // rebuilt from depth, scaled by 4 * extent = 32 world units over the depth range.
            EXPECT_NEAR(std::fabs(v.p.x()), 1.0f, 0.02f);
            EXPECT_NEAR(std::fabs(v.p.y()), 2.0f, 0.02f);
            EXPECT_NEAR(std::fabs(v.p.z()), 3.0f, 0.05f);
            // Red 0 and green 1 are the colour passed in, (0, 1, 0).
            EXPECT_FLOAT_EQ(v.rgba[0], 0.0f);
            EXPECT_FLOAT_EQ(v.rgba[1], 1.0f);
        }
    }

    // The matrix places it: translated by (2, 1, 0) every corner moves with it.
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(2, 1, 0));
    const auto moved = Capture([&] { Draw(drawer, &box, t, btVector3(0, 1, 0)); });
    ASSERT_EQ(moved.size(), 36u);
    for (const Prim& p : moved)
        for (const Vert& v : p.v) EXPECT_NEAR(std::fabs(v.p.x() - 2), 1.0f, 0.02f);

    // Fast wireframe: one loop of eight corners and four edges, no triangles.
    const auto fast = Capture(
        [&] { Draw(drawer, &box, btTransform::getIdentity(), btVector3(0, 1, 0), btIDebugDraw::DBG_FastWireframe); });
    // Twelve segments here, against 36 when every triangle is outlined.
    EXPECT_EQ(fast.size(), 12u);
    // Only the polygon mode is checked after the fast wireframe.
    ExpectStateRestored(false);
}

TEST_F(DebugDraw, SphereBandsLieOnTheRadius) {
    GL_ShapeDrawer drawer;
    btSphereShape sphere(0.5f);
    const auto prims = Capture([&] { Draw(drawer, &sphere, btTransform::getIdentity(), btVector3(1, 0, 0)); });
    ExpectStateRestored(true);
    ASSERT_FALSE(prims.empty());
    // Starting the minimum at 1 and the maximum at -1 means the first vertex sets both. The checks
    // below then show the bands reach both poles.
    float zmin = 1, zmax = -1;
    for (const Prim& p : prims)
        for (const Vert& v : p.v) {
            EXPECT_NEAR(v.p.length(), 0.5f, 0.02f);
            zmin = std::min(zmin, (float)v.p.z());
            zmax = std::max(zmax, (float)v.p.z());
        }
    EXPECT_NEAR(zmin, -0.5f, 0.02f);
    EXPECT_NEAR(zmax, 0.5f, 0.02f);
}

TEST_F(DebugDraw, CompoundDrawsItsLastChildFirst) {
    GL_ShapeDrawer drawer;
    btBoxShape small(btVector3(0.5f, 0.5f, 0.5f));
    btCompoundShape compound;
    const float xs[3] = {-4, 0, 4};
    for (float x : xs) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(x, 0, 0));
        compound.addChildShape(t, &small);
    }
    const auto prims = Capture([&] { Draw(drawer, &compound, btTransform::getIdentity(), btVector3(1, 1, 0)); });
    // Each child is a box outlined as 36 lines, so three children give 108.
    ASSERT_EQ(prims.size(), 3 * 36u);
    for (int child = 0; child < 3; child++)
        for (size_t k = 0; k < 36; k++)
            for (const Vert& v : prims[child * 36 + k].v)
                ASSERT_NEAR(v.p.x(), xs[2 - child], 0.55f) << "child drawn in position " << child;
    ExpectStateRestored(true);
}

TEST_F(DebugDraw, ScaledAndMultiSphereShapesDrawTheirChildren) {
    GL_ShapeDrawer drawer;
    btBoxShape unit(btVector3(1, 1, 1));
    // Scaling the unit box by 2 puts its corners at ±2, which the loop below checks on y.
    btUniformScalingShape scaled(&unit, 2);
    const auto box = Capture([&] { Draw(drawer, &scaled, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    // Only the polygon mode is checked after the scaled shape.
    ExpectStateRestored(false);
    ASSERT_EQ(box.size(), 36u);
    for (const Prim& p : box)
        for (const Vert& v : p.v) EXPECT_NEAR(std::fabs(v.p.y()), 2.0f, 0.03f);

    const btVector3 centres[2] = {btVector3(-2, 0, 0), btVector3(2, 0, 0)};
    const btScalar radii[2] = {0.5f, 1.0f};
    btMultiSphereShape spheres(centres, radii, 2);
    const auto balls = Capture([&] { Draw(drawer, &spheres, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    ExpectStateRestored(true);
    ASSERT_FALSE(balls.empty());
    // The last sphere first, every vertex on one of the two.
    EXPECT_NEAR((balls.front().v[0].p - centres[1]).length(), 1.0f, 0.03f);
    for (const Prim& p : balls)
        for (const Vert& v : p.v) {
            // d0 and d1 are each vertex's offsets from the two sphere surfaces. It must lie on at
            // least one of them.
            const float d0 = (v.p - centres[0]).length() - 0.5f, d1 = (v.p - centres[1]).length() - 1.0f;
            EXPECT_LT(std::min(std::fabs(d0), std::fabs(d1)), 0.03f);
        }
}

// A shape of the custom convex type: here a ball, which has no box fields.
class CustomBall : public btSphereShape {
public:
    // Only the type tag changes; the geometry is still the sphere's. The drawer therefore takes
    // its custom-convex path for a shape that has no box half extents.
    explicit CustomBall(btScalar r) : btSphereShape(r) { m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE; }
};

TEST_F(DebugDraw, CustomConvexShapeDrawsItsBoundsAsASquare) {
    GL_ShapeDrawer drawer;
    CustomBall ball(1);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(1, 2, 0));
    // Placed at (1, 2, 0) with radius 1, so the square spans x 0..2 and y 1..3.
    const auto loop = Capture([&] { Draw(drawer, &ball, t, btVector3(1, 0, 0)); });
    ExpectStateRestored(true);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    // The drawer leaves the line width at 2. Resetting it keeps later tests in the shared window
    // at width 1.
    glLineWidth(1);
    // One closed loop of four white lines around the origin, as wide as the ball.
    ASSERT_EQ(loop.size(), 4u);
    for (const Prim& p : loop)
        for (const Vert& v : p.v) {
            EXPECT_NEAR(std::fabs(v.p.x() - 1), 1.0f, 0.03f);
            EXPECT_NEAR(std::fabs(v.p.y() - 2), 1.0f, 0.03f);
            EXPECT_FLOAT_EQ(v.rgba[1], 1.0f);
        }
}

TEST_F(DebugDraw, StaticPlaneDrawsTwoCrossingLinesThroughItsOrigin) {
    // The plane's lines are 200 units long. At ±8 they would be clipped, and clipped feedback
    // lines come back shorter.
    Project(110);
    GL_ShapeDrawer drawer;
    // Normal (0, 1, 0) with constant 2 is the plane y = 2, so the lines cross at (0, 2, 0).
    btStaticPlaneShape plane(btVector3(0, 1, 0), 2);
    const auto prims = Capture([&] { Draw(drawer, &plane, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    ASSERT_EQ(prims.size(), 2u);
    btVector3 dir[2];
    for (int i = 0; i < 2; i++) {
        const btVector3 a = prims[i].v[0].p, b = prims[i].v[1].p;
        EXPECT_NEAR((a - b).length(), 200.0f, 0.5f);
        EXPECT_TRUE(Near((a + b) * 0.5f, btVector3(0, 2, 0), 0.5f));
        dir[i] = (b - a).normalized();
        // Both lines lie in the horizontal plane, and the check after the loop shows they are
        // perpendicular.
        EXPECT_NEAR(dir[i].y(), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(dir[0].dot(dir[1]), 0.0f, 1e-3f);
    ExpectStateRestored(true);
}

TEST_F(DebugDraw, WireframeModeSkipsConvexShapesAndColoursMeshEdges) {
    GL_ShapeDrawer drawer;
    btBoxShape box(btVector3(1, 1, 1));
    // The box draws nothing at all in this mode.
    EXPECT_TRUE(Capture([&] {
                    Draw(drawer, &box, btTransform::getIdentity(), btVector3(1, 0, 1), btIDebugDraw::DBG_DrawWireframe);
                }).empty());

    btTriangleMesh mesh;
    mesh.addTriangle(btVector3(0, 0, 0), btVector3(2, 0, 0), btVector3(0, 2, 0));
    btBvhTriangleMeshShape tri(&mesh, true);
    const auto lines = Capture(
        [&] { Draw(drawer, &tri, btTransform::getIdentity(), btVector3(1, 0, 1), btIDebugDraw::DBG_DrawWireframe); });
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; i++) {
        // Edge i's second vertex is pure red, green or blue in order: channel i is 1 and the
        // others 0.
        for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(lines[i].v[1].rgba[k], i == k ? 1.0f : 0.0f) << "edge " << i;
    }
    ExpectStateRestored(true);

    // Without the mode the mesh draws both windings: two outlined triangles.
    const auto solid = Capture([&] { Draw(drawer, &tri, btTransform::getIdentity(), btVector3(1, 0, 1)); });
    // Two windings of one triangle, three edges each, make six lines.
    EXPECT_EQ(solid.size(), 6u);
    ExpectStateRestored(true);
}

TEST_F(DebugDraw, HullCacheIsBuiltOnceAndNamedByTheUserPointer) {
    GL_ShapeDrawer drawer;
    btConvexHullShape hull;
    const btVector3 pts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Passing false skips the bounds update for each point. recalcLocalAabb then updates them once
    // after all four are added.
    for (const btVector3& p : pts) hull.addPoint(p, false);
    hull.recalcLocalAabb();
    const auto first = Capture([&] { Draw(drawer, &hull, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    // The second draw must reuse the first draw's cache, which the count of 1 below checks.
    Capture([&] { Draw(drawer, &hull, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    EXPECT_EQ(drawer.cacheCount(), 1);
    ShapeHullCache* cache = drawer.getShapeCache(&hull);
    EXPECT_EQ(hull.getUserPointer(), cache);
    EXPECT_GE(cache->hull.numTriangles(), 4);
    EXPECT_FALSE(first.empty());
    // Every edge of a closed hull is shared by two triangles with opposite-facing halves.
    EXPECT_EQ(cache->edges.size(), cache->hull.numTriangles() * 3 / 2);

    // A shape whose user pointer belongs to someone else keeps it.
    btCapsuleShape capsule(0.5f, 1.0f);
    int owner = 7;
    capsule.setUserPointer(&owner);
    Capture([&] { Draw(drawer, &capsule, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    Capture([&] { Draw(drawer, &capsule, btTransform::getIdentity(), btVector3(1, 1, 1)); });
    EXPECT_EQ(capsule.getUserPointer(), &owner);
    // The capsule still gets one cache entry across its two draws, even though its user pointer is
    // left alone.
    EXPECT_EQ(drawer.cacheCount(), 2);
}

TEST_F(DebugDraw, ShadowSidesComeFromSilhouetteEdges) {
    GL_ShapeDrawer drawer;
    btBoxShape box(btVector3(1, 1, 1));
    btScalar m[16];
    btTransform::getIdentity().getOpenGLMatrix(m);
    // The offset points mostly downward and is tilted in x and z, so some box edges separate lit
    // faces from unlit ones.
    const btVector3 e(1, -5, 0.5f);
    const auto quads =
        Capture([&] { drawer.drawShapeShadow(m, e, &box, btVector3(-10, -10, -10), btVector3(10, 10, 10)); });
    // A box seen along e has a silhouette of six edges; each side quad joins
    // one of them to its copy pushed along e.
    // GL hands each quad back as two triangles.
    ASSERT_EQ(quads.size(), 12u);
    // A point is on the box surface when its largest absolute coordinate is within 0.1 of 1.
    auto onBox = [](const btVector3& v) {
        return v.absolute().maxAxis() >= 0 && v.absolute()[v.absolute().maxAxis()] < 1.1f &&
               v.absolute()[v.absolute().maxAxis()] > 0.9f;
    };
    int pushed = 0;
    for (const Prim& p : quads) {
        ASSERT_EQ(p.token, (GLenum)GL_POLYGON_TOKEN);
        for (const Vert& v : p.v) {
            // base marks a vertex on the box itself, far one on the copy shifted by e. Every
            // vertex must be on one or the other.
            const bool base = onBox(v.p), far = onBox(v.p - e);
            EXPECT_TRUE(base || far);
            pushed += far && !base;
        }
    }
    // Twelve triangles with three vertices each give 36.
    EXPECT_EQ(pushed, 18);  // half of the 36 corners lie on the pushed copy
    // Straight down the sides are parallel to e: no edge is a silhouette.
    const auto none = Capture(
        [&] { drawer.drawShapeShadow(m, btVector3(0, -5, 0), &box, btVector3(-10, -10, -10), btVector3(10, 10, 10)); });
    EXPECT_TRUE(none.empty());
}

TEST_F(DebugDraw, DebugDrawerBasics) {
    GLDebugDrawer d;
    // The debug mode starts at 0.
    EXPECT_EQ(d.getDebugMode(), 0);
    d.setDebugMode(btIDebugDraw::DBG_DrawContactPoints);
    EXPECT_EQ(d.getDebugMode(), (int)btIDebugDraw::DBG_DrawContactPoints);

    ImplicitSphere s(btVector3(0, 0, 0), 1);
    // Both values fit squared distance minus squared radius: 4 - 1 = 3 and 0 - 1 = -1.
    EXPECT_FLOAT_EQ(s.Eval(btVector3(2, 0, 0)), 3.0f);
    EXPECT_FLOAT_EQ(s.Eval(btVector3(0, 0, 0)), -1.0f);

    // Two-colour line keeps its colours per end; the contact point is a unit
    // line along the normal and leaves the colour white.
    const auto line =
        Capture([&] { d.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 0, 0), btVector3(0, 0, 1)); });
    ASSERT_EQ(line.size(), 1u);
    // The start keeps the first colour (red) and the end the second (blue).
    EXPECT_FLOAT_EQ(line[0].v[0].rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(line[0].v[1].rgba[2], 1.0f);
    const auto contact =
        Capture([&] { d.drawContactPoint(btVector3(1, 1, 0), btVector3(0, 2, 0), 0, 0, btVector3(1, 1, 0)); });
    ASSERT_EQ(contact.size(), 1u);
    // The far end is the point plus the normal as given: (1, 1, 0) + (0, 2, 0) = (1, 3, 0).
    EXPECT_TRUE(Near(contact[0].v[1].p, btVector3(1, 3, 0)));
    ExpectStateRestored(true);
    const auto tri = Capture(
        [&] { d.drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 1, 0), 0.5f); });
    ASSERT_EQ(tri.size(), 1u);
    // The 0.5 alpha passed in reaches the vertex colour.
    EXPECT_FLOAT_EQ(tri[0].v[0].rgba[3], 0.5f);
    ExpectStateRestored(true);
    const auto ball = Capture([&] { d.drawSphere(btVector3(1, 0, 0), 0.5f, btVector3(1, 1, 1)); });
    ASSERT_FALSE(ball.empty());
    for (const Prim& p : ball)
        for (const Vert& v : p.v) EXPECT_NEAR((v.p - btVector3(1, 0, 0)).length(), 0.5f, 0.02f);
    // The box of its own sets state only.
    EXPECT_TRUE(Capture([&] { d.drawBox(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(1, 0, 0), 1.0f); }).empty());
    ExpectStateRestored(true);
}

// A ball resting on a ground box, drawn the way the physics debug view draws
// it: outlines of every object, their bounding boxes through the world's
// debug drawer, then the world's contact points.
TEST_F(DebugDraw, WorldShapesAndContactsReadBackAsPixels) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -10, 0));

    btBoxShape groundShape(btVector3(6, 0.5f, 2));
    btTransform gt;
    gt.setIdentity();
    gt.setOrigin(btVector3(0, -4, 0));
    // Mass 0 with no motion state makes the ground static, so only the ball moves.
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
    ground.setWorldTransform(gt);
    world.addRigidBody(&ground);

    btSphereShape ballShape(1.5f);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1, inertia);
    btTransform bt;
    bt.setIdentity();
    bt.setOrigin(btVector3(0, 0, 0));
    btDefaultMotionState ms(bt);
    btRigidBody ball(btRigidBody::btRigidBodyConstructionInfo(1, &ms, &ballShape, inertia));
    world.addRigidBody(&ball);
    // With maxSubSteps 0, each call advances exactly 1/60 s. 120 calls give two simulated seconds
    // to fall and settle.
    for (int i = 0; i < 120; i++) world.stepSimulation(1.0f / 60, 0);
    // The ground's top is at -4 + 0.5 = -3.5, so a resting ball of radius 1.5 has its centre at
    // -2.
    ASSERT_NEAR(ball.getWorldTransform().getOrigin().y(), -2.0f, 0.1f) << "the ball rests on the ground";

    GL_ShapeDrawer drawer;
    // gDebugDrawer is a global shared with other tests. Its mode is set back to 0 below.
    world.setDebugDrawer(&gDebugDrawer);
    // Two-pixel lines, together with lit's 3x3 search, tolerate rounding in where a line falls.
    glLineWidth(2);
    auto toPixel = [&](float x, float y) {
        // Maps world units to pixels: x = 3 with extent 8 gives (3 / 8 + 1) * 64 = 88.
        return std::make_pair((int)((x / extent_ + 1) * kSize / 2), (int)((y / extent_ + 1) * kSize / 2));
    };
    // True if any pixel in the 3x3 block around the point has the given channel above 200.
    auto lit = [&](float x, float y, int channel) {
        const auto px = toPixel(x, y);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                const auto c = window_->ReadPixel(px.first + dx, px.second + dy);
                if (c[channel] > 200) return true;
            }
        return false;
    };
    // Checks a single pixel, with every channel below 30.
    auto dark = [&](float x, float y) {
        const auto px = toPixel(x, y);
        const auto c = window_->ReadPixel(px.first, px.second);
        return c[0] < 30 && c[1] < 30 && c[2] < 30;
    };

    const btVector3 groundColour(0, 1, 0), ballColour(1, 0, 0);
    for (int i = 0; i < world.getNumCollisionObjects(); i++) {
        btCollisionObject* o = world.getCollisionObjectArray()[i];
        Draw(drawer, o->getCollisionShape(), o->getWorldTransform(), o == &ground ? groundColour : ballColour);
    }
    // Outlines only: the ground's top edge and the ball's rim are lit, their insides stay dark.
    EXPECT_TRUE(lit(3, -3.5f, 1));
    // x = -5.9 lies just inside the ground's left end at -6.
    EXPECT_TRUE(lit(-5.9f, -4.0f, 1));
    EXPECT_TRUE(dark(4.5f, -4.0f));
    // The ball's top is at -2 + 1.5 = -0.5. The second probe at x 0.2 allows for the rim pixel
    // falling beside x 0.
    EXPECT_TRUE(lit(0, -0.5f, 0) || lit(0.2f, -0.5f, 0));
    // The ball's left rim at its centre height.
    EXPECT_TRUE(lit(-1.5f, -2.0f, 0));

    // Bounding boxes through the world's drawer (mode 0 still draws these): blue.
    btVector3 lo, hi;
    ground.getCollisionShape()->getAabb(ground.getWorldTransform(), lo, hi);
    // The bounds are grown by 0.5, so their blue top edge clears the green outline below it.
    world.getDebugDrawer()->drawAabb(lo - btVector3(0.5f, 0.5f, 0.5f), hi + btVector3(0.5f, 0.5f, 0.5f),
                                     btVector3(0, 0, 1));
    EXPECT_TRUE(lit(0, hi.y() + 0.5f, 2));

    SaveSnapshot("debug_draw_world.png");

    // Contacts: with mode 0 the world draws nothing; with contact points on,
    // a unit line along the normal at the touching point.
    glClear(GL_COLOR_BUFFER_BIT);
    gDebugDrawer.setDebugMode(0);
    world.debugDrawWorld();
    // y = -3 lies between the ground's top at -3.5 and the ball's centre, where only a contact
    // line could light pixels.
    EXPECT_TRUE(dark(0, -3.0f));
    gDebugDrawer.setDebugMode(btIDebugDraw::DBG_DrawContactPoints);
    world.debugDrawWorld();
    // Back to 0 for the next user of the global drawer. The physics utils test expects mode 0 from
    // it.
    gDebugDrawer.setDebugMode(0);
    EXPECT_TRUE(lit(0, -3.0f, 0) || lit(0, -4.0f, 0)) << "contact line below or above the touching point";
    SaveSnapshot("debug_draw_contacts.png");

    // The world was declared first and is destroyed last. Removing the bodies first means the
    // world no longer refers to them once they go out of scope.
    world.removeRigidBody(&ball);
    world.removeRigidBody(&ground);
}

}  // namespace
