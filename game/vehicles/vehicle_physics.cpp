/*
 * Builds and takes down the physics of helicopter instances. SpawnVehicleInstance fills the next
 * pool record: it clones the definition's models into it, creates the hull body and a flight model
 * with fixed attitude holds, and hinges weightless rotor bodies to the hull. Crashes unhinge the
 * rotors into falling parts (DetachVehicleRotors), or create a separate tail-rotor piece
 * (BreakOffTailRotor). The rebuild functions put the rotors back, still and hinged, at the hull's
 * current place. One hoist rope at a time lives in file-wide globals, which DetachHoistRope
 * clears. The remove and destroy helpers take the object out of the world, delete it and null the
 * pointer, so calling them again does nothing.
 */
#include "active_vehicle.h"
#include "camera_state.h"
#include "log.h"
#include "vehicle_physics.h"
#include "vek_flight_model.h"
#include "vek_physics.h"

int32_t gCrashState = 0;
// The hoist rope is shared by all instances. Only its constraint to the hull is kept per instance,
// in ropeConstraint.
VEK_Ragdoll* gRopeChain = nullptr;
btTypedConstraint* gRopeJoint = nullptr;
btTypedConstraint* gCargoHookJoint = nullptr;
VEK_PhysicObject* gCargoHookBody = nullptr;

namespace {

// The game-object flag of the contact callbacks.
const int kGameObjectFlag = 0x400;
const float kRotorMass = 100.0f;
// These shape codes go to VEK_PhysicObject: the compound code for the hull and the convex-hull
// code for rotors and loose parts.
const int kShapeCompound = 9;
const int kShapeConvexHull = 8;

// The spawn matrix with its translation moved along its own up and forward
// axes: where a rotor sits on the hull.
VEK_Matrix RotorMatrix(VEK_Matrix m, float up, float forward)
{
    // m[4..6] is the matrix's up axis and m[8..10] its forward axis. An unrotated matrix at the
    // origin, with up 2 and forward -1, moves to (0, 2, -1).
    for (int i = 0; i < 3; i++)
        m[12 + i] += up * m[4 + i] + forward * m[8 + i];
    return m;
}

// A rotor body at the matrix, weightless, with its hinge about the hull's up
// axis. An add-on model without vertices gives no body and no hinge.
VEK_PhysicObject* MakeRotorBody(VehicleInstance* heli, VEK_Ms3d_model* model, VEK_Matrix matrix,
                                btTypedConstraint** hinge)
{
    *hinge = nullptr;
    if (VEK_GetVertexCount(model) == 0) {
        LogText("helicopter rotor model has no vertices: no rotor body");
        return nullptr;
    }
    // A body that could not be built from the model is deleted, and the caller gets null.
    VEK_PhysicObject* rotor = new VEK_PhysicObject(VEK_PHYSICS_WORLD, model, kRotorMass, kShapeConvexHull, matrix);
    if (!rotor->body) {
        delete rotor;
        return nullptr;
    }
    btRigidBody* body = rotor->body;
    body->setFriction(2.0f);
    body->setCollisionFlags(body->getCollisionFlags() | kGameObjectFlag);
    // The rotor gets no gravity of its own. Unhinge gives it gravity only once it is loose.
    VEK_SetBodyGravity(body, btVector3(0, 0, 0));
    if (auto* record = static_cast<VEK_BodyUserRecord*>(body->getUserPointer()))
        record->drawClass = 0;
    // Without a hull body, the rotor is made but not hinged, and the hinge stays null.
    if (heli->hullBody && heli->hullBody->body) {
        btHingeConstraint* h = VEK_CreateHingeJoint(heli->hullBody->body, body, btVector3(0, 1, 0), false);
        // Passing true to addConstraint turns off collisions between the hull and its rotor.
        VEK_PHYSICS_WORLD->addConstraint(h, true);
        *hinge = h;
    }
    return rotor;
}

}  // namespace

