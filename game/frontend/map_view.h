#pragma once
// The navigation map: the moving map around the controlled vehicle (square in
// the instrument panel, round in the lower left of the screen) and the whole
// level map with its icons that the pre-flight room shows (gMapTexture).
#include <cstdint>
#include <string>

enum {
    MAP_ICON_COLUMNS = 29,
    MAP_ICON_ROWS = 17,
};

// Icon bits: the four map-description lists, then the mission goals.
enum {
    MAP_ICON_LIST2 = 1,
    MAP_ICON_LIST3 = 2,
    MAP_ICON_LIST4 = 4,
    MAP_ICON_LIST1 = 8,
    MAP_ICON_SEARCH = 16,
    MAP_ICON_OBJECT = 32,
    MAP_ICON_TYPE4 = 64,
    MAP_ICON_TARGET = 128,
};

extern int32_t gMapIconGrid[MAP_ICON_COLUMNS][MAP_ICON_ROWS];        // bit placed per cell, -1 free
extern uint32_t gMapIconCellFlags[MAP_ICON_COLUMNS][MAP_ICON_ROWS];  // bits placed per reference cell
extern float gMapPulse;
extern int32_t gMapHighlightTarget;   // starts at 1
extern int32_t gMapHighlightVehicle;  // starts at 1
extern float gMapTargetCycleTime;
extern float gMapVehicleCycleTime;

// gMapTexture is the level map of the pre-flight room (render target row 4).
extern uint32_t& gMapTexture;

// Draws the map view around (125, 125) of the current 2D frame: false the
// square form, true the circular one.
void DrawMapView(bool circular);
// Renders the whole level map with its icons into gMapTexture.
void RenderMapTexture();

void ClearMapIconGrid();
// Puts the bit into the free cell nearest to the reference cell (column,
// row), but only one nearer than the grid corner (0, 0); once per bit and
// reference cell. A reference cell outside the grid is clamped into it.
bool PlaceMapIcon(int32_t column, int32_t row, int32_t bit);
// Clears the grid and places the icons of the map description's four lists
// and of every part of the loaded mission, for a W x H level map.
void PlaceMissionAndMapIcons(float width, float height);

// Map pixels of the moving map (terrain extent) and of the level map (fixed
// extent, mirrored in x), for a W x H picture.
float WorldToMapX(float x);
float WorldToMapY(float z);
float WorldToMapFixedX(float x);
float WorldToMapFixedY(float z);
float WorldToMapPixelX(float x, float extent, float width);
float WorldToMapPixelY(float z, float extent, float height);
float WorldToFixedPixelX(float x, float width);
float WorldToFixedPixelY(float z, float height);

// ---- Plain steps of the two drawings -----------------------------------------------
// The level map's cell size, W / 22.
float MapIconCellSize(float width);
// Whole (x, y) pairs a map-description list holds: none for -1, an odd count
// gives only its whole pairs.
int32_t MapDescPairCount(int32_t count);
// The reference cell of a map-description point (fractions of the picture).
void MapDescIconCell(float fx, float fy, float width, float height, int32_t* column, int32_t* row);
// The reference cell of a world point on the level map, clamped inside the picture's margin.
void WorldIconCell(float x, float z, float width, float height, int32_t* column, int32_t* row);

// An edge marker of a goal outside the moving map: from the arrow's map pixel
// v and the goal's g (A = W / H); false when the goal is inside (|d| <= 52.5).
struct EdgeMarker {
    float x, y;    // the marker's map pixel
    float angle;   // degrees, from the map's y axis toward x
};
bool ComputeEdgeMarker(float vx, float vy, float gx, float gy, float aspect, float scale, EdgeMarker* out);
// The distance label's window position for a marker angle and camera heading.
void EdgeLabelPosition(float angle, float cameraHeading, int32_t* x, int32_t* y);

// One call's step of a highlight cycle: the time grows by 0.01 x frame
// factor; above 1 it restarts and the index advances. True when it advanced.
bool StepHighlightCycle(float* time, int32_t* index, float frameFactor);
// The index after the open targets are counted: back to 1 when the part has
// two or more targets, else 0, once it reaches the count.
int32_t WrapHighlight(int32_t index, int32_t count, int32_t targetCount);
