/*
 * Draws two maps of the terrain. The moving map is a rotated, stencil-clipped view centred on the
 * player's body, showing the vehicle and walker arrows, mission goals, and edge markers with
 * distance labels for goals out of view. The level map is rendered once into gMapTexture, with
 * icons from the map description lists and mission parts. Icons are spread over a coarse grid so
 * that no two share a cell. The file-wide globals hold state that lasts between frames: the icon
 * grid, the pulse phase and the two highlight cycles.
 */
#include "map_view.h"
#include "scissor_box.h"

#include "active_vehicle.h"
#include "car_instance.h"
#include "asset_lists.h"
#include "bitmap_font.h"
#include "buildings.h"
#include "hud_values.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "hud.h"
#include "map_description.h"
#include "mission_block.h"
#include "mission_run.h"
#include "model_draw.h"
#include "model_lists.h"
#include "player_state.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "ship_instance.h"
#include "terrain_grid.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

// Each cell holds the icon bit placed there, or -1 while it is free.
int32_t gMapIconGrid[MAP_ICON_COLUMNS][MAP_ICON_ROWS];
// Each cell's flags are the bits of icon kinds whose points fell in that cell, so each kind places
// at most one icon per cell.
uint32_t gMapIconCellFlags[MAP_ICON_COLUMNS][MAP_ICON_ROWS];
// Advances 0.075 per frame factor and wraps above 360. Its sine drives the pulsing sizes and
// alpha.
float gMapPulse = 0.0f;
int32_t gMapHighlightTarget = 1;
// Index among the vehicle edge markers shown; stepped and wrapped at the end of DrawMapView.
int32_t gMapHighlightVehicle = 1;
float gMapTargetCycleTime = 0.0f;
float gMapVehicleCycleTime = 0.0f;
// A reference, so the level map is always drawn into whatever texture gScreenTexture4 names.
uint32_t& gMapTexture = gScreenTexture4;

namespace {

// Degrees per radian.
const float kDegrees = 57.29578f;
const float kFixedExtentX = 24999.996f;  // 25 x 1000 as the float product leaves it
const float kFixedExtentZ = 25000.004f;
// In map-frame units. A goal farther than this from the vehicle, after its distance scale, gets an
// edge marker.
const float kEdgeRadius = 52.5f;
// The map target picture's ring ends at this fraction of its half size
// ("gfx/maps/map_target.png").
const float kRingOuterEdge = 0.92f;
// Goal marks in screen pixels: a ring narrower than this is drawn as a dot.
const float kRingMinPixels = 4.0f;
const float kDotMinPixels = 1.5f;
const float kObjectDotPixels = 2.5f;

float sAspect = 0.0f;  // W / H of the first call, kept

struct Point2 {
    float x, z;
};

// Takes x and z from the translation column, m[12] and m[14]. On a null body it returns false and
// leaves out untouched.
bool BodyPoint(btRigidBody* body, Point2* out)
{
    if (!body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    *out = {m.m[12], m.m[14]};
    return true;
}

// The body whose position centres the map.
btRigidBody* CentreBody()
{
    // Priority order: on foot, then aircraft, helicopter, car, ship. The first that applies wins.
    if (gPlayerOnFoot && HudBody(gPlayerBody))
        return HudBody(gPlayerBody);
    if (gAircraftMode && gHudSeams.aircraftBody)
        return gHudSeams.aircraftBody();
    if (gActiveHeli && HudBody(gActiveHeli->hullBody))
        return HudBody(gActiveHeli->hullBody);
    if (gActiveCar && CarBody(gActiveCar))
        return CarBody(gActiveCar);
    if (gActiveShip)
        return HudBody(gActiveShip->body);
    return nullptr;
}

bool BuildingPoint(int32_t index, Point2* out)
{
    if (!IsBuildingIndex(index))
        return false;
    // A live physics body's position is preferred over the building's stored matrix.
    if (BodyPoint(gBuildingBodies[index].body, out))
        return true;
    *out = {gBuildings[index].matrix[12], gBuildings[index].matrix[14]};
    return true;
}

const MissionPart* CurrentPart()
{
    // Null when no mission runs, there are no parts, or the index is outside 0..partCount-1.
    if (!gMission.active || !gMission.parts || gMission.currentPart < 0 || gMission.currentPart >= gMission.partCount)
        return nullptr;
    return &gMission.parts[gMission.currentPart];
}

// The instances a vehicle-type part points at: 11 and 14 helicopters, 12 and
// 15 ground vehicles, 13 and 16 ships.
std::vector<Point2> VehicleGoals(int32_t type)
{
    std::vector<Point2> out;
    Point2 p;
    if (type == 11 || type == 14) {
        // Each list is only read when its array exists. Instances without a body are skipped.
        for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i)
            if (BodyPoint(HudBody(gVehicleInstances[i].hullBody), &p))
                out.push_back(p);
    } else if (type == 12 || type == 15) {
        for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i)
            if (BodyPoint(CarBody(&gCarInstances[i]), &p))
                out.push_back(p);
    } else if (type == 13 || type == 16) {
        for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i)
            if (BodyPoint(HudBody(gShipInstances[i].body), &p))
                out.push_back(p);
    }
    return out;
}

