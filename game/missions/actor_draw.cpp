/*
 * Draws the mission people and the program actors through the draw-op stack in separate passes:
 * lit, geometry-only, normals, and a shaded, geometry and normal variant for the fallen player.
 * Each pass filters by active and visible flags, a camera distance (250 for lit, 50 for geometry
 * and normals) and a frustum test against the full model before drawing. UpdateMissionPersonModel
 * picks each person's level of detail, turns it toward a look target and steps its animation. The
 * lit, normal and geometry passes then draw that same level-of-detail model, while the lit pass
 * for mission people draws the full model. The overlays draw wireframe spheres and lines for actor
 * paths, goals and one event's links.
 */
#include "actor_draw.h"

#include <algorithm>
#include <cmath>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "editor_state.h"
#include "draw_ops.h"
#include "light_points.h"
#include "map_editor.h"
#include "mission_block.h"
#include "player_state.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "world_events.h"

namespace {

// Headings are stored in degrees; PersonMatrix converts them with this before building the y
// rotation.
const float kDegToRad = 0.017453292f;
// Reach of the lit pass, and the distance beyond which a released person is switched off.
const float kLitReach = 250.0f;
// Reach of the normal and geometry passes.
const float kNearReach = 50.0f;

// The person's level-of-detail model when it has one selected, else its own.
VEK_Ms3d_model* PersonLodModel(MissionPerson* p)
{
    // A negative lodIndex means the full model is used; a lookup that returns null also falls back
    // to it.
    if (p->lodIndex >= 0)
        if (VEK_Ms3d_model* lod = VEK_GetModelLod(&p->model, p->lodIndex))
            return lod;
    return &p->model;
}

// Every push is matched by a pop, so the matrix stack is left as it was for the next draw.
void DrawGeometryAt(VEK_Ms3d_model* model, const VEK_Matrix& m)
{
    DrawOpPush();
    DrawOpMultiply(m);
    DrawOpModel(DRAW_OP_GEOMETRY, model);
    DrawOpPop();
}

// Reads the translation (elements 12 to 14) of the body's transform; on a null object or body it
// returns false and leaves out unchanged.
bool BodyPosition(const VEK_PhysicObject* object, float out[3])
{
    if (!object || !object->body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, object->body);
    out[0] = m.m[12];
    out[1] = m.m[13];
    out[2] = m.m[14];
    return true;
}

bool RigidBodyPosition(btRigidBody* body, float out[3])
{
    if (!body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    out[0] = m.m[12];
    out[1] = m.m[13];
    out[2] = m.m[14];
    return true;
}

// What a person with a facing value turns to: the walking player, else in
// a part with "#actor" the vehicle in use.
bool LookTarget(float out[3])
{
    // The player's body wins whenever it exists; the vehicles are only tried in an active mission
    // part with an actor goal.
    if (BodyPosition(gPlayerBody, out))
        return true;
    if (!gMission.active)
        return false;
    const MissionPart* part = CurrentMissionPart();
    if (!part || !part->actorGoal)
        return false;
    // The first vehicle pointer that is set decides: if its body is missing the result is false,
    // and the later vehicles are not tried.
    if (gActiveHeli)
        return BodyPosition(gActiveHeli->hullBody, out);
    if (gActiveCar)
        return RigidBodyPosition(CarBody(gActiveCar), out);
    if (gActiveShip)
        return BodyPosition(gActiveShip->body, out);
    return false;
}

// The fallen player's common steps: bone 0's transform, in view.
bool FallenPlayerAt(VEK_Matrix* t)
{
    // Only while a ragdoll exists and the player is not on foot.
    if (!gPlayerRagdoll || gPlayerOnFoot)
        return false;
    btRigidBody* bone = VEK_GetRagdollBoneBody(gPlayerRagdoll, 0);
    if (!bone)
        return false;
    VEK_GetBodyTransform(t, bone);
    // t is filled even when the figure is out of view and false is returned.
    return DrawOpVisible(&gPlayerModel, *t);
}

}  // namespace

// The rotation is built first and the translation written into it, so the person is turned about
// its own origin and then placed.
VEK_Matrix PersonMatrix(const MissionPerson* person)
{
    VEK_Matrix r = VEK_MakeRotationY(person->heading * kDegToRad);
    r.m[12] = person->x;
    r.m[13] = person->y;
    r.m[14] = person->z;
    return r;
}

float PersonCameraDistance(const MissionPerson* person)
{
    const float p[3] = {person->x, person->y, person->z};
    return CameraDistance3D(p);
}

void DrawPersonLit(MissionPerson* person, float a, float b)
{
    // Written as !(d < reach) so a NaN distance is also rejected.
    if (!person->active || !person->visible || !(PersonCameraDistance(person) < kLitReach))
        return;
    const VEK_Matrix m = PersonMatrix(person);
    if (!DrawOpVisible(&person->model, m))
        return;
    DrawOpTexture(2, StartTextureByPath("gfx/env.dds"));
    DrawOpTexture(1, StartTextureByPath("gfx/zeronmap.png"));
    DrawOpActiveUnit(0);
    // The program gets a, the person's height, 0 and b.
    DrawOpManProgram(a, person->y, 0.0f, b);
    DrawOpBlendAlpha(true);
    DrawOpPush();
    DrawOpMultiply(m);
    // The full model is drawn here, not the level-of-detail one used by the other passes.
    DrawOpModel(DRAW_OP_MODEL, &person->model);
    DrawOpPop();
    DrawOpBlendAlpha(false);
    DrawOpActiveUnit(0);
    DrawOpNoProgram();
}

void DrawProgramActorModel(ProgramActor* actor)
{
    // An actor draws only while its action is running, besides being active and visible.
    if (!actor->active || !actor->person.visible || !actor->actionActive)
        return;
    MissionPerson& p = actor->person;
    DrawOpPush();
    DrawOpMultiply(actor->matrix);
    DrawOpModel(DRAW_OP_MODEL, PersonLodModel(&p));
    // A negative joint or a null carried model skips the carried model.
    if (actor->carryJoint >= 0 && actor->carriedModel) {
        VEK_Matrix j = VEK_SetMatrixIdentity();
        // The joint matrix is in model space; drawn inside the actor's push, the carried model
        // follows the actor.
        VEK_GetJointMatrix(&p.model, actor->carryJoint, j.m);
        // The stretcher's handles sit at fixed offsets from the carrier's joint.
        for (int i = 0; i < 3; ++i)
            j.m[12 + i] += 2.15f * j.m[i] + 1.15f * j.m[4 + i] - 76.22f * j.m[8 + i];
        // After the offset is applied along the joint's own axes, j is premultiplied by a half
        // turn about x and then by a quarter turn about y.
        const VEK_Matrix aboutZ = VEK_MakeRotationX(3.14159265f);
        const VEK_Matrix aboutY = VEK_MakeRotationY(1.57079633f);
        j = VEK_MultiplyMatrices(&aboutZ, &j);
        j = VEK_MultiplyMatrices(&aboutY, &j);
        DrawOpPush();
        DrawOpMultiply(j);
        DrawOpModel(DRAW_OP_MODEL, actor->carriedModel);
        DrawOpPop();
    }
    // Matches the push above, after the carried model's own push and pop.
    DrawOpPop();
}

void DrawPersonNormals(MissionPerson* person)
{
    if (!person->active || !person->visible || !(PersonCameraDistance(person) < kNearReach))
        return;
    const VEK_Matrix m = PersonMatrix(person);
    if (!DrawOpVisible(&person->model, m))
        return;
    DrawOpTexture(1, StartTextureByPath("gfx/zeronmap.png"));
    DrawOpActiveUnit(0);
    DrawOpNormalProgram();
    DrawOpBlendAlpha(true);
    DrawOpPush();
    DrawOpMultiply(m);
    // The frustum test used the full model, but the level-of-detail model is drawn.
    DrawOpModel(DRAW_OP_MODEL, PersonLodModel(person));
    DrawOpPop();
    DrawOpNoProgram();
    DrawOpBlendAlpha(false);
    DrawOpActiveUnit(0);
}

void DrawProgramActorsNormalPass()
{
    DrawOpTexture(1, StartTextureByPath("gfx/zeronmap.png"));
    DrawOpActiveUnit(0);
    DrawOpNormalProgram();
    // The loop is bounded by both the count and the 100 slots.
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        ProgramActor* a = &gProgramActors[i];
        // DrawProgramActorModel repeats its own visibility and action checks.
        if (a->active && PersonCameraDistance(&a->person) < kNearReach)
            DrawProgramActorModel(a);
    }
    DrawOpNoProgram();
    DrawOpActiveUnit(0);
}

