// The developer views: the details line, the picked terrain cell, the tree
// grid's cells, the physics view's body filter and the bounding boxes drawn
// through the debug drawer's drawAabb.
#include "developer_views.h"
#include "gl_test_window.h"
#include "post_processing.h"
#include "settings.h"
#include "terrain_grid.h"
#include "vek_debug_draw.h"
#include "vek_grid.h"
#include "vek_physic_object.h"
#include "vek_physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DeveloperOverlay, DetailsLineGrowsWithTheOptionsOn)
{
    // These are process-wide settings; their values are saved here and put back after the loop, so
    // other tests see them unchanged.
    const int32_t graphics = gGraphicsLevel, shadow = gShadowLevel, range = gDrawRange;
    const uint8_t blur = gMotionBlur, dof = gDepthOfField, aniso = gAnisotropicFiltering, bloom = gBloom,
                  ssao = gSsaoEnabled;
    // Levels 0, 1 and 2 print LOW, MEDIUM and HIGH, and ranges 100, 200 and 300 print the same
    // words. Shadow level 0 prints SHA-HIGH, as level 2 does. Options that are on appear in the
    // order MOTIONBLUR DOF ANISO BLOOM SSAO, just before DRAWRANGE.
    struct Case {
        int32_t graphics, shadow, range;
        uint8_t on;
        const char* line;
    } cases[] = {
        {0, 1, 100, 0, "DETAILS: GFX-LOW SHA-MEDIUM DRAWRANGE:LOW"},
        {1, 2, 200, 0, "DETAILS: GFX-MEDIUM SHA-HIGH DRAWRANGE:MEDIUM"},
        {2, 0, 300, 1, "DETAILS: GFX-HIGH SHA-HIGH MOTIONBLUR DOF ANISO BLOOM SSAO DRAWRANGE:HIGH"},
    };
    for (const Case& c : cases) {
        gGraphicsLevel = c.graphics;
        gShadowLevel = c.shadow;
        gDrawRange = c.range;
        // One value switches all five options, so each case has either none or all of them in its
        // line.
        gMotionBlur = gDepthOfField = gAnisotropicFiltering = gBloom = gSsaoEnabled = c.on;
        EXPECT_EQ(DetailsLine(), c.line);
    }
    gGraphicsLevel = graphics;
    gShadowLevel = shadow;
    gDrawRange = range;
    gMotionBlur = blur;
    gDepthOfField = dof;
    gAnisotropicFiltering = aniso;
    gBloom = bloom;
    gSsaoEnabled = ssao;
}