void Marker(uint32_t texture, float x, float y, float hx, float hy)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, x - hx, x + hx, y + hy, y - hy);
}

// The goal of an open target for the edge markers; false for none.
bool EdgeGoalOfTarget(int32_t type, const MissionTarget& t, Point2* out)
{
    if (type == 3)
        return BuildingPoint(t.objectIndex, out);
    // Types 11 to 16 fall through to false here, because their vehicles come from VehicleGoals
    // instead.
    if ((type >= 0 && type <= 2) || (type >= 4 && type <= 10) || type == 30) {
        *out = {t.point.x, t.point.z};
        return true;
    }
    return false;
}

struct EdgeGoal {
    Point2 at;
    float alpha;
    float size;  // 0.5 for the workstation
    // Multiplies the vehicle-to-goal distance before the kEdgeRadius test, so a search point gets
    // an edge marker at half the distance.
    float scale;  // 2 for the search point's distance test
    bool vehicle;
};

}  // namespace

// ---- Conversions and plain steps ------------------------------------------------------

float WorldToMapPixelX(float x, float extent, float width) { return x / extent * width; }
// The y axis is flipped: z = 0 maps to the bottom row at height, and z = extent maps to 0.
float WorldToMapPixelY(float z, float extent, float height) { return height - z / extent * height; }
// Both axes are flipped against a fixed extent of 25 km. With width 1000, x = 12500 gives 500 and
// x = 0 gives 1000.
float WorldToFixedPixelX(float x, float width) { return width - x * width / kFixedExtentX; }
float WorldToFixedPixelY(float z, float height) { return height - z * height / kFixedExtentZ; }

float WorldToMapX(float x)
{
    // The extent is the terrain's full size along x, that is, columns times cell size.
    return WorldToMapPixelX(x, gTerrain.cellSizeX * (float)gTerrain.columns, (float)gScreenWidth);
}
float WorldToMapY(float z)
{
    return WorldToMapPixelY(z, gTerrain.cellSizeZ * (float)gTerrain.rows, (float)gScreenHeight);
}
float WorldToMapFixedX(float x) { return WorldToFixedPixelX(x, (float)gScreenWidth); }
float WorldToMapFixedY(float z) { return WorldToFixedPixelY(z, (float)gScreenHeight); }

// About width / 22. A 1100-pixel window gives 50-pixel cells.
float MapIconCellSize(float width) { return width * 45.454544f * 0.001f; }

int32_t MapDescPairCount(int32_t count)
{
    if (count < 0)
        return 0;
    // The count is clamped to the list size, then halved with integer division, so 7 values give 3
    // pairs.
    return (count > MAP_DESC_LIST_SIZE ? MAP_DESC_LIST_SIZE : count) / 2;
}

namespace {
// A cell index from a pixel / cell ratio; far outside or unreadable values
// land just outside the grid (PlaceMapIcon takes them in) instead of
// overflowing the conversion.
int32_t CellIndex(float ratio, int32_t limit)
{
    // Written as a negated >= so that a NaN ratio also lands at -1.
    if (!(ratio >= -1.0f))
        return -1;
    if (ratio > (float)limit)
        return limit;
    // Ratios from -1 to 0 truncate to cell 0, so only points further left or above become -1.
    return (int32_t)std::trunc(ratio);
}
}  // namespace