void DrawActorsNormalPass()
{
    for (MissionPerson& p : gMissionPeople)
        DrawPersonNormals(&p);
    DrawProgramActorsNormalPass();
}

void UpdateMissionPersonModel(MissionPerson* person)
{
    if (!person->active || !person->visible)
        return;
    const float d = PersonCameraDistance(person);
    // The level of detail is still computed this frame; the check below then returns early.
    if (d > kLitReach && person->released) {
        person->active = 0;
        person->visible = 0;
    }
    const int32_t n = VEK_GetModelLodCount(&person->model);
    // Example with n = 3: d = 10 gives min(0, 3) - 1 = -1 (full model); d = 120 gives min(2, 3) -
    // 1 = 1; d = 400 gives min(8, 3) - 1 = 2. With no levels of detail, n = 0 gives -1.
    person->lodIndex = n >= 1 ? std::min((int32_t)(d / 50.0f), n) - 1 : -1;
    // Facing and animation are updated only within 125.
    if (!person->active || !(d < 125.0f))
        return;
    float target[3];
    if (person->facing > 0.0f && LookTarget(target))
        person->heading = VEK_GetHeadingDegrees(target[0], target[2], person->x, person->z) + 180.0f;
    VEK_Ms3d_model* model = PersonLodModel(person);
    // The animation advances on the model that will be drawn, scaled by the frame factor.
    VEK_UpdateAnimationStep(model, 1.0f, gFrameFactor);
    VEK_UpdateSkinnedVertices(model);
}

