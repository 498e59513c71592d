/*
 * Builds walker program actors from placed building models at load time. LoadWalkers visits each
 * building, and a model with a "#walker" joint goes to ReadBuildingWalker. That reads the header
 * through ParseWalkerHeader, then reads every joint comment naming "#walker_index" through
 * ParseWalkerPoints, which links the points into a ring in world space. PlaceWalkerFlares then
 * stands the actor on a random point with a first goal, and for vehicle models also resets driving
 * state and gathers lamp joints. Points are written into the actor slot in place, so the slot must
 * be initialised first.
 */
#include "actor_walkers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actor_record.h"
#include "asset_lists.h"
#include "building_models.h"
#include "buildings.h"
#include "flare_groups.h"
#include "line_tokens.h"
#include "log.h"
#include "vek_glutil.h"
#include "vek_model.h"
#include "vek_utils.h"

namespace {

const float kDegrees = 0.017453292f;

}  // namespace

void ScatterAroundPoint(const ProgramActor* a, int32_t p, float* x, float* z)
{
    const ProgramPoint& pt = a->points[p];
    const float angle = (float)VEK_RandomInt(0, 360) * kDegrees;
    // The distance is drawn in thousandths: a radius of 2.5 gives a whole number up to 2500,
    // scaled back to at most 2.5. It is spread evenly in distance, not in area.
    const float d = (float)VEK_RandomInt(0, (int32_t)(pt.radius * 1000.0f)) * 0.001f;
    *x = pt.position[0] + std::sin(angle) * d;
    *z = pt.position[2] + std::cos(angle) * d;
}

static bool IsPoint(const ProgramActor* a, int32_t p) { return p >= 0 && p < PROGRAM_POINT_CAPACITY && p < a->pointCount; }

void PlaceWalkerFlares(ProgramActor* a, int32_t p, float y)
{
    if (p < 0 || p >= PROGRAM_POINT_CAPACITY)
        p = 0;
    a->currentPoint = p;
    a->height = a->fixedHeight = y;
    MissionPerson& person = a->person;
    ScatterAroundPoint(a, p, &person.x, &person.z);
    person.y = y;
    const ProgramPoint& pt = a->points[p];
    a->previousDirection = a->reverseDirection;
    // reverseChance is a percent chance of turning back: with 20, a draw above 20 keeps the
    // forward link and a draw of 20 or less takes the backward one.
    if (pt.reverseChance < VEK_RandomInt(0, 100)) {
        a->reverseDirection = 0;
        a->targetPoint = pt.next;
    } else {
        a->reverseDirection = 1;
        a->targetPoint = pt.prev;
    }
    // A program without points, or with a broken link, keeps its goal on
    // the point itself rather than reading outside the path.
    if (!IsPoint(a, a->targetPoint)) {
        if (a->pointCount > 0)
            LogTextInt("program link outside the path at placement:", a->targetPoint);
        a->targetPoint = p;
    }
    // The goal is scattered within the target point's radius, and both the current and the desired
    // heading face it from the start.
    ScatterAroundPoint(a, a->targetPoint, &a->targetPosition[0], &a->targetPosition[2]);
    a->desiredHeading = person.heading =
        VEK_GetHeadingDegrees(person.x, person.z, a->targetPosition[0], a->targetPosition[2]);
    // Person models stop here after one animation step and a skin update, so they have a pose
    // before the first frame.
    if (a->modelIndex < FIRST_VEHICLE_ACTOR_MODEL) {
        VEK_UpdateAnimation(&person.model, 1.0f);
        VEK_UpdateSkinnedVertices(&person.model);
        return;
    }
    // Vehicle models start at rest in drive state 2 with a fixed walk speed, and the model index
    // is clamped into the model slots before lamp joints are gathered by name pattern.
    a->isVehicle = 1;
    a->vehicleSpeed = 0.0f;
    a->driveState = 2;
    a->walkSpeed = 0.125f;
    const int32_t m = a->modelIndex < ACTOR_MODEL_SLOTS ? a->modelIndex : ACTOR_MODEL_SLOTS - 1;
    const int32_t dropped = CollectFlareJoints(a->flares, &a->flareCount, &gActorModels[m], "#walker_flare_group%d_num%d");
    if (dropped > 0)
        LogTextInt("vehicle actor lamps beyond the first 300 dropped:", dropped);
}

int32_t ParseWalkerHeader(const char* comment, int32_t* actorIndex)
{
    *actorIndex = -1;
    if (!comment)
        return 0;
    LineTokens t(comment);
    int32_t n = 0;
    // Keys pair with the token after them; a repeated key keeps its last value, and a key as the
    // final token is ignored.
    for (int32_t i = 0; i + 1 < t.count; ++i) {
        if (strcmp(t[i], "#walker_max") == 0)
            n = atoi(t[i + 1]);
        else if (strcmp(t[i], "#walker_actor_index") == 0)
            *actorIndex = atoi(t[i + 1]);
    }
    // A count of zero or less passes through, and callers treat it as no walker.
    if (n > PROGRAM_POINT_CAPACITY) {
        LogTextInt("walker with more points than a path holds, not made:", n);
        return 0;
    }
    if (*actorIndex < -1) {
        LogTextInt("walker model index below -1 taken as a random person:", *actorIndex);
        *actorIndex = -1;
    }
    return n;
}

