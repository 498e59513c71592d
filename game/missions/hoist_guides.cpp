/*
 * Draws the helicopter's hoist gear and the markers that steer the player to loads and people.
 * DrawGuides first draws the soft rope, a hooked container with its ropes and water, the hoist
 * hook with its rider and carried person, and the rope chain. It then resets gRopeReachTarget to
 * -1 and lets LoadGuides set it for the target the rope reaches this frame. In cockpit view the
 * guides are handed over through the gGuide globals instead of drawn. Direct OpenGL calls are
 * skipped while gDrawRecording is set.
 */
#include "hoist_guides.h"

#include <GL/glew.h>

#include <BulletSoftBody/btSoftBody.h>

#include <cmath>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "bucket_rope.h"
#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "game_clock.h"
#include "heli_update.h"
#include "mission_block.h"
#include "mission_run.h"
#include "overlap_tests.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "render_state.h"
#include "rope_chain.h"
#include "screen_fade.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"
#include "vek_ragdoll.h"

// Index of the target whose hook the rope reaches this frame, -1 for none; it is only current
// after DrawGuides has run LoadGuides.
int32_t gRopeReachTarget = -1;
uint8_t gGuideShown = 0;
float gGuideAlpha = 0.0f;
VEK_Vec4 gGuideRopePoint(0.0f, 0.0f, 0.0f, 1.0f);
VEK_Vec4 gGuideTargetPoint(0.0f, 0.0f, 0.0f, 1.0f);
// Reach value of the guide handed over for the cockpit view: -1 for a load, the person's marked
// value for a person.
int32_t gGuideReach = -1;

// The hook counts as reached when a radius-2 sphere at the rope point W overlaps one at the hook
// point K raised by the rope length L.
bool RopeReachesHook(const VEK_Vec4& W, const VEK_Vec4& K, float L)
{
    return SpheresOverlap(W.x, W.y, W.z, 2.0f, K.x, K.y + L, K.z, 2.0f);
}

// Strength is 3 at the rope and falls by 0.05 per unit to 0 at distance 60, then is scaled by what
// the screen fade leaves; distance 20 with fade 0.5 gives (3 - 1) × 0.5 = 1.
float GuideOpacity(float distance, float fadeLevel)
{
    return (3.0f - std::fmin(0.05f * distance, 3.0f)) * (1.0f - fadeLevel);
}

GuideRing StepGuideRing(float* phase, float ropeY, float wantedY, float alpha, float frameFactor)
{
    // Within 2 units of the wanted height no ring is shown and the phase is left alone.
    if (!(std::fabs(ropeY - wantedY) > 2.0f))
        return {false, ropeY, 0.0f};
    // The phase runs toward the wanted height at 0.025 per frame factor and restarts at 0 once it
    // passes 1 in size or has the wrong sign, so a change of direction restarts it too. From ropeY
    // 10, wanted 20 and phase 0.5, a frame factor of 1 gives a ring at 10.525 with alpha × 0.475.
    if (ropeY < wantedY) {
        *phase += 0.025f * frameFactor;
        if (*phase < 0.0f || *phase > 1.0f)
            *phase = 0.0f;
    } else {
        *phase -= 0.025f * frameFactor;
        if (*phase > 0.0f || *phase < -1.0f)
            *phase = 0.0f;
    }
    return {true, ropeY + *phase, alpha * (1.0f - std::fabs(*phase))};
}

float ContainerWaterLevel(float releaseMs, bool releasing, uint32_t elapsedMs)
{
    // A definition without "#lifting" has no release time to share out.
    if (!releasing || !(releaseMs > 0.0f))
        return 1.0f;
    // The level is the share of release time left, truncated to whole milliseconds: releaseMs 4000
    // with 1000 elapsed gives 3000 / 4000 = 0.75. Once the time is used up, f is 0 and 1 is
    // returned.
    const float left = releaseMs - (float)elapsedMs;
    const float f = left > 0.0f ? std::trunc(left) / releaseMs : 0.0f;
    return f <= 0.0f ? 1.0f : std::fmin(f, 1.0f);
}