void DrawActors(float a, float b)
{
    for (MissionPerson& p : gMissionPeople)
        DrawPersonLit(&p, a, b);
    DrawOpTexture(1, StartTextureByPath("gfx/zeronmap.png"));
    DrawOpActiveUnit(0);
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        ProgramActor* actor = &gProgramActors[i];
        // Cleared for every slot first, so seen stays 0 for any actor skipped below.
        actor->seen = 0;
        if (!(PersonCameraDistance(&actor->person) < kLitReach))
            continue;
        if (!DrawOpVisible(&actor->person.model, actor->matrix))
            continue;
        if (a == 0.0f && b == 0.0f)
            actor->seen = 1;
        // Set per actor, because the program takes each actor's height.
        DrawOpManProgram(a, actor->person.y, 0.0f, b);
        DrawProgramActorModel(actor);
        DrawOpNoProgram();
    }
    DrawOpActiveUnit(0);
}

void DrawActorsGeometry()
{
    for (MissionPerson& p : gMissionPeople) {
        if (!p.active || !p.visible)
            continue;
        const VEK_Matrix m = PersonMatrix(&p);
        if (DrawOpVisible(&p.model, m) && PersonCameraDistance(&p) < kNearReach)
            DrawGeometryAt(PersonLodModel(&p), m);
    }
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        ProgramActor* actor = &gProgramActors[i];
        MissionPerson& p = actor->person;
        if (!actor->active || !p.visible || !actor->actionActive)
            continue;
        if (DrawOpVisible(&p.model, actor->matrix) && PersonCameraDistance(&p) < kNearReach)
            DrawGeometryAt(PersonLodModel(&p), actor->matrix);
    }
}

