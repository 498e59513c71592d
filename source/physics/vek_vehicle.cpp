/*
 * Builds and runs a wheeled vehicle on Bullet's raycast vehicle from a loaded definition. Creation
 * copies the definition's fields, may clone the chassis model, and makes the chassis shape, body,
 * raycaster and vehicle before adding each usable wheel. The per-wheel controls reach a Bullet
 * wheel through AttachedWheelInfo, which yields one only for an attached wheel with a valid index.
 * Detach and reattach copy the other Bullet wheels aside and rebuild the whole list in
 * RebuildWheels, keeping Bullet indices packed in wheel order. The crash functions swap, re-clone
 * or reshape the chassis, and VEK_DestroyVehicleInstance undoes it all, leaving the record
 * reusable.
 */
#include "vek_vehicle.h"

#include "vek_model.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_shapes.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A vehicle's own chassis model, to dent and restore, is a clone of the
// definition's (which must be loaded).
bool CloneChassisModel(VEK_Ms3d_model* copy, const VEK_Ms3d_model* source)
{
    // A source without a file path gives no clone, and the callers then keep or free their empty
    // copy.
    if (!source->filePath) return false;
    return VEK_CloneModel(copy, source);
}

bool WheelInRange(const VEK_WheeledVehicleInstance* v, int32_t wheel)
{
    return v && v->wheels && wheel >= 0 && wheel < v->wheelCount;
}

// The Bullet wheel of an attached wheel, or null.
btWheelInfo* AttachedWheelInfo(VEK_WheeledVehicleInstance* v, int32_t wheel)
{
    if (!WheelInRange(v, wheel) || !v->vehicle) return nullptr;
    const VEK_WheelDef& w = v->wheels[wheel];
    // A stale vehicleWheelIndex outside Bullet's list counts as not attached, so callers never
    // index past the wheel array.
    if (!w.attached || w.vehicleWheelIndex < 0 || w.vehicleWheelIndex >= v->vehicle->getNumWheels()) return nullptr;
    return &v->vehicle->getWheelInfo(w.vehicleWheelIndex);
}

// Bullet writes its OpenGL-style column-major array straight into the 16 floats of the matrix.
void ToMatrix(const btTransform& t, VEK_Matrix* out) { t.getOpenGLMatrix(out->m); }

void DeleteShape(btCollisionShape* shape)
{
    if (!shape) return;
    // A compound's children are deleted here, last first, before the compound itself; any other
    // shape is deleted alone.
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        for (int i = compound->getNumChildShapes() - 1; i >= 0; i--) delete compound->getChildShape(i);
    }
    delete shape;
}

void DeleteWheelRecord(btWheelInfo& info)
{
    // The client info holds the wheel's own user record; it is nulled so a later pass cannot free
    // it twice.
    delete static_cast<VEK_BodyUserRecord*>(info.m_clientInfo);
    info.m_clientInfo = nullptr;
}

void DeleteOwnModel(VEK_WheeledVehicleInstance* v)
{
    // Frees only a clone that differs from the definition's model, so the shared model is never
    // released.
    if (v->crashModel && v->chassisModel && v->definition && v->chassisModel != v->definition->chassisModel) {
        VEK_ReleaseModel(v->chassisModel, 0);
        delete v->chassisModel;
    }
    // Afterwards the vehicle draws the definition's model again, or nothing when there is no
    // definition.
    v->chassisModel = v->definition ? v->definition->chassisModel : nullptr;
    v->crashModel = 0;
}

// Builds a chassis shape from the current chassis model and gives it to the
// body; the old shape goes after the body has let go of it.
void RebuildChassisShape(VEK_WheeledVehicleInstance* v)
{
    if (!v->chassisBody || !v->chassisModel) return;
    btTransform identity;
    identity.setIdentity();
    btCollisionShape* shape = VEK_CreateCollisionShape(v->chassisModel, v->shape, identity, v->childShapes);
    if (!shape) return;
    btCollisionShape* old = v->chassisShape;
    // The body takes the new shape before the old one is freed, so it never points at a deleted
    // shape.
    v->chassisBody->setCollisionShape(shape);
    v->chassisShape = shape;
    // Cached contact algorithms were made for the old shape.
    if (v->chassisBody->getBroadphaseHandle())
        v->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(v->chassisBody->getBroadphaseHandle(),
                                                                                  v->world->getDispatcher());
    // Refreshes the broadphase bounds to fit the new shape at once rather than at the next step.
    v->world->updateSingleAabb(v->chassisBody);
    DeleteShape(old);
}

