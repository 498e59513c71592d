#pragma once
// Small models built in memory for the model tests.
#include <cstdint>
#include <string>
#include <vector>

#include "vek_model.h"

namespace modeltest {

// Two triangles in a quad (shared vertices), a third triangle in a second
// group; two materials; three joints (root, child of root, and "tip" under
// the child) with rotation and position keys; comments everywhere and all
// four trailing blocks. Finished (bounds, joints set up).
void BuildSample(VEK_Ms3d_model* m);

// A MilkShape file's bytes for the sample, through the writer.
std::vector<uint8_t> SampleBytes();

// A bare model: n triangles in one group over vertices given as 9 floats per
// triangle (no sharing); one material; no joints.
void BuildTriangles(VEK_Ms3d_model* m, const std::vector<float>& corners, int groups = 1);

// A small SDL window with a compatibility GL context and GLEW loaded.
class GlContext {
public:
    GlContext();
    ~GlContext();
    bool ok() const { return ok_; }

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool ok_ = false;
};

}  // namespace modeltest
