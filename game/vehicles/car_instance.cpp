/*
 * Keeps the pool of live ground vehicles. AllocCarInstances sizes a fixed array, and CreateCar
 * fills the next slot from a CarDef: it builds an engine vehicle instance and clones the
 * definition's glass, door, boarding and seat models. RemoveCar frees a slot and moves the last
 * car into it. An instance points into its definition through defValues and defIndex, and its
 * doors point at sibling doors through childLink, so a move must rebase these. Globals that name a
 * car by index or pointer are cleared or retargeted on removal. ResetCar and ResetCarsForMission
 * share the calming and repair steps.
 */
#include "car_instance.h"

#include "active_vehicle.h"
#include "car_def.h"
#include "game_clock.h"
#include "log.h"
#include "screen_fade.h"
#include "sound_list.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_vehicle.h"

#include <cstring>

CarInstance* gCarInstances = nullptr;
int32_t gCarInstanceCount = 0;
int32_t gCarInstanceCapacity = 0;

namespace {

// Slots in gSoundEffects for the engine start sound and the running engine.
enum { SOUND_CAR_ENGINE_START = 30, SOUND_CAR_ENGINE = 31 };
// OR'd into the chassis body's collision flags when a car is created.
const int kGameObjectFlag = 0x400;

// Stops the shared effects whichever car started them, and zeroes only this car's volume.
void StopCarEngineSounds(CarInstance* car)
{
    VEK_StopSound(&gSoundEffects[SOUND_CAR_ENGINE_START]);
    VEK_StopSound(&gSoundEffects[SOUND_CAR_ENGINE]);
    car->engineVolume = 0.0f;
}

// A record that handed its contents to another owns nothing: models
// forgotten without release, links cleared, lights emptied.
void ForgetCarContents(CarInstance* car)
{
    car->vehicle = nullptr;
    car->defValues = nullptr;
    for (VehicleDoor& door : car->doors) {
        VEK_InitModel(&door.doorModel);
        VEK_InitModel(&door.boardingAnimation);
        door.looseBody = nullptr;
        door.childLink = nullptr;
        door.childDoor = -1;
    }
    for (PassengerSeat& seat : car->seats) {
        VEK_InitModel(&seat.seatAnimation);
        seat.actor = -1;
    }
    VEK_InitModel(&car->glassModel);
    // Clears the light points, so the vacated slot keeps no copy of the moved car's lamps.
    for (CarLight& light : car->lights)
        light.points.clear();
    car->doorCount = 0;
}

// The state of each fresh slot: no driver, camera distance 5, no vehicle and no door links.
// CreateCar fills in the rest.
void AllocatedState(CarInstance* car)
{
    car->speed = car->steering = car->engineForce = 0.0f;
    car->camDistance = car->camDistanceTarget = 5.0f;
    car->driver = -1;
    car->vehicle = nullptr;
    for (VehicleDoor& door : car->doors) {
        door.looseBody = nullptr;
        door.childLink = nullptr;
    }
}

// The destination is always released. A source with no vertices and no joints leaves it released
// rather than cloned.
void CloneOrEmpty(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src)
{
    VEK_ReleaseModel(dst, 0);
    if (VEK_GetVertexCount(src) != 0 || VEK_GetJointCount(src) != 0)
        VEK_CloneModel(dst, src);
}

// A defIndex outside the table gives null, which RepairCar tests before copying door shapes.
CarDef* DefOf(const CarInstance* car)
{
    if (car->defIndex < 0 || car->defIndex >= CAR_DEF_CAPACITY)
        return nullptr;
    return &gCarDefs[car->defIndex];
}

// Body woken, still, and the dented chassis model back from the definition.
void CalmAndRestoreChassis(CarInstance* car)
{
    // Without a body nothing happens. The chassis model is restored only when the vehicle has a
    // crash model, which is what denting requires.
    btRigidBody* body = CarBody(car);
    if (!body)
        return;
    body->activate(true);
    VEK_SetBodyLinearVelocity(body, 0, 0, 0);
    VEK_SetBodyAngularVelocity(body, 0, 0, 0);
    if (car->vehicle->crashModel)
        VEK_RestoreVehicleModel(car->vehicle);
}

// ResetCar's steps from the lamps on: lamps lit, doors shut and back on,
// dents out of the doors, wheels on, engine sounds off.
void RepairCar(CarInstance* car)
{
    // Turns every light point back on, undoing lamps broken by dents.
    for (CarLight& light : car->lights)
        for (CarLightPoint& p : light.points)
            p.on = 1;
    ResetCarDoorAnimations(car);
    CarDef* def = DefOf(car);
    // Door shapes are copied back from the definition only under the crash-model condition that
    // UpdateCarDamage requires before denting.
    const bool ownModel = car->vehicle && car->vehicle->crashModel;
    for (int32_t d = 0; d < car->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d) {
        VehicleDoor& door = car->doors[d];
        // Destroying the loose body puts the door back on the chassis, because drawing and
        // animation test looseBody.
        DestroyVehicleBody(&door.looseBody);
        if (ownModel && def)
            VEK_CopyVertexPositions(&door.doorModel, &def->doors[d].doorModel);
    }
    if (car->vehicle)
        for (int32_t w = 0; w < car->vehicle->wheelCount; ++w)
            if (!car->vehicle->wheels[w].attached)
                VEK_ReattachVehicleWheel(car->vehicle, w);
    StopCarEngineSounds(car);
}

// For these fade actions, gFadeTargetIndex holds a car index, which RemoveCar clears or moves.
bool FadeIsForCar() { return gScreenFade.action == 14 || gScreenFade.action == 15; }

}  // namespace

