/*
 * Handles the map editor's keys for the path points of the selected program actor.
 * UpdateProgramEditorKeys runs each frame: it reads single presses through per-key latches and
 * held keys directly, edits the points in place, and calls the frame seams so the panel shows the
 * change. AddProgramPoint and DeleteProgramPoint shift the point array and relink it as a ring
 * with CloseRing, so next and prev follow array order after each edit. gSelectedPoint is shared
 * with the panel and can be left at -1.
 */
#include "program_point_keys.h"

#include "actor_record.h"
#include "day_lighting.h"
#include "editor_state.h"
#include "game_hooks.h"
#include "map_editor.h"
#include "mission_block.h"
#include "player_state.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <cstring>

namespace {

// The values match Windows virtual-key codes.
enum : int32_t {
    kLeftButton = 0x01, kRightButton = 0x02, kInsert = 0x2D, kDelete = 0x2E, kA = 0x41, kM = 0x4D,
    kNumAdd = 0x6B, kNumSubtract = 0x6D, kRightShift = 0xA1, kEquals = 0xBB, kMinus = 0xBD,
};

// One latch per single-press key; ResetProgramEditorKeys zeroes them all.
struct Latches {
    uint8_t insert, equals, minus, a, del;
} sLatch;

// The key's latch and its current state go to EditorKeyPress, which decides whether this counts as
// a press.
bool Press(uint8_t* latch, int32_t key) { return EditorKeyPress(latch, VEK_IsKeyDown(key) != 0); }

ProgramActor* SelectedProgram()
{
    // The index is checked against both the actor count and the array capacity.
    if (gSelectedProgram < 0 || gSelectedProgram >= gProgramActorCount || gSelectedProgram >= PROGRAM_ACTOR_CAPACITY)
        return nullptr;
    return &gProgramActors[gSelectedProgram];
}

int32_t PointCount(const ProgramActor* a)
{
    // A negative count reads as 0 and one past capacity as PROGRAM_POINT_CAPACITY, so the loops
    // never leave the array.
    return a->pointCount < 0 ? 0 : (a->pointCount > PROGRAM_POINT_CAPACITY ? PROGRAM_POINT_CAPACITY : a->pointCount);
}

// The selected point of the selected program, null unless both are valid.
ProgramPoint* SelectedPoint()
{
    ProgramActor* a = SelectedProgram();
    if (!a || gSelectedPoint < 0 || gSelectedPoint >= PointCount(a))
        return nullptr;
    return &a->points[gSelectedPoint];
}

// Every point i links to i + 1 and i - 1, the last back to 0.
void CloseRing(ProgramActor* a)
{
    // With three points, next is 1, 2, 0 and prev is 2, 0, 1; a single point links to itself.
    const int32_t n = PointCount(a);
    for (int32_t i = 0; i < n; ++i) {
        a->points[i].next = i + 1 < n ? i + 1 : 0;
        a->points[i].prev = i > 0 ? i - 1 : n - 1;
    }
}

void RefreshPanelLists()
{
    CallFrameSeam(gFillPointListHook);
    CallFrameSeam(gShowPointStatusHook);
    CallFrameSeam(gFillProgramListHook);
    CallFrameSeam(gShowProgramStatusHook);
}

void MovePlayerToPick()
{
    // Only a walking player with a body is moved.
    if (!gPlayerOnFoot || !gPlayerBody || !gPlayerBody->body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gPlayerBody->body);
    m.m[12] = gEditorPickPoint[0];
    // The player keeps its rotation and is put 0.6 above the pick.
    m.m[13] = gEditorPickPoint[1] + 0.6f;
    m.m[14] = gEditorPickPoint[2];
    VEK_SetBodyTransform(gPlayerBody->body, m);
}

// M with the left button: the selected point to the pick point, or with
// right Shift the whole path by the same offset.
void DragPoints(ProgramActor* a, bool wholePath)
{
    ProgramPoint& selected = a->points[gSelectedPoint];
    if (wholePath) {
        // The offset is taken from the selected point before it moves. Every point shifts by it in
        // X and Z only, heights unchanged, and the lines below then set the selected one exactly
        // on the pick.
        const float dx = gEditorPickPoint[0] - selected.position[0];
        const float dz = gEditorPickPoint[2] - selected.position[2];
        for (int32_t i = 0; i < PointCount(a); ++i) {
            a->points[i].position[0] += dx;
            a->points[i].position[2] += dz;
        }
    }
    selected.position[0] = gEditorPickPoint[0];
    selected.position[2] = gEditorPickPoint[2];
    CallFrameSeam(gRefreshPointRowHook);
}

}  // namespace

