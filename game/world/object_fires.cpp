/*
 * Burns objects at a world matrix. Each ObjectFire holds flame sources, and each source is a small
 * box physics body thrown from the fire point. Every update draws each source as flame sprites and
 * shrinks it; a source is removed and its body destroyed once it reaches zero. A fire is deleted
 * when its last source is gone. IgniteObject starts a fire at intensity 2 with bursts and sparks,
 * and AddObjectFire starts one at intensity 0. ProjectFireLights gives each fire with intensity a
 * point light record, and UpdateObjectFire then sets that record's range and power.
 * RemoveAllObjectFires tears everything down and empties the particle lists.
 */
#include "object_fires.h"

#include <cmath>

#include "day_lighting.h"
#include "explosions.h"
#include "fire_effects.h"
#include "point_lights.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_utils.h"

std::vector<ObjectFire*> gObjectFires;

namespace {

const float kDegToRad = 0.017453292f;
// Bit OR'd into every flame body's collision flags.
const int kGameObjectFlag = 0x400;

// The matrix's translation column, w included.
VEK_Vec4 Position(const VEK_Matrix& m) { return VEK_Vec4(m.m[12], m.m[13], m.m[14], m.m[15]); }

float Rnd(int32_t a, int32_t b) { return (float)VEK_RandomInt(a, b); }

VEK_PhysicObject* CreateFlameBody(const VEK_Matrix& m, float bodySize, float spread, float v)
{
    // A random offset direction from two angles. The radius goes up to spread in 0.01 steps, so
    // spread 1 gives 0..1.
    const float a = Rnd(0, 359) * kDegToRad, b = Rnd(0, 359) * kDegToRad;
    const float r = Rnd(0, (int32_t)(spread * 100.0f)) * 0.01f;
    VEK_Matrix at = m;
    at.m[12] += r * std::sin(a) * std::cos(b);
    at.m[13] += r * std::sin(b);
    at.m[14] += r * std::cos(a) * std::cos(b);
    const float mass = 10.0f * bodySize;
    // c sets the horizontal throw direction and d (0.1..1) its share of v. e (50..100) makes the
    // upward speed about 5v..10v.
    const float c = Rnd(0, 359) * kDegToRad, d = Rnd(10, 100) * 0.01f, e = Rnd(50, 100);
    auto* shape = new btBoxShape(btVector3(bodySize, bodySize, bodySize));
    VEK_PhysicObject* object = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, shape, mass, at);
    // If the body was not made, the object is returned without velocity or flags.
    if (!object || !object->body)
        return object;
    btRigidBody* body = object->body;
    VEK_SetBodyLinearVelocity(body, -std::sin(c) * v * d, v * 0.999999999999999f * e * 0.01f * 10.0f,
                              -std::cos(c) * v * d);
    body->setCollisionFlags(body->getCollisionFlags() | kGameObjectFlag);
    return object;
}

void DestroyFlameBody(FlameSource& source)
{
    if (!source.body)
        return;
    VEK_DestroyPhysicObject(source.body);
    // The body is destroyed before the object is deleted. Nulling it makes a second call do
    // nothing.
    delete source.body;
    source.body = nullptr;
}

void IgnitionBurst(const VEK_Vec4& p)
{
    // The ignition burst is 10 small flames, 25 large ones, 30 dust puffs and 5 orange flames of
    // size 7.5..12.5.
    for (int i = 0; i < 10; i++)
        SpawnFlameSprite(p.x, p.y, p.z, p.w, 7, 0.5f, 0.5f);
    for (int i = 0; i < 25; i++)
        SpawnFlameSprite(p.x, p.y, p.z, p.w, 0, 1.0f, 1.0f);
    for (int i = 0; i < 30; i++)
        SpawnDustSprite(p.x, p.y, p.z, p.w, 5.0f);
    for (int i = 0; i < 5; i++)
        SpawnColorFlameSprite(p.x, p.y, p.z, p.w, 0.1f * Rnd(75, 125), 17, 1.0f, 0.3f, 0.1f, 1.0f, -1.0f);
}