void MapDescIconCell(float fx, float fy, float width, float height, int32_t* column, int32_t* row)
{
    const float c = MapIconCellSize(width);
    *column = CellIndex(width * fx / c, MAP_ICON_COLUMNS);
    *row = CellIndex(height * fy / c, MAP_ICON_ROWS);
}

void WorldIconCell(float x, float z, float width, float height, int32_t* column, int32_t* row)
{
    const float c = MapIconCellSize(width);
    const float px = ClampFloat(WorldToFixedPixelX(x, width), 2.0f * c, width - 2.0f * c);
    // Icons stay at least two cells from the left, right and top edges and one cell from the
    // bottom. The other edges look offset because the y axis is flipped.
    const float py = ClampFloat(WorldToFixedPixelY(z, height), 2.0f * c, height - c);
    *column = CellIndex(px / c, MAP_ICON_COLUMNS);
    *row = CellIndex(py / c, MAP_ICON_ROWS);
}

void ClearMapIconGrid()
{
    for (int32_t j = 0; j < MAP_ICON_COLUMNS; ++j)
        for (int32_t i = 0; i < MAP_ICON_ROWS; ++i) {
            gMapIconGrid[j][i] = -1;
            gMapIconCellFlags[j][i] = 0;
        }
}

bool PlaceMapIcon(int32_t column, int32_t row, int32_t bit)
{
    // A point outside the picture (or a row past 16 on a narrow window) has
    // no flag entry of its own: it is taken as the nearest cell of the grid.
    const int32_t a = column < 0 ? 0 : (column >= MAP_ICON_COLUMNS ? MAP_ICON_COLUMNS - 1 : column);
    const int32_t b = row < 0 ? 0 : (row >= MAP_ICON_ROWS ? MAP_ICON_ROWS - 1 : row);
    uint32_t& flags = gMapIconCellFlags[a][b];
    // A second point of the same kind in the same cell places nothing.
    if (flags & (uint32_t)bit)
        return false;
    flags |= (uint32_t)bit;
    // best starts at the distance from cell (0,0). Only free cells strictly nearer replace it, and
    // ties keep the first one in the row-by-row scan. The flag set above stays set even when no
    // cell is found.
    float best = std::sqrt((float)(a * a + b * b));
    int32_t bestJ = -1, bestI = -1;
    for (int32_t i = 0; i < MAP_ICON_ROWS; ++i)
        for (int32_t j = 0; j < MAP_ICON_COLUMNS; ++j) {
            if (gMapIconGrid[j][i] != -1)
                continue;
            const float d = std::sqrt((float)((a - j) * (a - j) + (b - i) * (b - i)));
            if (d < best) {
                best = d;
                bestJ = j;
                bestI = i;
            }
        }
    if (bestJ < 0)
        return false;
    gMapIconGrid[bestJ][bestI] = bit;
    return true;
}

bool ComputeEdgeMarker(float vx, float vy, float gx, float gy, float aspect, float scale, EdgeMarker* out)
{
    // Dividing dx by the aspect undoes the frame's x stretch, so the distance is measured in equal
    // units on both axes. A NaN distance fails the test and returns false.
    const float dx = (vx - gx) / aspect, dy = vy - gy;
    if (!(scale * FastSqrt(dx * dx + dy * dy) > kEdgeRadius))
        return false;
    // Example: a goal straight above the vehicle (dx 0, dy < 0) gives atan2 = 180 and t = 360. sin
    // is 0 and cos is 1, so the marker sits 56.3 units above the vehicle.
    const float t = FastAtan2(dx, dy) * kDegrees + 180.0f;
    out->angle = t;
    // The marker lies on an ellipse around the vehicle, about 56.3 map units tall and widened by
    // the aspect, so it stays at the view's edge.
    out->x = vx + (85.0f * aspect / 2.0f) * 1.325f * std::sin(t / kDegrees);
    out->y = vy + 42.5f * 1.325f * std::cos(t / kDegrees);
    return true;
}

void EdgeLabelPosition(float angle, float cameraHeading, int32_t* x, int32_t* y)
{
    // The map is rotated by the camera heading, so that heading is taken off before placing the
    // label on a 110-pixel circle around the view centre (125, 125).
    const float f = (angle - cameraHeading) / kDegrees;
    *x = (int32_t)(125.0f + 110.0f * std::sin(f));
    *y = (int32_t)(125.0f + 110.0f * std::cos(f));
}