void SpawnVehicleInstance(VehicleDef* def, VEK_Matrix matrix)
{
    // A missing definition, or a pool that is unallocated or full, gives no instance, and nothing
    // says so.
    if (!def || !gVehicleInstances || gVehicleInstanceCount >= gVehicleInstanceCapacity)
        return;
    VehicleInstance* heli = &gVehicleInstances[gVehicleInstanceCount];
    // The flight parameters belong to the definition; the instance only points at them.
    heli->flightParams = def->flightParams;
    heli->spawnMatrix = matrix;
    heli->index = gVehicleInstanceCount;
    heli->defIndex = def->index;
    heli->defValues = def;
    heli->doorCount = def->doorCount;
    heli->doorReach = def->doorReach;
    // Only the first hoist is used, even when the definition has two.
    heli->hoistDef = def->hoistAddonCount != 0 ? &def->hoistAddons[0] : nullptr;
    heli->hoverMode = 0;
    heli->pilot = -1;
    heli->ropeJoint = -1;
    heli->ropeConstraint = nullptr;
    heli->pieceCount = 0;
    for (LoosePiece& piece : heli->pieces)
        piece.body = nullptr;
    // The people's records start empty, their models given back first.
    VEK_ReleaseModel(&heli->ropeRider.model, 0);
    VEK_ReleaseModel(&heli->hookedPerson.model, 0);
    heli->ropeRider = {};
    heli->hookedPerson = {};
    heli->hookedSlot = -1;
    heli->hookedActor = -1;
    heli->passengerCount = 0;
    heli->rotorSpeed = heli->rotorSpin = heli->groundHeight = heli->enginePower = 0.0f;
    heli->engineOn = 0;
    heli->engineStartup = 0.0f;
    for (float& c : heli->controlState)
        c = 0.0f;
    // A record reused after a release keeps its old values: an engine
    // failure of the last flight must not lock this one's climb.
    heli->engineFailure = 0;
    heli->groundEffect = 0.0f;

    // The loop is also bounded by the capacity, so a count above 8 cannot run past the door
    // arrays.
    for (int32_t d = 0; d < heli->doorCount && d < VEHICLE_DOOR_CAPACITY; d++) {
        VehicleDoor& door = heli->doors[d];
        const VehicleDoor& from = def->doors[d];
        heli->doorJoints[d] = def->doorJoints[d];
        door.request = 0;
        door.openAmount = 0.0f;
        VEK_InitModel(&door.doorModel);
        VEK_CloneModel(&door.doorModel, &from.doorModel);
        door.usesPath = from.usesPath;
        door.pathJoint = from.pathJoint;
        door.looseBody = nullptr;
        // Only an animation with joints is cloned; anything else becomes an empty model.
        if (VEK_GetJointCount(&from.boardingAnimation) > 0)
            VEK_CloneModel(&door.boardingAnimation, &from.boardingAnimation);
        else
            VEK_InitModel(&door.boardingAnimation);
        door.childDoor = from.childDoor;
        // The child link points into this instance's own doors, never the definition's. A
        // childDoor of 1 links &heli->doors[1], and a value outside 0..7 links nothing.
        door.childLink = from.childDoor >= 0 && from.childDoor < VEHICLE_DOOR_CAPACITY ? &heli->doors[from.childDoor]
                                                                                      : nullptr;
    }
    heli->seatCount = def->seatCount;
    for (int32_t i = 0; i < heli->seatCount && i < PASSENGER_SEAT_CAPACITY; i++) {
        heli->seats[i].actor = -1;
        VEK_CloneModel(&heli->seats[i].seatAnimation, &def->seats[i].seatAnimation);
    }

    VEK_CloneModel(&heli->hullModel, &def->hullModel);
    // An empty definition glass leaves the instance glass as it was.
    if (VEK_GetVertexCount(&def->glassModel) != 0)
        VEK_CloneModel(&heli->glassModel, &def->glassModel);
    for (int32_t slot = 0; slot < VEHICLE_ADD_MODEL_COUNT; slot++) {
        if (VEK_GetVertexCount(&def->addModels[slot]) != 0)
            VEK_CloneModel(&heli->addModels[slot], &def->addModels[slot]);
        else
            VEK_InitModel(&heli->addModels[slot]);
    }

    // The body is built from the instance's clone, not the definition's hull, with the mass from
    // "vehicle.ini".
    heli->hullBody = new VEK_PhysicObject(VEK_PHYSICS_WORLD, &heli->hullModel, def->mass, kShapeCompound, matrix);
    if (!heli->hullBody->body) {
        // A hull of no triangles is no body: the helicopter keeps its models
        // and state, the physics steps pass it by.
        delete heli->hullBody;
        heli->hullBody = nullptr;
    }
    btRigidBody* hull = heli->hullBody ? heli->hullBody->body : nullptr;
    if (hull) {
        hull->setFriction(2.0f);
        hull->setCollisionFlags(hull->getCollisionFlags() | kGameObjectFlag);
    }
    // The flight model is created even without a hull body, and it gets a null body then.
    heli->flightModel = new VEK_FlightModel;
    VEK_InitFlightModel(heli->flightModel, hull, heli->flightParams);

    heli->mainRotorHinge = heli->tailRotorHinge = nullptr;
    heli->tailRotorBody = nullptr;
    // The main rotor uses add-on slot 0. A second body from slot 1 is made only with "#rot2v";
    // otherwise the tail rotor has no body until it breaks off.
    heli->mainRotorBody = MakeRotorBody(heli, &heli->addModels[0], RotorMatrix(matrix, def->mainRotorY, def->mainRotorZ),
                                        &heli->mainRotorHinge);
    heli->rotorSpeed = 0.0f;
    if (def->secondRotorVertical)
        heli->tailRotorBody = MakeRotorBody(heli, &heli->addModels[1],
                                            RotorMatrix(matrix, def->secondRotorY, def->secondRotorZ),
                                            &heli->tailRotorHinge);

    VEK_FlightModel* fm = heli->flightModel;
    VEK_SetFlightForwardLift(fm, 0);
    // Pitch and roll are held and heading is not, with the bank kept between -45 and 45 degrees.
    VEK_SetFlightAttitudeTargets(fm, 90.0f, 180.0f, 180.0f, 1.0f);
    VEK_SetFlightAttitudeHold(fm, 1);
    VEK_SetFlightHoldPitch(fm, 1);
    VEK_SetFlightHoldHeading(fm, 0);
    VEK_SetFlightHoldRoll(fm, 1);
    VEK_SetFlightBankLimit(fm, 1);
    VEK_SetFlightBankLimits(fm, -45.0f, 45.0f);

    heli->searchlightOn = 0;
    heli->searchlightJoint = VEK_FindJointByComment(&heli->hullModel, "#reflector0");
    heli->searchlightYaw = 0.0f;
    heli->searchlightPitch = 10.0f;
    heli->searchlightBeam = 10.0f;
    CollectFlareGroups(&heli->flareJoints, &heli->hullModel);
    // The count is raised last, so the record only counts as live once it is fully set up.
    ++gVehicleInstanceCount;
}

