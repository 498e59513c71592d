#pragma once
#include "key_latches.h"  // gShowDebugInfo, the developer's Home key
// The developer's inspection aids: in the scene while the free camera is on,
// the physics bodies, terrain points, the tree grid's cells and the markers;
// over the finished frame in developer mode, the SSAO view and (Home) the
// timing and state texts with the frame-rate graph and the map editor's key
// legend. And the editor's mouse picking. None of this changes the game but
// the picking.
#include <cstdint>
#include <string>

struct VEK_Grid;

extern uint8_t gPhysicsViewShapesA;  // F1: shapes of physic objects (user record kind 2)
extern uint8_t gPhysicsViewShapesB;  // F2: shapes of every other body
extern uint8_t gPhysicsViewBoxes;    // F3: bounding boxes

void DrawPhysicsDebug(uint8_t drawModels, uint8_t shapesKind2, uint8_t shapesOther, uint8_t boxes);
// Each cell's outline at height 0 around (x, z), with an X over the empty ones.
void DrawGridCells(VEK_Grid* grid, float x, float z, float range);

// The frame renderer's step inside the scene (free camera) and its overlay.
void RunDeveloperViews();
void DrawDeveloperOverlay();

// "DETAILS:" and the options that are on, as the overlay shows them.
std::string DetailsLine();
// The terrain cell of a point, (-1, -1) when either index is below -1 or not
// below the grid's count less one.
void PickedTerrainCell(float x, float z, int32_t* column, int32_t* row);

// The editor's picking, every frame while the free camera is on: the pick
// point, dragging bodies, the fire toggle and the right-click selection.
void UpdateEditorPicking();
// The selection step alone: by editor mode, the index of the object whose
// body is the picked one becomes that kind's selection, all others -1.
void SelectPickedObject(const void* body);

// Calls into parts that are not built yet; each does nothing (queries answer
// "no", counts 0) until its owner installs a function.
struct DeveloperViewSeams {
    bool (*mapEditorOn)();
    void (*updateObjectPlacement)();
    bool (*panelTerrainPoints)();
    bool (*panelTreeGrid)();
    bool (*panelProgramMarkers)();
    int32_t (*panelSelectedEvent)();  // -1 none, or while the event marker is off
    void (*drawProgramMarkers)();
    void (*drawKeyMarker)(int32_t event);
    void (*drawMissionClocks)();
    int32_t (*buildingsDrawn)();
    void (*devTuneValues)(int32_t out[3]);
    float (*physicsStepSeconds)();
    bool (*aircraftPosition)(float out[3]);
    int32_t (*groundVehicleDefCount)();
    int32_t (*shipDefCount)();
    int32_t (*carCount)();
    int32_t (*carCapacity)();
    int32_t (*shipCount)();
    int32_t (*shipCapacity)();
    const void* (*carBody)(int32_t index);   // the btRigidBody of a ground vehicle
    const void* (*shipBody)(int32_t index);
    void (*setUndoButtonState)(bool on);     // the test panel's undo button
    void (*clearPlacementDrag)();            // the object placement's four drag values to 0
};
extern DeveloperViewSeams gDeveloperViewSeams;