bool StepHighlightCycle(float* time, int32_t* index, float frameFactor)
{
    *time += 0.01f * frameFactor;
    if (*time <= 1.0f)
        return false;
    *time = 0.0f;
    ++*index;
    return true;
}

int32_t WrapHighlight(int32_t index, int32_t count, int32_t targetCount)
{
    if (index < count)
        return index;
    // Past the count, the cycle restarts at 1 when the part has at least two targets, otherwise at
    // 0.
    return targetCount >= 2 ? 1 : 0;
}

// ---- The moving map -------------------------------------------------------------------

namespace {

struct MapFrame {
    float aspect;
    float px, py;  // the centre's map pixel
    float heading;
};

// Applied to a point, right to left: scale map pixels by 2/aspect and 2, move the centre's pixel
// to the origin, turn by the heading, and move to the view centre. The centre's map pixel lands at
// (125, 125). The z scale of 0 flattens depth.
void EnterMapFrame(const MapFrame& f)
{
    glTranslatef(125.0f, 125.0f, 0.0f);
    glRotatef(f.heading, 0, 0, 1);
    glTranslatef(-f.px * 2.0f / f.aspect, -f.py * 2.0f, 0.0f);
    glScalef(2.0f / f.aspect, 2.0f, 0.0f);
}

// The clipped layers span many screens; a scissor box round the view keeps
// the rasterizer to the view's own pixels.
ScissorState ScissorToView()
{
    return ScissorToSquare(125.0f, 125.0f, 106.0f);
}

void ClipArea(bool circular)
{
    // Stencil is cleared first, so only this frame's shape can pass the test set below.
    glClear(GL_STENCIL_BUFFER_BIT);
    glPushMatrix();
    glTranslatef(125.0f, 125.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0, 0, 0, 0.25f);
    const auto shape = [circular](float half) {
        if (circular)
            DrawScaledModelB(95.0f);
        else
            DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 0, 0, 0, -half, half, -half, half);
    };
    // A translucent dark backing is drawn first. The same shape, or a 100-pixel square for the
    // square map, then writes stencil 1 with colour writes off.
    shape(105.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    shape(100.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Stencil testing is left enabled. DrawMapView turns it off once the clipped layers are done.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glPopMatrix();
}

// Screen pixels of a metre on the moving map (its x and y agree on the
// screen); 0 without a terrain.
float MapPixelsPerMetre()
{
    const float extent = gTerrain.cellSizeZ * (float)gTerrain.rows;
    // Example: height 600 over an extent of 30000 gives 0.04 pixels per metre.
    return extent > 0.0f ? 2.0f * (float)gScreenHeight / extent : 0.0f;
}

// Screen pixels, turned with the map, round the map point (x, y).
void PushPixelsAt(const MapFrame& f, float x, float y)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    // The 0.5 x aspect and 0.5 scales undo the frame's 2/aspect and 2, so the units inside are
    // screen pixels, still turned with the map.
    glScalef(0.5f * f.aspect, 0.5f, 1.0f);
}

void Dot(float radius)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    DrawScaledModelB(radius);
}

// A goal's dot with a dark rim a pixel wide, so that a dot of two or three
// pixels shows on the arrow and on any ground.
void RimmedDot(float radius)
{
    GLfloat colour[4];
    // The current colour is read back so the rim can take 60% of its alpha and the dot can restore
    // it.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f * colour[3]);
    Dot(radius + 1.0f);
    glColor4fv(colour);
    Dot(radius);
}

// A target's ring as wide as it counts, its outer edge at the ring radius.
// Too small for a ring to show, a dot that wide stands for it, and under a
// pixel and a half still that dot: a point, never a ring wider than the
// target.
void TargetRing(uint32_t texture, const MapFrame& f, float x, float y, float targetRadius)
{
    const float r = TargetRingRadius(targetRadius) * MapPixelsPerMetre();
    PushPixelsAt(f, x, y);
    if (r >= kRingMinPixels) {
        // The picture is enlarged so that its ring, at 0.92 of the half size, meets r. For
        // example, r = 9.2 gives a half size of 10. Below 4 pixels a dot of radius r is drawn
        // instead, and never smaller than 1.5.
        const float half = r / kRingOuterEdge;
        Marker(texture, 0.0f, 0.0f, half, half);
    } else {
        RimmedDot(std::fmax(r, kDotMinPixels));
    }
    glPopMatrix();
}