// Rebuilds the raycast vehicle's wheel list from the attached wheels. Wheels
// with a saved Bullet wheel take it back whole; the others start fresh.
void RebuildWheels(VEK_WheeledVehicleInstance* v, std::vector<std::pair<int32_t, btWheelInfo>>& saved)
{
    // Clearing drops the Bullet wheels without freeing their records: the detached wheel's record
    // is already freed, and the others now belong to the copies in saved.
    v->vehicle->m_wheelInfo.clear();
    size_t next = 0;
    int32_t position = 0;
    for (int32_t j = 0; j < v->wheelCount; j++) {
        VEK_WheelDef& w = v->wheels[j];
        if (!w.attached) continue;
        // saved is filled in increasing wheel order, so one cursor walks it alongside j; an entry
        // matches only when it names this very wheel.
        const bool hasSaved = next < saved.size() && saved[next].first == j;
        // VEK_AddVehicleWheel appends, so position always equals the new wheel's Bullet index.
        if (!VEK_AddVehicleWheel(v, j, position)) {  // logged; the wheel stays off
            if (hasSaved) DeleteWheelRecord(saved[next++].second);
            continue;
        }
        if (hasSaved) {
            btWheelInfo& fresh = v->vehicle->getWheelInfo(position);
            // The record just made for the fresh wheel is dropped because the saved copy brings
            // its own record in its client info.
            DeleteWheelRecord(fresh);
            fresh = saved[next].second;
            next++;
        }
        // position only grows for wheels that went on. For example, with wheels 0 to 3 attached
        // and wheel 1 detached, wheels 0, 2 and 3 become Bullet wheels 0, 1 and 2.
        position++;
    }
    // Saved wheels that found no place (none, while the invariant holds).
    for (; next < saved.size(); next++) DeleteWheelRecord(saved[next].second);
}

}  // namespace

// Only the instance's own pointers are set here; the inherited definition fields are filled by
// VEK_CreateWheeledVehicle.
VEK_WheeledVehicleInstance::VEK_WheeledVehicleInstance()
    : definition(nullptr), chassisBody(nullptr), raycaster(nullptr), vehicle(nullptr), chassisShape(nullptr),
      world(nullptr)
{
}

// VEK_DestroyVehicleInstance nulls every pointer it frees, so running it again in the destructor
// after an explicit call does nothing.
VEK_WheeledVehicleInstance::~VEK_WheeledVehicleInstance() { VEK_DestroyVehicleInstance(this); }