TEST(DeveloperOverlay, PickedCellIsMinusOneOutsideTheGrid)
{
    // 100 units across 10 columns gives 10 units per cell. For example x 55.9 becomes 5.59, which
    // truncates to column 5.
    ASSERT_TRUE(gTerrain.Create(100.0f, 100.0f, 10, 10));  // cells of 10
    struct Case {
        float x, z;
        int32_t column, row;
    } cases[] = {
        {55.9f, 35.0f, 5, 3}, {-5.0f, 5.0f, 0, 0},  // -5 truncates to column 0
        {-15.0f, 5.0f, -1, 0},                      // -1 itself is shown
        {-25.0f, 5.0f, -1, -1}, {85.0f, 5.0f, 8, 0},
        {95.0f, 5.0f, -1, -1},                      // not below columns - 1
        {5.0f, 91.0f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        // Starting from 7 proves that the call writes both outputs, including the -1 results.
        int32_t column = 7, row = 7;
        PickedTerrainCell(c.x, c.z, &column, &row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
    // With no grid, both outputs are -1 whatever the position.
    gTerrain.Clear();
    int32_t column = 7, row = 7;
    PickedTerrainCell(5.0f, 5.0f, &column, &row);  // no grid
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

// Line segments drawn by fn, counted through GL's feedback mode in a view
// that clips nothing.
struct Segment {
    // The two endpoints of one line entry, in feedback window coordinates.
    float x0, y0, z0, x1, y1, z1;
};
// fn runs in feedback mode, and its primitives are turned into segments. The function replaces
// both the projection and the modelview matrix: the orthographic view of plus or minus 1000 on
// every axis keeps the test geometry from being clipped.
template <typename Fn>
std::vector<Segment> Feedback(Fn fn)
{
    std::vector<GLfloat> buffer(1 << 16);
    // GL_3D feedback stores each vertex as three floats (x, y, z), and the buffer holds up to
    // 65536 floats.
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D, buffer.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRenderMode(GL_FEEDBACK);
    fn();
    // Leaving feedback mode returns the number of floats written; a negative count on overflow
    // skips the loop, which then yields no segments.
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<Segment> out;
    for (GLint i = 0; i < n;) {
        const GLfloat token = buffer[i++];
        // A line token or a line-reset token is followed by two vertices, which makes six floats.
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            out.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3], buffer[i + 4], buffer[i + 5]});
            i += 6;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            // A point or pixel token is followed by one vertex of three floats.
            i += 3;
        } else if (token == GL_POLYGON_TOKEN) {
            const int count = (int)buffer[i++];
            // A polygon token is followed by its vertex count and then three floats for each
            // vertex.
            i += 3 * count;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            // An unknown token leaves the stride unknown, so parsing stops here.
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    return out;
}

struct DeveloperGl : ::testing::Test {
    vektest::GlTestWindow window{64, 64, 0};
    // Every test needs a current GL context with GLEW loaded; the window is made again for each
    // test.
    void SetUp() override { ASSERT_TRUE(window.ok() && window.glewReady()); }
};

TEST_F(DeveloperGl, GridCellsOutlineEveryCellAndCrossTheEmptyOnes)
{
    VEK_Grid grid;
    VEK_InitGrid(&grid, 0.0f, 0.0f, 20.0f, 20.0f, 10.0f, 10.0f);  // 3 x 3 cells
    VEK_GridItem item;
    // Giving cell (1, 2) an item, linked both ways, makes it the one cell that is not empty.
    VEK_GridCell* full = VEK_GetGridCellUnchecked(&grid, 1, 2);
    full->first = &item;
    item.cell = full;
    // A range of 100 around (15, 15) reaches all nine cells.
    const std::vector<Segment> lines = Feedback([&] { DrawGridCells(&grid, 15.0f, 15.0f, 100.0f); });
    // Nine outlines of four sides, and an X over each of the eight empty cells.
    EXPECT_EQ(lines.size(), 9u * 4u + 8u * 2u);
    // Emptying the cell again is needed for the next expectation, where the cell drawn must get
    // its X. It also means the grid no longer refers to the stack item when it is freed.
    full->first = nullptr;
    // A range that holds one cell draws just it.
    const std::vector<Segment> one = Feedback([&] { DrawGridCells(&grid, 15.0f, 15.0f, 0.0f); });
    EXPECT_EQ(one.size(), 4u + 2u);
    VEK_FreeGrid(&grid);
}

TEST_F(DeveloperGl, DrawAabbDrawsTheTwelveEdgesOfTheBox)
{
    const std::vector<Segment> lines =
        Feedback([] { gDebugDrawer.drawAabb(btVector3(-10, -20, -30), btVector3(10, 20, 30), btVector3(1, 0, 0)); });
    ASSERT_EQ(lines.size(), 12u);
    // Every edge runs along one axis, between the box's corners.
    for (const Segment& s : lines) {
        // Counts the coordinates that differ between the two ends of a segment.
        const int changed = (s.x0 != s.x1) + (s.y0 != s.y1) + (s.z0 != s.z1);
        EXPECT_EQ(changed, 1);
    }
}

// Records which shapes the physics view hands to the shape drawer.
struct CountingShapeDrawer : GL_ShapeDrawer {
    std::vector<const btCollisionShape*> shapes;
    void drawShape(const btScalar*, const btCollisionShape* shape, const btVector3&, int, const btVector3&,
                   const btVector3&) override
    {
        shapes.push_back(shape);
    }
};

TEST_F(DeveloperGl, PhysicsViewFiltersShapesByBodyKindAndBoxesEveryRigidBody)
{
    ASSERT_TRUE(CreatePhysicsWorld());
    // The world's own drawer is saved and put back before the world is destroyed.
    GL_ShapeDrawer* worldDrawer = gShapeDrawer;
    CountingShapeDrawer counting;
    gShapeDrawer = &counting;

    VEK_Matrix at = VEK_SetMatrixIdentity();
    auto* object = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 0.0f, at);
    // A body of no kind and a ghost object beside it.
    btSphereShape sphere(2.0f);
    // A mass of 0 with no motion state; x 50 lies inside the feedback view.
    btRigidBody plain(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &sphere));
    plain.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(50, 0, 0)));
    VEK_PHYSICS_WORLD->addRigidBody(&plain);
    // The ghost object's shape appears in no case, and it gets no box, so the view passes over
    // collision objects that are not rigid bodies.
    btGhostObject ghost;
    btSphereShape ghostShape(1.0f);
    ghost.setCollisionShape(&ghostShape);
    VEK_PHYSICS_WORLD->addCollisionObject(&ghost);

    struct Case {
        uint8_t a, b, boxes;
        std::vector<const btCollisionShape*> shapes;
        size_t lines;
    } cases[] = {
        {1, 0, 1, {object->shape}, 24},  // F1 and F3: the physic object's shape; both boxes
        {0, 1, 0, {&sphere}, 0},         // F2: only the other body's shape
        {1, 1, 0, {object->shape, &sphere}, 0},
        {0, 0, 1, {}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.a << (int)c.b << (int)c.boxes);
        counting.shapes.clear();
        const std::vector<Segment> lines = Feedback([&] { DrawPhysicsDebug(0, c.a, c.b, c.boxes); });
        EXPECT_EQ(counting.shapes, c.shapes);
        EXPECT_EQ(lines.size(), c.lines);
    }

    // Both bodies are removed in the reverse order of adding, before the object is deleted and the
    // world destroyed.
    VEK_PHYSICS_WORLD->removeCollisionObject(&ghost);
    VEK_PHYSICS_WORLD->removeRigidBody(&plain);
    delete object;
    gShapeDrawer = worldDrawer;
    VEK_DestroyPhysicsWorld();
}

}  // namespace
