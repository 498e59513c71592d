/*
 * Runs each helicopter through a fixed per-frame order: rotor speed, hull position, use and mode
 * keys, developer door keys, door animation and ground effect, flight model, wind and hover, rotor
 * spin, the fall limit, the searchlight, and then the piloted-only steps (engine key, map area,
 * controls, rotor models, wash). It ends with the engine sound or the wreck smoke. The key
 * latches, throttling timestamps and rotor frame caches are file-wide, not per helicopter, so the
 * first helicopter that acts on a press claims it for all the others. ResetHeliUpdate clears that
 * shared state. Each hook in gHeliUpdateSeams runs only when it is set.
 */
#include "heli_update.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <cmath>
#include <cstdlib>

#include "active_vehicle.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_sounds.h"
#include "player_state.h"
#include "screen_fade.h"
#include "settings.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"
#include "vek_ragdoll.h"
#include "vek_texture.h"
#include "water_particles.h"
#include "wind.h"

// Optional hooks; a null member skips its step.
HeliUpdateSeams gHeliUpdateSeams = {};
// Counts down by the frame factor from 1000; while nonzero no new out-of-area warning starts.
float gOutOfAreaTimer = 0.0f;
// 1 lets down a bone chain through createRopeChain; 2 lets down the soft-body rope.
int16_t gRopeKind = 0;
// Once set, the use key never makes a second soft rope.
btSoftBody* gSoftRope = nullptr;

namespace {

const float kDegrees = 0.017453292f;

// Set by the press that acts and cleared only when enter and action 11 are both up, so holding the
// key acts once.
uint8_t sUseLatch = 0;
uint8_t sMouseModeLatch = 0;
uint8_t sCtrlDoorLatch = 0, sLeftShiftDoorLatch = 0, sRightShiftDoorLatch = 0;
uint32_t sLastWashMs = 0;
uint32_t sLastSmokeMs = 0;
// -1 forces the first pose; ResetHeliUpdate restores it.
float sRotorFrame[2] = {-1.0f, -1.0f};  // posed frame of addModels[0] and [1], shared by every helicopter

btRigidBody* Body(VEK_PhysicObject* o) { return o ? o->body : nullptr; }

// Without a hull body the identity is returned, so callers read a height ([13]) of 0.
VEK_Matrix HullMatrix(VehicleInstance* h)
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    if (btRigidBody* b = Body(h->hullBody))
        VEK_GetBodyTransform(&m, b);
    return m;
}

void PoseDoor(VehicleDoor* door)
{
    // Frame 1 is shut and the last frame fully open. Example: 31 frames at openAmount 0.5 gives
    // frame 16.
    const float frame = (float)(VEK_GetTotalFrames(&door->doorModel) - 1) * door->openAmount + 1.0f;
    VEK_SetAnimationFrame(&door->doorModel, frame);
    VEK_UpdateSkinnedVertices(&door->doorModel);
}

// A plain door's toggle: open when closing or fully shut, else close.
void ToggleDoor(VehicleInstance* h, int32_t d)
{
    const VehicleDoor& door = h->doors[d];
    // request 2 closes, 1 opens, 0 idles. An idle door that is partly open closes; an idle shut
    // door opens.
    const bool open = door.request == 2 || (door.request == 0 && door.openAmount == 0.0f);
    SetVehicleDoorOpen(h, d, open ? 1 : 2);
}

bool IsPlainDoor(VehicleDoor* door) { return VEK_GetJointCount(&door->boardingAnimation) == 0; }

// ---- doors move --------------------------------------------------------------
void AnimateDoors(VehicleInstance* h)
{
    const float ff = gFrameFactor;
    // Doors move at 0.01 per frame at frame factor 1, taking 100 frames end to end. Overshoot is
    // clamped and the request returns to 0.
    for (int32_t d = 0; d < h->doorCount && d < VEHICLE_DOOR_CAPACITY; d++) {
        VehicleDoor& door = h->doors[d];
        // Torn-off doors and idle doors are not posed.
        if (door.looseBody || (door.request != 1 && door.request != 2))
            continue;
        if (door.request == 1) {
            door.openAmount += 0.01f * ff;
            if (door.openAmount > 1.0f) {
                door.openAmount = 1.0f;
                door.request = 0;
            }
        } else {
            door.openAmount -= 0.01f * ff;
            if (door.openAmount < 0.0f) {
                door.openAmount = 0.0f;
                door.request = 0;
            }
        }
        PoseDoor(&door);
    }
}