bool TargetHookPoint(int32_t building, VEK_Vec4* hookPoint)
{
    // A target has a hook only if it is a building with a body of positive mass whose model has
    // joints; joint 0 is the hook point.
    if (!IsBuildingIndex(building) || !gBuildingBodies[building].body || !(gBuildingBodyInfos[building].mass > 0.0f))
        return false;
    const int32_t model = gBuildings[building].modelIndex;
    if (model < 0 || model >= BUILDING_MODEL_COUNT || gBuildingModels[model].jointCount < 1)
        return false;
    return VEK_GetBodyJointPosition(gBuildingBodies[building].body, 0, hookPoint);
}

bool HeliRopePoint(const VehicleInstance* heli, VEK_Vec4* W)
{
    if (!heli || heli->ropeJoint < 0 || !heli->hullBody || !heli->hullBody->body)
        return false;
    VEK_Matrix hull;
    // The rope joint's rest position in the hull model, placed by the hull body's current
    // transform.
    VEK_GetBodyTransform(&hull, heli->hullBody->body);
    return VEK_GetJointRestPositionWorld(&heli->hullModel, heli->ropeJoint, hull, W);
}

namespace {

const uint32_t kRopeUnit1 = 1;

// Ring phases are kept across frames, one per guide kind, so each kind's rings move on smoothly.
float sLoadPhase = 0.0f;
float sPeoplePhase = 0.0f;
float sRopePersonPhase = 0.0f;


const float kRadians = 0.017453292f;

uint32_t DiskTexture() { return gMapMarkerTextures[1]; }
uint32_t ArrowTexture(bool reach) { return reach ? gMapMarkerTextures[3] : gMapMarkerTextures[2]; }
uint32_t RopeTexture() { return FirstMaterialTexture(&gRopeModel, 0); }
uint32_t FlatNormalTexture() { return StartTextureByPath("gfx/zeronmap.png"); }

// A flat disk of the scale at p, optionally turned about the vertical by
// degrees after being laid down.
void FlatDisk(const VEK_Vec4& p, float scale, float turn = 0.0f)
{
    DrawOpPush();
    DrawOpTranslate(p.x, p.y, p.z);
    DrawOpMultiply(VEK_MakeRotationZ(-90.0f * kRadians));  // about the x axis, face up: the disk model stands in x/y
    if (turn != 0.0f)
        DrawOpMultiply(VEK_MakeRotationX(turn * kRadians));  // about the laid disk's own axis
    DrawOpDisk(scale);
    DrawOpPop();
}

void Rings(float* phase, float ropeY, float wantedY, float x, float z, float a)
{
    const GuideRing ring = StepGuideRing(phase, ropeY, wantedY, a, gFrameFactor);
    if (!ring.shown)
        return;
    DrawOpColour(1.0f, 0.4f, 0.25f, ring.alpha);
    DrawOpTexture(0, DiskTexture());
    FlatDisk(VEK_Vec4(x, ring.y, z), 0.5f);
}

bool CockpitView() { return !gPlayerOnFoot && gPlayerMode == 2; }

void HandOver(float a, const VEK_Vec4& rope, const VEK_Vec4& target, int32_t reach)
{
    gGuideAlpha = a;
    gGuideRopePoint = rope;
    gGuideTargetPoint = target;
    gGuideReach = reach;
    gGuideShown = 1;
}

void GuideStateOn()
{
    DrawOpEnable(GL_LIGHTING, false);
    DrawOpBlendAlpha(true);
}

void GuideStateOff()
{
    DrawOpBlendAlpha(false);
    DrawOpEnable(GL_LIGHTING, true);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
}

// The disk at the target, the arrow at the rope pointing at it, then the
// climb or descend rings.
void DrawGuide(const VEK_Vec4& rope, const VEK_Vec4& arrowAt, const VEK_Vec4& target, float targetDiskY, bool reach,
               float a, float* phase, bool rings)
{
    if (reach)
        DrawOpColour(0.4f, 1.0f, 0.25f, a);
    else
        DrawOpColour(1.0f, 0.4f, 0.25f, a);
    // Depth writes stay off while the translucent disks are drawn, so the disks cannot hide each
    // other.
    DrawOpDepthWrite(false);
    DrawOpTexture(0, DiskTexture());
    FlatDisk(VEK_Vec4(target.x, targetDiskY, target.z), 1.0f);
    DrawOpTexture(0, ArrowTexture(reach));
    FlatDisk(arrowAt, 2.0f, 360.0f - VEK_GetHeadingDegrees(arrowAt.x, arrowAt.z, target.x, target.z));
    DrawOpDepthWrite(true);
    if (rings)
        Rings(phase, arrowAt.y, targetDiskY, rope.x, rope.z, a);
}

void RopeTextures()
{
    DrawOpTexture(kRopeUnit1, FlatNormalTexture());
    DrawOpTexture(0, RopeTexture());
}

// The rope's look on a cylinder: back faces culled, its texture 24 times
// along it, the rope texture and the flat normal map; off puts them back.
void RopeState(bool on)
{
    // Must be called in on/off pairs: on pushes a texture matrix that repeats the rope texture 24
    // times along the cylinder, and off pops it. While recording, only the textures are set.
    if (!on)
        DrawOpActiveUnit(0);
    if (!gDrawRecording) {
        glCullFace(on ? GL_BACK : GL_FRONT);
        glMatrixMode(GL_TEXTURE);
        if (on) {
            glPushMatrix();
            glLoadIdentity();
            glScalef(1.0f, 24.0f, 1.0f);
        } else {
            glPopMatrix();
        }
        glMatrixMode(GL_MODELVIEW);
    }
    if (on)
        RopeTextures();
}

void SoftRope(const VehicleInstance* heli)
{
    if (!gSoftRope || !heli)
        return;
    RopeTextures();
    const btSoftBody::tLinkArray& links = gSoftRope->m_links;
    // Each soft-body link is drawn as a cylinder between its two nodes' current positions, with
    // the heli's ropeOffset as the width value.
    for (int i = 0; i < links.size(); ++i) {
        const btVector3& a = links[i].m_n[0]->m_x;
        const btVector3& b = links[i].m_n[1]->m_x;
        const float p[3] = {a.x(), a.y(), a.z()}, q[3] = {b.x(), b.y(), b.z()};
        DrawOpCylinder(p, q, heli->ropeOffset);
    }
    DrawOpActiveUnit(0);
}

void Cylinder(const VEK_Vec4& a, const VEK_Vec4& b, float d, CylinderProgram program,
              const VEK_Matrix* given = nullptr)
{
    const float p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
    DrawOpCylinder(p, q, d, program, given);
}

void WaterLevel(int32_t building, const VehicleInstance* heli, const MissionPart& part)
{
    // Water shows only on a type 6 part, while the rope joint exists and the bucket is ready.
    if (!gRopeJoint || !gBucketReady || part.type != 6)
        return;
    const float release = heli->defValues ? heli->defValues->liftTime : 0.0f;
    const float f = ContainerWaterLevel(release, gBucketReleasing != 0, gGameTimeMs - gBucketStartMs);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gBuildingBodies[building].body);
    // The disk moves along the container's y axis by 0.8f - 0.4 and shrinks as f falls: f 1 sits
    // 0.4 up at scale 0.7, and f 0.5 sits at the middle at scale 0.6475.
    for (int k = 0; k < 3; ++k)
        m.m[12 + k] += (0.8f * f - 0.4f) * m.m[4 + k];
    const struct {
        int32_t unit;
        const char* path;
    } textures[] = {{3, "gfx/water/dudv.png"},       {12, "gfx/water/normal02.png"},
                    {5, "gfx/water/water.dds"},       {13, "gfx/water/foam3d.dds"},
                    {7, "gfx/water/foam_NRM.png"},    {8, "gfx/water/oil_slick_empty.png"},
                    {9, "gfx/water/oil.png"},         {10, "gfx/water/float.png"},
                    {11, "gfx/water/mud.png"},        {0, "gfx/water/normal01.png"}};
    for (const auto& t : textures)
        DrawOpTexture(t.unit, StartTextureByPath(t.path));
    DrawOpWater3dProgram(gLightPosition);
    DrawOpPush();
    DrawOpMultiply(m);
    // Laid flat in the container like every other disk.
    DrawOpMultiply(VEK_MakeRotationZ(-90.0f * kRadians));  // about the x axis, face up: the disk model stands in x/y
    DrawOpDisk((0.85f + 0.15f * f) * 0.7f);
    DrawOpPop();
    // The program is dropped and the rope textures are bound again because HookedLoad goes on to
    // draw the lifting rope.
    DrawOpNoProgram();
    DrawOpTexture(kRopeUnit1, FlatNormalTexture());
    DrawOpTexture(0, RopeTexture());
}

