/*
 * Handles the crashes of the player's vehicles: helicopters and cars break apart, explode and
 * burn, burning terrain cells destroy whatever the player controls, and a set of per-frame tests
 * decides when a helicopter crashes. DestroyHelicopter runs its steps in a fixed order: detach the
 * rotors, break the hull apart, then explode. ExplodeHelicopter does nothing while the main-rotor
 * hinge is still set, so the rotors must come off first. Mission reactions go through the optional
 * gCrashHooks callbacks, and each is skipped when its hook is unset. State is shared through
 * gCrashState, gPlayerRagdoll, gTerrain and gAnyCellBurning.
 */
#include "vehicle_crash.h"

#include "asset_lists.h"

#include <cmath>
#include <cstdlib>

#include "active_vehicle.h"
#include "aircraft_def.h"
#include "camera_shake.h"
#include "camera_state.h"
#include "car_instance.h"
#include "explosions.h"
#include "fast_math.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "heli_sounds.h"
#include "music_cues.h"
#include "object_fires.h"
#include "overlap_tests.h"
#include "player_state.h"
#include "profile.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "vehicle_physics.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_shapes.h"
#include "vek_physics_utils.h"
#include "vek_ragdoll.h"
#include "vek_utils.h"
#include "water_particles.h"

namespace {

// ORed into the collision flags of every loose piece made here: ragdoll bones, the freed main
// rotor and torn-off doors.
const int kGameObjectFlag = 0x400;
// Collision flag that TestVehicleLava looks for on the body under a helicopter.
const int kLavaFlag = 0x4000;
// Shape type passed when building the bodies of the loose rotor and the doors.
const int kShapeConvexHull = 8;
// Reference distance given to the fire sound that each wreck starts.
const float kExplosionSoundDistance = 12.5f;

// Slots in gSoundEffects that these crash functions play, mute or stop.
enum {
    SOUND_HELISTART = 2, SOUND_HELILIGHT = 3, SOUND_FIRE = 12, SOUND_HELISTOP = 13, SOUND_CRASH = 14,
    SOUND_HELILIGHTLOW = 17, SOUND_HELISTARTLOW = 18, SOUND_HELISTOPLOW = 19, SOUND_RADIO = 29,
    SOUND_CAR_ENGINE_START = 30, SOUND_CAR_ENGINE = 31,
};

// A null object gives a null body, so callers need only one check.
btRigidBody* BodyOf(VEK_PhysicObject* o) { return o ? o->body : nullptr; }

// Reports false when no hook is installed, so every mission test treats the mission as still
// running.
bool MissionFailed() { return gCrashHooks.missionFailed && gCrashHooks.missionFailed(); }
// Does nothing when no hook is installed.
void FailMission()
{
    if (gCrashHooks.triggerMissionFail)
        gCrashHooks.triggerMissionFail();
}
// Does nothing when no hook is installed.
void KillPlayer()
{
    if (gCrashHooks.killPlayerToRagdoll)
        gCrashHooks.killPlayerToRagdoll();
}


// Steps shared by both vehicle explosions once the engine is off: crash
// sound, music, statistic, fire sound, smoke and debris, the object fire and
// the shake. A helicopter's searchlight goes off before the statistic.
void WreckExplosion(const VEK_Matrix& m, uint8_t* searchlight)
{
    // Elements 12 to 14 of the matrix are its translation, which is the wreck's position.
    const float p[3] = {m.m[12], m.m[13], m.m[14]};
    PlayOneOfThreeSounds(SOUND_CRASH, p);
    gEngineSoundState = 0;
    CueVehicleExplodedMusic();
    if (searchlight)
        *searchlight = 0;
    // Raised once for each explosion of a helicopter or a car.
    gCrashCount += 1;
    VEK_PlaySoundAtPosition(&gSoundEffects[SOUND_FIRE], p);
    VEK_SetSoundReferenceDistance(&gSoundEffects[SOUND_FIRE], kExplosionSoundDistance);
    static const ParticleRow kSmoke = {50, 0, 1, 100, 0.025f, 1.25f, 50, 100, 10, 0.025f, 0.25f, 1.0f, false};
    static const ParticleRow kDebris = {20, 2, 3, 200, 0.1f, 5.0f, 50, 100, 10, 0.0125f, 0.125f, 1.0f, false};
    // A w of 1 makes this a point, used as the origin of both particle rows.
    const VEK_Vec4 at(p[0], p[1], p[2], 1.0f);
    SpawnParticleRow(at, kSmoke);
    SpawnParticleRow(at, kDebris);
    IgniteObject(m);
    AddExplosionShake(p[0], p[1], p[2]);
}

}  // namespace