// ---- the soft-body rope under the hull ----------------------------------------
void LetDownSoftRope(VehicleInstance* h)
{
    btSoftRigidDynamicsWorld* world = VEK_PHYSICS_WORLD;
    btRigidBody* hull = Body(h->hullBody);
    if (!world || !hull)
        return;
    const btVector3 at = hull->getWorldTransform().getOrigin();
    // The rope hangs from 6 to 1 below the hull origin in 32 segments with no fixed ends. Its last
    // node, the upper one, is then anchored to the hull.
    btSoftBody* rope = btSoftBodyHelpers::CreateRope(VEK_SOFT_BODY_WORLD_INFO, btVector3(at.x(), at.y() - 6, at.z()),
                                                     btVector3(at.x(), at.y() - 1, at.z()), 32, 0);
    // Four position iterations and full linear stiffness keep the rope from stretching under its
    // 20 mass.
    rope->m_cfg.piterations = 4;
    rope->m_materials[0]->m_kLST = 1.0f;
    rope->setTotalMass(20.0f, false);
    world->addSoftBody(rope, 1, -1);
    rope->appendAnchor(rope->m_nodes.size() - 1, hull, false, 1.0f);
    gSoftRope = rope;
}

// ---- the use key ------------------------------------------------------------------
void StepUseKey(VehicleInstance* h)
{
    // While the hook says no, the whole step is skipped, leaving the latch untouched in both
    // directions.
    if (gHeliUpdateSeams.isPartCodeActive && !gHeliUpdateSeams.isPartCodeActive())
        return;  // the latch keeps its value while a fade is pending
    const bool enter = VEK_IsKeyDown(13) != 0;
    const float use = HeliAction(11);
    if ((enter || use > 0.0f) && !sUseLatch && !gAircraftMode) {
        if (!gPlayerOnFoot || !gPlayerBody) {
            // With a negative pilot the key is ignored without latching.
            if (h->pilot < 0)
                return;
            sUseLatch = 1;
            // With the engine off and the rotor attached, the press asks to board through the
            // entry door (action 2) and opens that door when its index is valid.
            if (!h->engineOn && h->mainRotorHinge) {
                gDoorUseAction = 2;
                gDoorUseDoor = h->entryDoor;
                gDoorUseHeli = h->index;
                if (h->entryDoor >= 0 && h->entryDoor < h->doorCount)
                    SetVehicleDoorOpen(h, h->entryDoor, 1);
            } else if (gRopeKind == 1) {
                if (!gRopeChain) {
                    VEK_Matrix m = HullMatrix(h);
                    // Moves the chain's origin 5 units against the axis in m[4..6], the axis
                    // SpinRotor turns the rotors about.
                    for (int i = 0; i < 3; i++)
                        m[12 + i] -= 5.0f * m[4 + i];
                    if (gHeliUpdateSeams.createRopeChain)
                        gHeliUpdateSeams.createRopeChain(2, m);
                    if (gRopeChain)
                        for (int32_t b = 0; b + 1 < VEK_GetRagdollBoneCount(gRopeChain); b++)
                            if (btRigidBody* bone = VEK_GetRagdollBoneBody(gRopeChain, b))
                                VEK_SetBodyGravity(bone, btVector3(0, -2.5f, 0));
                } else if (gActiveHeli) {
                    DetachHoistRope(gActiveHeli);
                }
            } else if (gRopeKind == 2 && !gSoftRope) {
                LetDownSoftRope(h);
            }
            return;
        }
        // On foot: the doors in reach.
        btRigidBody* hull = Body(h->hullBody);
        // Plain doors in reach all toggle in one press. The first boarding door in reach opens,
        // closes every other door, records action 1 and ends the search.
        for (int32_t d = 0; d < h->doorCount && d < VEHICLE_DOOR_CAPACITY && hull; d++) {
            VEK_Vec4 joint;
            if (h->doorJoints[d] < 0 || !h->mainRotorHinge ||
                !VEK_GetBodyJointPosition(hull, h->doorJoints[d], &joint) || !PlayerWithinReach(joint, h->doorReach))
                continue;
            sUseLatch = 1;
            if (IsPlainDoor(&h->doors[d])) {
                ToggleDoor(h, d);
                continue;
            }
            gDoorUseAction = 1;
            gDoorUseHeli = h->index;
            gDoorUseDoor = d;
            for (int32_t o = 0; o < h->doorCount && o < VEHICLE_DOOR_CAPACITY; o++)
                if (o != d)
                    SetVehicleDoorOpen(h, o, 2);
            SetVehicleDoorOpen(h, d, 1);
            break;
        }
        return;
    }
    // The latch re-arms only once both inputs are released; while held and latched nothing
    // happens.
    if (!enter && use == 0.0f)
        sUseLatch = 0;
}

