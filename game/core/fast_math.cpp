/*
 * Approximate maths for gameplay and vertical ray queries into the physics world. The distance
 * helpers build on FastSqrt. Each ground query casts a column from +100000 down to -100000 at (x,
 * z) and answers 0 when there is no world or no hit, so a real height of 0 and a miss look alike.
 */
#include "fast_math.h"

#include <cmath>
#include <cstring>

#include "vek_physics.h"

float FastAtan2(float y, float x)
{
    const float P = 1.5707963f;
    const float PI = 3.1415927f;
    if (x == 0.0f) {
        if (y > 0.0f)
            return P;
        if (y < 0.0f)
            return -P;
        return 0.0f;
    }
    const float t = y / x;
    // Beyond 45 degrees the fit works on 1/t. For example, y 2 and x 1 give t 2 and r = 1.5708 -
    // 2/4.28 = 1.1035, against a true 1.1071.
    if (std::fabs(t) >= 1.0f) {
        const float r = P - t / (t * t + 0.28f);
        return y >= 0.0f ? r : r - PI;
    }
    const float r = t / (1.0f + 0.28f * t * t);
    if (x > 0.0f)
        return r;
    return y >= 0.0f ? r + PI : r - PI;
}

float FastSqrt(float v)
{
    int32_t i;
    std::memcpy(&i, &v, 4);
    // The shifted bit pattern gives a first guess. s is twice the first Newton step y1 = (y0 +
    // v/y0)/2, and the return is the second step, (y1 + v/y1)/2 = s/4 + v/s.
    i = (i >> 1) + 0x1fc00000;
    float y0;
    std::memcpy(&y0, &i, 4);
    const float s = y0 + v / y0;
    return 0.25f * s + v / s;
}

float Distance2D(float ax, float az, float bx, float bz)
{
    const float dx = ax - bx, dz = az - bz;
    return FastSqrt(dx * dx + dz * dz);
}

float Distance3D(float ax, float ay, float az, float bx, float by, float bz)
{
    const float dx = ax - bx, dy = ay - by, dz = az - bz;
    return FastSqrt(dx * dx + dy * dy + dz * dz);
}

static const float kColumnTop = 100000.0f;

float GetGroundHeight(float x, float z)
{
    if (!VEK_PHYSICS_WORLD)
        return 0.0f;
    btVector3 point(0, 0, 0), normal(0, 0, 0);
    if (!VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(x, kColumnTop, z), btVector3(x, -kColumnTop, z),
                     VEK_CF_GAME_QUERY_SKIP, nullptr, &point, &normal))
        return 0.0f;
    return point.y();
}

float GetGroundSlope(float x, float z, float radius)
{
    if (!VEK_PHYSICS_WORLD)
        return 0.0f;
    const btVector3 from(x, kColumnTop, z), to(x, -kColumnTop, z);
    btVector3 centre;
    // A sweep hit answers 0 before any ray is cast.
    if (VEK_SweepSphere(VEK_PHYSICS_WORLD, from, to, radius, VEK_CF_TERRAIN, nullptr, &centre))
        return 0.0f;
    btVector3 point(0, 0, 0), normal(0, 0, 0);
    btRigidBody* body = VEK_CastRay(VEK_PHYSICS_WORLD, from, to, 0, nullptr, &point, &normal);
    if (!body)
        return 0.0f;
    // A normal a rounding step longer than 1 must not turn acos into NaN.
    float flat = std::sqrt(normal.x() * normal.x() + normal.z() * normal.z());
    if (flat > 1.0f)
        flat = 1.0f;
    // flat is the sine of the normal's tilt t, so acos(flat) in degrees is 90 - t and slope is t.
    // An upright normal gives 0, and a 45-degree normal answers 0.
    const float slope = std::fabs(std::acos(flat) / 0.017453292f - 90.0f);
    if (slope > 30.0f)
        return 0.0f;
    return point.y();
}

float GetObjectBelow(float x, float z, btRigidBody** body)
{
    btRigidBody* hit = nullptr;
    btVector3 point(0, 0, 0), normal(0, 0, 0);
    // Without a world the out body is still written, as null.
    if (VEK_PHYSICS_WORLD)
        hit = VEK_CastRayRequired(VEK_PHYSICS_WORLD, btVector3(x, kColumnTop, z), btVector3(x, -kColumnTop, z),
                                  VEK_CF_GROUND, nullptr, &point, &normal);
    if (body)
        *body = hit;
    return hit ? point.y() : 0.0f;
}
