// Writes the seed inputs of the model fuzzers: a full MilkShape 3D file from
// the writer, the same without trailing blocks, the generated pilot and
// rope, and a silhouette cache.
#include <gtest/gtest.h>

#include "contentgen.h"
#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

TEST(ModelFuzzSeeds, Write) {
    ASSERT_TRUE(vektest::MakeDirs("corpus_fuzz_ms3d"));
    ASSERT_TRUE(vektest::MakeDirs("corpus_fuzz_silhouette_cache"));
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, "corpus_fuzz_ms3d/sample.ms3d"));
    m.commentVersion = m.vertexExtraVersion = m.jointExtraVersion = m.modelExtraVersion = 0;
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, "corpus_fuzz_ms3d/plain.ms3d"));
    // The generated player and hoist rope: skeletons with one bone per vertex.
    vektest::TempDir content;
    ASSERT_TRUE(contentgen::RunSteps(content.path(), {"person", "rope"}));
    for (const char* model : {"people/pilot.ms3d", "rope2/rope.ms3d"}) {
        const std::vector<uint8_t> bytes = vektest::ReadBytes(content.file(std::string("models/") + model));
        ASSERT_FALSE(bytes.empty()) << model;
        const std::string name = std::string("corpus_fuzz_ms3d/") + (model[0] == 'p' ? "pilot.ms3d" : "rope.ms3d");
        ASSERT_TRUE(vektest::WriteBytes(name, bytes));
    }

    VEK_SetSilhouetteData(1);
    VEK_Ms3d_model pair;
    modeltest::BuildTriangles(&pair, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 2, 1, 0});
    VEK_BuildSilhouettes(&pair);
    VEK_SetSilhouetteData(0);
    ASSERT_TRUE(VEK_WriteSilhouetteCache(&pair, "corpus_fuzz_silhouette_cache/pair.cache"));
    EXPECT_EQ(vektest::ReadBytes("corpus_fuzz_silhouette_cache/pair.cache").size(), 2u + 2 * 220);
}