// The program gets a, the first bone's height and d.
void DrawPlayerModel(float a, float, float, float d)
{
    VEK_Matrix t;
    if (!FallenPlayerAt(&t))
        return;
    DrawOpPush();
    DrawOpMultiply(t);
    DrawOpManProgram(a, t.m[13], 0.0f, d);
    // The model's material texture at index 1 goes to unit 1.
    DrawOpTexture(1, FirstMaterialTexture(&gPlayerModel, 1));
    DrawOpModel(DRAW_OP_MODEL, &gPlayerModel);
    DrawOpNoProgram();
    DrawOpPop();
}

void DrawPlayerModelGeometry()
{
    VEK_Matrix t;
    if (!FallenPlayerAt(&t))
        return;
    DrawGeometryAt(&gPlayerModel, t);
}

void DrawPlayerModelShaded()
{
    VEK_Matrix t;
    if (!FallenPlayerAt(&t))
        return;
    DrawOpPush();
    DrawOpMultiply(t);
    DrawOpNormalProgram();
    DrawOpTexture(1, FirstMaterialTexture(&gPlayerModel, 1));
    // Unit 0 gets material texture 0, then the geometry is drawn under the normal program.
    DrawOpTexture(0, FirstMaterialTexture(&gPlayerModel, 0));
    DrawOpModel(DRAW_OP_GEOMETRY, &gPlayerModel);
    DrawOpNoProgram();
    DrawOpPop();
}

namespace {

// A sphere at the point: the marker model, or a GLU sphere.
void SphereAt(const float p[3], float radius, bool marker = true)
{
    // Translation only: the radius is passed to the sphere op, not scaled into the matrix.
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = p[0];
    m.m[13] = p[1];
    m.m[14] = p[2];
    DrawOpPush();
    DrawOpMultiply(m);
    if (marker)
        DrawOpMarkerSphere(radius);
    else
        DrawOpSphere(radius);
    DrawOpPop();
}

void PathMarkers(int32_t index, const ProgramActor& actor, int32_t selectedPoint)
{
    const bool selected = index == gSelectedProgram;
    // Clamped so a count larger than the point array cannot index past it.
    const int32_t count = std::min(actor.pointCount, (int32_t)PROGRAM_POINT_CAPACITY);
    for (int32_t k = 0; k < count; ++k) {
        const ProgramPoint& point = actor.points[k];
        if (selected && k == selectedPoint)
            DrawOpColour(0.1f, 0.5f, 1.0f, 1.0f);
        else if (selected)
            DrawOpColour(1.0f, 1.0f, 0.1f, 1.0f);
        else
            DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
        SphereAt(point.position, point.radius);
        const bool last = k + 1 == count;
        // A path closes back to its first point only when it loops without repeating.
        if (last && !(actor.loopPath && !actor.repeatPath))
            continue;
        // The last point links back to point 0 only when the path closes.
        const ProgramPoint& next = actor.points[last ? 0 : k + 1];
        if (selected)
            DrawOpColour(1.0f, 1.0f, 0.1f, 1.0f);
        else
            DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
        // Both ends are raised by their radius, so lines join the tops of the spheres.
        const float from[3] = {point.position[0], point.position[1] + point.radius, point.position[2]};
        const float to[3] = {next.position[0], next.position[1] + next.radius, next.position[2]};
        DrawOpLine(from, to);
    }
}

}  // namespace