namespace {

void ReleaseRopeRiderModel(VehicleInstance* heli) { VEK_ReleaseModel(&heli->ropeRider.model, 0); }

// A hinge off: the rotor becomes a free part that falls and rubs.
bool Unhinge(btTypedConstraint** hinge, VEK_PhysicObject* rotor)
{
    // Without a hinge there is nothing to detach, so a rotor that is already loose, or never
    // hinged, is left alone.
    if (!*hinge)
        return false;
    RemoveVehicleConstraint(hinge);
    if (rotor && rotor->body) {
        // A loose rotor falls at 10 units per second squared and rubs on contact.
        VEK_SetBodyGravity(rotor->body, btVector3(0, -10, 0));
        VEK_SetBodyFrictionEnabled(rotor->body, true);
    }
    return true;
}

// The rotor rebuilt still and hinged at the hull's current place. A hinge
// that is still there goes first, so no constraint outlives its body.
void RebuildRotor(VehicleInstance* heli, VEK_PhysicObject** rotor, btTypedConstraint** hinge, VEK_Ms3d_model* model,
                  float up, float forward)
{
    VEK_Matrix hull;
    // The caller must make sure hullBody and its body exist; RebuildRotors checks this.
    VEK_GetBodyTransform(&hull, heli->hullBody->body);
    // The old hinge is removed before the old body is destroyed, so no constraint is left pointing
    // at a deleted body.
    RemoveVehicleConstraint(hinge);
    DestroyVehicleBody(rotor);
    *rotor = MakeRotorBody(heli, model, RotorMatrix(hull, up, forward), hinge);
    if (!*rotor)
        return;
    btRigidBody* body = (*rotor)->body;
    // The new rotor starts still, weightless and without friction, the same as a freshly spawned
    // one.
    VEK_SetBodyLinearVelocity(body, 0, 0, 0);
    VEK_SetBodyAngularVelocity(body, 0, 0, 0);
    VEK_SetBodyGravity(body, btVector3(0, 0, 0));
    VEK_SetBodyFrictionEnabled(body, false);
}

// Steps 2 and 3 of the rotor rebuild, shared by the reset and the developer's
// rebuild; true when a rotor was rebuilt.
bool RebuildRotors(VehicleInstance* heli)
{
    if (!heli->hullBody || !heli->hullBody->body || !heli->defValues)
        return false;
    const VehicleValues& v = *heli->defValues;
    bool rebuilt = false;
    // Only rotors that have a body now are rebuilt. A main rotor whose model had no vertices stays
    // absent.
    if (heli->mainRotorBody) {
        RebuildRotor(heli, &heli->mainRotorBody, &heli->mainRotorHinge, &heli->addModels[0], v.mainRotorY, v.mainRotorZ);
        rebuilt = true;
    }
    if (heli->tailRotorBody) {
        // A tail body without "#rot2v" can only be the broken-off piece from BreakOffTailRotor. It
        // is destroyed, not rebuilt.
        if (!v.secondRotorVertical) {
            // A broken-off tail rotor is gone.
            RemoveVehicleConstraint(&heli->tailRotorHinge);
            DestroyVehicleBody(&heli->tailRotorBody);
        } else {
            RebuildRotor(heli, &heli->tailRotorBody, &heli->tailRotorHinge, &heli->addModels[1], v.secondRotorY,
                         v.secondRotorZ);
            rebuilt = true;
        }
    }
    return rebuilt;
}

}  // namespace