void HookedLoad(const VehicleInstance* heli, const MissionPart& part, const VEK_Vec4* W)
{
    const int32_t h = gMission.hookedTarget;
    // The hooked target's objectIndex names the building; an index outside the part gives -1, and
    // nothing is drawn.
    const int32_t b = h >= 0 && h < part.targetCount && h < MISSION_TARGET_CAPACITY ? part.targets[h].objectIndex : -1;
    VEK_Vec4 joints[5];
    if (b < 0 || !gCargoHookBody || !TargetHookPoint(b, &joints[0]))
        return;
    DrawOpBlendAlpha(true);
    // Joints 1 to 4 each get a rope to joint 0. If any of them is missing, blending is switched
    // back off and nothing is drawn.
    for (int32_t j = 1; j < 5; ++j)
        if (!VEK_GetBodyJointPosition(gBuildingBodies[b].body, j, &joints[j])) {
            DrawOpBlendAlpha(false);
            return;
        }
    DrawOpEnable(GL_CULL_FACE, true);
    RopeState(true);
    for (int32_t j = 1; j < 5; ++j)
        Cylinder(joints[j], joints[0], heli->ropeOffset, CYLINDER_ROPE_OWN);
    WaterLevel(b, heli, part);
    // The rope from the heli to the hook point is drawn only while gCargoHookJoint is set and the
    // rope point is known.
    if (gCargoHookJoint && W)
        Cylinder(*W, joints[0], heli->ropeOffset, CYLINDER_ROPE_OWN);
    RopeState(false);
    DrawOpBlendAlpha(false);
}

