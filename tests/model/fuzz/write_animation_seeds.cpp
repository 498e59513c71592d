// Writes the seed inputs of the engine model file and animation clip fuzzers:
// decompressed streams of the sample model and of its animation.
#include <gtest/gtest.h>
#include <zlib.h>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

// Decompresses a gzip file through zlib into a string. A file that cannot be opened gives an empty
// string, and a read error stops at whatever was read so far.
std::string Inflate(const std::string& path) {
    std::string out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof(buf))) > 0) out.append(buf, (size_t)n);
    gzclose(f);
    return out;
}

}  // namespace

TEST(ModelAnimationFuzzSeeds, Write) {
    ASSERT_TRUE(vektest::MakeDirs("corpus_fuzz_model_binary"));
    ASSERT_TRUE(vektest::MakeDirs("corpus_fuzz_animation_clip"));
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    std::string stream;
    VEK_WriteModelBinaryStream(&m, stream);
    ASSERT_TRUE(vektest::WriteBytes("corpus_fuzz_model_binary/sample.bin", stream));
    // A second seed is written with extraUvSets set, so the reader's input also covers that form
    // of the stream.
    m.extraUvSets = 1;
    VEK_WriteModelBinaryStream(&m, stream);
    ASSERT_TRUE(vektest::WriteBytes("corpus_fuzz_model_binary/sample_uv2.bin", stream));

    vektest::TempDir dir;
    ASSERT_TRUE(VEK_SaveModelAnimation(&m, dir.file("a.anim").c_str()));
    // The saved animation is gzip-compressed on disk, while the clip fuzzer reads the decompressed
    // stream, so the file is inflated before it becomes a seed.
    const std::string clip = Inflate(dir.file("a.anim"));
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(vektest::WriteBytes("corpus_fuzz_animation_clip/sample.bin", clip));
}
