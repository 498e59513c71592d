/*
 * Draws the developer and map-editor views and handles the editor's picking. RunDeveloperViews
 * draws the 3D debug layers while editor mode is on: physics shapes and boxes switched by key
 * presses, terrain points, the tree grid and markers. DrawDeveloperOverlay draws the 2D layer:
 * frame-rate graph, profiler, state lines and the editor legend. UpdateEditorPicking casts a pick
 * ray into the physics world, stores the hit point, switches cell fire and selects objects. Other
 * subsystems are reached only through the function pointers in gDeveloperViewSeams, each checked
 * before use, so a missing entry reads as 0, off or "none".
 */
#include "developer_views.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "buildings.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "frame_rate.h"
#include "frame_view.h"
#include "map_editor.h"
#include "map_editor_keys.h"
#include "post_processing.h"
#include "profiler.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "seam_call.h"
#include "settings.h"
#include "terrain_draw.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vehicle_instance.h"
#include "active_vehicle.h"
#include "vek_debug_draw.h"
#include "vek_grid.h"
#include "vek_keys.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_picking.h"
#include "water_particles.h"
#include "weather_state.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <string>

// These three flags are flipped by key presses in RunDeveloperViews and chosen per body kind in
// DrawPhysicsDebug.
uint8_t gPhysicsViewShapesA = 0;
uint8_t gPhysicsViewShapesB = 0;
uint8_t gPhysicsViewBoxes = 0;
// Every seam starts null until another part of the program fills it in.
DeveloperViewSeams gDeveloperViewSeams = {};

namespace {

// A missing count function counts as 0, which makes an editor limit such as Count(...) - 1 read as
// -1.
int32_t Count(int32_t (*f)()) { return f ? f() : 0; }

// One latch per key passed to EditorKeyPress, so that holding a key flips its view only once.
uint8_t sF1Latch, sF2Latch, sF3Latch, sFireLatch;

void Text(float x, float y, const std::string& text)
{
    // Positions are fractions of the screen. On a 1920 x 1080 screen, x 0.7 and y 0.5 become pixel
    // (1344, 540).
    PrintText((int32_t)(x * gScreenWidth), (int32_t)(y * gScreenHeight), text.c_str(), 0, 0.3f);
}

template <typename... A>
std::string Format(const char* format, A... a)
{
    // Lines longer than 255 characters are cut.
    char line[256];
    snprintf(line, sizeof line, format, a...);
    return line;
}

void FrameRateGraph()
{
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    // The vertex buffer is unbound so that the immediate-mode line strip reads no buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Pass 0 draws the curve in black one pixel lower, as a shadow; pass 1 draws it again with the
    // gradient.
    for (int pass = 0; pass < 2; ++pass) {
        glBindTexture(GL_TEXTURE_2D, StartTextureByPath(pass == 0 ? "gfx/black.png" : "gfx/gradient.png"));
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < FPS_HISTORY_SIZE; ++i) {
            const float v = gFpsHistory[i];
            // The texture row follows the frame rate, held to 0.05 to 0.95. 30 fps gives 0.48, and
            // 60 fps gives 0.96, which is held at 0.95.
            float c = 0.016f * v;
            c = c < 0.05f ? 0.05f : (c > 0.95f ? 0.95f : c);
            glTexCoord2f(0.03333f * (float)i, 1.0f - c);
            // Each older sample lies 0.0025 of the width further left of 0.8 w. Height rises 0.001
            // h per fps: on 1080 lines, 60 fps is 594 + 64.8 = 658.8.
            glVertex2f(0.8f * w - 0.0025f * ((float)i * w), 0.55f * h + 0.001f * h * v - (pass == 0 ? 1.0f : 0.0f));
        }
        glEnd();
    }
}