void Hoist(VehicleInstance* heli, const VEK_Vec4* W)
{
    VEK_Matrix hook;
    VEK_GetBodyTransform(&hook, gCargoHookBody->body);
    const float L = gRopeLength;
    const float* up = hook.m + 4;
    // Distance along the hook's y axis at which a rider hangs: a rope length of 10 and a heli
    // ropeLength of 1 give 5 - 3 = 2.
    const float drop = 0.5f * L - (heli->ropeLength + 2.0f);
    if (W) {
        RopeState(true);
        VEK_Vec4 E;
        // With a rider the rope ends at the drop point; otherwise it ends at the hook's attach
        // point, placed by the hook transform.
        if (heli->ropeRider.active) {
            E = VEK_Vec4(hook.m[12] + drop * up[0], hook.m[13] + drop * up[1], hook.m[14] + drop * up[2]);
        } else {
            const VEK_Vec4 bottom(gRopeAttachBottom[0], gRopeAttachBottom[1], gRopeAttachBottom[2]);
            E = VEK_TransformPoint(&hook, &bottom);
        }
        VEK_Matrix hull;
        VEK_GetBodyTransform(&hull, heli->hullBody->body);
        Cylinder(*W, E, heli->ropeOffset, CYLINDER_ROPE_GIVEN, &hull);
        RopeState(false);
    }
    // Lighting goes back on even when no rope was drawn, for the rider models.
    DrawOpEnable(GL_LIGHTING, true);
    if (!heli->ropeRider.active)
        return;
    VEK_Matrix rider = hook;
    for (int k = 0; k < 3; ++k)
        rider.m[12 + k] += drop * up[k] - 0.3f * hook.m[8 + k];
    DrawOpPush();
    DrawOpMultiply(rider);
    DrawOpModel(DRAW_OP_MODEL, &heli->ropeRider.model);
    DrawOpPop();
    if (!gMission.ropePerson || !heli->hookedPerson.active)
        return;
    // Face to face with the rescuer.
    VEK_Matrix turn = VEK_MakeRotationY(180.0f * kRadians);
    // The person is placed 0.6 along the rider's z axis and turned half about.
    turn.m[14] = 0.6f;
    DrawOpPush();
    DrawOpMultiply(rider);
    DrawOpMultiply(turn);
    DrawOpModel(DRAW_OP_MODEL, &gMission.ropePerson->model);
    DrawOpPop();
}

