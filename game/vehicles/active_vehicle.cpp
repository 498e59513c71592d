/*
 * Tracks which helicopter, ground vehicle or ship the player controls or is entering, steps door
 * use for getting in and out, fills passenger seat arrays, drives the ship chase camera and the
 * cockpit view, and answers position queries for targets. The controlled indices choose the body
 * for camera and pose queries, with ground vehicle first, then ship, then helicopter, although
 * GetControlledVehicleMatrix checks the helicopter first. The active pointers are set when
 * boarding starts and feed the target tests. Door use shares state through gDoorUse*: an action (1
 * get in, 2 get out), the vehicle and the door. UpdateVehicleDoors advances this state once per
 * call and resets the indices to -1 when the vehicle, door or reach is lost.
 */
#include "active_vehicle.h"

#include "aircraft_camera.h"

#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "game_hooks.h"
#include "heli_camera.h"
#include "overlap_tests.h"
#include "player_state.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vek_glutil.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"
#include "water_surface.h"

#include <algorithm>
#include <cmath>

// -1 means nothing of that kind is controlled; ClearControlledVehicles restores all three to -1.
int32_t gControlledHeli = -1;
int32_t gControlledCar = -1;
int32_t gControlledShip = -1;
// Set when boarding starts and cleared by ClearControlledVehicles; the target tests read these
// rather than the indices.
VehicleInstance* gActiveHeli = nullptr;
CarInstance* gActiveCar = nullptr;
ShipInstance* gActiveShip = nullptr;
// When nonzero, and no ground vehicle or ship is controlled, the aircraft camera runs instead of
// the helicopter camera.
uint8_t gAircraftMode = 0;

// 1 runs the get-in steps and 2 the get-out steps; any other value does nothing.
int32_t gDoorUseAction = 0;
int32_t gDoorUseHeli = -1;
int32_t gDoorUseCar = -1;
int32_t gDoorUseDoor = -1;
int32_t gDoorUseShip = -1;
// Set when a get-in starts while gPlayerMode is 2, and cleared when a helicopter get-out fade
// starts.
uint8_t gBoardedInMode2 = 0;

// Eased from frame to frame; the flag makes the first ship camera update snap to the wanted
// height.
float gShipCameraHeight = 0.0f;
uint8_t gShipCameraHeightSet = 0;