// An object or a vehicle a part names: where it stands, not an area.
void ObjectDot(const MapFrame& f, float x, float y)
{
    PushPixelsAt(f, x, y);
    RimmedDot(kObjectDotPixels);
    glPopMatrix();
}

// The search point's area: a soft patch, not a ring, for it only says where
// to look; the target's own ring is drawn over it.
void SearchArea(const MapFrame& f, float s)
{
    const MissionPart* part = gMission.active ? CurrentPart() : nullptr;
    if (!part || !part->searchPointSet)
        return;
    // Alpha pulses between 0.16 and 0.28 with the sine.
    glColor4f(1, 0.5f, 0.1f, 0.22f + 0.06f * s);
    PushPixelsAt(f, WorldToMapX(part->searchPoint[0]), WorldToMapY(part->searchPoint[1]));
    Dot(kRingOuterEdge * 3.0f * (10.0f + 2.5f * s) * 2.0f / f.aspect);
    glPopMatrix();
}

// The workstation while no mission runs (under the arrow, as it stands at
// the start).
void WorkstationMarker(const MapFrame& f, uint32_t target)
{
    if (gMission.active)
        return;
    glColor4f(0.2f, 1, 0.3f, 1);
    Marker(target, WorldToMapX(gWorkstation[0]), WorldToMapY(gWorkstation[2]), 5.0f, 5.0f / f.aspect);
}

// The running part's goals, over the arrow so that the smallest show on it.
void GoalMarkers(const MapFrame& f, uint32_t target)
{
    const MissionPart* part = gMission.active ? CurrentPart() : nullptr;
    if (!part)
        return;
    // targetCount is clamped into 0..MISSION_TARGET_CAPACITY before indexing targets.
    const int32_t n = part->targetCount < 0 ? 0 : (part->targetCount > MISSION_TARGET_CAPACITY ? MISSION_TARGET_CAPACITY : part->targetCount);
    for (int32_t k = 0; k < n; ++k) {
        const MissionTarget& t = part->targets[k];
        // Finished targets stay on the map at quarter alpha.
        glColor4f(1, 1, 0.1f, t.done ? 0.25f : 1.0f);
        Point2 p;
        // Types 3 and above get a dot at a valid building. All types except 3 get a ring, so type
        // 3 shows only dots and types 0 to 2 only rings.
        if (part->type >= 3 && BuildingPoint(t.objectIndex, &p))
            ObjectDot(f, WorldToMapX(p.x), WorldToMapY(p.z));
        if (part->type != 3)
            TargetRing(target, f, WorldToMapX(t.point.x), WorldToMapY(t.point.z), t.point.w);
    }
    glColor4f(1, 1, 0.1f, 1);
    // Vehicle goals are drawn at full alpha after the per-target loop, with no done state.
    for (const Point2& p : VehicleGoals(part->type))
        ObjectDot(f, WorldToMapX(p.x), WorldToMapY(p.z));
}

void Arrow(uint32_t texture, float x, float y, float aspect, float turn, float hx, float hy)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    // The turn is wrapped in an x scale by 1/aspect and back, so it happens in unstretched space
    // and the arrow keeps its shape at every angle.
    glScalef(aspect, 1.0f, 1.0f);
    glRotatef(turn, 0, 0, 1);
    glScalef(1.0f / aspect, 1.0f, 1.0f);
    Marker(texture, 0.0f, 0.0f, hx, hy);
    glPopMatrix();
}

