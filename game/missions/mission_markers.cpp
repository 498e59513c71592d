/*
 * Draws the mission's floating icons: target markers for the current part, door icons on vehicles
 * while the player is on foot, the workstation marker that can run the menu, and a disk on the
 * ground under the helicopter. Icons bob with phases that advance with the frame factor;
 * DrawMissionMarkers saves the phases on a frame's first call and restores them on a second call
 * in the same frame, so both draws show the same bob. TargetIcon picks each target's icon from the
 * part and point types and what the player is in, and icon opacity and size follow the distance
 * from the viewer.
 */
#include "mission_markers.h"

#include <GL/glew.h>

#include <cmath>

#include "active_vehicle.h"
#include "aircraft_def.h"
#include "asset_lists.h"
#include "bucket_rope.h"
#include "buildings.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "frame_rate.h"
#include "game_hooks.h"
#include "heli_controls.h"
#include "input_manager.h"
#include "key_latches.h"
#include "mission_block.h"
#include "mission_run.h"
#include "model_lists.h"
#include "overlap_tests.h"
#include "player_state.h"
#include "render_state.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"

namespace {

// Slots into gHudIconTextures.
enum { ICON_FLIGHT = 0, ICON_DOOR = 1, ICON_LANDING = 2, ICON_PUT = 3, ICON_TARGET = 4 };
const int32_t kWorkstationAction = 11;
// Degrees to radians, π / 180.
const float kRadians = 0.017453292f;

float sTargetPhase = 0.0f;
float sHeliDoorPhase = 0.0f, sCarDoorPhase = 0.0f, sShipDoorPhase = 0.0f, sAircraftDoorPhase = 0.0f;
// The phases as the frame's first draw found them: the cockpit view draws the
// markers twice a frame, and they bob once per frame.
struct MarkerPhases {
    float target, heliDoor, carDoor, shipDoor, aircraftDoor;
};
MarkerPhases sFramePhases = {};
uint64_t sPhaseFrame = 0;
bool sPhaseFrameSet = false;
uint8_t sWorkstationLatch = 0;

bool Walker() { return gPlayerOnFoot && gPlayerBody && gPlayerBody->body; }
bool CarOrShip() { return ControlledCarInstance() || ControlledShipInstance(); }
bool MissionHasParts() { return gMission.parts && gMission.partCount > 0; }

// Adds 5 per unit of frame factor and wraps past 360: 358 + 5 = 363 becomes 3.
float AdvancePhase(float* phase)
{
    *phase += 5.0f * gFrameFactor;
    if (*phase > 360.0f)
        *phase -= 360.0f;
    return *phase;
}

// Elements 12-14 of the body's transform are its origin.
bool BodyOrigin(btRigidBody* body, VEK_Vec4* at)
{
    if (!body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    *at = VEK_Vec4(m.m[12], m.m[13], m.m[14]);
    return true;
}

// The viewer is, in order, the walker's body, the controlled helicopter's hull, car or ship, else
// the camera; without mission parts the camera is used directly.
VEK_Vec4 Viewer()
{
    VEK_Vec4 v(gCamera.x, gCamera.y, gCamera.z);
    if (!MissionHasParts())
        return v;
    if (Walker() && BodyOrigin(gPlayerBody->body, &v))
        return v;
    const VehicleInstance* heli = ControlledHeliInstance();
    if (heli && heli->hullBody && BodyOrigin(heli->hullBody->body, &v))
        return v;
    if (const CarInstance* car = ControlledCarInstance())
        if (BodyOrigin(CarBody(car), &v))
            return v;
    if (const ShipInstance* ship = ControlledShipInstance())
        if (ship->body && BodyOrigin(ship->body->body, &v))
            return v;
    return VEK_Vec4(gCamera.x, gCamera.y, gCamera.z);
}

float Distance(const VEK_Vec4& a, const VEK_Vec4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void IconStateOff()
{
    DrawOpBlendAlpha(false);
    DrawOpDepthWrite(true);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
}

// The icons of one vehicle's doors, seen by the walker.
template <typename TextureOf>
void DoorIcons(btRigidBody* body, const int32_t* joints, int32_t count, float scale, TextureOf textureOf)
{
    VEK_Vec4 walker;
    if (!body || !BodyOrigin(gPlayerBody->body, &walker))
        return;
    DrawOpBlendAlpha(true);
    DrawOpDepthWrite(false);
    for (int32_t d = 0; d < count; ++d) {
        VEK_Vec4 at;
        if (joints[d] < 0 || !VEK_GetBodyJointPosition(body, joints[d], &at))
            continue;
        DrawOpColour(1.0f, 1.0f, 1.0f, DoorIconOpacity(Distance(at, walker)));
        DrawOpTexture(0, textureOf(d));
        const float p[3] = {at.x, at.y, at.z};
        DrawOpFacingIcon(p, scale);
    }
    IconStateOff();
}

// 0.2 plus a sine bob of 0.01, each vehicle kind with its own phase.
float DoorScale(float* phase) { return 0.2f + 0.01f * std::sin(AdvancePhase(phase) * kRadians); }

void Workstation()
{
    // The marker is drawn on each call, on foot or not.
    DrawMarkerIcon(VEK_Vec4(gWorkstation[0], gWorkstation[1], gWorkstation[2]), gHudIconTextures[ICON_DOOR]);
    VEK_Vec4 body;
    if (!Walker() || !BodyOrigin(gPlayerBody->body, &body))
        return;
    // The walker counts as at the workstation when a radius-5 sphere around the body overlaps the
    // workstation's sphere, whose radius is gWorkstation[3].
    if (!SpheresOverlap(body.x, body.y, body.z, 5.0f, gWorkstation[0], gWorkstation[1], gWorkstation[2],
                        gWorkstation[3])) {
        gMission.endPointReached = 0;
        return;
    }
    gMission.endPointReached = 1;
    const float value = gInputManager ? VEK_GetActionValue(gInputManager, kWorkstationAction) : 0.0f;
    // The latch lets one hold of the key count as one press.
    if (!TakeKeyPress(value > 0.0f, &sWorkstationLatch))
        return;
    gMission.returnToMenu = 1;
    if (!gRunMenuHook)
        return;
    // The menu runs inside the frame's 3D pass: the pass goes on as it was.
    if (gDrawRecording) {
        gRunMenuHook(0);
        return;
    }
    // The hook can change bindings, matrices and attributes, so these are read or pushed here and
    // restored after it.
    GLint framebuffer = 0, program = 0, unit = 0, arrayBuffer = 0, matrixMode = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The camera is copied and put back so the rest of the 3D pass draws from the same view.
    const CameraState camera = gCamera;
    gRunMenuHook(0);
    gCamera = camera;
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode((GLenum)matrixMode);
    glUseProgram((GLuint)program);
    glActiveTexture((GLenum)unit);
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBuffer);
}

void TargetIcons(const MissionPart& part)
{
    const bool walker = Walker(), carOrShip = CarOrShip(), cargo = gCargoHookJoint != nullptr;
    // Both the part's count and the array capacity bound the loop.
    for (int32_t t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
        const MissionTarget& target = part.targets[t];
        if (target.done)
            continue;
        const TargetIconInput in = {target.pointType,
                                    part.type,
                                    part.actorGoal,
                                    part.ropeKind,
                                    walker,
                                    carOrShip,
                                    cargo,
                                    IsBuildingIndex(target.objectIndex)};
        const MarkerIcon icon = TargetIcon(in);
        if (icon == MARKER_NONE)
            continue;
        // Every icon other than put and landing uses the target texture.
        const int32_t slot = icon == MARKER_PUT ? ICON_PUT : icon == MARKER_LANDING ? ICON_LANDING : ICON_TARGET;
        DrawMarkerIcon(VEK_Vec4(target.point.x, target.point.y, target.point.z, 1.0f), gHudIconTextures[slot]);
    }
}

// The disk on the ground under the helicopter or its rope's end.
void GroundMarker()
{
    VehicleInstance* heli = ControlledHeliInstance();
    // Not drawn on foot, without a rotor hinge or physics world, or while a cargo joint hangs.
    if (gPlayerOnFoot || !heli || !heli->mainRotorHinge || gCargoHookJoint || !heli->hullBody ||
        !heli->hullBody->body || !VEK_PHYSICS_WORLD)
        return;
    btRigidBody* hull = heli->hullBody->body;
    VEK_Matrix M;
    float depth;
    // With a hook body the ray starts gRopeLength below it; otherwise it starts at the hull's
    // lowest bound.
    if (gCargoHookBody && gCargoHookBody->body) {
        VEK_GetBodyTransform(&M, gCargoHookBody->body);
        depth = gRopeLength;
    } else {
        VEK_GetBodyTransform(&M, hull);
        depth = std::fabs(heli->hullModel.boundMin[1]);
    }
    // The body's up axis is taken from elements 4-6 of the transform.
    const btVector3 up(M.m[4], M.m[5], M.m[6]);
    const btVector3 S = btVector3(M.m[12], M.m[13], M.m[14]) - up * depth;
    DrawOpDepthWrite(false);
    btVector3 hit, normal;
    btVector3 start = S;
    float reference = S.y();
    // A first ray along the body's down axis: if it hits the hull itself, the search starts from
    // that hit.
    if (VEK_CastRay(VEK_PHYSICS_WORLD, S, S - 1000.0f * up, VEK_CF_GAME_QUERY_SKIP, nullptr, &hit, &normal) == hull) {
        start = hit;
        reference = hit.y();
    }
    const btVector3 end(S.x(), S.y() - 1000.0f, S.z());
    // A miss leaves the point where it was: a value no hit can have.
    hit.setValue(0.0f, -1.0e30f, 0.0f);
    btRigidBody* below = VEK_CastRay(VEK_PHYSICS_WORLD, start, end, VEK_CF_GAME_QUERY_SKIP, nullptr, &hit, &normal);
    // A straight-down ray that meets the hull again is cast once more from that point.
    if (below == hull) {
        reference = hit.y();
        const btVector3 from = hit;
        hit.setValue(0.0f, -1.0e30f, 0.0f);
        VEK_CastRay(VEK_PHYSICS_WORLD, from, end, VEK_CF_GAME_QUERY_SKIP, nullptr, &hit, &normal);
    }
    gGroundMarkerFade = 1.0f;
    DrawOpEnable(GL_ALPHA_TEST, true);
    if (hit.y() > -1.0e29f) {
        // GroundMarkerFadeFor: 4 units above the ground gives 0.6 and 10 units gives 1.
        const float fade = GroundMarkerFadeFor(reference, hit.y());
        gGroundMarkerFade = fade;
        DrawOpBlendAlpha(true);
        DrawOpColour(0.25f, 1.0f, 0.5f, 0.5f * fade);
        DrawOpTexture(0, gMapMarkerTextures[1]);
        DrawOpPush();
        DrawOpTranslate(hit.x(), hit.y() + 0.5f, hit.z());
        DrawOpMultiply(VEK_MakeRotationZ(-90.0f * kRadians));  // about the x axis, face up: the disk model stands in x/y
        DrawOpDisk(0.5f);
        DrawOpPop();
        DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    }
    DrawOpDepthWrite(true);
}

}  // namespace

MarkerIcon TargetIcon(const TargetIconInput& in)
{
    // A named building counts only while no cargo hangs.
    const bool building = in.namesBuilding && !in.cargoHanging;
    if (in.pointType == 0) {
        // With point type 0 and no actor goal only a walker sees the target; with point type 1 and
        // part type 2 a helicopter pilot gets the landing icon.
        if (in.actorGoal == 0)
            return in.walker ? MARKER_TARGET : MARKER_NONE;
        if (in.cargoHanging && in.partType == 4)
            return MARKER_PUT;
        if (in.partType == 1 && in.carOrShip)
            return MARKER_TARGET;
        if (building || in.ropeKind != -1)
            return MARKER_NONE;
        return in.carOrShip || in.walker ? MARKER_TARGET : MARKER_LANDING;
    }
    if (in.pointType == 1) {
        if (building && in.partType != 1)
            return MARKER_NONE;
        if (in.partType == 2)
            return in.carOrShip || in.walker ? MARKER_TARGET : MARKER_LANDING;
        if (in.partType == 1) {
            if (in.carOrShip)
                return MARKER_TARGET;
            return in.actorGoal == 0 && in.walker ? MARKER_TARGET : MARKER_NONE;
        }
    }
    return MARKER_NONE;
}

void MarkerIconLook(float d, float* opacity, float* size)
{
    *opacity = std::fmax(0.0f, InverseLerpClamped(0.0f, 10.0f, d) - 0.25f);
    *size = std::fmax(1.0f, 10.0f * InverseLerpClamped(0.0f, 250.0f, d));
}

float DoorIconOpacity(float d) { return 0.75f * std::fmax(0.0f, InverseLerpClamped(0.0f, 5.0f, d) - 0.25f); }

// Full strength from about 6.7 units above the ground: 4 units gives 0.6.
float GroundMarkerFadeFor(float referenceY, float groundY) { return std::fmin(1.0f, (referenceY - groundY) * 0.15f); }

void ResetMissionMarkers()
{
    sTargetPhase = sHeliDoorPhase = sCarDoorPhase = sShipDoorPhase = sAircraftDoorPhase = 0.0f;
    sWorkstationLatch = 0;
    // Dropping the saved frame makes the next draw save the phases afresh.
    sPhaseFrameSet = false;
}

float TargetIconPhase() { return sTargetPhase; }

void DrawMarkerIcon(VEK_Vec4 P, uint32_t texture)
{
    float a = 0.0f, s = 1.0f;
    MarkerIconLook(Distance(P, Viewer()), &a, &s);
    // Each call advances the shared target phase, so several icons in one frame step it several
    // times.
    const float k = s * (1.0f + 0.1f * std::sin(AdvancePhase(&sTargetPhase) * kRadians));
    DrawOpBlendAlpha(true);
    DrawOpDepthWrite(false);
    DrawOpColour(1.0f, 1.0f, 1.0f, 0.75f * a);
    DrawOpTexture(0, texture);
    // The icon floats s plus half its bobbing size above the point.
    const float p[3] = {P.x, P.y + s + 0.5f * k, P.z};
    DrawOpFacingIcon(p, k);
    IconStateOff();
}

void DrawHeliDoorIcons(uint32_t texture)
{
    if (!Walker())
        return;
    const float scale = DoorScale(&sHeliDoorPhase);
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i) {
        const VehicleInstance& h = gVehicleInstances[i];
        if (!h.hullBody)
            continue;
        DoorIcons(h.hullBody->body, h.doorJoints, std::min<int32_t>(h.doorCount, VEHICLE_DOOR_CAPACITY), scale,
                  [&](int32_t d) {
                      // Doors with a boarding animation show the given texture, other doors the
                      // door icon.
                      return h.doors[d].boardingAnimation.jointCount > 0 ? texture : gHudIconTextures[ICON_DOOR];
                  });
    }
}