// ---- the mouse-mode key ---------------------------------------------------
void StepMouseModeKey()
{
    if (HeliAction(31) == 0.0f) {
        sMouseModeLatch = 0;
        return;
    }
    if (sMouseModeLatch)
        return;
    sMouseModeLatch = 1;
    // Cycles 0, 1, 2 once per press; mode 2 steers the searchlight with the mouse.
    gMouseControlMode = (uint8_t)((gMouseControlMode + 1) % 3);
}

// ---- developer door keys --------------------------------------------------------
// One action per press of a modifier's key set; re-armed while the modifier
// is held and no door key is down.
template <typename Action>
void DoorKeys(VehicleInstance* h, uint8_t* latch, Action act)
{
    bool any = false;
    // Checks all eight keys even when the helicopter has fewer doors, so any of them blocks
    // re-arming.
    for (int32_t d = 0; d < 8; d++)
        any |= VEK_IsKeyDown(0x31 + d) != 0;
    if (!any) {
        *latch = 0;
        return;
    }
    if (*latch)
        return;
    *latch = 1;
    for (int32_t d = 0; d < h->doorCount && d < VEHICLE_DOOR_CAPACITY; d++)
        if (VEK_IsKeyDown(0x31 + d))
            act(d);
}

void StepDeveloperDoorKeys(VehicleInstance* h)
{
    // Only the first held modifier, in this order, acts; the other latches keep their values.
    if (VEK_IsKeyDown(0xA2)) {
        DoorKeys(h, &sCtrlDoorLatch, [h](int32_t d) {
            VehicleDoor& door = h->doors[d];
            // A door already loose is destroyed; an attached one is torn off through the hook at
            // the hull's pose.
            if (door.looseBody)
                DestroyVehicleBody(&door.looseBody);
            else if (gHeliUpdateSeams.tearOffDoor)
                gHeliUpdateSeams.tearOffDoor(h, d, HullMatrix(h));
        });
    } else if (VEK_IsKeyDown(0xA0)) {
        DoorKeys(h, &sLeftShiftDoorLatch, [h](int32_t d) { ToggleDoor(h, d); });
    } else if (VEK_IsKeyDown(0xA1)) {
        DoorKeys(h, &sRightShiftDoorLatch, [h](int32_t d) {
            // Clearing the request stops a moving door where it is.
            if (h->doors[d].request != 0)
                SetVehicleDoorOpen(h, d, 0);
        });
    }
}

// ---- ground distance and the camera's look-at lowering --------------------
void StepGroundDistance(VehicleInstance* h)
{
    const float ff = gFrameFactor;
    float hitY = 0.0f;
    // A miss leaves the point untouched: nothing below counts as sea level.
    btVector3 hit(0.0f, -1.0e30f, 0.0f), normal;
    const btVector3 from(h->position.x, h->position.y, h->position.z);
    if (VEK_PHYSICS_WORLD)
        VEK_CastRay(VEK_PHYSICS_WORLD, from, from - btVector3(0, 100000, 0), VEK_CF_GAME_QUERY_SKIP, nullptr, &hit,
                    &normal);
    // Misses and hits at or below zero count as ground at height 0.
    if (hit.y() > 0.0f)
        hitY = hit.y();
    // Truncated: 4.9 above counts as 4.
    const int32_t above = std::abs((int32_t)(h->position.y - hitY));
    // Ground effect builds toward 4 only more than 4 above with a rope joint. Otherwise it decays
    // by 0.125 when lower than 4 and by 0.025 from 4 up.
    if (above > 4 && gRopeJoint) {
        if (h->groundEffect < 4.0f) {
            h->groundEffect += 0.025f * ff;
            if (h->groundEffect > 4.0f)
                h->groundEffect = 4.0f;
        }
    } else if (h->groundEffect > 0.0f) {
        h->groundEffect -= (above >= 4 ? 0.025f : 0.125f) * ff;
        if (h->groundEffect < 0.0f)
            h->groundEffect = 0.0f;
    }
}