ObjectFire* NewFire(const VEK_Matrix& matrix, float intensity)
{
    auto* fire = new ObjectFire;
    fire->light = nullptr;
    fire->intensity = intensity;
    fire->matrix = matrix;
    return fire;
}

// True when the fire has no flame source left.
bool UpdateFlameSources(ObjectFire* fire)
{
    std::vector<FlameSource>& flames = fire->flames;
    for (size_t i = 0; i < flames.size(); i++) {
        FlameSource& s = flames[i];
        if (!s.body || !s.body->body || !(s.size > 0.0f))
            continue;
        VEK_Matrix t;
        VEK_GetBodyTransform(&t, s.body->body);
        const VEK_Vec4 q = Position(t);
        // Example: bodySize 0.18 and size 1.4 give a sprite of 0.63; the orange halo is twice
        // that.
        const float size = 2.5f * s.bodySize * s.size;
        SpawnColorFlameSprite(q.x, q.y, q.z, q.w, size, 5, 1.0f, 1.0f, 1.0f, s.size + 0.01f * Rnd(0, 50), s.roll);
        SpawnColorFlameSprite(q.x, q.y, q.z, q.w, 2.0f * size + 0.01f * Rnd(0, 50), 17, 1.0f, 0.3f, 0.1f,
                              0.5f * s.size, -1.0f);
        float m = 1.0f;
        // The unsigned difference still works when the millisecond timer wraps. Under water,
        // lastDustMs is not refreshed, so the interval stays elapsed and every later frame burns
        // four times as fast.
        if ((uint32_t)(VEK_GetTimeMs() - s.lastDustMs) > s.dustIntervalMs) {
            if (q.y > gWaterLevel) {
                SpawnDustSprite(q.x, q.y, q.z, q.w, s.size);
                s.dustIntervalMs = (uint32_t)VEK_RandomInt(40, 80);
                s.lastDustMs = VEK_GetTimeMs();
            } else {
                m = 4.0f;  // drowned: burns out four times as fast
            }
        }
        // Example: burnRate 0.0025 at frame factor 1 burns a size of 1.4 down in 560 frames.
        s.size -= m * s.burnRate * gFrameFactor;
        if (s.size <= 0.0f) {
            s.size = 0.0f;
            RemoveFlameSource(fire, s.body->body);
        }
    }
    return flames.empty();
}

}  // namespace

void AddFlameSources(ObjectFire* fire, int32_t count, float spread, float launch)
{
    // Sources are added only to a fire that has none yet.
    if (!fire->flames.empty() || count <= 0)
        return;
    for (int32_t i = 0; i < count; i++) {
        FlameSource s;
        // Each source starts at size 1..1.8 and burns 0.002..0.003 per frame unit. Its box
        // half-size is 0.16..0.2 times spread, and its first dust puff comes after 200..400 ms.
        s.size = Rnd(100, 180) * 0.01f;
        s.burnRate = Rnd(200, 300) * 0.00001f;
        s.bodySize = Rnd(400, 500) * 0.0004f * spread;
        s.roll = Rnd(0, 360);
        s.lastDustMs = VEK_GetTimeMs();
        s.dustIntervalMs = (uint32_t)VEK_RandomInt(200, 400);
        s.body = CreateFlameBody(fire->matrix, s.bodySize, spread, Rnd(50, 100) * 0.01f * launch);
        fire->flames.push_back(s);
    }
}

bool RemoveFlameSource(ObjectFire* fire, btRigidBody* body)
{
    std::vector<FlameSource>& flames = fire->flames;
    for (size_t i = 0; i < flames.size(); i++) {
        if (!flames[i].body || flames[i].body->body != body)
            continue;
        // Swap-remove: the order of sources is not kept. The matched source's body is destroyed
        // before its entry is dropped.
        std::swap(flames[i], flames.back());
        DestroyFlameBody(flames.back());
        flames.pop_back();
        return true;
    }
    return false;
}