void DrawCarDoorIcons(uint32_t texture)
{
    if (!Walker())
        return;
    const float scale = DoorScale(&sCarDoorPhase);
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        const CarInstance& c = gCarInstances[i];
        DoorIcons(CarBody(&c), c.doorJoints, std::min<int32_t>(c.doorCount, VEHICLE_DOOR_CAPACITY), scale,
                  [&](int32_t d) {
                      return c.doors[d].boardingAnimation.jointCount > 0 ? texture : gHudIconTextures[ICON_DOOR];
                  });
    }
}

void DrawShipDoorIcons(uint32_t texture)
{
    if (!Walker())
        return;
    const float scale = DoorScale(&sShipDoorPhase);
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i) {
        const ShipInstance& s = gShipInstances[i];
        if (!s.body)
            continue;
        DoorIcons(s.body->body, s.doorJoints, std::min<int32_t>(s.doorCount, SHIP_DOOR_CAPACITY), scale,
                  [&](int32_t) { return texture; });
    }
}

void DrawAircraftDoorIcons(uint32_t texture)
{
    if (!Walker() || !gAircraft.body)
        return;
    const float scale = DoorScale(&sAircraftDoorPhase);
    // The aircraft always has two door joints.
    DoorIcons(gAircraft.body->body, gAircraft.doorJoints, 2, scale, [&](int32_t) { return texture; });
}