void HeliPosition(float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    // In aircraft mode the seam's position is used when it answers. Otherwise the active
    // helicopter's hull body is used, and failing both the position is (0, 0, 0).
    if (gAircraftMode && gDeveloperViewSeams.aircraftPosition && gDeveloperViewSeams.aircraftPosition(out))
        return;
    if (gActiveHeli && gActiveHeli->hullBody) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gActiveHeli->hullBody->body);
        out[0] = m.m[12];
        out[1] = m.m[13];
        out[2] = m.m[14];
    }
}

void StateTexts()
{
    const float w = (float)gScreenWidth;
    int32_t tune[3] = {0, 0, 0};
    // Without the seam, the BLE line shows three zeros.
    if (gDeveloperViewSeams.devTuneValues)
        gDeveloperViewSeams.devTuneValues(tune);
    float heli[3];
    HeliPosition(heli);
    const float physics = gDeveloperViewSeams.physicsStepSeconds ? gDeveloperViewSeams.physicsStepSeconds() : 0.0f;
    Text(0.7f, 0.50f, Format("FPS: %.1f   %.2f  %.2f, %d", gFpsAverage, 1.0f - gDarkness,
                             1.0f - gDarkness + 1.4f - 0.3f * gCloudiness, Count(gDeveloperViewSeams.buildingsDrawn)));
    Text(0.7f, 0.48f, Format("CAMPOS: X:%.1f  Y:%.1f  Z:%.1f", gCamera.x, gCamera.y, gCamera.z));
    Text(0.7f, 0.46f, Format("CAMANGL: X:%.1f  Y:%.1f  Z:%.1f", gCamera.heading, gCamera.pitch, gCamera.roll));
    Text(0.7f, 0.44f, Format("LAND HEIGHT: %.1f", GetTerrainHeight(gCamera.x, gCamera.z)));
    Text(0.7f, 0.42f, Format("HELIPOS: X:%.1f  Y:%.1f  Z:%.1f", heli[0], heli[1], heli[2]));
    Text(0.7f, 0.40f, Format("BLE: %d  %d  %d", tune[0], tune[1], tune[2]));
    Text(0.7f, 0.38f, Format("TREES: %d %.3f", (int32_t)gTrees.size(), gStartPoint[0]));
    Text(0.7f, 0.20f, Format("FRAME_TIME: %0.07f", LapTimer()));
    Text(0.7f, 0.18f, Format("PHYSICS TIME: %0.7f", std::fabs(physics)));
    const std::string details = DetailsLine();
    // The details line is right-aligned at about 1/120 of the width per character. A 48-character
    // line starts at 0.6 w.
    PrintText((int32_t)((1.0f - 0.00833334f * (float)details.size()) * w), (int32_t)(0.36f * gScreenHeight),
              details.c_str(), 0, 0.3f);
    Text(0.7f, 0.34f, Format("FLARES:%d", gLiveWaterParticles.count));
    Text(0.7f, 0.16f, Format("COL R:%.1f G:%.1f B:%.1f", gSpecularColor[0], gSpecularColor[1], gSpecularColor[2]));
}