void VEK_CreateWheeledVehicle(VEK_WheeledVehicleInstance* v, btDynamicsWorld* world, VEK_WheeledVehicle* def,
                              VEK_Matrix placement)
{
    if (!v || !world || !def) return;
    // These tuning values go to the raycast vehicle and to each new wheel; VEK_AddVehicleWheel
    // then overrides the suspension, friction and roll values per wheel.
    v->tuning.m_suspensionStiffness = 5.88f;
    v->tuning.m_suspensionCompression = 0.83f;
    v->tuning.m_suspensionDamping = 0.88f;
    v->tuning.m_maxSuspensionTravelCm = 500.0f;
    v->tuning.m_frictionSlip = 10.5f;
    v->tuning.m_maxSuspensionForce = 6000.0f;
    v->world = world;
    v->definition = def;
    v->childShapes.clear();

    // Copies every definition field into the base, pointers included; the two arrays are then
    // replaced by the vehicle's own.
    static_cast<VEK_WheeledVehicle&>(*v) = *def;
    v->wheelModels = nullptr;
    v->wheels = nullptr;
    if (def->wheelModelCount > 0 && def->wheelModels) {
        // Only the pointers are copied, so the wheel models stay the definition's.
        v->wheelModels = new VEK_Ms3d_model*[def->wheelModelCount];
        for (int32_t i = 0; i < def->wheelModelCount; i++) v->wheelModels[i] = def->wheelModels[i];
    } else {
        v->wheelModelCount = 0;
    }
    if (def->wheelCount > 0 && def->wheels) {
        v->wheels = new VEK_WheelDef[def->wheelCount];
        for (int32_t i = 0; i < def->wheelCount; i++) {
            v->wheels[i] = def->wheels[i];
            // Every copied wheel starts off the vehicle; the loop at the end attaches the usable
            // ones and sets their Bullet indices.
            v->wheels[i].attached = 0;
            v->wheels[i].vehicleWheelIndex = -1;
            v->wheels[i].looseWheel = nullptr;
        }
    } else {
        v->wheelCount = 0;
    }

    v->chassisModel = def->chassisModel;
    v->crashModel = 0;
    // A clone is made only when the definition asks for a crash model; if cloning fails, the
    // vehicle shares the definition's model.
    if (def->crashModel && def->chassisModel) {
        VEK_Ms3d_model* own = new VEK_Ms3d_model();
        if (CloneChassisModel(own, def->chassisModel)) {
            v->chassisModel = own;
            v->crashModel = 1;
        } else {
            delete own;
        }
    }
    if (!v->chassisModel) {
        std::printf("vehicle: %s has no chassis model, no body made\n", def->name ? def->name : "(unnamed)");
        return;
    }

    btTransform identity;
    identity.setIdentity();
    // The shape comes from the vehicle's own clone when there is one, so dents to the clone can
    // later reshape the body.
    v->chassisShape = VEK_CreateCollisionShape(v->chassisModel, v->shape, identity, v->childShapes);
    if (!v->chassisShape) {
        std::printf("vehicle: %s has no chassis shape, no body made\n", def->name ? def->name : "(unnamed)");
        return;
    }
    VEK_BodyUserRecord* record = new VEK_BodyUserRecord();
    record->kind = VEK_BODY_KIND_CHASSIS;
    record->drawClass = 0;
    record->group = static_cast<uint32_t>(VEK_BODY_GROUP);
    record->mask = static_cast<uint32_t>(VEK_BODY_MASK);
    record->owner = v;
    record->model = v->chassisModel;
    // On failure the record is freed here, and the shape stays in chassisShape for
    // VEK_DestroyVehicleInstance to free.
    v->chassisBody = VEK_CreateRigidBody(world, v->chassisShape, record, v->mass, identity);
    if (!v->chassisBody) {
        delete record;
        return;
    }
    v->chassisBody->setCenterOfMassTransform(identity);
    v->chassisBody->setLinearVelocity(btVector3(0, 0, 0));
    v->chassisBody->setAngularVelocity(btVector3(0, 0, 0));
    // Drops any overlapping pairs already cached for the new body's proxy before it is moved.
    world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(v->chassisBody->getBroadphaseHandle(),
                                                                          world->getDispatcher());
    // The placement is applied last, after the centre of mass was set to identity and the
    // velocities zeroed.
    VEK_SetBodyTransform(v->chassisBody, placement);

    v->raycaster = new btDefaultVehicleRaycaster(world);
    v->vehicle = new btRaycastVehicle(v->tuning, v->chassisBody, v->raycaster);
    // The chassis never goes to sleep, so the raycast vehicle keeps acting on it even when it
    // stands still.
    v->chassisBody->setActivationState(DISABLE_DEACTIVATION);
    world->addVehicle(v->vehicle);
    // Bullet's right, up and forward axes are x, y and z.
    v->vehicle->setCoordinateSystem(0, 1, 2);

    int32_t position = 0;
    // Skipped wheels leave no gap: if wheel 1 of 4 has a bad model, wheels 0, 2 and 3 become
    // Bullet wheels 0, 1 and 2.
    for (int32_t i = 0; i < v->wheelCount; i++)
        if (VEK_AddVehicleWheel(v, i, position)) position++;
}