void DrawProgramMarkers()
{
    // Wireframe mode; switched back off at the end of the function.
    DrawOpLineMode(true, 1.0f, true);
    // The selected point applies only to the selected actor's path.
    const int32_t selectedPoint = gSelectedPoint;
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i)
        if (gProgramActors[i].active && gProgramActors[i].pointCount > 0)
            PathMarkers(i, gProgramActors[i], selectedPoint);

    DrawOpColour(0.05f, 1.0f, 0.25f, 1.0f);
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        const ProgramActor& a = gProgramActors[i];
        if (!a.active)
            continue;
        // The goal uses the target's x and z but the actor matrix's current height.
        const float goal[3] = {a.targetPosition[0], a.matrix.m[13], a.targetPosition[2]};
        SphereAt(goal, 1.0f);
        const float from[3] = {goal[0], goal[1] + 0.1f, goal[2]};
        const float to[3] = {a.person.x, a.person.y + 0.1f, a.person.z};
        DrawOpLine(from, to);
    }

    DrawOpColour(1.0f, 0.25f, 0.25f, 1.0f);
    float p[3];
    if (gPlayerOnFoot && BodyPosition(gPlayerBody, p))
        SphereAt(p, 1.0f);
    // The helicopter's sphere is three quarters of the hull's bounding radius.
    if (gActiveHeli && BodyPosition(gActiveHeli->hullBody, p))
        SphereAt(p, gActiveHeli->hullModel.boundRadius * 0.75f);

    DrawOpColour(0.0f, 0.0f, 0.0f, 1.0f);
    // The editor's placement point is the translation of its placement matrix.
    const float* placement = gMapEditorState.placementMatrix;
    const float at[3] = {placement[12], placement[13], placement[14]};
    // A GLU sphere, unlike the marker spheres above.
    SphereAt(at, 1.0f, false);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    DrawOpLineMode(false, 1.0f, true);
}

void DrawKeyMarker(const WorldEvent* e)
{
    if (!e)
        return;
    // Untextured, as the program markers: the bound texture would tint the colours.
    DrawOpLineMode(true, 2.0f, true);
    // The fourth element of position holds the event's radius.
    const float r = e->position[3];
    DrawOpColour(0.25f, 1.0f, 0.25f, 1.0f);
    SphereAt(e->position, r, false);
    const float centre[3] = {e->position[0], e->position[1] + r, e->position[2]};
    // Either of the two lowest flag bits shows the target sphere and a line to it.
    if (e->flags & 3) {
        DrawOpColour(1.0f, 0.25f, 0.25f, 1.0f);
        SphereAt(e->targetPosition, r, false);
        DrawOpColour(1.0f, 1.0f, 0.25f, 1.0f);
        const float target[3] = {e->targetPosition[0], e->targetPosition[1] + r, e->targetPosition[2]};
        DrawOpLine(centre, target);
    }
    const ObjectReplacement& rep = e->replacement;
    // Only a placement that exists and a model the table holds.
    if ((e->flags & 4) && rep.objectIndex >= 0 && rep.objectIndex < gBuildingCount &&
        rep.objectIndex < BUILDING_CAPACITY && rep.model >= 0 && rep.model < 300 && rep.model < BUILDING_MODEL_COUNT &&
        gBuildingBodies[rep.objectIndex].body) {
        VEK_Ms3d_model* model = &gBuildingModels[rep.model];
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gBuildingBodies[rep.objectIndex].body);
        // The replacement model is drawn at the building's body, raised by the model's bounding
        // radius.
        m.m[13] += model->boundRadius;
        DrawOpColour(1.0f, 0.25f, 0.25f, 1.0f);
        DrawGeometryAt(model, m);
    }
    // Only an actor slot that is in use.
    if ((e->flags & 8) && e->targetIndex >= 0 && e->targetIndex < gProgramActorCount && e->targetIndex < 100) {
        // A line from the event's raised centre to just above that actor's person.
        const MissionPerson& p = gProgramActors[e->targetIndex].person;
        DrawOpColour(0.25f, 1.0f, 1.0f, 1.0f);
        const float to[3] = {p.x, p.y + 1.0f, p.z};
        DrawOpLine(centre, to);
    }
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    DrawOpLineMode(false, 1.0f, true);
}

void ProjectProgramLights()
{
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        ProgramActor& a = gProgramActors[i];
        // Only actors marked as vehicles have light points projected.
        if (a.isVehicle)
            ProjectActorLights(a.flares, a.flareCount, &a.person.model, a.matrix, a.driveState);
    }
}