namespace {

// Radians per degree; degree angles are multiplied by it before sin, cos and the rotation
// matrices.
const float kDegrees = 0.017453292f;
const int32_t kPilotEyeJoint = 7;  // the character model's head joint

// ---- Seams: the test panel joins here --------
// The developer panel's helicopter physics and rotor-position fields.
void RefreshTestPanelHeliFields(const VehicleInstance* heli)
{
    // The hook is optional, and defIndex is range-checked before indexing gVehicleDefs.
    if (gShowHeliPageHook && heli->defIndex >= 0 && heli->defIndex < VEHICLE_DEF_CAPACITY)
        gShowHeliPageHook(&gVehicleDefs[heli->defIndex]);
}

btRigidBody* BodyOf(const VEK_PhysicObject* object) { return object ? object->body : nullptr; }

// Null when there is no array or the index is outside it; HeliAt and ShipAt follow the same rule,
// and callers test for null.
CarInstance* CarAt(int32_t index)
{
    if (!gCarInstances || index < 0 || index >= gCarInstanceCount)
        return nullptr;
    return &gCarInstances[index];
}

btRigidBody* CarChassisBody(int32_t car) { return CarBody(CarAt(car)); }
btRigidBody* ActiveCarChassisBody() { return CarBody(gActiveCar); }
float ActiveCarCameraDistance() { return CarDefCamDistance(gActiveCar); }

VehicleInstance* HeliAt(int32_t index)
{
    if (!gVehicleInstances || index < 0 || index >= gVehicleInstanceCount)
        return nullptr;
    return &gVehicleInstances[index];
}

ShipInstance* ShipAt(int32_t index)
{
    if (!gShipInstances || index < 0 || index >= gShipInstanceCount)
        return nullptr;
    return &gShipInstances[index];
}

// The body of the controlled ground vehicle, else ship, else helicopter; null
// when the first one that is controlled has none.
btRigidBody* ControlledBody()
{
    if (gControlledCar >= 0)
        return CarChassisBody(gControlledCar);
    if (gControlledShip >= 0) {
        ShipInstance* ship = ShipAt(gControlledShip);
        return ship ? BodyOf(ship->body) : nullptr;
    }
    if (gControlledHeli >= 0) {
        VehicleInstance* heli = HeliAt(gControlledHeli);
        return heli ? BodyOf(heli->hullBody) : nullptr;
    }
    return nullptr;
}

// The translation is read from elements 12 to 14 of the transform, with w set to 1.
VEK_Vec4 BodyPosition(btRigidBody* body)
{
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return VEK_Vec4(m[12], m[13], m[14], 1.0f);
}

// Moves value toward target by at most step without overshooting: 10 toward 12 with step 5 gives
// 12, and with step 1 gives 11.
float MoveToward(float value, float target, float step)
{
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

// Sends request 2 to the door and its linked child, then clears the door and helicopter indices,
// which ends door use.
void EndHeliDoorUse(VehicleInstance* heli)
{
    SetVehicleDoorOpen(heli, gDoorUseDoor, 2);
    gDoorUseDoor = -1;
    gDoorUseHeli = -1;
}

// Starts fade 1 on this helicopter, takes the orbit distance from its definition, makes it active,
// refreshes the developer panel in developer mode, calls the optional rope hook, poses the player
// on the door's boarding animation and records the entry door.
void StartHeliGetIn(VehicleInstance* heli, VehicleDoor* door)
{
    StartScreenFade(1);
    gFadeTargetIndex = heli->index;
    if (heli->defValues)
        gOrbitDistance = heli->defValues->cameraDistance;
    gActiveHeli = heli;
    if (gDevMode)
        RefreshTestPanelHeliFields(heli);
    if (gPickRopeJointHook)
        gPickRopeJointHook();
    // Copies the door's boarding animation, sets frame 1, then recomputes the skinned vertices
    // from that frame.
    VEK_CopyAnimationFrom(&gPlayerModel, &door->boardingAnimation, 1, -1.0f, -1.0f, -1.0f);
    VEK_SetAnimationFrame(&gPlayerModel, 1.0f);
    VEK_UpdateSkinnedVertices(&gPlayerModel);
    if (gPlayerMode == 2)
        gBoardedInMode2 = 1;
    heli->entryDoor = gDoorUseDoor;
}

// The ground vehicle's door use: as the helicopter's, without the rotor
// condition, with the fade actions 14 (in) and 15 (out).
void UpdateCarDoorUse()
{
    CarInstance* car = CarAt(gDoorUseCar);
    // The door index is checked against both the car's doorCount and the array capacity.
    if (!car || gDoorUseDoor >= car->doorCount || gDoorUseDoor >= VEHICLE_DOOR_CAPACITY) {
        gDoorUseDoor = gDoorUseCar = -1;  // the car or its door is gone
        return;
    }
    VehicleDoor* door = &car->doors[gDoorUseDoor];
    // The door counts as open when openAmount is exactly 1 or when it has a loose body.
    const bool open = door->openAmount == 1.0f || door->looseBody != nullptr;
    if (gDoorUseAction == 1) {
        // While the player is not on foot or has no body, door use waits unchanged.
        if (!gPlayerOnFoot || !BodyOf(gPlayerBody))
            return;
        VEK_Vec4 joint;
        const bool inReach = VEK_GetBodyJointPosition(CarBody(car), car->doorJoints[gDoorUseDoor], &joint) &&
                             PlayerWithinReach(joint, car->doorReach);
        // Out of reach, the door gets request 2 and door use ends. In reach but not yet open,
        // nothing changes and the next call checks again.
        if (!inReach) {
            SetCarDoorOpen(car, gDoorUseDoor, 2);
            gDoorUseDoor = -1;
            gDoorUseCar = -1;
        } else if (open) {
            StartScreenFade(14);
            gFadeTargetIndex = car->index;
            gActiveCar = car;
            gOrbitDistance = CarDefCamDistance(car);
            VEK_CopyAnimationFrom(&gPlayerModel, &door->boardingAnimation, 1, -1.0f, -1.0f, -1.0f);
            VEK_SetAnimationFrame(&gPlayerModel, 1.0f);
            VEK_UpdateSkinnedVertices(&gPlayerModel);
            car->entryDoor = gDoorUseDoor;
        }
    } else if (gDoorUseAction == 2 && open) {
        StartScreenFade(15);
        gFadeTargetIndex = car->index;
    }
}

}  // namespace

void ClearControlledVehicles()
{
    gControlledHeli = gControlledCar = gControlledShip = -1;
    gActiveHeli = nullptr;
    gActiveCar = nullptr;
    gActiveShip = nullptr;
}

// ---- Passenger lists ----------------------------------------------------------------

bool SeatPassenger(int32_t* passengerCount, int32_t seatCount, PassengerSeat* seats, int32_t actor,
                   VEK_Ms3d_model* actorModel)
{
    // A full vehicle is refused. The function also returns false when no seat within
    // min(seatCount, capacity) is empty.
    if (*passengerCount >= seatCount)
        return false;
    // The first empty seat: after a delivery from a middle seat the seat
    // numbered passengerCount may still hold somebody.
    for (int32_t i = 0; i < seatCount && i < PASSENGER_SEAT_CAPACITY; ++i) {
        // For example, with 3 seats filled and the actor in seat 1 delivered, the count becomes 2
        // and the next passenger takes seat 1, not seat 2.
        PassengerSeat& seat = seats[i];
        if (seat.actor >= 0)
            continue;
        seat.actor = actor;
        // The seat is taken even without a model; the animation is applied only when one is given.
        if (actorModel) {
            VEK_CopyAnimationFrom(actorModel, &seat.seatAnimation, 1, -1.0f, -1.0f, -1.0f);
            VEK_SetAnimationFrame(actorModel, 1.0f);
            VEK_UpdateSkinnedVertices(actorModel);
        }
        ++*passengerCount;
        return true;
    }
    return false;
}

void DeliverPassenger(int32_t* passengerCount, int32_t seatCount, PassengerSeat* seats, int32_t actor)
{
    // Every seat holding the actor is emptied, and the count drops once for each such seat.
    for (int32_t i = 0; i < seatCount && i < PASSENGER_SEAT_CAPACITY; ++i)
        if (seats[i].actor == actor) {
            seats[i].actor = -1;
            --*passengerCount;
        }
}

void ClearPassengers(int32_t* passengerCount, int32_t seatCount, PassengerSeat* seats)
{
    *passengerCount = 0;
    for (int32_t i = 0; i < seatCount && i < PASSENGER_SEAT_CAPACITY; ++i)
        seats[i].actor = -1;
}

// Writes the indices of occupied seats in ascending order into out and returns how many were
// written; out must hold PASSENGER_SEAT_CAPACITY entries.
int32_t ShownPassengerSeats(int32_t seatCount, const PassengerSeat* seats, int32_t out[PASSENGER_SEAT_CAPACITY])
{
    int32_t n = 0;
    for (int32_t i = 0; i < seatCount && i < PASSENGER_SEAT_CAPACITY; ++i)
        if (seats[i].actor >= 0)
            out[n++] = i;
    return n;
}

// ---- Doors ----------------------------------------------------------------------------

void SetVehicleDoorOpen(VehicleInstance* heli, int32_t door, uint8_t request)
{
    // A null helicopter or an out-of-range door is ignored.
    if (!heli || door < 0 || door >= heli->doorCount || door >= VEHICLE_DOOR_CAPACITY)
        return;
    heli->doors[door].request = request;
    // A linked child door receives the same request.
    if (VehicleDoor* child = heli->doors[door].childLink)
        child->request = request;
}

bool PlayerWithinReach(const VEK_Vec4& point, float reach)
{
    btRigidBody* body = BodyOf(gPlayerBody);
    if (!body)
        return false;
    const VEK_Vec4 p = BodyPosition(body);
    // The player is a sphere of radius 0.6 around its body's position, tested against a sphere of
    // radius reach around the point.
    return SpheresOverlap(p.x, p.y, p.z, 0.6f, point.x, point.y, point.z, reach);
}

void UpdateVehicleDoors()
{
    // With no helicopter in use, the ground-vehicle path runs only when both a car and a door are
    // set.
    if (gDoorUseHeli < 0) {
        if (gDoorUseCar >= 0 && gDoorUseDoor >= 0)
            UpdateCarDoorUse();
        return;
    }
    if (gDoorUseDoor < 0)
        return;
    VehicleInstance* heli = HeliAt(gDoorUseHeli);
    if (!heli || gDoorUseDoor >= heli->doorCount || gDoorUseDoor >= VEHICLE_DOOR_CAPACITY) {
        gDoorUseDoor = gDoorUseHeli = -1;  // the helicopter or its door is gone
        return;
    }
    VehicleDoor* door = &heli->doors[gDoorUseDoor];
    const bool open = door->openAmount == 1.0f || door->looseBody != nullptr;
    if (gDoorUseAction == 1) {
        if (!gPlayerOnFoot || !BodyOf(gPlayerBody))
            return;
        VEK_Vec4 joint;
        // Reach also requires the main rotor hinge, so a helicopter without one ends door use.
        const bool inReach = heli->mainRotorHinge != nullptr &&
                             VEK_GetBodyJointPosition(BodyOf(heli->hullBody), heli->doorJoints[gDoorUseDoor], &joint) &&
                             PlayerWithinReach(joint, heli->doorReach);
        if (!inReach)
            EndHeliDoorUse(heli);
        else if (open)
            StartHeliGetIn(heli, door);
    } else if (gDoorUseAction == 2 && heli->engineOn) {
        // The engine was started while the door opened: the pilot stays at
        // the controls of a running helicopter, the door closes.
        EndHeliDoorUse(heli);
    } else if (gDoorUseAction == 2 && open) {
        // Reached only with the engine off, because the engine-on branch is tested first; fade 2
        // starts the get-out from this helicopter.
        StartScreenFade(2);
        gFadeTargetIndex = heli->index;
        gBoardedInMode2 = 0;
    }
}

// ---- Cameras ------------------------------------------------------------------------------

void UpdateControlledVehicle()
{
    // Priority is ground vehicle, ship, aircraft mode, then helicopter; only the first that
    // applies gets its camera updated.
    if (gControlledCar >= 0)
        UpdateCarCamera(CarAt(gControlledCar));
    else if (gControlledShip >= 0)
        UpdateShipCamera(ShipAt(gControlledShip));
    else if (gAircraftMode)
        UpdateAircraftCamera();
    else if (gControlledHeli >= 0)
        UpdateHeliCamera(HeliAt(gControlledHeli));
}

void UpdateShipCamera(ShipInstance* ship)
{
    btRigidBody* body = ship ? BodyOf(ship->body) : nullptr;
    // Nothing happens without a body or a driver.
    if (!body || ship->driver < 0)
        return;
    const VEK_Vec4 at = BodyPosition(body);
    btVector3 euler;
    VEK_GetBodyEuler(&euler, body);

    // The wanted height is 3 above the ship.
    const float wantedHeight = at.y + 3.0f;
    if (!gShipCameraHeightSet) {
        gShipCameraHeight = wantedHeight;
        gShipCameraHeightSet = 1;
    }
    // The step is 1% of the gap times gFrameFactor, so the height eases in: a gap of 10 at factor
    // 1 closes by 0.1.
    gShipCameraHeight = MoveToward(gShipCameraHeight, wantedHeight,
                                   std::fabs(gShipCameraHeight - wantedHeight) * 0.01f * gFrameFactor);
    // The camera is kept at least 0.5 above the water under the ship.
    gShipCameraHeight = std::max(gShipCameraHeight, GetWaterHeight(at.x, at.z) + 0.5f);

    // The distance grows with speed: speed 20 with target 8 gives 13. Each step is 10% of the gap,
    // with the gap capped at 45.
    const float distance = std::fabs(ship->speed) * 0.25f + ship->camDistanceTarget;
    ship->camDistance = MoveToward(ship->camDistance, distance,
                                   std::min(std::fabs(distance - ship->camDistance), 45.0f) * 0.1f * gFrameFactor);

    // Aims behind the ship, then unwraps the angle to within 180 of the current heading so the
    // camera turns the short way. For example, current 350 and wanted 10 give 370, and a step of
    // 20·0.05 moves the heading to 351.
    float heading = euler.x() + 180.0f;
    while (heading - ship->camHeading > 180.0f)
        heading -= 360.0f;
    while (heading - ship->camHeading < -180.0f)
        heading += 360.0f;
    ship->camHeading = MoveToward(ship->camHeading, heading,
                                  std::min(std::fabs(heading - ship->camHeading), 45.0f) * 0.05f * gFrameFactor);
    // Wraps the heading back into 0 to 360.
    ship->camHeading = std::fmod(ship->camHeading, 360.0f);
    if (ship->camHeading < 0.0f)
        ship->camHeading += 360.0f;

    const float h = ship->camHeading * kDegrees;
    const btVector3 from(at.x, at.y, at.z);
    // The camera sits on a circle of radius camDistance around the ship at the eased heading, at
    // the eased height.
    const btVector3 wanted(at.x + std::sin(h) * ship->camDistance, gShipCameraHeight,
                           at.z + std::cos(h) * ship->camDistance);
    btVector3 camera = wanted;
    btVector3 hit;
    // A sphere of radius 0.5 is swept from the ship to the wanted point, skipping the ship's own
    // body. For example, a hit 6 short horizontally puts the camera 6 above the hit, or at the
    // second sweep's hit if that path is also blocked.
    if (VEK_PHYSICS_WORLD &&
        VEK_SweepSphere(VEK_PHYSICS_WORLD, from, wanted, 0.5f, VEK_CF_GAME_QUERY_SKIP, body, &hit)) {
        // Over the obstacle: as high above the hit as the hit lies short of the wanted point.
        const float dx = wanted.x() - hit.x(), dz = wanted.z() - hit.z();
        const btVector3 raised(hit.x(), hit.y() + std::sqrt(dx * dx + dz * dz), hit.z());
        btVector3 second;
        camera = VEK_SweepSphere(VEK_PHYSICS_WORLD, from, raised, 0.5f, VEK_CF_GAME_QUERY_SKIP, body, &second)
                     ? second
                     : raised;
    }
    gCamera.x = camera.x();
    gCamera.y = camera.y();
    gCamera.z = camera.z();
    // Heading and pitch aim the camera at a point 1 above the ship.
    gCamera.heading = 180.0f - VEK_GetHeadingDegrees(camera.x(), camera.z(), at.x, at.z);
    gCamera.pitch = VEK_GetPitchDegrees(at.x, at.y + 1.0f, at.z, camera.x(), camera.y(), camera.z());
}

void ComputeVehicleCameraMatrix(VEK_Matrix* view, VEK_Vec4* eye, VEK_Vec4* angles)
{
    btRigidBody* body = ControlledBody();
    // Without a controlled body every output stays untouched.
    if (!body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    // Each entry into the cockpit view starts looking ahead; the other views
    // clear the flag.
    if (!gCockpitViewStarted) {
        gLookHeading = -180.0f;
        gLookPitch = 0.0f;
        gCockpitViewStarted = 1;
    }
    VEK_Vec4 at(m[12], m[13], m[14], 1.0f);
    // The eye is at the head joint when the player is aboard and the model has enough joints;
    // otherwise it is the body's origin.
    if (!gPlayerOnFoot && VEK_GetJointCount(&gPlayerModel) > kPilotEyeJoint)
        VEK_GetJointPositionWorld(&gPlayerModel, kPilotEyeJoint, m, &at);
    // The view sits at the eye, turned by the look angles inside the vehicle.
    VEK_Matrix frame = m;
    frame[12] = at.x;
    frame[13] = at.y;
    frame[14] = at.z;
    const VEK_Matrix inverse = VEK_InvertRigidMatrix(&frame);
    const VEK_Matrix turn = VEK_MakeRotationY(gLookHeading * kDegrees);
    const VEK_Matrix tilt = VEK_MakeRotationZ(gLookPitch * kDegrees);
    // The inverse of the eye frame is rotated about Y by the look heading, then about Z by the
    // look pitch.
    const VEK_Matrix turned = VEK_MultiplyMatrices(&inverse, &turn);
    *view = VEK_MultiplyMatrices(&turned, &tilt);
    *eye = at;
    // The reported angles are read back from the inverse of the final view.
    const VEK_Matrix eyeFrame = VEK_InvertRigidMatrix(view);
    btVector3 e;
    VEK_MatrixToBodyEuler(&e, &eyeFrame);
    *angles = VEK_Vec4(e.x(), e.y(), e.z(), 0.0f);
}

void GetControlledVehiclePose(VEK_Vec4* position, VEK_Vec4* angles)
{
    btRigidBody* body = ControlledBody();
    // Without a controlled body the outputs stay untouched.
    if (!body)
        return;
    *position = BodyPosition(body);
    btVector3 e;
    VEK_GetBodyEuler(&e, body);
    *angles = VEK_Vec4(e.x(), e.y(), e.z(), 0.0f);
}

void GetControlledVehicleMatrix(int32_t unused, VEK_Vec4* position, float negated[3], float* cameraDistance)
{
    (void)unused;
    btRigidBody* body = nullptr;
    float distance = 0.0f;
    // The helicopter is checked first here. A ground vehicle leaves the distance at 0, and a ship
    // uses defValues[0].
    if (gControlledHeli >= 0) {
        if (VehicleInstance* heli = HeliAt(gControlledHeli)) {
            body = BodyOf(heli->hullBody);
            distance = heli->defValues ? heli->defValues->cameraDistance : 0.0f;
        }
    } else if (gControlledCar >= 0) {
        body = CarChassisBody(gControlledCar);
    } else if (gControlledShip >= 0) {
        if (ShipInstance* ship = ShipAt(gControlledShip)) {
            body = BodyOf(ship->body);
            distance = ship->defValues ? ship->defValues[0] : 0.0f;
        }
    }
    if (!body)
        return;
    *position = BodyPosition(body);
    // Holds the position with each component negated.
    negated[0] = -position->x;
    negated[1] = -position->y;
    negated[2] = -position->z;
    *cameraDistance = distance;
}

// ---- Target tests ---------------------------------------------------------------------------

bool GetTargetMover(uint8_t actorGoal, VEK_Vec4* position, float* radius)
{
    // With actorGoal zero, the target is the player with radius 2. Otherwise it is the active
    // helicopter, car or ship in that order, with radius a quarter of the camera distance, for
    // example 12 gives 3. Returns false, leaving the outputs untouched, when no body is found.
    btRigidBody* body = nullptr;
    float r = 2.0f;
    if (!actorGoal) {
        body = BodyOf(gPlayerBody);
    } else if (gActiveHeli) {
        body = BodyOf(gActiveHeli->hullBody);
        r = gActiveHeli->defValues ? 0.25f * gActiveHeli->defValues->cameraDistance : 0.0f;
    } else if (gActiveCar) {
        body = ActiveCarChassisBody();
        r = 0.25f * ActiveCarCameraDistance();
    } else if (gActiveShip) {
        body = BodyOf(gActiveShip->body);
        r = gActiveShip->defValues ? 0.25f * gActiveShip->defValues[0] : 0.0f;
    }
    if (!body)
        return false;
    *position = BodyPosition(body);
    *radius = r;
    return true;
}

bool IsHelicopterAtTarget(VEK_Vec4 centre, float radius)
{
    // In developer mode, holding the key tested here makes the result true.
    bool result = gDevMode && VEK_IsKeyDown(0x48);
    VehicleInstance* heli = gActiveHeli;
    // With no active helicopter or a stopped rotor, only the developer override can give true.
    if (!heli || heli->rotorSpeed == 0.0f)
        return result;
    // The target sphere must overlap a sphere around the rotor's body with twice the rotor model's
    // bound radius.
    auto inWash = [&](VEK_PhysicObject* rotor, const VEK_Ms3d_model& model) {
        btRigidBody* body = BodyOf(rotor);
        if (!body)
            return false;
        const VEK_Vec4 p = BodyPosition(body);
        return SpheresOverlap(centre.x, centre.y, centre.z, radius, p.x, p.y, p.z, 2.0f * model.boundRadius);
    };
    // Each rotor is tested only when its hinge exists: the main rotor with addModels[0], the tail
    // rotor with addModels[1].
    if (heli->mainRotorHinge && inWash(heli->mainRotorBody, heli->addModels[0]))
        result = true;
    if (heli->tailRotorHinge && inWash(heli->tailRotorBody, heli->addModels[1]))
        result = true;
    return result;
}

// False for a null helicopter; any nonzero searchlightOn counts as on.
bool IsSearchlightOn(const VehicleInstance* heli) { return heli && heli->searchlightOn != 0; }