// Gives null for a null car or a missing vehicle, so callers only need to test the result.
btRigidBody* CarBody(const CarInstance* car) { return car && car->vehicle ? car->vehicle->chassisBody : nullptr; }

// defValues points at the definition's camDistance, so [0] reads its current value. The result is
// 0 without a definition.
float CarDefCamDistance(const CarInstance* car) { return car && car->defValues ? car->defValues[0] : 0.0f; }

// A count of 0 or less keeps the current pool. Otherwise every old car is released and the array
// freed before n fresh slots are set up.
void AllocCarInstances(int32_t n)
{
    if (n <= 0)
        return;
    FreeCarInstances();
    gCarInstances = new CarInstance[n];
    gCarInstanceCapacity = n;
    for (int32_t i = 0; i < n; ++i)
        AllocatedState(&gCarInstances[i]);
}

void CreateCar(CarDef* def, VEK_Matrix matrix)
{
    // Does nothing when the pool is unallocated or full, or when no definition is given.
    if (!gCarInstances || gCarInstanceCount >= gCarInstanceCapacity || !def)
        return;
    if (!def->vehicle || !def->vehicle->chassisModel) {
        LogText("ground vehicle without a chassis not created");
        return;
    }
    const int32_t slot = gCarInstanceCount;
    CarInstance* car = &gCarInstances[slot];
    // Points into gCarDefs, so the definition must outlive the car.
    car->defValues = &def->camDistance;
    car->vehicle = new VEK_WheeledVehicleInstance;
    VEK_CreateWheeledVehicle(car->vehicle, VEK_PHYSICS_WORLD, def->vehicle, matrix);
    // Sets low friction on the new chassis and forces it active.
    if (btRigidBody* body = car->vehicle->chassisBody) {
        body->setCollisionFlags(body->getCollisionFlags() | kGameObjectFlag);
        body->setFriction(0.25f);
        body->forceActivationState(ACTIVE_TAG);
    }

    // A new car starts stuck, with its grounded time set to now, its engine off and no colour.
    car->stuck = 1;
    car->groundedTime = (int32_t)gGameTimeMs;
    car->engineOn = 0;
    car->wrecked = 0;
    car->colourIndex = -1;
    car->passengerCount = 0;
    car->engineVolume = 0.0f;
    car->spawnMatrix = matrix;
    car->brakeLight = 1.0f;
    car->hookedActor = -1;
    car->index = slot;
    car->defIndex = def->index;
    car->doorCount = def->doorCount;
    car->doorReach = def->doorReach;
    car->driver = -1;
    car->speed = car->steering = car->engineForce = 0.0f;
    // A vehicle name containing "firetruck" sets fireTruck.
    car->fireTruck = car->vehicle->name && strstr(car->vehicle->name, "firetruck") ? 1 : 0;

    CloneOrEmpty(&car->glassModel, &def->glassModel);
    for (int32_t d = 0; d < def->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d) {
        VehicleDoor& door = car->doors[d];
        const VehicleDoor& from = def->doors[d];
        car->doorJoints[d] = def->doorJoints[d];
        door.request = 0;
        door.openAmount = 0.0f;
        door.usesPath = from.usesPath;
        door.pathJoint = from.pathJoint;
        door.looseBody = nullptr;
        CloneOrEmpty(&door.doorModel, &from.doorModel);
        VEK_ReleaseModel(&door.boardingAnimation, 0);
        if (VEK_GetJointCount(&from.boardingAnimation) > 0)
            VEK_CloneModel(&door.boardingAnimation, &from.boardingAnimation);
        door.childDoor = from.childDoor;
        // The link points into this car's own doors array, so each instance's child follows its
        // own parent.
        door.childLink = from.childDoor >= 0 ? &car->doors[from.childDoor] : nullptr;
    }
    car->seatCount = def->seatCount;
    for (int32_t s = 0; s < def->seatCount && s < PASSENGER_SEAT_CAPACITY; ++s) {
        car->seats[s].actor = -1;
        CloneOrEmpty(&car->seats[s].seatAnimation, &def->seats[s].seatAnimation);
    }
    SetUpCarLights(car);
    VEK_SetVehicleOwnModel(car->vehicle, true);
    // The count rises only after the slot is complete; every early return leaves the pool
    // unchanged.
    ++gCarInstanceCount;
}