// The goals outside the view that get an edge marker and a label, with the
// highlight rules applied; advances the target cycle.
std::vector<EdgeGoal> EdgeGoals()
{
    std::vector<EdgeGoal> goals;
    const MissionPart* part = CurrentPart();
    // With no mission running, the only edge goal is the workstation, at half size.
    if (!gMission.active) {
        goals.push_back({{gWorkstation[0], gWorkstation[2]}, 1.0f, 0.5f, 1.0f, false});
        return goals;
    }
    if (!part)
        return goals;
    if (part->searchPointSet) {
        // A set search point replaces the targets as an edge goal, but vehicle goals below are
        // still added.
        goals.push_back({{part->searchPoint[0], part->searchPoint[1]}, 1.0f, 1.0f, 2.0f, false});
    } else {
        // The target cycle advances on every call, that is, once per map draw.
        StepHighlightCycle(&gMapTargetCycleTime, &gMapHighlightTarget, gFrameFactor);
        const int32_t n = part->targetCount < 0 ? 0 : (part->targetCount > MISSION_TARGET_CAPACITY ? MISSION_TARGET_CAPACITY : part->targetCount);
        int32_t open = 0;
        for (int32_t k = 0; k < n; ++k)
            open += part->targets[k].done ? 0 : 1;
        gMapHighlightTarget = WrapHighlight(gMapHighlightTarget, open, part->targetCount);
        // k counts every open target, including those with no edge goal, so the highlight index
        // follows open targets in order.
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            const MissionTarget& t = part->targets[i];
            if (t.done)
                continue;
            Point2 p;
            if (EdgeGoalOfTarget(part->type, t, &p))
                goals.push_back({p, k == gMapHighlightTarget ? 1.0f : 0.2f, 1.0f, 1.0f, false});
            ++k;
        }
    }
    for (const Point2& p : VehicleGoals(part->type))
        goals.push_back({p, 1.0f, 1.0f, 1.0f, true});
    return goals;
}

}  // namespace

void DrawMapView(bool circular)
{
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    // The aspect is fixed at the first call, so later window sizes reuse it.
    if (sAspect == 0.0f)
        sAspect = w / h;
    const float a = sAspect;
    gMapPulse += 0.075f * gFrameFactor;
    if (gMapPulse > 360.0f)
        gMapPulse -= 360.0f;
    const float s = std::sin(gMapPulse);
    const uint32_t target = gMapMarkerTextures[1], arrow = gMapMarkerTextures[0];

    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    Point2 centre = {0.0f, 0.0f};
    // With no centre body, the map centres on world (0, 0).
    BodyPoint(CentreBody(), &centre);
    const MapFrame frame = {a, WorldToMapX(centre.x), WorldToMapY(centre.z), gCamera.heading};

    // Scissor first, then the stencil shape. Both are undone after the clipped layers, in reverse
    // order.
    const ScissorState scissor = ScissorToView();
    ClipArea(circular);
    glPushMatrix();
    EnterMapFrame(frame);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_ALPHA_TEST);
    // The water picture spans three widths and heights around the terrain, so no gap shows when
    // the view is near the map's edge.
    DrawTexturedQuad2D(StartTextureByPath("gfx/maps/waterback.png"), 0, 0, 0, 0, -w, 2.0f * w, 2.0f * h, -h);
    DrawTexturedQuad2D(gElevationTexture, 0, 1, 0, 1, 0, w, 0, h);
    DrawTexturedQuad2D(StartTextureByPath("gfx/stripes.png"), 0, 1, 0, 1, 0, w, 0, h);
    glDisable(GL_ALPHA_TEST);
    SearchArea(frame, s);
    WorkstationMarker(frame, target);

    // The controlled vehicle's arrow; the edge markers point from it.
    VEK_Vec4 pose(NAN, 0.0f, 0.0f, 1.0f), angles(0.0f, 0.0f, 0.0f, 0.0f);
    GetControlledVehiclePose(&pose, &angles);
    if (std::isnan(pose.x) && gAircraftMode && gHudSeams.aircraftBody && gHudSeams.aircraftBody()) {
        btRigidBody* body = gHudSeams.aircraftBody();
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        btVector3 e;
        VEK_GetBodyEuler(&e, body);
        pose = VEK_Vec4(m.m[12], m.m[13], m.m[14], 1.0f);
        angles = VEK_Vec4(e.x(), e.y(), e.z(), 0.0f);
    }
    // Without a vehicle pose, edge markers point from the map centre.
    float vx = frame.px, vy = frame.py;
    if (!std::isnan(pose.x)) {
        vx = WorldToMapX(pose.x);
        vy = WorldToMapY(pose.z);
        glColor4f(0.2f, 0.2f, 1.1f, 1);
        // The aircraft's heading is offset by 90 degrees and the walker's below by 180 to line up
        // with the arrow picture.
        Arrow(arrow, vx, vy, a, angles.x + (gAircraftMode ? 90.0f : 0.0f), 10.0f, 10.0f / a);
    }
    Point2 walker;
    if (gPlayerOnFoot && BodyPoint(HudBody(gPlayerBody), &walker)) {
        btVector3 e;
        VEK_GetBodyEuler(&e, gPlayerBody->body);
        glColor4f(0.1f, 1, 0.1f, 1);
        Arrow(arrow, WorldToMapX(walker.x), WorldToMapY(walker.z), a, e.x() + 180.0f, 8.5f, 0.85f * 10.0f / a);
    }
    GoalMarkers(frame, target);
    glPopMatrix();
    // Stencil is turned off here, so edge markers and labels below are drawn unclipped at the
    // view's edge.
    glDisable(GL_STENCIL_TEST);
    RestoreScissor(scissor);
    glPopMatrix();

    // Edge markers and distance labels of the goals outside the view.
    const MissionPart* part = CurrentPart();
    const std::vector<EdgeGoal> goals = EdgeGoals();
    struct Label {
        EdgeMarker marker;
        float alpha;
        float distance;
    };
    std::vector<Label> labels;
    int32_t vehicleLabels = 0;
    glPushMatrix();
    EnterMapFrame(frame);
    for (const EdgeGoal& g : goals) {
        EdgeMarker m;
        if (!ComputeEdgeMarker(vx, vy, WorldToMapX(g.at.x), WorldToMapY(g.at.z), a, g.scale, &m))
            continue;
        // Vehicle markers are numbered in the order they pass the distance test. The one matching
        // gMapHighlightVehicle is shown at full alpha.
        const float alpha = g.vehicle ? (vehicleLabels++ == gMapHighlightVehicle ? 1.0f : 0.2f) : g.alpha;
        glColor4f(1, 0, 0, alpha);
        Marker(target, m.x, m.y, g.size * (10.0f + 2.5f * s), g.size * (10.0f / a) * (1.0f + 0.25f * s));
        // The label's distance is from the map centre's body, not from the vehicle arrow.
        labels.push_back({m, alpha, Distance2D(centre.x, centre.z, g.at.x, g.at.z)});
    }
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
    // Only the circular map gets the frame picture over it, at screen pixels 20 to 230.
    if (circular)
        DrawTexturedQuad2D(StartTextureByPath("gfx/meters/map.png"), 0, 1, 0, 1, 20.0f, 230.0f, 230.0f, 20.0f);

    for (const Label& l : labels) {
        int32_t x, y;
        EdgeLabelPosition(l.marker.angle, gCamera.heading, &x, &y);
        glColor4f(1, 1, 1, l.alpha);
        PrintText(x, y, DistanceText(l.distance).c_str(), 0, 0.37f);
    }
    if (part && part->type >= 11 && part->type <= 16) {
        // Stepped after drawing, so the wrap uses the number of vehicle markers actually shown
        // this frame.
        StepHighlightCycle(&gMapVehicleCycleTime, &gMapHighlightVehicle, gFrameFactor);
        gMapHighlightVehicle = WrapHighlight(gMapHighlightVehicle, vehicleLabels, part->targetCount);
    }
    glColor4f(1, 1, 1, 1);
}