bool DetachVehicleRotors(VehicleInstance* heli)
{
    // Both rotors are tried. The result is false only when neither had a hinge, so a repeated
    // crash call changes nothing.
    const bool main = Unhinge(&heli->mainRotorHinge, heli->mainRotorBody);
    const bool tail = Unhinge(&heli->tailRotorHinge, heli->tailRotorBody);
    if (!main && !tail)
        return false;
    // The look pitch goes to -45, the engine stops, and the hull falls at 10 units per second
    // squared. Player mode 0 becomes 1, and any other mode is left as it is.
    gLookPitch = -45.0f;
    heli->engineOn = 0;
    if (heli->hullBody && heli->hullBody->body)
        VEK_SetBodyGravity(heli->hullBody->body, btVector3(0, -10, 0));
    if (gPlayerMode == 0)
        gPlayerMode = 1;
    return true;
}

bool CreateVehicleBodies(VehicleInstance* heli)
{
    // The rotor speed is zeroed even when no rotor gets rebuilt; the result is then false.
    heli->rotorSpeed = 0.0f;
    return RebuildRotors(heli);
}

bool RebuildVehicleRotors(VehicleInstance* heli)
{
    // The rotors are unhinged first, then rebuilt. The result is true if any of the three steps
    // did something. For example, a hinged main rotor and no tail gives main = true and rebuilt =
    // true.
    const bool main = Unhinge(&heli->mainRotorHinge, heli->mainRotorBody);
    const bool tail = Unhinge(&heli->tailRotorHinge, heli->tailRotorBody);
    const bool rebuilt = RebuildRotors(heli);
    return main || tail || rebuilt;
}

bool BreakOffTailRotor(VehicleInstance* heli)
{
    // This works only for helicopters without "#rot2v", and only once: after that, tailRotorBody
    // is set.
    if (heli->tailRotorBody || !heli->defValues || heli->defValues->secondRotorVertical)
        return false;
    if (!heli->hullBody || !heli->hullBody->body)
        return false;
    const VehicleValues& v = *heli->defValues;
    btRigidBody* hull = heli->hullBody->body;
    const btVector3 linear = VEK_GetBodyLinearVelocity(hull);
    btRigidBody* mainRotor = heli->mainRotorBody ? heli->mainRotorBody->body : nullptr;
    // The piece takes the hull's linear velocity and the main rotor's spin. Without a main rotor
    // body, it starts without spin.
    const btVector3 angular = mainRotor ? VEK_GetBodyAngularVelocity(mainRotor) : btVector3(0, 0, 0);

    VEK_Matrix m;
    VEK_GetBodyTransform(&m, hull);
    m = RotorMatrix(m, v.secondRotorY, v.secondRotorZ);
    btTransform t;
    t.setFromOpenGLMatrix(m.m);
    // Tilted and turned as the tail rotor is drawn.
    if (v.addedMeshes > 4)
        t.setBasis(t.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -0.3490658f)));
    if (mainRotor) {
        btVector3 euler;
        VEK_GetBodyEuler(&euler, mainRotor);
        // The Euler x of the main rotor, in degrees, is turned into radians. This roll starts the
        // piece at the rotor's current angle.
        t.setBasis(t.getBasis() * btMatrix3x3(btQuaternion(btVector3(0, 0, 1), euler.x() * SIMD_RADS_PER_DEG)));
    }
    t.getOpenGLMatrix(m.m);

    // The piece has a mass of 60 and falls at 20, twice the gravity of the detached rotors.
    auto* part = new VEK_PhysicObject(VEK_PHYSICS_WORLD, &heli->addModels[1], 60.0f, kShapeConvexHull, m);
    // A body that fails to build leaves tailRotorBody null, so a later call tries again.
    if (!part->body) {
        delete part;
        return false;
    }
    btRigidBody* body = part->body;
    body->setFriction(2.0f);
    VEK_SetBodyLinearVelocity(body, linear.x(), linear.y(), linear.z());
    VEK_SetBodyAngularVelocity(body, angular.x(), angular.y(), angular.z());
    VEK_SetBodyGravity(body, btVector3(0, -20, 0));
    body->setCollisionFlags(body->getCollisionFlags() | kGameObjectFlag);
    heli->tailRotorBody = part;
    return true;
}