void RopeChainMesh()
{
    if (!gRopeChain)
        return;
    btRigidBody* bone = VEK_GetRagdollBoneBody(gRopeChain, 0);
    if (!bone)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, bone);
    DrawOpPush();
    DrawOpMultiply(m);
    DrawOpModel(DRAW_OP_MODEL, &gRopeModel);
    DrawOpPop();
}

void LoadGuides(const MissionPart& part, const VEK_Vec4& W)
{
    const float L = gRopeLength;
    const bool cockpit = CockpitView();
    for (int32_t t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
        const MissionTarget& target = part.targets[t];
        VEK_Vec4 K;
        if (target.done || !TargetHookPoint(target.objectIndex, &K))
            continue;
        // Set before the opacity check, so the reach is found even while paused or faded out; with
        // several reached targets, the last one wins.
        if (RopeReachesHook(W, K, L))
            gRopeReachTarget = t;
        const float dx = W.x - K.x, dy = W.y - K.y, dz = W.z - K.z;
        const float a = GuideOpacity(std::sqrt(dx * dx + dy * dy + dz * dz), gScreenFade.level);
        if (!(a > 0.0f) || gPaused)
            continue;
        GuideStateOn();
        if (cockpit) {
            HandOver(a, W, K, -1);
        } else {
            // Once any earlier target in this loop has been reached, later guides are drawn as
            // reached too, and reached guides show no rings.
            const bool reach = gRopeReachTarget >= 0;
            // The arrow hangs half a rope length below the rope point, and the target disk sits
            // half a rope length above the hook.
            DrawGuide(W, VEK_Vec4(W.x, W.y - 0.5f * L, W.z), K, K.y + 0.5f * L, reach, a, &sLoadPhase, !reach);
        }
        GuideStateOff();
    }
}

// The rope point of the people guides: from the rope joint along the hook's up axis.
VEK_Vec4 PeopleRopePoint(const VEK_Vec4& W)
{
    VEK_Matrix hook;
    VEK_GetBodyTransform(&hook, gCargoHookBody->body);
    // A rope length of 10 gives s = -4, which puts the point four units against the hook's y axis
    // from the rope joint.
    const float s = 1.0f - 0.5f * gRopeLength;
    return VEK_Vec4(W.x + s * hook.m[4], W.y + s * hook.m[5], W.z + s * hook.m[6]);
}