void IgniteObject(VEK_Matrix matrix)
{
    // Intensity 2 lasts 200 frame units. Above 1, it also spawns small flame sprites each frame.
    ObjectFire* fire = NewFire(matrix, 2.0f);
    const VEK_Vec4 p = Position(matrix);
    SpawnFireBurst(p, 5.0f);
    IgnitionBurst(p);
    AddFlameSources(fire, 30, 1.0f, 1.0f);
    SpawnSparks(p.x, p.y, p.z, p.w, 200);
    gObjectFires.push_back(fire);
}

void AddObjectFire(VEK_Matrix matrix, float spread, float launch, int32_t count)
{
    // Intensity 0: no point light and no decay, only the flame sources.
    ObjectFire* fire = NewFire(matrix, 0.0f);
    AddFlameSources(fire, count, spread, launch);
    gObjectFires.push_back(fire);
}

bool UpdateObjectFire(ObjectFire* fire)
{
    if (fire->intensity > 0.0f) {
        float e = 0.0f;
        fire->intensity -= 0.01f * gFrameFactor;
        if (fire->intensity < 0.0f) {
            fire->intensity = 0.0f;
        } else {
            if (fire->intensity > 1.0f) {
                const VEK_Vec4 p = Position(fire->matrix);
                SpawnSmallFlameSprite(p.x, p.y, p.z);
                SpawnSmallFlameSprite(p.x, p.y, p.z);
            }
            // Light strength e is capped at 2. The random r adds 0..0.25 of flicker, and the range
            // is four times the power.
            e = std::fmin(2.0f * fire->intensity, 2.0f);
        }
        const float r = Rnd(0, 25);
        if (fire->light) {
            const float lit = e + 0.01f * r;
            SetLightRange(fire->light, 4.0f * lit);
            SetLightPower(fire->light, lit);
            // When intensity runs out, the light record is switched off and released.
            if (fire->intensity == 0.0f) {
                SetLightEnabled(fire->light, 0);
                fire->light = nullptr;
            }
        }
    }
    // The fire ends once its last flame source is gone, whatever its intensity.
    return UpdateFlameSources(fire);
}

void UpdateObjectFires()
{
    for (size_t i = 0; i < gObjectFires.size(); i++) {
        if (!UpdateObjectFire(gObjectFires[i]))
            continue;
        // Swap-remove keeps the loop index on the entry just swapped in.
        std::swap(gObjectFires[i], gObjectFires.back());
        delete gObjectFires.back();
        gObjectFires.pop_back();
    }
}

void ProjectFireLights()
{
    for (ObjectFire* fire : gObjectFires) {
        if (!(fire->intensity > 0.0f))
            continue;
        // A new record is taken for each fire every time this runs. Its colour is fixed orange and
        // it sits at the fire's matrix.
        PointLight* light = AddPointLight();
        if (!light)
            continue;  // the table is full this frame
        SetLightColor(light, 1.0f, 0.5f, 0.2f, 1.0f);
        SetLightMatrix(light, fire->matrix.m);
        fire->light = light;
    }
}

void RemoveAllObjectFires()
{
    for (ObjectFire* fire : gObjectFires) {
        if (fire->light) {
            SetLightEnabled(fire->light, 0);
            fire->light = nullptr;
        }
        for (FlameSource& s : fire->flames)
            DestroyFlameBody(s);
        delete fire;
    }
    gObjectFires.clear();
    // The vector's storage is released too, and all sprite and line particles are dropped along
    // with the fires.
    gObjectFires.shrink_to_fit();
    if (gSpriteParticles)
        gSpriteParticles->sprites.clear();
    if (gLineParticles)
        gLineParticles->particles.clear();
}