void SetUpCarLights(CarInstance* car)
{
    if (!car->vehicle)
        return;
    ClearCarLightPoints(car);
    car->lightLevel = 1.0f;
    // The front and reverse lamps are white and the back lamps reddish, all with alpha 1. The
    // reverse lamps start off.
    static const float kColours[CAR_LIGHT_KINDS][4] = {{1, 1, 1, 1}, {1, 0.2f, 0.1f, 1}, {1, 1, 1, 1}};
    for (int k = 0; k < CAR_LIGHT_KINDS; ++k) {
        CarLight& light = car->lights[k];
        light.on = k != CAR_LIGHT_REVERSE;
        light.intensity = 1.0f;
        memcpy(light.colour, kColours[k], sizeof light.colour);
    }
    const VEK_Ms3d_model* chassis = car->vehicle->chassisModel;
    if (!chassis)
        return;
    static const char* const kWords[CAR_LIGHT_KINDS] = {"#light_front", "#light_back", "#light_reverse"};
    // A chassis joint whose name contains a light word joins the first matching kind with size
    // 0.5; the break keeps it to one kind.
    for (int32_t j = 0; j < VEK_GetJointCount(chassis); ++j) {
        const char* name = VEK_GetJointName(chassis, j);
        if (!name)
            continue;
        for (int k = 0; k < CAR_LIGHT_KINDS; ++k)
            if (strstr(name, kWords[k])) {
                AddCarLightPoint(&car->lights[k], CarLightPoint{1, 0.5f, j});
                break;
            }
    }
}

// Releases only the doors and seats below their counts. The vehicle instance is destroyed and
// nulled, so a second release does not free it again.
void ReleaseCar(CarInstance* car)
{
    VEK_ReleaseModel(&car->glassModel, 0);
    for (int32_t d = 0; d < car->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d) {
        // A torn-off door's body would stay in the world without its car.
        DestroyVehicleBody(&car->doors[d].looseBody);
        ReleaseVehicleDoor(&car->doors[d]);
    }
    if (car->vehicle) {
        VEK_DestroyVehicleInstance(car->vehicle);
        delete car->vehicle;
        car->vehicle = nullptr;
    }
    for (int32_t s = 0; s < car->seatCount && s < PASSENGER_SEAT_CAPACITY; ++s) {
        car->seats[s].actor = -1;
        VEK_ReleaseModel(&car->seats[s].seatAnimation, 0);
    }
    ClearCarLightPoints(car);
}

// Returns 1 after removing a car, or 0 for an empty pool or an index out of range.
uint8_t RemoveCar(int32_t index)
{
    if (!gCarInstances || gCarInstanceCount < 1 || index < 0 || index >= gCarInstanceCount)
        return 0;
    CarInstance* car = &gCarInstances[index];
    ReleaseCar(car);
    // Whatever names the removed car must not outlive it.
    if (gControlledCar == index)
        gControlledCar = -1;
    if (gActiveCar == car)
        gActiveCar = nullptr;
    if (gDoorUseCar == index) {
        gDoorUseCar = -1;
        gDoorUseDoor = -1;
        gDoorUseAction = 0;
    }
    if (FadeIsForCar() && gFadeTargetIndex == index)
        gFadeTargetIndex = -1;

    // The last car fills the hole: removing car 1 of 4 moves car 3 into slot 1 and leaves the
    // count at 3. Removing the last car only shrinks the count.
    const int32_t last = gCarInstanceCount - 1;
    if (index < last) {
        CarInstance* moved = &gCarInstances[last];
        *car = *moved;  // models as plain values: the slot takes over what they point to
        car->index = index;
        for (VehicleDoor& door : car->doors)
            if (door.childLink)
                door.childLink = &car->doors[door.childLink - moved->doors];
        // Clears the vacated slot, so nothing in it still points at the models the new slot now
        // owns.
        ForgetCarContents(moved);
        if (gControlledCar == last)
            gControlledCar = index;
        if (gActiveCar == moved)
            gActiveCar = car;
        if (gDoorUseCar == last)
            gDoorUseCar = index;
        if (FadeIsForCar() && gFadeTargetIndex == last)
            gFadeTargetIndex = index;
    }
    --gCarInstanceCount;
    return 1;
}