void EditorLegend()
{
    const MapEditorState& e = gMapEditorState;
    // The counts are for modes 0 to 3, with buildings as the default. Another mode skips these
    // three lines but still shows the rest of the legend.
    if (e.mode >= 0 && e.mode <= 3) {
        int32_t modelMax = 299, added = gBuildingCount, addMax = BUILDING_CAPACITY - 1, selected = e.selectedBuilding;
        switch (e.mode) {
        case 1:
            modelMax = Count(gDeveloperViewSeams.groundVehicleDefCount) - 1;
            added = Count(gDeveloperViewSeams.carCount);
            addMax = Count(gDeveloperViewSeams.carCapacity) - 1;
            selected = e.selectedCar;
            break;
        case 2:
            modelMax = Count(gDeveloperViewSeams.shipDefCount) - 1;
            added = Count(gDeveloperViewSeams.shipCount);
            addMax = Count(gDeveloperViewSeams.shipCapacity) - 1;
            selected = e.selectedShip;
            break;
        case 3:
            modelMax = gVehicleDefCount - 1;
            added = gVehicleInstanceCount;
            addMax = gVehicleInstanceCapacity - 1;
            selected = e.selectedHeli;
            break;
        default:
            break;
        }
        Text(0.01f, 0.875f, Format("Plus/Minus - CHANGE MODEL: %d/%d", e.modelIndex, modelMax));
        Text(0.01f, 0.85f, Format("Enter - ADD : %d/%d", added, addMax));
        // A negative selection reads "NO SELECTED".
        Text(0.01f, 0.825f, selected < 0 ? Format("Delete - REMOVE : %s", "NO SELECTED")
                                         : Format("Delete - REMOVE : %d", selected));
    }
    Text(0.01f, 0.775f, "LSHIFT/LCTRL/WHEEL/WHEEL BUTTON");
    Text(0.01f, 0.75f, Format("X,Y,Z - ROTATE (%.01f, %.01f, %.01f)", e.rotationX, e.rotationY, e.rotationZ));
    Text(0.01f, 0.70f, Format("F5 - CALC NORMAL (%s)", e.calcNormal ? "ON" : "OFF"));
    Text(0.01f, 0.675f, Format("F6 - AUTO GROUND (%s)", e.autoGround ? "ON" : "OFF"));
    Text(0.01f, 0.65f, Format("F7 - FORCE GROUND (%s)", e.forceGround ? "ON" : "OFF"));
    if (e.forceGround)
        Text(0.01f, 0.625f, Format("NUM8, NUM2 - POS Y (%.03f)", e.heightOffset));
    Text(0.01f, 0.60f, "F8 - ALL BUILDING TO LAND");
}

}  // namespace

std::string DetailsLine()
{
    std::string s = "DETAILS:";
    // Any graphics level other than 0 or 1 reads as HIGH. The same holds for a draw range other
    // than 100 or 200, and a shadow level other than 1 reads as HIGH.
    s += gGraphicsLevel == 0 ? " GFX-LOW" : (gGraphicsLevel == 1 ? " GFX-MEDIUM" : " GFX-HIGH");
    s += gShadowLevel == 1 ? " SHA-MEDIUM" : " SHA-HIGH";
    if (gMotionBlur)
        s += " MOTIONBLUR";
    if (gDepthOfField)
        s += " DOF";
    if (gAnisotropicFiltering)
        s += " ANISO";
    if (gBloom)
        s += " BLOOM";
    if (gSsaoEnabled)
        s += " SSAO";
    s += gDrawRange == 100 ? " DRAWRANGE:LOW" : (gDrawRange == 200 ? " DRAWRANGE:MEDIUM" : " DRAWRANGE:HIGH");
    return s;
}

void PickedTerrainCell(float x, float z, int32_t* column, int32_t* row)
{
    const VEK_TerrainData& t = gTerrain;
    int32_t c = -1, r = -1;
    if (t.cellSizeX > 0.0f && t.cellSizeZ > 0.0f) {
        // The position is cut to a whole number before the division, and the quotient is cut
        // toward zero. x = 37.9 with cells of 10 gives 37 / 10 = 3.7, so column 3, and x = -15
        // gives column -1.
        c = (int32_t)((float)(int32_t)x / t.cellSizeX);
        r = (int32_t)((float)(int32_t)z / t.cellSizeZ);
    }
    // A cell outside the grid, or in its last column or row, reads as -1, -1. So does a grid with
    // no cell size.
    if (c < -1 || r < -1 || c >= t.columns - 1 || r >= t.rows - 1)
        c = r = -1;
    *column = c;
    *row = r;
}

