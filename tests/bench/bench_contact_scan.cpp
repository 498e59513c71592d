// The helicopters' contact scan: 20 helicopters a frame, each walking the
// same 300 contact manifolds of the world's dispatcher.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "contact_scan.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics.h"

static void BM_ScanVehicleContacts(benchmark::State& state)
{
    CreatePhysicsWorld();
    std::vector<std::unique_ptr<VEK_PhysicObject>> bodies;
    // 80 boxes of half extent 0.5 and mass 1, 10 apart along x at a height of 500.
    for (int i = 0; i < 80; i++) {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m.m[12] = 10.0f * i;
        m.m[13] = 500.0f;
        bodies.emplace_back(new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)),
                                                 1.0f, m));
    }
    std::vector<VehicleInstance> helis(20);
    // Helicopter h takes bodies 3h to 3h + 2 as hull, main and tail rotor, so bodies 60 to 79
    // belong to none.
    for (int h = 0; h < 20; h++) {
        helis[h].hullBody = bodies[h * 3].get();
        helis[h].mainRotorBody = bodies[h * 3 + 1].get();
        helis[h].tailRotorBody = bodies[h * 3 + 2].get();
        helis[h].enginePower = 1.0f;
    }
    btDispatcher* dispatcher = VEK_PHYSICS_WORLD->getDispatcher();
    std::vector<btPersistentManifold*> manifolds;
    for (int i = 0; i < 300; i++) {
        // Manifold i pairs body i % 80 with (7i + 1) % 80: manifold 11 joins bodies 11 and 78.
        btPersistentManifold* m =
            dispatcher->getNewManifold(bodies[i % 80]->body, bodies[(i * 7 + 1) % 80]->body);
        for (int p = 0; p < 3; p++) {
            // Three points each, the first two at distance -0.01 and the third at 0.1, with an
            // applied impulse of i % 13, from 0 to 12.
            btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), p == 2 ? 0.1f : -0.01f);
            point.m_appliedImpulse = (float)(i % 13);
            m->addManifoldPoint(point);
        }
        manifolds.push_back(m);
    }
    for (auto _ : state) {
        float hardest = 0.0f;
        for (VehicleInstance& heli : helis) {
            uint8_t rotor = 0, hull = 0, watched = 0, player = 0, strike = 0;
            // Every helicopter walks the same 300 manifolds, its result added to hardest.
            hardest += ScanVehicleContacts(&heli, nullptr, &rotor, &hull, &watched, &player, &strike);
        }
        benchmark::DoNotOptimize(hardest);
    }
    // The manifolds go back to the dispatcher and the helicopters drop their body pointers before
    // the bodies are freed and the world destroyed.
    for (btPersistentManifold* m : manifolds) dispatcher->releaseManifold(m);
    for (VehicleInstance& heli : helis) heli.hullBody = heli.mainRotorBody = heli.tailRotorBody = nullptr;
    bodies.clear();
    VEK_DestroyPhysicsWorld();
}
BENCHMARK(BM_ScanVehicleContacts);