void PersonGuide(const MissionPerson& person, const VEK_Vec4& P, float* phase, bool alsoInCockpit)
{
    const float L = gRopeLength;
    const VEK_Vec4 Q(person.x, person.y + 2.0f, person.z);
    const float dx = P.x - Q.x, dy = P.y - Q.y, dz = P.z - Q.z;
    const float a = GuideOpacity(std::sqrt(dx * dx + dy * dy + dz * dz), gScreenFade.level);
    if (!(a > 0.0f) || gPaused)
        return;
    GuideStateOn();
    const bool cockpit = CockpitView();
    // In cockpit view the guide is handed over; the rope person's guide, which passes
    // alsoInCockpit, is drawn as well.
    if (cockpit)
        HandOver(a, P, Q, person.marked);
    if (!cockpit || alsoInCockpit)
        DrawGuide(P, P, Q, Q.y + 0.5f * L, person.marked != 0, a, phase, true);
    GuideStateOff();
}

void PeopleGuides(const VehicleInstance* heli, const MissionPart& part, const VEK_Vec4& W)
{
    // No people guides are drawn while someone hangs on the hook, on a part without rescueType, or
    // without a hook body.
    if (heli->hookedPerson.active || !part.rescueType || !gCargoHookBody)
        return;
    const VEK_Vec4 P = PeopleRopePoint(W);
    for (int32_t t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
        const MissionTarget& target = part.targets[t];
        for (int32_t s = 0; !target.done && target.options && s < target.actorCount; ++s) {
            const int32_t who = target.options[s].person;
            if (who < 0 || who >= MISSION_PEOPLE_CAPACITY)
                continue;
            const MissionPerson& person = gMissionPeople[who];
            if (person.active && person.visible)
                PersonGuide(person, P, &sPeoplePhase, false);
        }
    }
}

void RopePersonGuide(const VehicleInstance* heli, const MissionPart* part, const VEK_Vec4& W)
{
    const int32_t r = gMission.reachedTarget;
    if (heli->hookedPerson.active || !gMission.ropePerson || !part || r < 0 || r >= part->targetCount ||
        r >= MISSION_TARGET_CAPACITY || part->targets[r].done || !gCargoHookBody)
        return;
    if (!gDrawRecording)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    PersonGuide(*gMission.ropePerson, PeopleRopePoint(W), &sRopePersonPhase, true);
}

void DrawGuides()
{
    if (!gDrawRecording) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        SetMaterial();
    }
    DrawOpEnable(GL_LIGHTING, false);
    VehicleInstance* heli = ControlledHeliInstance();
    // A heli without a hull body counts as none, so the helpers below can dereference
    // hullBody->body.
    if (heli && (!heli->hullBody || !heli->hullBody->body))
        heli = nullptr;
    VEK_Vec4 W;
    const bool haveRope = HeliRopePoint(heli, &W);
    const MissionPart* part = gMission.active ? CurrentMissionPart() : nullptr;

    SoftRope(heli);
    // The load and the hoist are drawn with or without a rope point; W only adds the ropes that
    // start at the heli.
    if (part && heli)
        HookedLoad(heli, *part, haveRope ? &W : nullptr);
    if (heli && gCargoHookBody && gCargoHookBody->body && !gCargoHookJoint)
        Hoist(heli, haveRope ? &W : nullptr);
    RopeChainMesh();

    // Reset each frame before LoadGuides; when the returns below skip LoadGuides, it stays -1 for
    // this frame.
    gRopeReachTarget = -1;
    if (gMission.active && !heli)
        return;
    if (!heli || !haveRope)
        return;
    // Without parts nothing of a part is guided.
    if (part && !gCargoHookJoint)
        LoadGuides(*part, W);
    if (part && gCargoHookBody && gCargoHookBody->body) {
        PeopleGuides(heli, *part, W);
        RopePersonGuide(heli, part, W);
    }
}

}  // namespace

void DrawHoistAndRescueGuides()
{
    DrawOpNoProgram();
    DrawGuides();
    // The guides and the rider turn lighting back on for themselves; what
    // the frame draws after them (the window copy, the HUD) is unlit.
    DrawOpEnable(GL_LIGHTING, false);
}