void DrawPhysicsDebug(uint8_t drawModels, uint8_t shapesKind2, uint8_t shapesOther, uint8_t boxes)
{
    btDynamicsWorld* world = VEK_PHYSICS_WORLD;
    if (!world)
        return;
    glLineWidth(2);
    btVector3 worldMin, worldMax;
    world->getBroadphase()->getBroadphaseAabb(worldMin, worldMax);
    // The broadphase bounds are widened by 1e18 so that the shape drawer's culling box takes in
    // every shape.
    const btVector3 widen(1e18f, 1e18f, 1e18f);
    worldMin -= widen;
    worldMax += widen;
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (!(object->getInternalType() & btCollisionObject::CO_RIGID_BODY))
            continue;
        btRigidBody* body = btRigidBody::upcast(object);
        const int state = object->getActivationState();
        btVector3 colour(1, 1, 0.5f);
        // Red marks bodies that are active or never deactivate, white marks sleeping ones, and
        // pale yellow marks every other state.
        if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION)
            colour = btVector3(1, 0, 0);
        else if (state == ISLAND_SLEEPING)
            colour = btVector3(1, 1, 1);
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        // The user record picks what is drawn. Kind 1 with a model can draw that model, and kind 2
        // uses the shapesKind2 flag instead of shapesOther.
        const VEK_BodyUserRecord* record = (const VEK_BodyUserRecord*)object->getUserPointer();
        if (drawModels) {
            glPushMatrix();
            glMultMatrixf(m.m);
            if (record && record->kind == 1 && record->model)
                VEK_DrawModel(record->model);
            glPopMatrix();
        }
        // Lines are drawn through all geometry without textures; both states are restored after
        // each body.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        const bool kind2 = record && record->kind == 2;
        if ((kind2 ? shapesKind2 : shapesOther) && gShapeDrawer)
            gShapeDrawer->drawShape(m.m, object->getCollisionShape(), colour, 0, worldMin, worldMax);
        if (boxes) {
            btVector3 lo, hi;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
            // The box is grown by 0.02 on every side so its lines do not lie on the shape's own
            // faces.
            const btVector3 pad(0.02f, 0.02f, 0.02f);
            gDebugDrawer.drawAabb(lo - pad, hi + pad, colour);
        }
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
    }
}

void DrawGridCells(VEK_Grid* grid, float x, float z, float range)
{
    if (!grid)
        return;
    int32_t c0, r0, c1, r1;
    VEK_GetGridCellRange(grid, x, z, range, &c0, &r0, &c1, &r1);
    const float sx = VEK_GetGridCellSizeX(grid), sz = VEK_GetGridCellSizeZ(grid);
    // The ranges are half-open: the cells from c0 to c1 - 1 and from r0 to r1 - 1 are outlined at
    // height 0.
    for (int32_t i = c0; i < c1; ++i) {
        for (int32_t j = r0; j < r1; ++j) {
            const float x0 = (float)i * sx, z0 = (float)j * sz;
            glBegin(GL_LINE_LOOP);
            glVertex3f(x0, 0, z0 + sz);
            glVertex3f(x0, 0, z0);
            glVertex3f(x0 + sx, 0, z0);
            glVertex3f(x0 + sx, 0, z0 + sz);
            glEnd();
            // Cells holding no items are crossed with both diagonals.
            if (VEK_GetGridItemCount(VEK_GetGridCellUnchecked(grid, i, j)) == 0) {
                glBegin(GL_LINES);
                glVertex3f(x0, 0, z0);
                glVertex3f(x0 + sx, 0, z0 + sz);
                glEnd();
                glBegin(GL_LINES);
                glVertex3f(x0 + sx, 0, z0);
                glVertex3f(x0, 0, z0 + sz);
                glEnd();
            }
        }
    }
}