// ---- The level map ------------------------------------------------------------------

namespace {

struct IconPicture {
    int32_t bit;
    const char* texture;
    float u;
    bool large;
};
// The textures are strips of four pictures, and u picks one quarter. Large mission icons are drawn
// two cells wide and two tall, reaching further up.
const IconPicture kIconPictures[] = {
    {MAP_ICON_LIST2, "gfx/maps/mapicons.png", 0.75f, false},
    {MAP_ICON_LIST3, "gfx/maps/mapicons.png", 0.0f, false},
    {MAP_ICON_LIST4, "gfx/maps/mapicons.png", 0.25f, false},
    {MAP_ICON_LIST1, "gfx/maps/mapicons.png", 0.5f, false},
    {MAP_ICON_SEARCH, "gfx/maps/mapiconsmissions.png", 0.25f, true},
    {MAP_ICON_OBJECT, "gfx/maps/mapiconsmissions.png", 0.75f, true},
    {MAP_ICON_TYPE4, "gfx/maps/mapiconsmissions.png", 0.5f, true},
    {MAP_ICON_TARGET, "gfx/maps/mapiconsmissions.png", 0.0f, true},
};

void PlaceWorldIcon(float x, float z, int32_t bit, float w, float h)
{
    int32_t column, row;
    WorldIconCell(x, z, w, h, &column, &row);
    PlaceMapIcon(column, row, bit);
}

}  // namespace