bool VEK_AddVehicleWheel(VEK_WheeledVehicleInstance* v, int32_t i, int32_t k)
{
    if (!WheelInRange(v, i) || !v->vehicle) return false;
    VEK_WheelDef& w = v->wheels[i];
    // A null model array or entry is refused as well as an index out of range, since the model's
    // originRadius is read below.
    if (w.modelIndex < 0 || w.modelIndex >= v->wheelModelCount || !v->wheelModels || !v->wheelModels[w.modelIndex]) {
        std::printf("vehicle: wheel %d names wheel model %d of %d, wheel skipped\n", i, w.modelIndex,
                    v->wheelModelCount);
        w.attached = 0;
        w.vehicleWheelIndex = -1;
        return false;
    }
    VEK_Ms3d_model* model = v->wheelModels[w.modelIndex];
    // Every wheel type except the two rear-drive ones is passed to Bullet as a front wheel.
    const bool front = w.type != VEK_WHEEL_RWD && w.type != VEK_WHEEL_RWD_INV;
    // Each wheel hangs down the chassis' negative y axis and turns on the negative x axis; its
    // radius is the wheel model's originRadius.
    btWheelInfo& info = v->vehicle->addWheel(btVector3(w.position[0], w.position[1], w.position[2]),
                                             btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionLength,
                                             model->originRadius, v->tuning, front);
    // Bullet leaves the ray state of a new wheel unset until the next step;
    // until then the wheel hangs at its rest length, touching nothing.
    const int32_t last = v->vehicle->getNumWheels() - 1;
    info.m_raycastInfo.m_suspensionLength = info.getSuspensionRestLength();
    info.m_raycastInfo.m_isInContact = false;
    info.m_raycastInfo.m_groundObject = nullptr;
    // The contact point is set one rest length plus one radius down the suspension, so the drawn
    // wheel sits where it would hang freely.
    info.m_raycastInfo.m_contactNormalWS = -info.m_raycastInfo.m_wheelDirectionWS;
    info.m_raycastInfo.m_contactPointWS =
        info.m_raycastInfo.m_hardPointWS +
        info.m_raycastInfo.m_wheelDirectionWS * (info.getSuspensionRestLength() + info.m_wheelsRadius);
    info.m_clippedInvContactDotSuspension = 1.0f;
    info.m_suspensionRelativeVelocity = 0.0f;
    info.m_wheelsSuspensionForce = 0.0f;
    info.m_skidInfo = 1.0f;
    // Places the wheel's world transform now without interpolation, so it can be drawn before the
    // first step.
    v->vehicle->updateWheelTransform(last, false);
    // The per-wheel definition values replace those the shared tuning gave.
    info.m_suspensionStiffness = w.suspensionStiffness;
    info.m_wheelsDampingCompression = w.suspensionCompression;
    info.m_wheelsDampingRelaxation = w.suspensionDamping;
    info.m_frictionSlip = w.friction;
    info.m_rollInfluence = w.rollInfluence;
    VEK_BodyUserRecord* record = new VEK_BodyUserRecord();
    record->kind = VEK_BODY_KIND_WHEEL;
    record->drawClass = 0;
    record->group = static_cast<uint32_t>(VEK_BODY_GROUP);
    record->mask = static_cast<uint32_t>(VEK_BODY_MASK);
    record->owner = nullptr;
    record->model = model;
    info.m_clientInfo = record;
    // The caller must pass the wheel's place among the Bullet wheels, which is the index addWheel
    // just used, to keep the header's invariant.
    w.vehicleWheelIndex = k;
    w.attached = 1;
    return true;
}

void VEK_SetWheelSteering(VEK_WheeledVehicleInstance* v, float value, int32_t wheel)
{
    if (!AttachedWheelInfo(v, wheel)) return;
    const VEK_WheelDef& w = v->wheels[wheel];
    // Steer type 1 steers with the value, 2 against it; any other type does not steer.
    if (w.steerType == 1) v->vehicle->setSteeringValue(value, w.vehicleWheelIndex);
    else if (w.steerType == 2) v->vehicle->setSteeringValue(-value, w.vehicleWheelIndex);
}

void VEK_SetWheelEngineForce(VEK_WheeledVehicleInstance* v, float force, int32_t wheel)
{
    if (!AttachedWheelInfo(v, wheel)) return;
    const VEK_WheelDef& w = v->wheels[wheel];
    // A wheel is driven only when its axle's drive flag is set; the _INV types take the force
    // negated.
    if ((w.type == VEK_WHEEL_FWD && v->frontDrive) || (w.type == VEK_WHEEL_RWD && v->rearDrive))
        v->vehicle->applyEngineForce(force, w.vehicleWheelIndex);
    else if ((w.type == VEK_WHEEL_FWD_INV && v->frontDrive) || (w.type == VEK_WHEEL_RWD_INV && v->rearDrive))
        v->vehicle->applyEngineForce(-force, w.vehicleWheelIndex);
}

void VEK_SetWheelBrake(VEK_WheeledVehicleInstance* v, float brake, int32_t wheel)
{
    if (!AttachedWheelInfo(v, wheel)) return;
    v->vehicle->setBrake(brake, v->wheels[wheel].vehicleWheelIndex);
}

bool VEK_IsWheelOnGround(VEK_WheeledVehicleInstance* v, int32_t wheel)
{
    btWheelInfo* info = AttachedWheelInfo(v, wheel);
    // Ground contact comes from the last raycast; a wheel just added reports false until the world
    // steps.
    return info && info->m_raycastInfo.m_groundObject != nullptr;
}