// The order of steps matters. The rotors come off first, because ExplodeHelicopter returns early
// while the main-rotor hinge still exists.
void DestroyHelicopter(VehicleInstance* heli)
{
    DetachVehicleRotors(heli);
    BreakVehicleApart(heli, 0);
    ExplodeHelicopter(heli);
    // The burning ground, the lava and the self-destruct key wreck it too,
    // not only a strike: a running mission fails for each and says why.
    if (gCrashHooks.helicopterWrecked)
        gCrashHooks.helicopterWrecked(heli);
}

// ---- Break-up ---------------------------------------------------------------------

void ThrowOutPlayer(const VEK_Matrix& m, const btVector3& velocity)
{
    // Without joints in the player model, a physics world or a ragdoll definition, no ragdoll can
    // be built.
    if (VEK_GetJointCount(&gPlayerModel) == 0 || !VEK_PHYSICS_WORLD || !gRagdollDef)
        return;  // no walking player loaded: nobody to throw
    // The new ragdoll is deleted if creation fails. On success it is kept in gPlayerRagdoll, which
    // later stops a second throw.
    auto* ragdoll = new VEK_Ragdoll;
    if (!VEK_CreateRagdoll(ragdoll, VEK_PHYSICS_WORLD, &gPlayerModel, gRagdollDef, m, 0)) {
        delete ragdoll;
        return;
    }
    // Every bone gets extra friction, the vehicle's linear velocity and its own gravity, so the
    // body starts moving with the wreck.
    for (int32_t i = 0; i < VEK_GetRagdollBoneCount(ragdoll); i++) {
        btRigidBody* bone = VEK_GetRagdollBoneBody(ragdoll, i);
        if (!bone)
            continue;
        bone->setFriction(2.0f);
        VEK_SetBodyLinearVelocity(bone, velocity.x(), velocity.y(), velocity.z());
        VEK_SetBodyGravity(bone, btVector3(0, -7.5f, 0));
        bone->setCollisionFlags(bone->getCollisionFlags() | kGameObjectFlag);
    }
    // From here on, BreakVehicleApart throws nobody else.
    gPlayerRagdoll = ragdoll;
}


// Needs the first child model of addModels[0] and an existing rotor body. The old pose and both
// velocities are read before that body is destroyed, so the free rotor carries on moving as it
// was.
void BreakOffMainRotor(VehicleInstance* heli)
{
    if (VEK_GetChildModelCount(&heli->addModels[0]) < 1 || !BodyOf(heli->mainRotorBody))
        return;
    btRigidBody* old = heli->mainRotorBody->body;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, old);
    const btVector3 linear = VEK_GetBodyLinearVelocity(old);
    const btVector3 angular = VEK_GetBodyAngularVelocity(old);
    // A hinge cannot outlive its rotor body.
    RemoveVehicleConstraint(&heli->mainRotorHinge);
    DestroyVehicleBody(&heli->mainRotorBody);
    // The new rotor is a separate body with mass 60. It is destroyed again if it has no rigid
    // body, which leaves mainRotorBody null.
    heli->mainRotorBody = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, VEK_GetChildModel(&heli->addModels[0], 0), 60.0f,
                                                 kShapeConvexHull, m);
    if (heli->mainRotorBody && !heli->mainRotorBody->body)
        DestroyVehicleBody(&heli->mainRotorBody);
    if (!heli->mainRotorBody)
        return;
    btRigidBody* body = heli->mainRotorBody->body;
    body->setFriction(0.5f);
    VEK_SetBodyLinearVelocity(body, linear.x(), linear.y(), linear.z());
    VEK_SetBodyAngularVelocity(body, angular.x(), angular.y(), angular.z());
    // Stronger gravity than the ragdoll bones get, so the loose rotor drops fast.
    VEK_SetBodyGravity(body, btVector3(0, -20, 0));
    body->setCollisionFlags(body->getCollisionFlags() | kGameObjectFlag);
}