// ---- wind drift and hover damping ------------------------------------------------
void StepHullVelocity(VehicleInstance* h)
{
    btRigidBody* hull = Body(h->hullBody);
    if (!hull)
        return;
    btVector3 v = VEK_GetBodyLinearVelocity(hull);
    const float w = gWind.strength, d = gWind.heading * kDegrees;
    const float k = h->hoverMode ? 0.001f : 0.0025f;
    // Example: strength 10 at heading 90 outside hover takes 0.025 off x each frame. This drift,
    // like the hover damping below, is not scaled by the frame factor.
    if (w != 0.0f) {
        v.setX(v.x() - k * w * std::sin(d));
        v.setZ(v.z() - k * w * std::cos(d));
    }
    if (h->hoverMode)
        v *= 0.99f;
    VEK_SetBodyLinearVelocity(hull, v.x(), v.y(), v.z());
    // Every frame either holds or releases the hover height, so leaving hover mode lets the hold
    // go at once.
    if (h->hoverMode)
        StepHoverHold(h);
    else
        ReleaseHoverHeight(h);
}

void LimitFalling(VehicleInstance* h)
{
    btRigidBody* hull = Body(h->hullBody);
    if (!hull)
        return;
    const btVector3 v = VEK_GetBodyLinearVelocity(hull);
    // Downward speed is capped at 40; other components are kept.
    if (v.y() < -40.0f)
        VEK_SetBodyLinearVelocity(hull, v.x(), -40.0f, v.z());
}