// Releases every car but keeps the array for later CreateCar calls.
void ReleaseAllCars()
{
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i)
        ReleaseCar(&gCarInstances[i]);
    gCarInstanceCount = 0;
    gActiveCar = nullptr;
    gControlledCar = -1;
}

void FreeCarInstances()
{
    if (!gCarInstances)
        return;
    for (int32_t i = 0; i < gCarInstanceCount; ++i)
        ReleaseCar(&gCarInstances[i]);
    delete[] gCarInstances;
    gCarInstances = nullptr;
    gCarInstanceCount = 0;
    gCarInstanceCapacity = 0;
}

// Clears the drive state before UpdateCar runs; calming the body and repairing the car come after
// it.
void ResetCar(CarInstance* car)
{
    if (!car)
        return;
    car->engineOn = 0;
    car->wrecked = 0;
    car->speed = car->steering = car->engineForce = 0.0f;
    car->hookedActor = -1;
    UpdateCar(car);
    CalmAndRestoreChassis(car);
    RepairCar(car);
}

void ResetCarsForMission()
{
    gControlledCar = -1;
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        CarInstance* car = &gCarInstances[i];
        car->engineOn = 0;
        car->wrecked = 0;
        car->speed = car->steering = car->engineForce = 0.0f;
        car->hookedActor = -1;
        car->stuck = 1;
        car->groundedTime = (int32_t)gGameTimeMs;
        car->driver = -1;
        // Each car goes back to its spawn matrix with no driver or passengers, and is then calmed
        // and repaired the same way as in ResetCar.
        if (btRigidBody* body = CarBody(car))
            VEK_SetBodyTransform(body, car->spawnMatrix);
        CalmAndRestoreChassis(car);
        ClearPassengers(&car->passengerCount, car->seatCount, car->seats);
        RepairCar(car);
    }
}

// A wrecked car is moved only when reset is asked for.
void PlaceCarOnGround(CarInstance* car, uint8_t reset)
{
    if (!car || (car->wrecked && !reset))
        return;
    btRigidBody* body = CarBody(car);
    if (body && VEK_PHYSICS_WORLD) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        const btVector3 p(m.m[12], m.m[13], m.m[14]);
        // The ray writes its outputs only on a hit.
        const btVector3 none(0.0f, 1.0e30f, 0.0f);
        // hit starts at a sentinel y of 1e30, so comparing with it afterwards shows whether the
        // ray hit.
        btVector3 hit = none, normal(0, 0, 0);
        // The ray runs from 0.5 above the body to 1000 below it, with the body itself passed to
        // the query.
        VEK_CastRay(VEK_PHYSICS_WORLD, p + btVector3(0, 0.5f, 0), p - btVector3(0, 1000, 0), VEK_CF_GAME_QUERY_SKIP,
                    body, &hit, &normal);
        if (hit != none) {
            // The normal is halved, so a unit normal has a squared length of 0.25, above 0.01.
            // Only a zero or tiny normal keeps the old orientation.
            const VEK_Vec4 n(normal.x() * 0.5f, normal.y() * 0.5f, normal.z() * 0.5f, 0.0f);
            if (n.x * n.x + n.y * n.y + n.z * n.z > 0.01f) {
                btVector3 euler;
                VEK_MatrixToBodyEuler(&euler, &m);
                // The heading comes from the body's euler x, converted from degrees to radians.
                // The body is tilted -90° about X and aligned to the ground normal, then placed
                // 0.5 above the hit point.
                const VEK_Matrix turn = VEK_MakeRotationY(euler.x() * 0.017453292f);
                const VEK_Matrix tilt = VEK_MakeRotationX(-1.5707964f);
                const VEK_Matrix basis = VEK_MakeBasisFromDirection(&n);
                const VEK_Matrix turned = VEK_MultiplyMatrices(&turn, &tilt);
                m = VEK_MultiplyMatrices(&turned, &basis);
                m.m[12] = hit.x();
                m.m[13] = hit.y() + 0.5f;
                m.m[14] = hit.z();
            }
            VEK_SetBodyTransform(body, m);
        }
    }
    if (reset)
        ResetCar(car);
}

void SetCarLightLevel(CarInstance* car, float level) { car->lightLevel = level; }

void ClearCarLightPoints(CarInstance* car)
{
    for (CarLight& light : car->lights)
        light.points.clear();
}

// Stops at the first point on that joint; SetUpCarLights adds each joint to at most one kind.
void SetCarLightPointOn(CarInstance* car, int32_t joint, uint8_t on)
{
    for (CarLight& light : car->lights)
        for (CarLightPoint& p : light.points)
            if (p.joint == joint) {
                p.on = on;
                return;
            }
}

void AddCarLightPoint(CarLight* light, CarLightPoint point) { light->points.push_back(point); }