VEK_Matrix* VEK_GetWheelTransform(VEK_Matrix* out, VEK_WheeledVehicleInstance* v, int32_t wheel,
                                  VEK_Ms3d_model** model)
{
    // A null out or a wheel out of range leaves both out and model untouched.
    if (!out || !WheelInRange(v, wheel)) return out;
    VEK_WheelDef& w = v->wheels[wheel];
    // A loose wheel follows its free body, whose user record supplies the model.
    if (w.looseWheel && w.looseWheel->body) {
        VEK_GetBodyTransform(out, w.looseWheel->body);
        VEK_BodyUserRecord* record = static_cast<VEK_BodyUserRecord*>(w.looseWheel->body->getUserPointer());
        if (model && record && record->model) *model = record->model;
        return out;
    }
    btWheelInfo* info = AttachedWheelInfo(v, wheel);
    if (!info) return out;
    VEK_BodyUserRecord* record = static_cast<VEK_BodyUserRecord*>(info->m_clientInfo);
    if (model && record && record->model) *model = record->model;
    // The wheel's world transform is recomputed with interpolation before it is copied out.
    v->vehicle->updateWheelTransform(w.vehicleWheelIndex, true);
    ToMatrix(info->m_worldTransform, out);
    return out;
}

bool VEK_DetachVehicleWheel(VEK_WheeledVehicleInstance* v, int32_t wheel, bool makeLoose)
{
    btWheelInfo* info = AttachedWheelInfo(v, wheel);
    if (!info) return false;
    VEK_WheelDef& w = v->wheels[wheel];
    const int32_t k = w.vehicleWheelIndex;
    // The wheel is marked off before the others are collected, and the loop also skips its old
    // index k.
    w.attached = 0;
    w.vehicleWheelIndex = -1;
    VEK_BodyUserRecord* record = static_cast<VEK_BodyUserRecord*>(info->m_clientInfo);
    // The free body starts at the wheel's current world matrix and uses the model from the record,
    // so it is made before that record is freed.
    if (makeLoose && record && record->model) {
        VEK_Matrix m;
        ToMatrix(info->m_worldTransform, &m);
        w.looseWheel = VEK_CreatePhysicObject(v->world, record->model, w.mass, w.shape, m);
    }
    DeleteWheelRecord(*info);

    // The remaining Bullet wheels are copied with their records in wheel order, keeping their
    // suspension and contact state through the rebuild.
    std::vector<std::pair<int32_t, btWheelInfo>> saved;
    for (int32_t j = 0; j < v->wheelCount; j++) {
        const VEK_WheelDef& o = v->wheels[j];
        if (o.attached && o.vehicleWheelIndex >= 0 && o.vehicleWheelIndex < v->vehicle->getNumWheels() &&
            o.vehicleWheelIndex != k)
            saved.emplace_back(j, v->vehicle->getWheelInfo(o.vehicleWheelIndex));
    }
    RebuildWheels(v, saved);
    return true;
}

bool VEK_ReattachVehicleWheel(VEK_WheeledVehicleInstance* v, int32_t wheel)
{
    if (!WheelInRange(v, wheel) || !v->vehicle) return false;
    VEK_WheelDef& w = v->wheels[wheel];
    if (w.attached) return false;
    // Only the index range is checked here; VEK_AddVehicleWheel checks the model pointer during
    // the rebuild.
    if (w.modelIndex < 0 || w.modelIndex >= v->wheelModelCount) {
        std::printf("vehicle: wheel %d names wheel model %d of %d, not reattached\n", wheel, w.modelIndex,
                    v->wheelModelCount);
        return false;
    }
    std::vector<std::pair<int32_t, btWheelInfo>> saved;
    for (int32_t j = 0; j < v->wheelCount; j++) {
        const VEK_WheelDef& o = v->wheels[j];
        if (j != wheel && o.attached && o.vehicleWheelIndex >= 0 && o.vehicleWheelIndex < v->vehicle->getNumWheels())
            saved.emplace_back(j, v->vehicle->getWheelInfo(o.vehicleWheelIndex));
    }
    // Marking the wheel attached before the rebuild puts it back in its place among the others;
    // having no saved entry, it starts fresh.
    w.attached = 1;
    // Any free body left from detaching is deleted, since the wheel now rides on the vehicle
    // again.
    delete w.looseWheel;
    w.looseWheel = nullptr;
    RebuildWheels(v, saved);
    return true;
}

