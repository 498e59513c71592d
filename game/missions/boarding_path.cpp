/*
 * Sends a program actor to a door of the vehicle in use by walking the ring of joints in that
 * vehicle's path model. InUseVehicle takes the active helicopter, else the active car, and
 * supplies the path model, the doors and the world transform; RingJoints places the ring joints in
 * the world. RunActorProgram finds the joint nearest the person and the nearest door on the ring.
 * It asks PlanRingWalk for the shorter way round, then rewrites the actor's points as that walk,
 * ending in an idle stop at the door.
 */
#include "boarding_path.h"

#include "active_vehicle.h"
#include "actor_record.h"
#include "car_def.h"
#include "car_instance.h"
#include "mission_block.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <cmath>
#include <vector>

namespace {

// The vehicle the person walks to: its path model, transform and doors.
struct PathVehicle {
    const VEK_Ms3d_model* path = nullptr;
    VEK_Matrix matrix = {};
    const VehicleDoor* doors = nullptr;
    // Only one of heli and car is set, naming which kind of vehicle was found.
    VehicleInstance* heli = nullptr;
    CarInstance* car = nullptr;
};

bool InUseVehicle(PathVehicle* v)
{
    btRigidBody* body = nullptr;
    // The helicopter wins when both are active. A bad definition index, a missing hull or a
    // missing body gives no vehicle.
    if (VehicleInstance* heli = gActiveHeli) {
        if (heli->defIndex < 0 || heli->defIndex >= VEHICLE_DEF_CAPACITY || !heli->hullBody)
            return false;
        v->path = &gVehicleDefs[heli->defIndex].pathModel;
        v->doors = heli->doors;
        v->heli = heli;
        body = heli->hullBody->body;
    } else if (CarInstance* car = gActiveCar) {
        if (car->defIndex < 0 || car->defIndex >= CAR_DEF_CAPACITY)
            return false;
        v->path = &gCarDefs[car->defIndex].pathModel;
        v->doors = car->doors;
        v->car = car;
        body = CarBody(car);
    } else {
        return false;
    }
    if (!body)
        return false;
    VEK_GetBodyTransform(&v->matrix, body);
    return true;
}

// Joint positions of the path ring in the world.
std::vector<VEK_Vec4> RingJoints(const PathVehicle& v)
{
    const int32_t n = VEK_GetJointCount(v.path);
    std::vector<VEK_Vec4> joints((size_t)n, VEK_Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (int32_t i = 0; i < n; ++i)
        VEK_GetJointPositionWorld(v.path, i, v.matrix, &joints[(size_t)i]);
    return joints;
}

int32_t NearestJoint(const std::vector<VEK_Vec4>& joints, const VEK_Vec4& at)
{
    int32_t best = 0;
    // Distance is measured in three dimensions; ties keep the lower index, and an empty list gives
    // 0.
    for (size_t i = 1; i < joints.size(); ++i)
        if (VEK_PointDistance(at, joints[i]) < VEK_PointDistance(at, joints[(size_t)best]))
            best = (int32_t)i;
    return best;
}

float DistanceXZ(float ax, float az, float bx, float bz) { return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)); }

VEK_Vec4 PersonAt(const ProgramActor& a) { return VEK_Vec4(a.person.x, a.person.y, a.person.z, 1.0f); }

void SetPoint(ProgramPoint* p, const float position[3], int32_t next, int32_t prev)
{
    for (int k = 0; k < 3; ++k)
        p->position[k] = position[k];
    p->next = next;
    p->prev = prev;
    // Path points are tight and carry zero idle and reverse chances, unlike walker points.
    p->radius = 0.1f;
    p->run = 0;
    p->idleChance = 0;
    p->reverseChance = 0;
}

}  // namespace

int32_t PlanRingWalk(const float* xz, int32_t n, int32_t s, int32_t g, int32_t* out)
{
    // Invalid input plans no walk. Out must have room for n indices, the most a walk writes.
    if (n <= 0 || s < 0 || s >= n || g < 0 || g >= n)
        return 0;
    auto segment = [xz](int32_t i, int32_t j) { return DistanceXZ(xz[2 * i], xz[2 * i + 1], xz[2 * j], xz[2 * j + 1]); };
    // Each way takes at least one step, so s = g walks the whole ring.
    float lengthForward = 0.0f, lengthBack = 0.0f;
    int32_t stepsForward = 0, stepsBack = 0;
    for (int32_t i = s; stepsForward < n;) {
        const int32_t next = (i + 1) % n;
        lengthForward += segment(i, next);
        i = next;
        ++stepsForward;
        if (i == g)
            break;
    }
    for (int32_t i = s; stepsBack < n;) {
        const int32_t next = (i + n - 1) % n;
        lengthBack += segment(i, next);
        i = next;
        ++stepsBack;
        if (i == g)
            break;
    }
    // Equal lengths go backwards. Example: five points one unit apart with s = 1 and g = 4:
    // forward 1, 2, 3, 4 is 3 long, back 1, 0, 4 is 2 long, so out gets 0, 4 and 2 is returned.
    const bool back = lengthBack <= lengthForward;
    const int32_t steps = back ? stepsBack : stepsForward;
    // The walk leaves out s and ends on g.
    for (int32_t k = 1, i = s; k <= steps; ++k) {
        i = back ? (i + n - 1) % n : (i + 1) % n;
        out[k - 1] = i;
    }
    return steps;
}