void DrawMissionIcons()
{
    const uint32_t flight = gHudIconTextures[ICON_FLIGHT];
    DrawHeliDoorIcons(flight);
    DrawCarDoorIcons(flight);
    DrawShipDoorIcons(flight);
    // In a mission the current part's targets are drawn; outside one, the workstation is.
    if (gMission.active) {
        if (const MissionPart* part = CurrentMissionPart())
            TargetIcons(*part);
        return;
    }
    Workstation();
}

void DrawMissionMarkers()
{
    // A second call in the same frame puts the phases back to where the first call found them.
    if (sPhaseFrameSet && sPhaseFrame == gFrameSerial) {
        const MarkerPhases& p = sFramePhases;
        sTargetPhase = p.target, sHeliDoorPhase = p.heliDoor, sCarDoorPhase = p.carDoor;
        sShipDoorPhase = p.shipDoor, sAircraftDoorPhase = p.aircraftDoor;
    } else {
        sFramePhases = {sTargetPhase, sHeliDoorPhase, sCarDoorPhase, sShipDoorPhase, sAircraftDoorPhase};
        sPhaseFrame = gFrameSerial;
        sPhaseFrameSet = true;
    }
    if (gMission.active) {
        // Without parts nothing of a part is shown.
        if (const MissionPart* part = CurrentMissionPart()) {
            // Part types up to 4 and type 9 always show icons; other types only while on foot with
            // a body.
            if (part->type <= 4 || part->type == 9) {
                DrawMissionIcons();
            } else if (gPlayerOnFoot) {
                if (!gPlayerBody)
                    return;
                DrawMissionIcons();
            }
        }
    } else {
        DrawMissionIcons();
    }
    // Drawn whether or not a mission is running; GroundMarker tests its own conditions.
    GroundMarker();
}
