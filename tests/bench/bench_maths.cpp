// Matrix product, rigid inverse and slerp: the per-joint and per-body hot paths.
#include <benchmark/benchmark.h>

#include "vek_math.h"

namespace {

// Rotation about Y times a rotation about X that also has elements 12 to 14 set, giving a rotation
// with an offset.
VEK_Matrix SomeRigidMatrix() {
    const VEK_Matrix a = VEK_MakeRotationY(0.5f);
    VEK_Matrix b = VEK_MakeRotationX(1.2f);
    b.m[12] = 3, b.m[13] = -1, b.m[14] = 7;
    return VEK_MultiplyMatrices(&a, &b);
}

void BM_MultiplyMatrices(benchmark::State& state) {
    VEK_Matrix a = SomeRigidMatrix();
    const VEK_Matrix b = VEK_MakeRotationZ(0.001f);
    for (auto _ : state) {
        // Each product feeds the next, so no iteration can be hoisted out of the loop; the small
        // rotation keeps the values bounded.
        a = VEK_MultiplyMatrices(&a, &b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_MultiplyMatrices);

void BM_InvertRigidMatrix(benchmark::State& state) {
    VEK_Matrix m = SomeRigidMatrix();
    for (auto _ : state) {
        // m flips between the matrix and its inverse, and each call depends on the last.
        m = VEK_InvertRigidMatrix(&m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_InvertRigidMatrix);

void BM_SlerpQuat(benchmark::State& state) {
    const VEK_Quat q1 = VEK_QuatFromAxisAngle(VEK_Vec4(0, 1, 0), 0.2f);
    const VEK_Quat q2 = VEK_QuatFromAxisAngle(VEK_Vec4(0.6f, 0, 0.8f), 1.4f);
    float t = 0;
    for (auto _ : state) {
        t += 0.001f;
        // t steps by 0.001 and goes back to 0 once past 1, so it sweeps the whole range about
        // every thousand iterations.
        if (t > 1) t = 0;
        benchmark::DoNotOptimize(VEK_SlerpQuat(q1, q2, t));
    }
}
BENCHMARK(BM_SlerpQuat);

}  // namespace