void ParseWalkerPoints(ProgramActor* a, int32_t n, const char* comment, const float position[3], float* zeroHeight,
                       bool* haveZero)
{
    if (!comment || n <= 0)
        return;
    LineTokens t(comment);
    for (int32_t i = 0; i + 1 < t.count; ++i) {
        if (strcmp(t[i], "#walker_index") != 0)
            continue;
        const int32_t k = atoi(t[i + 1]);
        if (k < 0 || k >= n || k >= PROGRAM_POINT_CAPACITY)
            continue;
        if (i + 2 >= t.count) {
            LogTextInt("walker point without a radius skipped:", k);
            continue;
        }
        ProgramPoint& pt = a->points[k];
        // Links make a ring: with n = 4, point 0 goes to 1 and back to 3, and point 3 goes to 0
        // and back to 2. With n = 1, point 0 links to itself both ways.
        if (k == 0) {
            pt.next = n > 1 ? 1 : 0;
            pt.prev = n - 1;
        } else if (k == n - 1) {
            pt.next = 0;
            pt.prev = n - 2;
        } else {
            pt.next = k + 1;
            pt.prev = k - 1;
        }
        pt.radius = (float)atof(t[i + 2]);
        pt.idleChance = i + 3 < t.count ? (int32_t)atof(t[i + 3]) : 20;
        pt.reverseChance = i + 4 < t.count ? (int32_t)atof(t[i + 4]) : 20;
        // Every point takes point 0's joint height, so the path is level; a point read before
        // point 0 takes height 0.
        if (k == 0) {
            *zeroHeight = position[1];
            *haveZero = true;
        }
        pt.position[0] = position[0];
        pt.position[1] = *haveZero ? *zeroHeight : 0.0f;
        pt.position[2] = position[2];
        pt.repeatPause = 1;
        pt.animationCount = 3;
        static const PointAnimation kPauses[3] = {{1, 0, 3000, 10000}, {0, 14, 3000, 10000}, {1, 12, 3000, 10000}};
        for (int32_t e = 0; e < 3; ++e)
            pt.animations[e] = kPauses[e];
    }
}

bool ReadBuildingWalker(ProgramActor* a, const VEK_Ms3d_model* model, const VEK_Matrix& matrix)
{
    const int32_t walkerJoint = VEK_FindJoint(model, "#walker");
    const char* header = walkerJoint >= 0 ? VEK_GetJointComment(model, walkerJoint) : nullptr;
    int32_t actorIndex = -1;
    const int32_t n = ParseWalkerHeader(header, &actorIndex);
    if (n <= 0)
        return false;
    // A model index of -1 or above 26 is replaced by a random one drawn between 4 and 9.
    a->modelIndex = actorIndex == -1 || actorIndex > 26 ? VEK_RandomInt(4, 9) : actorIndex;
    SetProgramActorAnimation(a, 2);
    a->pointCount = n;
    float zeroHeight = 0.0f;
    bool haveZero = false;
    for (int32_t j = 0; j < VEK_GetJointCount(model); ++j) {
        const char* comment = VEK_GetJointComment(model, j);
        VEK_Vec4 at;
        if (!comment || !strstr(comment, "#walker_index") || !VEK_GetJointRestPositionWorld(model, j, matrix, &at))
            continue;
        const float position[3] = {at.x, at.y, at.z};
        ParseWalkerPoints(a, n, comment, position, &zeroHeight, &haveZero);
    }
    // Starts on a random point at point 0's height, or at 0 when point 0 was never read.
    PlaceWalkerFlares(a, VEK_RandomInt(0, n - 1), haveZero ? zeroHeight : 0.0f);
    return true;
}

void LoadWalkers()
{
    for (int32_t b = 0; b < gBuildingCount && b < BUILDING_CAPACITY; ++b) {
        if (b % 100 == 0)
            RefreshLoadingScreen();
        if (!gBuildingBodies[b].body)
            continue;
        const int32_t m = gBuildings[b].modelIndex;
        // Once 99 actors exist, the remaining buildings are still visited but none fills a slot.
        if (m < 0 || m >= BUILDING_MODEL_COUNT || gProgramActorCount >= 99)
            continue;
        const VEK_Ms3d_model* model = &gBuildingModels[m];
        const VEK_Matrix matrix(&gBuildings[b].matrix[0], &gBuildings[b].matrix[4], &gBuildings[b].matrix[8],
                                &gBuildings[b].matrix[12]);
        ProgramActor* a = &gProgramActors[gProgramActorCount];
        // Cheap test first: only a building with a "#walker" joint takes a slot.
        if (VEK_FindJoint(model, "#walker") < 0)
            continue;
        // The slot is reset only after the cheap test. A failed read marks it inactive without
        // advancing the count, so the next building reuses it.
        VEK_ReleaseModel(&a->person.model, 0);
        InitActorRecord(a);
        if (ReadBuildingWalker(a, model, matrix))
            ++gProgramActorCount;
        else
            a->active = 0;
    }
    gGlobalProgramCount = gProgramActorCount;
}