// Transformed meshes are switched on only while the shape is built, and the previous setting is
// restored afterwards. The child shape list is freed straight away. The centre c returned by the
// shape builder becomes the model's boundCentre. The frame's translation is then moved by the
// rotated centre. For example, with an identity rotation and c = (1, 0, 2), a frame at (5, 0, 5)
// becomes (6, 0, 7).
VEK_PhysicObject* TearOffDoorBody(VehicleDoor* door, VEK_Matrix frame, float mass, bool poseAtOpening)
{
    float c[4] = {0, 0, 0, 1};
    VEK_ChildShapeList children;
    const uint8_t transformed = VEK_USE_TRANSFORMED_MESHES;
    VEK_SetUseTransformedMeshes(1);
    btCollisionShape* shape = VEK_CreateGroupCollisionShape(&door->doorModel, "door", kShapeConvexHull, c, children);
    VEK_SetUseTransformedMeshes(transformed);
    for (int i = 0; i < children.size(); i++)
        delete children[i];
    if (!shape)
        return nullptr;
    if (poseAtOpening)
        VEK_SetAnimationFrame(&door->doorModel, DoorFrame(door));
    for (int i = 0; i < 3; i++)
        door->doorModel.boundCentre[i] = c[i];
    VEK_Matrix m = frame;
    for (int i = 0; i < 3; i++)
        m.m[12 + i] += m.m[i] * c[0] + m.m[4 + i] * c[1] + m.m[8 + i] * c[2];
    VEK_PhysicObject* body = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, shape, mass, m);
    // A physics object without a rigid body counts as a failure and is returned as null.
    if (body && !body->body)
        DestroyVehicleBody(&body);
    if (body)
        body->body->setCollisionFlags(body->body->getCollisionFlags() | kGameObjectFlag);
    return body;
}

// Maps openAmount from 0..1 onto frames 1..total. For example, 31 frames with openAmount 0.5 gives
// 30 * 0.5 + 1 = 16.
float DoorFrame(const VehicleDoor* door)
{
    return (float)(VEK_GetTotalFrames(&door->doorModel) - 1) * door->openAmount + 1.0f;
}

void TearOffVehicleDoor(VehicleInstance* heli, int32_t door, VEK_Matrix hull)
{
    // Out-of-range indexes and doors that are already loose are ignored, so each door tears off at
    // most once.
    if (door < 0 || door >= heli->doorCount || door >= VEHICLE_DOOR_CAPACITY || heli->doors[door].looseBody)
        return;
    heli->doors[door].looseBody = TearOffDoorBody(&heli->doors[door], hull, 50.0f, false);
}

// Nothing happens without a hull body. When all is zero, each part comes off on a draw from
// VEK_RandomInt(0, 100): the tail rotor below 50, the main rotor below 85, and each attached door
// below 75.
void BreakVehicleApart(VehicleInstance* heli, uint8_t all)
{
    btRigidBody* hull = BodyOf(heli->hullBody);
    if (!hull)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, hull);
    if (all || VEK_RandomInt(0, 100) < 50)
        BreakOffTailRotor(heli);
    if (all || VEK_RandomInt(0, 100) < 85)
        BreakOffMainRotor(heli);
    bool thrown = false;
    // Limits the loop to the capacity of the doors array.
    const int32_t doors = heli->doorCount < VEHICLE_DOOR_CAPACITY ? heli->doorCount : VEHICLE_DOOR_CAPACITY;
    for (int32_t i = 0; i < doors; i++) {
        if (heli->doors[i].looseBody)
            continue;
        if (!all && VEK_RandomInt(0, 100) >= 75)
            continue;
        TearOffVehicleDoor(heli, i, m);
        // Only a door without a path opens a way out for the player. The flag is set after each
        // tear-off attempt, whether or not a body was built.
        if (!heli->doors[i].usesPath)
            thrown = true;
    }
    // When all is zero, the player is thrown only if a path-less door came off and a further draw
    // is 84 or less. The player is never thrown when a ragdoll already exists.
    if (!all && (VEK_RandomInt(0, 100) > 84 || !thrown))
        return;
    if (gPlayerRagdoll)
        return;
    ThrowOutPlayer(m, VEK_GetBodyLinearVelocity(hull));
}