// ---- the rotor bodies turn -------------------------------------------------------
void SpinRotor(VEK_PhysicObject* rotor, float radiansPerSecond)
{
    btRigidBody* body = Body(rotor);
    if (!body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    // Angular velocity lies along the body's m[4..6] axis, so the rotor turns about its own shaft
    // whatever the hull's tilt.
    VEK_SetBodyAngularVelocity(body, m[4] * radiansPerSecond, m[5] * radiansPerSecond, m[6] * radiansPerSecond);
}

// ---- the searchlight ----------------------------------------------------------------
void StepSearchlight(VehicleInstance* h)
{
    const float ff = gFrameFactor;
    const VEK_Matrix hull = HullMatrix(h);
    h->searchlightMatrix = hull;
    if (h->searchlightJoint >= 0)
        VEK_GetJointRestPositionWorld(&h->hullModel, h->searchlightJoint, hull, &h->searchlightPosition);
    // Built from the angles before this frame's input changes them, so key and mouse moves show
    // one frame later. The pitch rotation is combined first, then yaw.
    VEK_Matrix r = VEK_MakeRotationZ(h->searchlightPitch * kDegrees);
    h->searchlightMatrix = VEK_MultiplyMatrices(&r, &h->searchlightMatrix);
    r = VEK_MakeRotationY(h->searchlightYaw * kDegrees);
    h->searchlightMatrix = VEK_MultiplyMatrices(&r, &h->searchlightMatrix);

    float& yaw = h->searchlightYaw;
    float& pitch = h->searchlightPitch;
    // With a modifier held, one key acts per frame, the first match winning; the reset key aims at
    // yaw 0 and pitch 10.
    if (VEK_IsKeyDown(0xA3) || VEK_IsKeyDown(0xA2)) {
        const float step = 0.35f * ff;
        if (VEK_IsKeyDown(0x64))
            yaw = std::fmin(yaw + step, 45.0f);
        else if (VEK_IsKeyDown(0x66))
            yaw = std::fmax(yaw - step, -45.0f);
        else if (VEK_IsKeyDown(0x68))
            pitch = std::fmax(pitch - step, -45.0f);
        else if (VEK_IsKeyDown(0x62))
            pitch = std::fmin(pitch + step, 45.0f);
        else if (VEK_IsKeyDown(0x65)) {
            yaw = 0.0f;
            pitch = 10.0f;
        }
    }
    if (gMouseControlMode == 2) {
        yaw -= gMouseLookRate * (float)gMouseDelta[0] * ff;
        const float dp = gMouseLookRate * (float)gMouseDelta[1] * ff;
        pitch += gInvertMouseY ? -dp : dp;
        // Both angles stay within ±45 degrees, as the keys keep them.
        yaw = std::fmax(-45.0f, std::fmin(45.0f, yaw));
        pitch = std::fmax(-45.0f, std::fmin(45.0f, pitch));
    }
}

// ---- the map area ----------------------------------------------------------------------
void StepMapArea(VehicleInstance* h)
{
    const VEK_Matrix m = HullMatrix(h);
    const float x = m[12], z = m[14];
    const float w = (float)gTerrain.columns * gTerrain.cellSizeX;
    const float d = (float)gTerrain.rows * gTerrain.cellSizeZ;
    // The play area is the terrain's width and depth with a 50-unit margin. Example: width 1000
    // and x 1100 is outside but within 250, so the HUD text shows instead of the fade.
    const bool outside = x < -50.0f || x > w + 50.0f || z < -50.0f || z > d + 50.0f;
    if (outside && gOutOfAreaTimer == 0.0f) {
        if (x >= -250.0f && x <= w + 250.0f && z >= -250.0f && z <= d + 250.0f) {
            if (gHeliUpdateSeams.pushHudGameText)
                gHeliUpdateSeams.pushHudGameText(10);
        } else {
            StartScreenFade(11);
        }
        // At frame factor 1 the next warning can come 1000 frames later.
        gOutOfAreaTimer = 1000.0f;
    }
    if (gOutOfAreaTimer > 0.0f) {
        gOutOfAreaTimer -= gFrameFactor;
        if (gOutOfAreaTimer < 0.0f)
            gOutOfAreaTimer = 0.0f;
    }
}

// ---- the rotor models follow the rotor speed --------------------------------------
void PoseRotorModel(VEK_Ms3d_model* model, float rotorSpeed, float* cache)
{
    // Example: 40 frames at rotorSpeed 10 poses frame 20.
    const float frame = (float)VEK_GetTotalFrames(model) * rotorSpeed / 20.0f;
    // An unchanged frame skips the costly skinning.
    if (frame == *cache)
        return;
    VEK_PlayAnimationRange(model, frame, frame);
    VEK_UpdateAnimation(model, 1.0f);
    VEK_UpdateSkinnedVertices(model);
    *cache = frame;
}

// ---- rotor wash ---------------------------------------------------------------------
void SpawnWash(int32_t n, int32_t kind, float x, float y, float z, float size, float pitchScale, float speed,
               float lifeScale, int32_t lifeBase)
{
    for (int32_t i = 0; i < n; i++) {
        const float pitch = -(float)(rand() % 100) * pitchScale;
        const float heading = (float)(rand() % 360);
        // Life is lifeScale × 100..199 when lifeScale is positive, else lifeBase + 0..49.
        const float life = lifeScale > 0.0f ? lifeScale * (float)(rand() % 100 + 100) : (float)(rand() % 50 + lifeBase);
        SpawnWaterParticle(kind, x, y, z, size, life, heading, pitch, speed, 1.0f, 1.0f);
    }
}

void StepRotorWash(VehicleInstance* h)
{
    // Throttled to one burst per 25 ms across all helicopters; unsigned subtraction survives clock
    // wrap.
    if (gGameTimeMs - sLastWashMs <= 25u)
        return;
    sLastWashMs = gGameTimeMs;
    const float ff = gFrameFactor;
    // Truncated: frame factor 0.3 gives no particles this burst.
    const int32_t n = (int32_t)(3.0f * ff);
    float x = h->position.x, y = h->position.y, z = h->position.z, g = h->groundHeight, spin = h->enginePower;
    if (btRigidBody* rotor = Body(h->mainRotorBody)) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, rotor);
        x = m[12];
        y = m[13];
        z = m[14];
        g = GetTerrainHeight(x, z);
        spin = VEK_GetBodyAngularVelocity(rotor).length() * 2.0f * kDegrees;
    }
    // A rotor below the terrain spawns at ground level.
    if (y < g)
        y = g;
    // Ground at or below 0 counts as sea: kind 18 spawns at the surface under 25 high, elsewhere
    // kind 6 under 40 above ground.
    if (g <= 0.0f) {
        if (y < 25.0f && spin > 0.0f)
            SpawnWash(n, 18, x, 0.1f, z, 3.0f * spin, 0.25f, 0.125f, 0.0f, 40);
    } else if (y - g < 40.0f && spin > 0.0f) {
        SpawnWash(n, 6, x, g, z, 5.0f * spin, 0.1f, 0.25f, 0.0f, 40);
    }
    if (btRigidBody* second = Body(h->tailRotorBody)) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, second);
        float sy = m[13];
        const float sx = m[12], sz = m[14];
        const float g2 = GetTerrainHeight(sx, sz);
        const float spin2 = VEK_GetBodyAngularVelocity(second).length() * 2.0f * kDegrees;
        if (sy < g2)
            sy = g2;
        const int32_t n2 = (int32_t)(5.0f * ff);
        if (g2 <= 0.0f) {
            // Reduces to spin2 × (1 − sy), positive only below height 1. Example: spin2 0.6 at sy
            // 0.5 gives 0.3, a life of 30..59.7.
            const float c = spin2 * 50.0f * (1.0f - sy) * 0.02f;
            if (c > 0.0f)
                SpawnWash(2 * n2, 18, sx, 0.0f, sz, 0.03f * spin2, 0.25f, 0.125f, c, 0);
        } else if (sy - g2 < 40.0f && spin2 > 0.0f) {
            SpawnWash(n2, 6, sx, g2, sz, 1.5f * spin2, 0.1f, 0.25f, 0.0f, 40);
        }
    }
}