void RunDeveloperViews()
{
    if (!gEditorMode)
        return;
    if (Ask(gDeveloperViewSeams.mapEditorOn) && gDeveloperViewSeams.updateObjectPlacement) {
        gDeveloperViewSeams.updateObjectPlacement();
        // The placement update can leave editor mode, so nothing more is drawn in that case.
        if (!gEditorMode)
            return;
    }
    if (EditorKeyPress(&sF1Latch, VEK_IsKeyDown(0x70)))
        gPhysicsViewShapesA = !gPhysicsViewShapesA;
    if (EditorKeyPress(&sF2Latch, VEK_IsKeyDown(0x71)))
        gPhysicsViewShapesB = !gPhysicsViewShapesB;
    if (EditorKeyPress(&sF3Latch, VEK_IsKeyDown(0x72)))
        gPhysicsViewBoxes = !gPhysicsViewBoxes;
    // Models are never drawn here, only shapes and boxes.
    if (gPhysicsViewShapesA || gPhysicsViewShapesB || gPhysicsViewBoxes)
        DrawPhysicsDebug(0, gPhysicsViewShapesA, gPhysicsViewShapesB, gPhysicsViewBoxes);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    if (Ask(gDeveloperViewSeams.panelTerrainPoints)) {
        glPointSize(2);
        DrawTerrainGridPoints(&gTerrain);
        glPointSize(1);
    }
    if (Ask(gDeveloperViewSeams.panelTreeGrid) && gTreeGrid.grid)
        DrawGridCells(gTreeGrid.grid, gCamera.x, gCamera.z, gTreeGrid.range);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    if (Ask(gDeveloperViewSeams.panelProgramMarkers) && gDeveloperViewSeams.drawProgramMarkers)
        gDeveloperViewSeams.drawProgramMarkers();
    // -1 means no event is selected, which is also the value when the seam is missing.
    const int32_t event = gDeveloperViewSeams.panelSelectedEvent ? gDeveloperViewSeams.panelSelectedEvent() : -1;
    if (event >= 0 && gDeveloperViewSeams.drawKeyMarker)
        gDeveloperViewSeams.drawKeyMarker(event);
}

void DrawDeveloperOverlay()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    // While in dev mode with key 0x56 held, gQuarterTexture1 fills the screen, drawn with blending
    // and alpha testing off.
    if (gDevMode && VEK_IsKeyDown(0x56)) {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        DrawTexturedQuad2D(gQuarterTexture1, 0, 1, 0, 1, 0, (float)w, 0, (float)h);
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
    }
    // The mission clocks, the graph, the profiler and the state lines come first; the picking
    // lines and the legend are shown only in editor mode.
    if (!gShowDebugInfo)
        return;
    if (gDeveloperViewSeams.drawMissionClocks)
        gDeveloperViewSeams.drawMissionClocks();
    FrameRateGraph();
    DrawProfiler(100, 500);
    StateTexts();
    if (!gEditorMode)
        return;
    int32_t column, row;
    // Shows the cell under the last stored pick point, or -1, -1 outside the grid.
    PickedTerrainCell(gEditorPickPoint[0], gEditorPickPoint[2], &column, &row);
    Text(0.7f, 0.30f, Format("DYNAMIC INDEX: %d, POLE[%d][%d]", gMapEditorState.selectedBuilding, column, row));
    Text(0.7f, 0.28f,
         Format("TOUCH POINT: %.2f %.2f %.2f", gEditorPickPoint[0], gEditorPickPoint[1], gEditorPickPoint[2]));
    if (Ask(gDeveloperViewSeams.mapEditorOn))
        EditorLegend();
}