void UpdateProgramEditorKeys()
{
    // Insert works even with no program selected.
    if (Press(&sLatch.insert, kInsert))
        MovePlayerToPick();
    ProgramActor* a = SelectedProgram();
    if (!a)
        return;
    // The point keys need a selected point; Delete checks for itself, and the
    // right button is how a point is selected again after point 0 went.
    if (SelectedPoint()) {
        const bool fine = VEK_IsKeyDown(kRightShift) != 0;
        // Right Shift both picks the fine step and makes M drag the whole path.
        const float step = fine ? 0.01f : 0.05f;
        const int32_t n = PointCount(a);
        if (Press(&sLatch.equals, kEquals))
            gSelectedPoint = gSelectedPoint + 1 >= n ? 0 : gSelectedPoint + 1;
        if (Press(&sLatch.minus, kMinus))
            gSelectedPoint = gSelectedPoint <= 0 ? n - 1 : gSelectedPoint - 1;
        ProgramPoint& p = a->points[gSelectedPoint];
        if (VEK_IsKeyDown(kNumAdd)) {
            // A held key changes the radius by the step times the frame factor each frame;
            // subtraction stops at 0.
            p.radius += step * gFrameFactor;
            CallFrameSeam(gShowPointRadiusHook);
        }
        if (VEK_IsKeyDown(kNumSubtract)) {
            p.radius -= step * gFrameFactor;
            if (p.radius < 0.0f)
                p.radius = 0.0f;
            CallFrameSeam(gShowPointRadiusHook);
        }
        const bool left = VEK_IsKeyDown(kLeftButton) != 0;
        if (VEK_IsKeyDown(kM) && left)
            DragPoints(a, fine);
        // A with the left button adds a point after the selected one and selects it.
        if (left && Press(&sLatch.a, kA))
            gSelectedPoint = AddProgramPoint();
    }
    if (Press(&sLatch.del, kDelete))
        DeleteProgramPoint();
    // Holding the right button selects the nearest point again every frame.
    if (VEK_IsKeyDown(kRightButton))
        gSelectedPoint = FindNearestActorPathPoint();
}

int32_t AddProgramPoint()
{
    ProgramActor* a = SelectedProgram();
    // With no program or a full one, nothing is added and 0 is returned, which the caller stores
    // as the selection.
    if (!a || PointCount(a) >= PROGRAM_POINT_CAPACITY)
        return 0;
    const int32_t old = PointCount(a);
    // A selection past the points appends; one before them inserts at 0.
    int32_t k = gSelectedPoint + 1;
    if (k < 0 || old == 0)
        k = 0;
    if (k > old)
        k = old;
    a->pointCount = old + 1;
    gSelectedPoint = k;
    memmove(&a->points[k + 1], &a->points[k], (size_t)(old - k) * sizeof(ProgramPoint));
    ProgramPoint& p = a->points[k];  // run and repeatPause stay as the slot holds them
    p.position[0] = gEditorPickPoint[0];
    // The height comes from the pick only when the actor raycasts; otherwise it is the default
    // height.
    p.position[1] = a->raycast ? gEditorPickPoint[1] : gNewPointDefaultY;
    p.position[2] = gEditorPickPoint[2];
    p.radius = gNewPointRadius;
    p.idleChance = gNewPointIdle;
    p.reverseChance = gNewPointReverse;
    p.animationCount = 0;
    memset(p.animations, 0, sizeof p.animations);
    CloseRing(a);
    RefreshPanelLists();
    return k;
}

void DeleteProgramPoint()
{
    ProgramActor* a = SelectedProgram();
    if (!a || !SelectedPoint())
        return;
    const int32_t n = PointCount(a);
    // With four points and selection 1, points 2 and 3 move down one place.
    memmove(&a->points[gSelectedPoint], &a->points[gSelectedPoint + 1],
            (size_t)(n - 1 - gSelectedPoint) * sizeof(ProgramPoint));
    a->pointCount = n - 1;
    // The selection moves to the previous point; deleting point 0 leaves it at -1.
    gSelectedPoint -= 1;
    CloseRing(a);
    RefreshPanelLists();
}

int32_t FindNearestActorPathPoint()
{
    const ProgramActor* a = SelectedProgram();
    if (!a)
        return 0;
    int32_t best = 0;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < PointCount(a); ++i) {
        const float dx = a->points[i].position[0] - gEditorPickPoint[0];
        const float dz = a->points[i].position[2] - gEditorPickPoint[2];
        // Squared distance in X and Z only; heights are ignored.
        const float d = dx * dx + dz * dz;
        // The first point seeds the best and ties keep the earlier index; with no points the
        // result is 0.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void ResetProgramEditorKeys() { sLatch = Latches(); }