// ---- wreck smoke and the fire sound ------------------------------------------------
void StepWreckSmoke(VehicleInstance* h)
{
    // Smoke only above height 0, so a sunk wreck or one without a hull body emits none; at most
    // once per 26 ms across all wrecks.
    if (HullMatrix(h)[13] > 0.0f && gGameTimeMs - sLastSmokeMs >= 26u) {
        sLastSmokeMs = gGameTimeMs;
        const float speed = (float)(rand() % 10) * 0.005f + 0.05f;
        const float pitch = -(float)(rand() % 20) - 80.0f;
        const float heading = (float)(rand() % 360);
        const float life = (float)(rand() % 25 + 15);
        const float size = (float)(rand() % 50) * 0.025f + 0.625f;
        SpawnWaterParticle(0, h->position.x, h->position.y, h->position.z, size, life, heading, pitch, speed, 1.0f,
                           1.0f);
    }
    const float at[3] = {h->position.x, h->position.y, h->position.z};
    // One shared fire record, so the wreck updated last places it.
    VEK_SetSoundPosition(&gSoundEffects[SOUND_FIRE], at);
}

}  // namespace

void UpdateVehicleInstances()
{
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; i++)
        UpdateVehicleInstance(&gVehicleInstances[i]);
}

void UpdateVehicleInstance(VehicleInstance* h)
{
    // Captured before the engine key in step 15 can change it; steps 8, 9, 13 and 14 use this
    // value.
    const uint8_t engineWasOn = h->engineOn;
    const bool piloted = IsHeliPiloted(h);
    btRigidBody* hull = Body(h->hullBody);

    StepRotorSpeed(h);  // 1
    if (hull) {         // 2
        const VEK_Matrix m = HullMatrix(h);
        // Without a hull the position keeps its last value.
        h->position = VEK_Vec4(m[12], m[13], m[14], 1.0f);
    }
    if (!gEditorMode && gCrashState < 2)  // 3
        StepUseKey(h);
    StepMouseModeKey();                                      // 4
    if (gDevMode && !gPlayerOnFoot && h->pilot >= 0)         // 5
        StepDeveloperDoorKeys(h);
    h->previousSpeed = h->speed;                             // 6
    if (h->mainRotorHinge) {                                 // 7
        AnimateDoors(h);
        StepGroundDistance(h);
    }
    if (hull) {  // 8
        btRigidBody* rotor = Body(h->mainRotorBody);
        // Example: a rotor turning at the rate SpinRotor sets for rotorSpeed 20 gives 17.45 ×
        // 0.0349 / 0.61 ≈ 1.0.
        h->rotorSpin = rotor ? VEK_GetBodyAngularVelocity(rotor).length() * 2.0f * kDegrees / 0.61f : 0.0f;
        if (!engineWasOn && h->rotorSpin == 0.0f)
            SetVehicleBodiesActivation(h, 1);
    }
    if (h->flightModel) {  // 9
        h->speed = hull ? VEK_GetBodyLinearVelocity(hull).length() : 0.0f;
        StepInvertedLift(h, engineWasOn);
        if (gHeliUpdateSeams.contactTests)
            gHeliUpdateSeams.contactTests(h);
        StepFlightModel(h, engineWasOn);
        if (!h->mainRotorHinge && gHeliUpdateSeams.dents)
            gHeliUpdateSeams.dents(h);
    } else {
        h->speed = 0.0f;
    }
    StepHullVelocity(h);                        // 10
    // Falling below the sea surface detaches the rotors.
    if (hull && HullMatrix(h)[13] < 0.0f)       // 11: under the sea surface
        DetachVehicleRotors(h);
    if (h->mainRotorHinge)                      // 12
        SpinRotor(h->mainRotorBody, h->rotorSpeed * 50.0f * kDegrees);
    if (h->tailRotorHinge)
        SpinRotor(h->tailRotorBody, -h->rotorSpeed * 50.0f * kDegrees);
    // Wrecks and engine-off helicopters have their fall speed capped.
    if (!h->mainRotorHinge || !engineWasOn)     // 13
        LimitFalling(h);
    if (!h->mainRotorHinge && gHeliUpdateSeams.burnGroundUnderWreck)
        gHeliUpdateSeams.burnGroundUnderWreck(h);
    if (engineWasOn && h->searchlightOn)        // 14
        StepSearchlight(h);
    if (piloted) {                              // 15
        StepPedalCoupling(h);
        SetVehicleBodiesActivation(h, 0);
        if (h->mainRotorHinge) {
            StepEngineKey(h);
            if (gHeliUpdateSeams.objectBelowAndLava)
                gHeliUpdateSeams.objectBelowAndLava(h);
            if (!gEditorMode) {
                // The map area is checked only while the engine runs or the rotor still turns.
                if (h->engineOn || h->rotorSpin != 0.0f)
                    StepMapArea(h);
                StepPilotControls(h);
                if (h->mainRotorHinge) {
                    PoseRotorModel(&h->addModels[0], h->rotorSpeed, &sRotorFrame[0]);
                    if (h->defValues && h->defValues->secondRotorVertical)
                        PoseRotorModel(&h->addModels[1], h->rotorSpeed, &sRotorFrame[1]);
                    StepRotorWash(h);
                }
            }
        }
    }
    if (h->mainRotorHinge) {                    // 16
        // Only the heard helicopter sets the loop; the others would overwrite it in turn.
        if (h == EngineSoundHelicopter())
            UpdateEngineSound(h);
    } else
        StepWreckSmoke(h);
    // Runs once per helicopter; each call sets the same volumes, so the repeats agree.
    CrossFadeEngineStartStop();                 // 17
}

