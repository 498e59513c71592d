#pragma once
// The generated hoist rope for the tests that hang a chain: made once per
// test binary, loaded into the rope's records without GL buffers.
#include <gtest/gtest.h>

#include <string>

#include "contentgen.h"
#include "rope_chain.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_ragdoll_def.h"

namespace ropetest {

inline const std::string& RopeDir()
{
    static vektest::TempDir* dir = [] {
        auto* d = new vektest::TempDir();
        EXPECT_TRUE(contentgen::RunSteps(d->path(), {"rope"}));
        return d;
    }();
    return dir->path();
}

// gRopeModel and gRopeRagdollDef from the generated files; false when
// either does not read.
inline bool LoadRopeContent()
{
    InitRopeRecord();
    VEK_InitModelSettings(0);  // no GL buffers: no context here
    if (!VEK_LoadMs3dFile(&gRopeModel, (RopeDir() + "/models/rope2/rope.ms3d").c_str(), 0))
        return false;
    gRopeRagdollDef = new VEK_RagdollDef;
    VEK_InitRagdollDef(gRopeRagdollDef);
    return VEK_LoadRagdollDefFile(gRopeRagdollDef, (RopeDir() + "/models/rope2/rope_ragdoll.ini").c_str());
}

}  // namespace ropetest