void VEK_SetVehicleOwnModel(VEK_WheeledVehicleInstance* v, bool own)
{
    if (!v || !v->definition) return;
    // Nothing is made or freed unless the request differs from the current state.
    if (own != (v->crashModel != 0)) {
        if (!own) {
            DeleteOwnModel(v);
        } else if (v->definition->chassisModel) {
            VEK_Ms3d_model* copy = new VEK_Ms3d_model();
            if (CloneChassisModel(copy, v->definition->chassisModel)) {
                v->chassisModel = copy;
                v->crashModel = 1;
            } else {
                delete copy;
            }
        }
    }
    // The chassis record always follows the current model; the collision shape is rebuilt only by
    // the crash functions.
    if (v->chassisBody) {
        VEK_BodyUserRecord* record = static_cast<VEK_BodyUserRecord*>(v->chassisBody->getUserPointer());
        if (record) record->model = v->chassisModel;
    }
}

void VEK_CreateVehicleCrashPhysics(VEK_WheeledVehicleInstance* v)
{
    if (v) RebuildChassisShape(v);
}

void VEK_RestoreVehicleModel(VEK_WheeledVehicleInstance* v)
{
    // Only a vehicle with its own clone is restored: the clone is released and cloned again in
    // place from the definition.
    if (!v || !v->crashModel || !v->chassisModel || !v->definition) return;
    VEK_ReleaseModel(v->chassisModel, 0);
    CloneChassisModel(v->chassisModel, v->definition->chassisModel);
    // The shape follows the restored model only while crash physics is on.
    if (v->crashPhysic && v->chassisBody) RebuildChassisShape(v);
}

void VEK_SetVehicleCrashPhysic(VEK_WheeledVehicleInstance* v, bool on)
{
    if (!v) return;
    // The flag is always stored, but the model and shape are refreshed only when it actually
    // changed.
    const bool changed = (v->crashPhysic != 0) != on;
    v->crashPhysic = on;
    if (!changed || !v->chassisModel) return;
    // Toggling crash physics resets an own clone to the definition's model before the shape is
    // rebuilt.
    if (v->crashModel && v->definition) {
        VEK_ReleaseModel(v->chassisModel, 0);
        CloneChassisModel(v->chassisModel, v->definition->chassisModel);
    }
    if (v->chassisBody) RebuildChassisShape(v);
}

void VEK_DestroyVehicleInstance(VEK_WheeledVehicleInstance* v)
{
    if (!v) return;
    if (v->wheels) {
        // Loose wheels are free bodies the vehicle owns, so they go with it.
        for (int32_t i = 0; i < v->wheelCount; i++) delete v->wheels[i].looseWheel;
        delete[] v->wheels;
        v->wheels = nullptr;
    }
    v->wheelCount = 0;
    delete[] v->wheelModels;
    v->wheelModels = nullptr;
    v->wheelModelCount = 0;
    // DeleteOwnModel points chassisModel back at the definition's model, which is nulled at the
    // end.
    if (v->crashModel) DeleteOwnModel(v);

    if (v->chassisBody) {
        btRigidBody* body = v->chassisBody;
        // Constraints on the chassis are removed before the body is deleted.
        VEK_RemoveBodyConstraints(v->world, body);
        delete static_cast<VEK_BodyUserRecord*>(body->getUserPointer());
        body->setUserPointer(nullptr);
        delete body->getMotionState();
        v->world->removeRigidBody(body);
        delete body;
        v->chassisBody = nullptr;
    }
    delete v->raycaster;
    v->raycaster = nullptr;
    if (v->vehicle) {
        // Each Bullet wheel's record is freed before the vehicle holding the wheels is deleted.
        for (int i = 0; i < v->vehicle->getNumWheels(); i++) DeleteWheelRecord(v->vehicle->getWheelInfo(i));
        v->world->removeVehicle(v->vehicle);
        delete v->vehicle;
        v->vehicle = nullptr;
    }
    // A compound's child shapes go with it; the meshes in childShapes are freed separately below.
    DeleteShape(v->chassisShape);
    v->chassisShape = nullptr;
    for (int i = 0; i < v->childShapes.size(); i++) delete v->childShapes[i];
    v->childShapes.clear();
    // The name, paths and models are the definition's.
    v->name = nullptr;
    v->modelPath = nullptr;
    v->wheelModelPaths = nullptr;
    v->chassisModel = nullptr;
    v->definition = nullptr;
}