void ShutVehicleDoor(VehicleDoor* door)
{
    // Null and already-shut doors are ignored.
    if (!door || door->openAmount <= 0.0f)
        return;
    door->openAmount = 0.0f;
    door->request = 0;
    VEK_SetAnimationFrame(&door->doorModel, 1.0f);
    VEK_UpdateSkinnedVertices(&door->doorModel);
}

void CloseVehicleDoors(VehicleInstance* heli)
{
    for (int32_t d = 0; d < heli->doorCount && d < VEHICLE_DOOR_CAPACITY; d++) {
        ShutVehicleDoor(&heli->doors[d]);
        // The linked door is shut with its parent; a null link is skipped by the check above.
        ShutVehicleDoor(heli->doors[d].childLink);
    }
}

void ReloadVehicleTextures(VehicleInstance* heli, uint8_t reduced)
{
    VEK_Ms3d_model* cockpit = &heli->addModels[2];
    if (reduced) {
        // Option 4 is on only around this load, then turned off again.
        VEK_EnableTextureOption(4);
        VEK_LoadModelTextures(cockpit);
        VEK_DisableTextureOption(4);
    } else {
        VEK_LoadModelTextures(cockpit);
    }
}

void ResetHeliUpdate()
{
    sUseLatch = sMouseModeLatch = 0;
    sCtrlDoorLatch = sLeftShiftDoorLatch = sRightShiftDoorLatch = 0;
    sLastWashMs = sLastSmokeMs = 0;
    // -1 forces the next rotor pose; gRopeKind and gSoftRope are not reset here.
    sRotorFrame[0] = sRotorFrame[1] = -1.0f;
    gOutOfAreaTimer = 0.0f;
    gMouseControlMode = 0;
}