void PlaceMissionAndMapIcons(float w, float h)
{
    ClearMapIconGrid();
    static const int32_t kListBits[MAP_DESC_LIST_COUNT] = {MAP_ICON_LIST1, MAP_ICON_LIST2, MAP_ICON_LIST3,
                                                           MAP_ICON_LIST4};
    // Lists are placed in the order 1, 2, 3, 0, which gives the earlier ones first choice of free
    // cells. Mission icons come after all lists.
    for (int32_t list : {1, 2, 3, 0}) {
        const MapDescList& l = gMapDescLists[list];
        for (int32_t p = 0; p < MapDescPairCount(l.count); ++p) {
            int32_t column, row;
            MapDescIconCell(l.values[2 * p], l.values[2 * p + 1], w, h, &column, &row);
            PlaceMapIcon(column, row, kListBits[list]);
        }
    }
    for (int32_t k = 0; gMission.parts && k < gMission.partCount; ++k) {
        const MissionPart& part = gMission.parts[k];
        const int32_t n = part.targetCount < 0 ? 0 : (part.targetCount > MISSION_TARGET_CAPACITY ? MISSION_TARGET_CAPACITY : part.targetCount);
        // A search point takes precedence over the part's type. Parts of type 11 and above place
        // no icon.
        if (part.searchPointSet) {
            PlaceWorldIcon(part.searchPoint[0], part.searchPoint[1], MAP_ICON_SEARCH, w, h);
        } else if (part.type == 3) {
            // Each created object is placed once, even when several targets name it.
            for (int32_t o = 0; o < gMission.createdObjectCount && o < MISSION_OBJECT_CAPACITY; ++o)
                for (int32_t t = 0; t < n; ++t)
                    if (part.targets[t].objectIndex == o) {
                        const CreatedObject& obj = gMission.createdObjects[o];
                        PlaceWorldIcon(obj.position[0], obj.position[2], MAP_ICON_OBJECT, w, h);
                        break;
                    }
        } else if (part.type < 11) {
            const int32_t bit = part.type == 4 ? MAP_ICON_TYPE4 : MAP_ICON_TARGET;
            for (int32_t t = 0; t < n; ++t)
                PlaceWorldIcon(part.targets[t].point.x, part.targets[t].point.z, bit, w, h);
        }
    }
}

void RenderMapTexture()
{
    // Without framebuffer support or the menu framebuffer, nothing is drawn and gMapTexture keeps
    // its old contents.
    if (!gFboSupported || !gMenuFramebuffer)
        return;
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    GLfloat clear[4];
    // The clear colour is saved so it can be restored after clearing to transparent black.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, gMenuFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gMapTexture, 0);
    glViewport(0, 0, gScreenWidth, gScreenHeight);
    Begin2D(w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);

    UseAlphamapShader();
    // The u range is given as 1 to 0, which mirrors the elevation picture horizontally, matching
    // the flipped x of WorldToFixedPixelX.
    DrawTexturedQuad2D(gElevationTexture, 1, 0, 0, 1, 0, w, 0, h);
    glUseProgram(0);

    PlaceMissionAndMapIcons(w, h);
    const float c = MapIconCellSize(w);
    for (int32_t j = 0; j < MAP_ICON_COLUMNS; ++j)
        for (int32_t i = 0; i < MAP_ICON_ROWS; ++i) {
            for (const IconPicture& pic : kIconPictures) {
                if (gMapIconGrid[j][i] != pic.bit)
                    continue;
                // Each icon is centred on its cell's corner at (c x column, c x row).
                const float x = c * (float)j, y = c * (float)i;
                const uint32_t texture = StartTextureByPath(pic.texture);
                if (pic.large)
                    DrawTexturedQuad2D(texture, pic.u, pic.u + 0.25f, 0, 1, x - c, x + c, y - 0.5f * c, y + 1.5f * c);
                else
                    DrawTexturedQuad2D(texture, pic.u, pic.u + 0.25f, 0, 1, x - 0.5f * c, x + 0.5f * c,
                                       y - 0.5f * c, y + 0.5f * c);
            }
        }
    End2D();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    // gScreenTexture3 is attached back to the menu framebuffer before returning to the default
    // framebuffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture3, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