void DetachHoistRope(VehicleInstance* heli)
{
    // The instance's constraint to the chain is removed before the chain is destroyed. With a null
    // heli, that constraint stays, and only the globals go.
    if (gRopeChain) {
        if (heli)
            RemoveVehicleConstraint(&heli->ropeConstraint);
        VEK_DestroyRagdoll(gRopeChain);
        delete gRopeChain;
        gRopeChain = nullptr;
    }
    // The rope joint and the cargo hook are released even when there is no chain.
    RemoveVehicleConstraint(&gRopeJoint);
    RemoveVehicleConstraint(&gCargoHookJoint);
    DestroyVehicleBody(&gCargoHookBody);
    if (heli && heli->ropeRider.active) {
        heli->ropeRider.active = 0;
        ReleaseRopeRiderModel(heli);
    }
}

// The rope stays on the helicopter it was let down from when the player
// walks away; that one holds the chain's joint or the rider.
static VehicleInstance* RopeHelicopter()
{
    // The active helicopter comes first. Otherwise, the first instance that holds a rope
    // constraint or an active rider is used. Null still lets DetachHoistRope clear the globals.
    if (gActiveHeli)
        return gActiveHeli;
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; i++)
        if (gVehicleInstances[i].ropeConstraint || gVehicleInstances[i].ropeRider.active)
            return &gVehicleInstances[i];
    return nullptr;
}

void DetachAnyHoistRope() { DetachHoistRope(RopeHelicopter()); }

void SetVehicleBodiesActivation(VehicleInstance* heli, uint8_t flag)
{
    // Without a hull body nothing changes, and the rotors are not touched either.
    if (!heli->hullBody)
        return;
    for (VEK_PhysicObject* object : {heli->hullBody, heli->mainRotorBody, heli->tailRotorBody}) {
        if (!object || !object->body)
            continue;
        // A nonzero flag forces each body to ACTIVE_TAG. Zero sets DISABLE_DEACTIVATION instead.
        if (flag)
            object->body->forceActivationState(ACTIVE_TAG);
        else
            object->body->setActivationState(DISABLE_DEACTIVATION);
    }
}

void FreeVehicleExtraBodies(VehicleInstance* heli)
{
    // Pieces below pieceCount are destroyed, with the count capped at the array size.
    for (int32_t i = 0; i < heli->pieceCount && i < LOOSE_PIECE_CAPACITY; i++)
        DestroyVehicleBody(&heli->pieces[i].body);
    heli->pieceCount = 0;
}

void RemoveVehicleConstraint(btTypedConstraint** constraint)
{
    if (!*constraint)
        return;
    // The world may already be gone. The constraint is then only deleted.
    if (VEK_PHYSICS_WORLD)
        VEK_PHYSICS_WORLD->removeConstraint(*constraint);
    delete *constraint;
    *constraint = nullptr;
}

void DestroyVehicleBody(VEK_PhysicObject** object)
{
    if (!*object)
        return;
    // VEK_DestroyPhysicObject runs before delete, and the pointer is nulled so a second call
    // returns early.
    VEK_DestroyPhysicObject(*object);
    delete *object;
    *object = nullptr;
}

void DestroyFlightModel(VEK_FlightModel** model)
{
    if (!*model)
        return;
    // The flight model's own teardown runs before delete, and the pointer is left null.
    VEK_DestroyFlightModel(*model);
    delete *model;
    *model = nullptr;
}