void SelectPickedObject(const void* body)
{
    // The undo button is switched off first; only picking a building switches it back on.
    if (gDeveloperViewSeams.setUndoButtonState)
        gDeveloperViewSeams.setUndoButtonState(false);
    MapEditorState& e = gMapEditorState;
    // All four selections are cleared, and only the current mode's list is searched. A body that
    // matches nothing leaves all four at -1.
    e.selectedBuilding = e.selectedCar = e.selectedShip = e.selectedHeli = -1;
    switch (e.mode) {
    case 0:
        for (int32_t i = 0; i < gBuildingCount; ++i)
            if (gBuildingBodies[i].body && gBuildingBodies[i].body == body) {
                e.selectedBuilding = i;
                if (gDeveloperViewSeams.setUndoButtonState)
                    gDeveloperViewSeams.setUndoButtonState(true);
                return;
            }
        break;
    case 1:
        // A missing body or count seam means nothing can be selected in that mode.
        for (int32_t i = 0; gDeveloperViewSeams.carBody && i < Count(gDeveloperViewSeams.carCount); ++i)
            if (gDeveloperViewSeams.carBody(i) == body) {
                e.selectedCar = i;
                return;
            }
        break;
    case 2:
        for (int32_t i = 0; gDeveloperViewSeams.shipBody && i < Count(gDeveloperViewSeams.shipCount); ++i)
            if (gDeveloperViewSeams.shipBody(i) == body) {
                e.selectedShip = i;
                return;
            }
        break;
    case 3:
        for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i)
            if (gVehicleInstances[i].hullBody && gVehicleInstances[i].hullBody->body == body) {
                e.selectedHeli = i;
                return;
            }
        break;
    default:
        break;
    }
}

void UpdateEditorPicking()
{
    if (!gEditorMode)
        return;
    // Mouse buttons 0 and 2 and key 5 hold the picked body, and each of them clears the placement
    // drag.
    const bool grab = VEK_IsMouseButtonDown(0) || VEK_IsMouseButtonDown(2) || VEK_IsKeyDown(5);
    if (grab && gDeveloperViewSeams.clearPlacementDrag)
        gDeveloperViewSeams.clearPlacementDrag();
    const float aspect = (float)gScreenWidth / (float)gScreenHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick ray uses a projection with near 0.2 and far 1000; the view's own projection is put
    // back afterwards.
    gluPerspective(gViewProjection.fieldOfView, aspect, 0.2, 1000);
    // The ray goes through the cursor when cursor picking is on, and otherwise through the screen
    // centre.
    const int32_t x = gEditorCursorPick ? gEditorCursorPoint[0] : gScreenWidth / 2;
    const int32_t y = gEditorCursorPick ? gEditorCursorPoint[1] : gScreenHeight / 2;
    VEK_Vec4 hit = {}, normal = {};
    btRigidBody* body = VEK_PHYSICS_WORLD
                            ? VEK_UpdateBodyPicker(VEK_PHYSICS_WORLD, x, y, grab ? 1 : 0, 100000.0f, false, &hit, &normal)
                            : nullptr;
    // The pick point and normal are updated only while button 0 is held, so they keep the last
    // such hit.
    if (VEK_IsMouseButtonDown(0)) {
        const float p[4] = {hit.x, hit.y, hit.z, hit.w}, n[4] = {normal.x, normal.y, normal.z, normal.w};
        for (int i = 0; i < 4; ++i) {
            gEditorPickPoint[i] = p[i];
            gEditorPickNormal[i] = n[i];
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(gViewProjection.fieldOfView, aspect, gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    if (EditorKeyPress(&sFireLatch, VEK_IsKeyDown(5) || VEK_IsKeyDown(0x46)) && gTerrain.cellSizeX > 0.0f &&
        gTerrain.cellSizeZ > 0.0f) {
        // The cell is found with the same truncation as PickedTerrainCell.
        ToggleCellFire((int32_t)((float)(int32_t)gEditorPickPoint[0] / gTerrain.cellSizeX),
                       (int32_t)((float)(int32_t)gEditorPickPoint[2] / gTerrain.cellSizeZ));
    }
    // Button 2 selects the body under the ray, but only while selection is enabled and a body was
    // hit.
    if (gMapEditorState.selectionEnabled && VEK_IsMouseButtonDown(2) && body)
        SelectPickedObject(body);
}
