// The program runner's frame: 100 actors (80 people walking rings with the
// ground and camera rays, 20 scripted vehicles) and the 50 mission people,
// in a physics world with a ground box. Aim: well below 2 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "actor_record.h"
#include "actor_runner.h"
#include "actor_walkers.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "vek_physic_object.h"
#include "vek_physics.h"

static void BM_UpdateProgramsFrame(benchmark::State& state)
{
    // Each run builds its own world and tears it down at the end; srand(1) makes the C random
    // sequence the same every run.
    CreatePhysicsWorld();
    srand(1);
    VEK_Matrix ground = VEK_SetMatrixIdentity();
    // The box is 1 high in each direction and centred at y = -1, so its top face lies at y = 0.
    ground.m[13] = -1.0f;
    VEK_PhysicObject* floor =
        new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(500, 1, 500)), 0.0f, ground);
    // The clock is static so the lambda, which captures nothing, can still read it; the loop
    // advances it by 16 ms per frame.
    static uint32_t now = 0;
    gProgramRunnerSeams = {};
    gProgramRunnerSeams.now = [] { return now; };
    gFrameFactor = 1.0f;
    gCamera.x = 0, gCamera.y = 20, gCamera.z = -50;
    gProgramActorCount = 100;
    for (int i = 0; i < 100; i++) {
        ProgramActor& a = gProgramActors[i];
        InitActorRecord(&a);
        a.modelIndex = i < 80 ? 4 + i % 6 : 23;
        a.raycast = 1;
        a.pointCount = 4;
        for (int k = 0; k < 4; k++) {
            ProgramPoint& p = a.points[k];
            p = {};
            // Actor i sits in a 10 x 10 grid with 8 units between cells, and its four points form
            // a 6-unit square there.
            p.position[0] = (float)(i % 10) * 8.0f + (k % 2) * 6.0f;
            p.position[2] = (float)(i / 10) * 8.0f + (k / 2) * 6.0f;
            p.radius = 1.0f;
            p.idleChance = 20;
            p.reverseChance = 10;
            // next and prev close the four points into a ring: point 0 goes to 1 and back to 3.
            p.next = (k + 1) % 4;
            p.prev = (k + 3) % 4;
            p.repeatPause = 1;
            p.animationCount = 1;
            p.animations[0] = {1, 0, 500, 2000};
        }
        SetProgramActorAnimation(&a, 2);
        PlaceWalkerFlares(&a, 0, 0.0f);
    }
    for (auto _ : state) {
        now += 16;
        UpdateProgramsFrame();
        benchmark::ClobberMemory();
    }
    // Actors go first, then the floor is taken out of the world before it is deleted, and the
    // world is destroyed last.
    ReleaseProgramActors();
    VEK_DestroyPhysicObject(floor);
    delete floor;
    gProgramRunnerSeams = {};
    VEK_DestroyPhysicsWorld();
}
BENCHMARK(BM_UpdateProgramsFrame)->Unit(benchmark::kMicrosecond);