// ---- Explosions ---------------------------------------------------------------------

void ExplodeHelicopter(VehicleInstance* heli)
{
    // In aircraft mode the aircraft's wrecked flag decides. Otherwise the hinge must already be
    // gone.
    if (gAircraftMode) {
        if (!gAircraft.wrecked)
            return;
    } else if (heli->mainRotorHinge) {
        return;  // the rotors come off first
    }
    btRigidBody* hull = BodyOf(heli->hullBody);
    if (!hull)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, hull);
    // The helicopter engine loops are muted by setting their volume to 0, while the radio is
    // stopped.
    for (int slot : {SOUND_HELILIGHT, SOUND_HELILIGHTLOW, SOUND_HELISTARTLOW, SOUND_HELISTART, SOUND_HELISTOP,
                     SOUND_HELISTOPLOW})
        VEK_SetSoundVolume(&gSoundEffects[slot], 0.0f);
    VEK_StopSound(&gSoundEffects[SOUND_RADIO]);
    WreckExplosion(m, &heli->searchlightOn);
}

void ExplodeCar(CarInstance* car)
{
    // The wrecked flag makes a second call do nothing. The car is marked wrecked and its engine
    // sounds are stopped even when it has no body for the effects.
    if (car->wrecked)
        return;
    car->wrecked = 1;
    car->engineOn = 0;
    VEK_StopSound(&gSoundEffects[SOUND_CAR_ENGINE_START]);
    VEK_StopSound(&gSoundEffects[SOUND_CAR_ENGINE]);
    car->engineVolume = 0.0f;
    btRigidBody* body = CarBody(car);
    if (!body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    WreckExplosion(m, nullptr);
}

// ---- Burning ground -----------------------------------------------------------------

void UpdateBurningGround()
{
    // Nothing burns, so there is nothing to scan.
    if (!gAnyCellBurning)
        return;
    const uint32_t now = gGameTimeMs;
    // Unsigned differences stay correct across a timer wrap. For example, with an interval of
    // 2000, the last spread at 1000 and now at 3500, the difference is 2500 > 2000, so a spread is
    // due. An interval of 0 never spreads.
    const bool spreadDue =
        gFireSpreadIntervalMs != 0 && gFireSpreadIntervalMs < (uint32_t)(now - (uint32_t)gFireLastSpreadMs);
    // At least every 10 s the scan runs to test the player even with no spread due. That check
    // restarts the 10 s timer.
    if ((uint32_t)(now - gFireLastCheckMs) > 10000u)
        gFireLastCheckMs = now;
    else if (!spreadDue)
        return;

    // Only one target is tested. The player on foot comes first, then the active helicopter's
    // hull, then the active car's body.
    btRigidBody* walker = BodyOf(gPlayerBody);
    VehicleInstance* heli = walker ? nullptr : gActiveHeli;
    btRigidBody* heliHull = heli ? BodyOf(heli->hullBody) : nullptr;
    CarInstance* car = walker || heliHull ? nullptr : gActiveCar;
    btRigidBody* target = walker ? walker : heliHull ? heliHull : car ? CarBody(car) : nullptr;
    btVector3 at(0, 0, 0);
    if (target)
        at = target->getWorldTransform().getOrigin();

    VEK_TerrainData& t = gTerrain;
    // The loops stop two columns and two rows short of the edge, so a grid of fewer than 3 columns
    // has nothing to scan.
    if (!t.cells || t.columns < 3)
        return;
    // Half a cell is both the offset from a cell's corner to its centre and the radius of the
    // burning sphere.
    const float h = t.cellSizeX * 0.5f;
    for (int32_t i = 0; i <= t.columns - 3; i++) {
        for (int32_t c = 0; c <= t.rows - 3; c++) {
            const TerrainCell& cell = t.cells[i][c];
            if (!cell.burning)
                continue;
            const float x = cell.x + h, y = cell.height, z = cell.z + h;
            if (walker) {
                if (SpheresOverlap(x, y, z, h, at.x(), at.y(), at.z(), 0.6f))
                    KillPlayer();
            } else if (heliHull && heli->mainRotorHinge) {
                const float reach = heli->defValues ? heli->defValues->cameraDistance : 0.0f;
                if (SpheresOverlap(x, y, z, h, at.x(), at.y(), at.z(), reach))
                    DestroyHelicopter(heli);
            } else if (car && !car->wrecked && CarBody(car)) {
                if (SpheresOverlap(x, y, z, h, at.x(), at.y(), at.z(), CarDefCamDistance(car))) {
                    BreakCarApart(car, 0);
                    ExplodeCar(car);
                }
            }
            // Every burning cell visited stamps the spread time until one spread succeeds, and
            // that success ends the scan.
            if (spreadDue) {
                gFireLastSpreadMs = (int32_t)now;
                if (SpreadFireFrom(i, c))
                    return;  // one cell spreads per step
            }
        }
    }
}

// ---- The crash steps of the frame update ---------------------------------------------

void TestVehicleContacts(VehicleInstance* heli)
{
    // Only helicopters with a flight model are tested.
    if (!heli->flightModel)
        return;
    btRigidBody* target = nullptr;
    float strength = 0.0f;
    // The crash target comes from the hook only while a cargo hook is attached and the mission
    // runs. If the hook returns false, the target and strength are cleared again.
    if (gCargoHookJoint && !MissionFailed() && gCrashHooks.crashTarget &&
        !gCrashHooks.crashTarget(&target, &strength)) {
        target = nullptr;
        strength = 0.0f;
    }
    uint8_t contact[CONTACT_COUNT] = {};
    const float impulse =
        gCrashHooks.scanVehicleContacts ? gCrashHooks.scanVehicleContacts(heli, target, contact) : 0.0f;
    // With the engine off, a stopped rotor hits nobody, so walker and rotor contacts are dropped.
    if (heli->enginePower <= 0.0f)
        contact[CONTACT_WALKER] = contact[CONTACT_ROTOR] = 0;

    // A rotor strike is handled once. The mission fails, a player on foot who touched the rotor
    // becomes a ragdoll, the state moves to CRASH_HANDLED, and the look angles are set from the
    // camera offset by +90 heading and -45 pitch.
    if (!MissionFailed() && gCrashState == CRASH_ROTOR_HIT && (contact[CONTACT_WALKER] || contact[CONTACT_ROTOR])) {
        FailMission();
        if (contact[CONTACT_WALKER] && gPlayerOnFoot && !gPlayerRagdoll)
            KillPlayer();
        gCrashState = CRASH_HANDLED;
        gPlayerMode = 1;
        gLookHeading = gCamera.heading + 90.0f;
        gLookPitch = gCamera.pitch - 45.0f;
    }

    btRigidBody* hull = BodyOf(heli->hullBody);
    if (heli->enginePower > 0.0f && heli->mainRotorHinge) {
        bool hardTouch = false;
        // A hard touch is a hull contact while the sum of the angular and linear speeds exceeds 5.
        // For example, 1.5 + 4 = 5.5 counts.
        if (heli->mainRotorBody && contact[CONTACT_HULL] && hull)
            hardTouch = VEK_GetBodyAngularVelocity(hull).length() + VEK_GetBodyLinearVelocity(hull).length() > 5.0f;
        if (contact[CONTACT_ROTOR] || hardTouch) {
            DestroyHelicopter(heli);
            FailMission();
        }
    }

    // The cargo target fails the mission only when the impact exceeds its strength and more than 5
    // s have passed since lastImpactTime.
    if (!MissionFailed() && contact[CONTACT_TARGET] && impulse > 0.0f && strength > 0.0f &&
        (uint32_t)(gGameTimeMs - (uint32_t)heli->lastImpactTime) > 5000u && impulse > strength)
        FailMission();
}

void DentVehicleWreck(VehicleInstance* heli)
{
    // Only a wreck is dented, meaning a hull without the main-rotor hinge.
    btRigidBody* hull = BodyOf(heli->hullBody);
    if (heli->mainRotorHinge || !hull || !VEK_PHYSICS_WORLD)
        return;
    if (!VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, hull, 1000.0f))
        return;
    const int32_t doors = heli->doorCount < VEHICLE_DOOR_CAPACITY ? heli->doorCount : VEHICLE_DOOR_CAPACITY;
    for (const VEK_BodyImpact& impact : VEK_BODY_IMPACTS) {
        // Scales the impulse down to a dent strength. For example, an impulse of 50000 gives 0.5.
        const float strength = impact.impulse * 0.00001f;
        VEK_DeformModel(&heli->hullModel, impact.point, impact.normal, 0.1f, strength, 0.75f);
        for (int32_t i = 0; i < doors; i++) {
            VehicleDoor& door = heli->doors[i];
            if (door.looseBody)
                continue;
            VEK_DeformModel(&door.doorModel, impact.point, impact.normal, 0.1f, strength, 0.75f);
            // An open door is posed again at its current frame, using the same formula as
            // DoorFrame, and its skinned vertices are rebuilt so the dent shows in that pose.
            if (door.openAmount > 0.0f) {
                // The dent works on the current pose.
                const float frames = (float)VEK_GetTotalFrames(&door.doorModel);
                VEK_SetAnimationFrame(&door.doorModel, (frames - 1.0f) * door.openAmount + 1.0f);
                VEK_UpdateSkinnedVertices(&door.doorModel);
            }
        }
    }
}