int32_t FindNearestVehiclePathJoint(int32_t a)
{
    PathVehicle v;
    if (a < 0 || a >= PROGRAM_ACTOR_CAPACITY || !InUseVehicle(&v))
        return 0;
    const std::vector<VEK_Vec4> joints = RingJoints(v);
    // This is also 0 when there is no vehicle, the index is bad or the ring is empty, the same as
    // joint 0.
    return joints.empty() ? 0 : NearestJoint(joints, PersonAt(gProgramActors[a]));
}

void RunActorProgram(int32_t a)
{
    PathVehicle v;
    if (a < 0 || a >= PROGRAM_ACTOR_CAPACITY || !InUseVehicle(&v))
        return;
    ProgramActor& actor = gProgramActors[a];
    // These flags are cleared as soon as a vehicle is found, even when the ring then proves empty
    // or too long and no walk is built.
    actor.isVehicle = 0;
    actor.gotoActive = 0;
    actor.reverseDirection = 0;
    actor.loopPath = 0;
    actor.repeatPath = 0;
    actor.currentPoint = 0;

    const std::vector<VEK_Vec4> joints = RingJoints(v);
    const int32_t n = (int32_t)joints.size();
    // A walk of a full ring takes n + 1 points: a ring over 99 joints gives none.
    if (n == 0 || n >= PROGRAM_POINT_CAPACITY)
        return;
    const VEK_Vec4 at = PersonAt(actor);
    const int32_t s = NearestJoint(joints, at);
    int32_t door = -1;
    float best = 0.0f;
    for (int32_t d = 0; d < VEHICLE_DOOR_CAPACITY; ++d) {
        const VehicleDoor& candidate = v.doors[d];
        // A door whose joint lies off the ring has no walk to it.
        if (!candidate.usesPath || candidate.pathJoint < 0 || candidate.pathJoint >= n)
            continue;
        const VEK_Vec4& j = joints[(size_t)candidate.pathJoint];
        const float distance = DistanceXZ(at.x, at.z, j.x, j.z);
        // Doors are compared by ground distance from the person to their path joint; among equal
        // ones the first wins.
        if (door < 0 || distance < best) {
            door = d;
            best = distance;
        }
    }
    if (door < 0)
        return;
    if (v.heli)
        actor.linkedHeli = v.heli->index;
    else
        actor.linkedCar = v.car->index;
    actor.linkedDoor = door;
    const int32_t g = v.doors[door].pathJoint;

    std::vector<float> xz((size_t)(2 * n));
    for (int32_t i = 0; i < n; ++i) {
        xz[(size_t)(2 * i)] = joints[(size_t)i].x;
        xz[(size_t)(2 * i + 1)] = joints[(size_t)i].z;
    }
    int32_t walk[PROGRAM_POINT_CAPACITY];
    // As s and g lie on the ring, steps is at least 1 and at most n, so steps + 1 fits the point
    // array.
    const int32_t steps = PlanRingWalk(xz.data(), n, s, g, walk);

    actor.pointCount = steps + 1;
    const float start[3] = {at.x, at.y, at.z};
    // Point 0 is the person's own position, and the last walk point links next back to it.
    SetPoint(&actor.points[0], start, 1, n);
    for (int32_t k = 1; k <= steps; ++k) {
        const VEK_Vec4& j = joints[(size_t)walk[k - 1]];
        const float position[3] = {j.x, j.y, j.z};
        ProgramPoint& p = actor.points[k];
        SetPoint(&p, position, k == steps ? 0 : k + 1, k - 1);
        // Both walks stop on reaching g, so only the last point is the door.
        if (walk[k - 1] == g) {
            // The door: wait there, idle.
            p.idleChance = 100;
            p.repeatPause = 1;
            p.animationCount = 1;
            p.animations[0] = {1, 0, 2000, 10000};
        }
    }
}