void TestVehicleSinking(VehicleInstance* heli)
{
    btRigidBody* hull = BodyOf(heli->hullBody);
    // A hull origin below a height of 0 counts as under the sea surface.
    if (hull && hull->getWorldTransform().getOrigin().y() < 0.0f)
        DetachVehicleRotors(heli);
}

void IgniteGroundUnderWreck(VehicleInstance* heli)
{
    btRigidBody* hull = BodyOf(heli->hullBody);
    VEK_TerrainData& t = gTerrain;
    // Works only for a wreck over a grid whose cell sizes are positive. The negated test also
    // rejects NaN sizes.
    if (heli->mainRotorHinge || !hull || !t.cells || !(t.cellSizeX > 0.0f) || !(t.cellSizeZ > 0.0f))
        return;
    const btVector3 p = hull->getWorldTransform().getOrigin();
    // Bounds the position before the float-to-int casts below.
    if (!(std::fabs(p.x()) < 1.0e9f && std::fabs(p.z()) < 1.0e9f))
        return;
    // The position is truncated to an integer first, then divided and truncated again. For
    // example, x = 25.7 with a cell size of 10 gives 25 / 10 = 2.5, so column 2.
    const int32_t column = (int32_t)((float)(int32_t)p.x() / t.cellSizeX);
    const int32_t row = (int32_t)((float)(int32_t)p.z() / t.cellSizeZ);
    if (column < 0 || row < 0 || column >= t.columns || row >= t.rows)
        return;
    TerrainCell& cell = t.cells[column][row];
    // Only a cell with a tree catches fire. The global flag wakes up UpdateBurningGround.
    if (cell.hasTree && !cell.burning) {
        cell.burning = 1;
        gAnyCellBurning = 1;
    }
}

void TestVehicleLava(VehicleInstance* heli)
{
    // Only a helicopter whose rotor is still hinged is tested.
    if (!heli->mainRotorHinge)
        return;
    btRigidBody* below = nullptr;
    // groundHeight is refreshed on every call, even when the lava test below is skipped.
    heli->groundHeight = GetObjectBelow(heli->position.x, heli->position.z, &below);
    if (!gCrashHooks.levelHasTimedEvents || !gCrashHooks.levelHasTimedEvents() || !below)
        return;
    // Destroyed when it is less than 10 units above the ground and the body below carries the lava
    // flag.
    if (heli->position.y < heli->groundHeight + 10.0f && (below->getCollisionFlags() & kLavaFlag))
        DestroyHelicopter(heli);
}
