// MilkShape 3D reader and writer, load entry, LODs and the busy byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_file_faults.h"
#include "vek_model.h"

using modeltest::BuildSample;
using modeltest::SampleBytes;

namespace {

struct Options {
    Options() {
        VEK_InitModelSettings(0);
        VEK_SetLodLoading(0);
    }
    ~Options() { VEK_InitModelSettings(0); }
};

void ExpectSameModel(const VEK_Ms3d_model& a, const VEK_Ms3d_model& b) {
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    for (uint32_t i = 0; i < a.vertexCount; i++) {
        const VEK_ModelVertex &x = a.vertices[i], &y = b.vertices[i];
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(0, std::memcmp(x.position, y.position, 12));
        EXPECT_EQ(x.boneIndex, y.boneIndex);
        EXPECT_EQ(x.referenceCount, y.referenceCount);
        EXPECT_EQ(0, std::memcmp(x.extraBones, y.extraBones, 3));
        EXPECT_EQ(0, std::memcmp(x.extraWeights, y.extraWeights, 3));
        EXPECT_EQ(x.extraData, y.extraData);
    }
    ASSERT_EQ(a.triangleCount, b.triangleCount);
    for (uint32_t i = 0; i < a.triangleCount; i++) {
        const VEK_ModelTriangle &x = a.triangles[i], &y = b.triangles[i];
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(0, std::memcmp(x.vertexIndices, y.vertexIndices, 12));
        EXPECT_EQ(0, std::memcmp(x.normals, y.normals, 36));
        EXPECT_EQ(0, std::memcmp(x.s, y.s, 12));
        EXPECT_EQ(0, std::memcmp(x.t, y.t, 12));
        EXPECT_EQ(x.smoothingGroup, y.smoothingGroup);
        EXPECT_EQ(x.groupIndex, y.groupIndex);
    }
    ASSERT_EQ(a.groupCount, b.groupCount);
    for (uint16_t i = 0; i < a.groupCount; i++) {
        const VEK_ModelGroup &x = a.groups[i], &y = b.groups[i];
        EXPECT_STREQ(x.name, y.name);
        EXPECT_EQ(x.flags, y.flags);
        ASSERT_EQ(x.triangleCount, y.triangleCount);
        EXPECT_EQ(0, std::memcmp(x.triangleIndices, y.triangleIndices, 4 * x.triangleCount));
        EXPECT_EQ(x.materialIndex, y.materialIndex);
        EXPECT_STREQ(x.comment, y.comment);
        EXPECT_EQ(x.commentFlags, y.commentFlags);
    }
    ASSERT_EQ(a.materialCount, b.materialCount);
    for (uint16_t i = 0; i < a.materialCount; i++) {
        const VEK_ModelMaterial &x = a.materials[i], &y = b.materials[i];
        EXPECT_STREQ(x.name, y.name);
        EXPECT_EQ(0, std::memcmp(x.ambient, y.ambient, 16));
        EXPECT_EQ(0, std::memcmp(x.diffuse, y.diffuse, 16));
        EXPECT_EQ(0, std::memcmp(x.specular, y.specular, 16));
        EXPECT_EQ(0, std::memcmp(x.emissive, y.emissive, 16));
        EXPECT_EQ(x.shininess, y.shininess);
        EXPECT_EQ(x.transparency, y.transparency);
        EXPECT_EQ(x.envMapMode, y.envMapMode);
        for (int k = 0; k < 2; k++) EXPECT_STREQ(x.textureNames[k], y.textureNames[k]);
        EXPECT_STREQ(x.comment, y.comment);
    }
    EXPECT_EQ(a.fps, b.fps);
    EXPECT_EQ(a.currentFrame, b.currentFrame);
    EXPECT_EQ(a.totalFrames, b.totalFrames);
    ASSERT_EQ(a.jointCount, b.jointCount);
    for (uint16_t i = 0; i < a.jointCount; i++) {
        const VEK_ModelJoint &x = a.joints[i], &y = b.joints[i];
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_STREQ(x.name, y.name);
        EXPECT_STREQ(x.parentName, y.parentName);
        EXPECT_EQ(0, std::memcmp(x.rotation, y.rotation, 12));
        EXPECT_EQ(0, std::memcmp(x.position, y.position, 12));
        EXPECT_EQ(0, std::memcmp(x.color, y.color, 12));
        EXPECT_STREQ(x.comment, y.comment);
        ASSERT_EQ(x.keyTrack->rotationKeyCount, y.keyTrack->rotationKeyCount);
        ASSERT_EQ(x.keyTrack->positionKeyCount, y.keyTrack->positionKeyCount);
        for (int k = 0; k < x.keyTrack->rotationKeyCount; k++) {
            EXPECT_NEAR(x.keyTrack->rotationKeys[k].time, y.keyTrack->rotationKeys[k].time, 1e-4);
            EXPECT_EQ(0, std::memcmp(x.keyTrack->rotationKeys[k].value, y.keyTrack->rotationKeys[k].value, 12));
        }
        for (int k = 0; k < x.keyTrack->positionKeyCount; k++) {
            EXPECT_NEAR(x.keyTrack->positionKeys[k].time, y.keyTrack->positionKeys[k].time, 1e-4);
            EXPECT_EQ(0, std::memcmp(x.keyTrack->positionKeys[k].value, y.keyTrack->positionKeys[k].value, 12));
        }
    }
    EXPECT_STREQ(a.comment, b.comment);
    EXPECT_EQ(a.jointSize, b.jointSize);
    EXPECT_EQ(a.transparencyMode, b.transparencyMode);
    EXPECT_EQ(a.alphaRef, b.alphaRef);
    EXPECT_EQ(a.commentVersion, b.commentVersion);
    EXPECT_EQ(a.vertexExtraVersion, b.vertexExtraVersion);
    EXPECT_EQ(a.jointExtraVersion, b.jointExtraVersion);
    EXPECT_EQ(a.modelExtraVersion, b.modelExtraVersion);
}

}  // namespace

TEST(Ms3dFile, WrittenModelReadsBackFieldForField) {
    Options options;
    vektest::TempDir dir;
    VEK_Ms3d_model built;
    BuildSample(&built);
    const std::string path = dir.file("sample.ms3d");
    ASSERT_TRUE(VEK_SaveMs3dFile(&built, path.c_str()));

    VEK_Ms3d_model read;
    VEK_LoadModel(&read, path.c_str(), 0);
    ExpectSameModel(built, read);
    // Derived on reading.
    EXPECT_STREQ(read.filePath, path.c_str());
    EXPECT_EQ(read.hasAnimation, 1);
    EXPECT_EQ(read.geometryState, 1);
    EXPECT_EQ(read.materials[1].blended, 1);
    EXPECT_EQ(read.materials[1].envMapMode, 1);  // a sphere map survives the round trip
    EXPECT_EQ(read.materials[1].textFlags, 2u);  // "#mask" from the material comment
    EXPECT_EQ(read.materials[1].blendSrc, 1);
    EXPECT_EQ(read.groups[0].material, &read.materials[0]);
    EXPECT_EQ(read.joints[2].parentIndex, 1);
    EXPECT_FLOAT_EQ(read.boundMax[1], 2.0f);
    EXPECT_FLOAT_EQ(read.boundCentre[2], 0.5f);

    // Writing what was read gives the same bytes again.
    const std::string again = dir.file("again.ms3d");
    ASSERT_TRUE(VEK_SaveMs3dFile(&read, again.c_str()));
    EXPECT_EQ(vektest::ReadBytes(path), vektest::ReadBytes(again));
}

TEST(Ms3dFile, StandardBlocksOnlyAndReaderRules) {
    Options options;
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    BuildSample(&m);
    m.fps = 0.0f;  // written as is: key times stay the file's seconds
    m.materials[0].transparency = 1.0f;
    m.groups[1].materialIndex = -1;
    const std::string path = dir.file("plain.ms3d");
    // Without trailing data the file ends right after the joints.
    m.commentVersion = m.vertexExtraVersion = m.jointExtraVersion = m.modelExtraVersion = 0;
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, path.c_str()));
    std::vector<uint8_t> bytes = vektest::ReadBytes(path);
    VEK_Ms3d_model r;
    ASSERT_TRUE(VEK_LoadMs3dMemory(&r, bytes.data(), bytes.size(), path.c_str(), 1));
    EXPECT_EQ(r.groups[0].comment, nullptr);
    EXPECT_EQ(r.comment, nullptr);
    EXPECT_EQ(r.materials[1].textFlags, 0u);  // no comment block: no material text
    EXPECT_EQ(r.vertices[1].extraWeights[0], 0);
    EXPECT_FLOAT_EQ(r.fps, 1.0f);
    EXPECT_FLOAT_EQ(r.joints[1].keyTrack->rotationKeys[1].time, 10.0f);
    EXPECT_EQ(r.materials[0].blended, 0);  // transparency 1.0
    EXPECT_EQ(r.groups[1].material, nullptr);
    EXPECT_FLOAT_EQ(r.alphaRef, 0.6f);
}

TEST(Ms3dFile, CommentBlockEdges) {
    Options options;
    // Hand-made comment block: a group comment at index == group count is
    // skipped, and a model-comment count of 0 ends the block.
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 0, 0, 1, 0, 0);
    VEK_SetGroupTriangles(&m, 0, "g", nullptr, 0, -1);
    m.commentVersion = 2;  // no layout for it: the file ends after the joints
    m.vertexExtraVersion = m.jointExtraVersion = m.modelExtraVersion = 0;
    vektest::TempDir dir;
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, dir.file("a.ms3d").c_str()));
    std::vector<uint8_t> bytes = vektest::ReadBytes(dir.file("a.ms3d"));
    vektest::PutI32(bytes, 1);
    vektest::PutI32(bytes, 2);  // two group comments
    vektest::PutI32(bytes, 1);  // index 1 == group count: skipped
    vektest::PutI32(bytes, 3);
    vektest::PutBytes(bytes, "bad", 3);
    vektest::PutI32(bytes, 0);
    vektest::PutI32(bytes, 4);
    vektest::PutBytes(bytes, "#ns!", 4);
    vektest::PutI32(bytes, 0);  // material comments
    vektest::PutI32(bytes, 0);  // joint comments
    vektest::PutI32(bytes, 0);  // model comment count 0
    vektest::PutI32(bytes, 1);  // vertex extras (no vertices)
    VEK_Ms3d_model r;
    ASSERT_TRUE(VEK_LoadMs3dMemory(&r, bytes.data(), bytes.size(), nullptr, 1));
    EXPECT_STREQ(r.groups[0].comment, "#ns!");
    EXPECT_EQ(r.groups[0].commentFlags, 2u);
    EXPECT_EQ(r.comment, nullptr);
    EXPECT_EQ(r.vertexExtraVersion, 1);
}

namespace {

// A MilkShape file as current versions of the program write it, byte by
// byte: two vertices, no triangles, groups or materials, one joint without
// keys, then the trailing blocks with a vertex-extra block of sub-version
// `vertexExtra` (14 bytes a vertex for 3).
std::vector<uint8_t> TrailingBlocksFixture(int32_t vertexExtra) {
    std::vector<uint8_t> b;
    vektest::PutBytes(b, "MS3D000000", 10);
    vektest::PutI32(b, 4);
    vektest::PutU16(b, 2);  // vertices
    for (int i = 0; i < 2; i++) {
        b.push_back(0);  // flags
        vektest::PutF32(b, (float)i);
        vektest::PutF32(b, 0);
        vektest::PutF32(b, 0);
        b.push_back(0);  // bone id
        b.push_back(1);  // reference count
    }
    vektest::PutU16(b, 0);  // triangles
    vektest::PutU16(b, 0);  // groups
    vektest::PutU16(b, 0);  // materials
    vektest::PutF32(b, 24.0f);
    vektest::PutF32(b, 0.0f);
    vektest::PutI32(b, 10);
    vektest::PutU16(b, 1);  // joints
    b.push_back(8);         // flags
    char name[32] = "bone";
    vektest::PutBytes(b, name, 32);
    char parent[32] = {};
    vektest::PutBytes(b, parent, 32);
    for (int i = 0; i < 6; i++) vektest::PutF32(b, 0);  // rotation, position
    vektest::PutU16(b, 0);
    vektest::PutU16(b, 0);
    // Comments: sub-version 1, no group, material or joint comments, no model comment.
    for (int32_t v : {1, 0, 0, 0, 0}) vektest::PutI32(b, v);
    vektest::PutI32(b, vertexExtra);
    for (int i = 0; i < 2; i++) {
        const int8_t bones[3] = {0, -1, -1};
        const uint8_t weights[3] = {(uint8_t)(100 - i), (uint8_t)i, 0};
        vektest::PutBytes(b, bones, 3);
        vektest::PutBytes(b, weights, 3);
        vektest::PutU32(b, 0xA0 + i);       // first extra word
        vektest::PutU32(b, 0xFFFFFFFFu);    // second extra word
    }
    vektest::PutI32(b, 1);  // joint extras: the colour
    for (float c : {0.25f, 0.5f, 0.75f}) vektest::PutF32(b, c);
    vektest::PutI32(b, 1);  // model extras
    vektest::PutF32(b, 3.0f);   // joint size
    vektest::PutI32(b, 2);      // transparency mode
    vektest::PutF32(b, 0.35f);  // alpha reference
    return b;
}

}  // namespace

TEST(Ms3dFile, VertexExtrasOfSubVersionThreeAndUnknownSubVersions) {
    Options options;
    const std::vector<uint8_t> three = TrailingBlocksFixture(3);
    VEK_Ms3d_model m;
    ASSERT_TRUE(VEK_LoadMs3dMemory(&m, three.data(), three.size(), nullptr, 1));
    EXPECT_EQ(m.vertexExtraVersion, 3);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(m.vertices[i].extraBones[0], 0) << i;
        EXPECT_EQ(m.vertices[i].extraBones[1], -1) << i;
        EXPECT_EQ(m.vertices[i].extraWeights[0], 100 - i) << i;
        EXPECT_EQ(m.vertices[i].extraWeights[1], i) << i;
        EXPECT_EQ(m.vertices[i].extraData, 0xA0u + i) << i;
    }
    EXPECT_EQ(m.jointExtraVersion, 1);
    EXPECT_EQ(m.joints[0].color[2], 0.75f);
    EXPECT_EQ(m.modelExtraVersion, 1);
    EXPECT_EQ(m.jointSize, 3.0f);
    EXPECT_EQ(m.transparencyMode, 2);
    EXPECT_EQ(m.alphaRef, 0.35f);

    // A sub-version no reader knows the layout of: the blocks after it
    // cannot be found and keep their defaults.
    VEK_Ms3d_model fresh;
    VEK_InitModel(&fresh);
    const std::vector<uint8_t> nine = TrailingBlocksFixture(9);
    VEK_Ms3d_model u;
    ASSERT_TRUE(VEK_LoadMs3dMemory(&u, nine.data(), nine.size(), nullptr, 1));
    EXPECT_EQ(u.commentVersion, 1);
    EXPECT_EQ(u.vertexExtraVersion, 9);
    EXPECT_EQ(u.vertices[1].extraWeights[0], 0);
    EXPECT_EQ(u.jointExtraVersion, fresh.jointExtraVersion);
    EXPECT_EQ(u.joints[0].color[2], 0.0f);
    EXPECT_EQ(u.modelExtraVersion, fresh.modelExtraVersion);
    EXPECT_EQ(u.alphaRef, fresh.alphaRef);
    EXPECT_EQ(u.jointSize, fresh.jointSize);
}

TEST(Ms3dWriter, WritesOnlyWholeTrailingBlocks) {
    Options options;
    vektest::TempDir dir;
    const std::vector<uint8_t> three = TrailingBlocksFixture(3);
    const size_t standard = three.size() - (20 + 4 + 2 * 14 + 4 + 12 + 4 + 12);

    // Read from current MilkShape, written back: the same blocks, byte for
    // byte but for the second extra word, which the record does not keep.
    VEK_Ms3d_model m;
    ASSERT_TRUE(VEK_LoadMs3dMemory(&m, three.data(), three.size(), nullptr, 1));
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, dir.file("three.ms3d").c_str()));
    std::vector<uint8_t> written = vektest::ReadBytes(dir.file("three.ms3d"));
    std::vector<uint8_t> expect = three;
    for (int i = 0; i < 2; i++) std::memset(&expect[standard + 24 + i * 14 + 10], 0, 4);
    EXPECT_EQ(written, expect);

    // Sub-versions without a layout end the file at that block, so the file
    // declares no block it does not hold: each case gives the file's length.
    struct Case {
        const char* what;
        int32_t comment, vertexExtra, jointExtra, modelExtra;
        size_t length;
    } cases[] = {
        {"comment block unknown", 2, 3, 1, 1, standard},
        {"vertex extras unknown", 1, 9, 1, 1, standard + 20},
        {"vertex extras absent", 1, 0, 1, 1, standard + 20},
        {"joint extras unknown", 1, 2, 4, 1, standard + 20 + 4 + 2 * 10},
        {"model extras unknown", 1, 1, 1, 7, standard + 20 + 4 + 2 * 6 + 4 + 12},
        {"all known", 1, 2, 1, 1, standard + 20 + 4 + 2 * 10 + 4 + 12 + 4 + 12},
    };
    for (const Case& c : cases) {
        m.commentVersion = c.comment;
        m.vertexExtraVersion = c.vertexExtra;
        m.jointExtraVersion = c.jointExtra;
        m.modelExtraVersion = c.modelExtra;
        const std::string path = dir.file("case.ms3d");
        ASSERT_TRUE(VEK_SaveMs3dFile(&m, path.c_str())) << c.what;
        const std::vector<uint8_t> bytes = vektest::ReadBytes(path);
        EXPECT_EQ(bytes.size(), c.length) << c.what;
        // What it wrote reads back as written, and writes again the same.
        VEK_Ms3d_model r;
        ASSERT_TRUE(VEK_LoadMs3dMemory(&r, bytes.data(), bytes.size(), nullptr, 1)) << c.what;
        ASSERT_TRUE(VEK_SaveMs3dFile(&r, path.c_str())) << c.what;
        EXPECT_EQ(vektest::ReadBytes(path), bytes) << c.what;
        if (c.length == standard + 20 + 4 + 2 * 10 + 4 + 12 + 4 + 12) {
            EXPECT_EQ(r.alphaRef, 0.35f);
            EXPECT_EQ(r.vertices[1].extraData, 0xA1u);
        }
    }
}

TEST(Ms3dFile, DamagedFilesFailCleanly) {
    Options options;
    const std::vector<uint8_t> good = SampleBytes();
    ASSERT_FALSE(good.empty());
    // Every truncation of the standard blocks fails and leaves an empty record;
    // truncations inside the trailing blocks keep the model.
    int loaded = 0;
    for (size_t n = 0; n < good.size(); n++) {
        VEK_Ms3d_model m;
        if (VEK_LoadMs3dMemory(&m, good.data(), n, nullptr, 1)) {
            loaded++;
            EXPECT_EQ(m.vertexCount, 5u);
            EXPECT_EQ(m.jointCount, 3u);
        } else {
            EXPECT_EQ(m.vertexCount, 0u);
            EXPECT_EQ(m.vertices, nullptr);
            EXPECT_EQ(m.groups, nullptr);
            EXPECT_EQ(m.joints, nullptr);
        }
    }
    EXPECT_GT(loaded, 0);

    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    const size_t vertices = 14, triangles = vertices + 2 + 5 * 15, groups = triangles + 2 + 3 * 70;
    const Case cases[] = {
        {"bad id", 0, {'X'}},
        {"version 3", 10, {3, 0, 0, 0}},
        {"vertex count too large", vertices, {0xFF, 0xFF}},
        {"triangle vertex index out of range", triangles + 2 + 2, {9, 0}},
        {"triangle count too large", triangles, {0xFF, 0x7F}},
        {"group triangle index out of range", groups + 2 + 1 + 32 + 2, {3, 0}},
        {"group triangle count too large", groups + 2 + 1 + 32, {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[c.offset], c.bytes.data(), c.bytes.size());
        VEK_Ms3d_model m;
        EXPECT_FALSE(VEK_LoadMs3dMemory(&m, bad.data(), bad.size(), nullptr, 1)) << c.what;
        EXPECT_EQ(m.triangles, nullptr) << c.what;
    }
    // A missing file leaves the record as it was, but for the deferral byte.
    VEK_Ms3d_model m;
    EXPECT_FALSE(VEK_LoadMs3dFile(&m, "/nonexistent/x.ms3d", 1));
    EXPECT_EQ(m.deferUpload, 1);
    EXPECT_EQ(m.filePath, nullptr);
}

namespace {
std::vector<std::string> sFaults;
void NoteFault(const char* file, const char* fault) { sFaults.push_back(std::string(file) + ": " + fault); }
}  // namespace

// A model path where a named pipe, a device or a folder stands: never waited
// on, one line naming the path and what stands there, an empty record. A
// missing file says nothing (the callers look for optional models).
TEST(ModelLifecycle, AModelThatIsNoRegularFileIsNamed) {
    Options options;
    vektest::TempDir dir;
    const std::string pipe = dir.file("pipe.ms3d"), folder = dir.file("folder.ms3d");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(vektest::MakeDirs(folder));
    struct Case {
        std::string path;
        bool binary;
        const char* line;  // after "<path>: "; null for none
    } cases[] = {
        {pipe, false, "is a named pipe, not a regular file"},
        {pipe, true, "is a named pipe, not a regular file"},
        {"/dev/null", false, "is a character device, not a regular file"},
        {"/dev/zero", true, "is a character device, not a regular file"},
        {folder, false, "is a directory, not a regular file"},
        {dir.file("none.ms3d"), false, nullptr},
        {dir.file("none.g3d"), true, nullptr},
    };
    VEK_SetFileFaultHooks(NoteFault, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.binary ? " (engine model)" : " (ms3d)"));
        sFaults.clear();
        VEK_Ms3d_model m;
        if (c.binary)
            EXPECT_FALSE(VEK_LoadModelBinary(&m, c.path.c_str(), 1));
        else
            VEK_LoadModel(&m, c.path.c_str(), 1);
        EXPECT_EQ(m.vertexCount, 0u);
        if (c.line)
            EXPECT_EQ(sFaults, std::vector<std::string>{c.path + ": " + c.line});
        else
            EXPECT_TRUE(sFaults.empty());
        VEK_ReleaseModel(&m, 0);
    }
    VEK_SetFileFaultHooks(nullptr, nullptr);
}

TEST(Ms3dWriter, RefusesCountsTheFileCannotHold) {
    vektest::TempDir dir;
    const std::string path = dir.file("big.ms3d");
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 70000, 0, 0, 0, 0);
    EXPECT_FALSE(VEK_SaveMs3dFile(&m, path.c_str()));
    EXPECT_TRUE(vektest::ReadBytes(path).empty());

    VEK_AllocateModel(&m, 3, 1, 1, 0, 0);
    m.triangles[0].vertexIndices[2] = 3;  // names a vertex the model lacks
    EXPECT_FALSE(VEK_SaveMs3dFile(&m, path.c_str()));
    m.triangles[0].vertexIndices[2] = 2;
    const uint32_t bad[] = {1};
    VEK_SetGroupTriangles(&m, 0, "g", bad, 1, -1);
    EXPECT_FALSE(VEK_SaveMs3dFile(&m, path.c_str()));
    const uint32_t ok[] = {0};
    VEK_SetGroupTriangles(&m, 0, "g", ok, 1, -1);
    EXPECT_TRUE(VEK_SaveMs3dFile(&m, path.c_str()));
    EXPECT_FALSE(VEK_SaveMs3dFile(&m, dir.file("no/such/folder.ms3d").c_str()));
}

TEST(ModelLifecycle, LodFilesAreFoundByNumberUntilTheFirstGap) {
    Options options;
    VEK_SetLodLoading(1);
    vektest::TempDir dir;
    const std::vector<uint8_t> bytes = SampleBytes();
    struct Case {
        std::vector<int> lods;
        int expected;
    };
    const Case cases[] = {{{}, 0}, {{0, 2}, 1}, {{1, 2}, 0}, {{0, 1}, 2}};
    for (const Case& c : cases) {
        vektest::TempDir d;
        vektest::WriteBytes(d.file("car.ms3d"), bytes);
        for (int n : c.lods) vektest::WriteBytes(d.file("car_lod" + std::to_string(n) + ".ms3d"), bytes);
        VEK_Ms3d_model m;
        EXPECT_EQ(VEK_LoadModel(&m, d.file("car.ms3d").c_str(), 1), c.expected ? 1 : 0);
        EXPECT_EQ(m.lodCount, c.expected);
        EXPECT_EQ(m.hasLods, c.expected ? 1 : 0);
        for (int i = 0; i < c.expected; i++) EXPECT_EQ(m.lods[i].vertexCount, 5u);
        EXPECT_EQ(m.busy.load(), 0);
    }
    // A missing model still looks for its LODs.
    vektest::TempDir d;
    vektest::WriteBytes(d.file("gone_lod0.ms3d"), bytes);
    VEK_Ms3d_model m;
    VEK_LoadModel(&m, d.file("gone.ms3d").c_str(), 1);
    EXPECT_EQ(m.vertexCount, 0u);
    EXPECT_EQ(m.lodCount, 1);
}

TEST(ModelLifecycle, ReleaseRespectsTheBusyByte) {
    Options options;
    VEK_Ms3d_model m;
    BuildSample(&m);
    m.geometryState = 1;
    m.busy.store(1);
    VEK_ReleaseModel(&m, 0);
    EXPECT_EQ(m.vertexCount, 5u);
    EXPECT_EQ(m.geometryState, 1);
    VEK_ReleaseModel(&m, 3);  // sleeps four times, then gives up
    EXPECT_EQ(m.vertexCount, 5u);
    m.busy.store(2);  // only exactly 1 is busy
    VEK_ReleaseModel(&m, 0);
    EXPECT_EQ(m.vertexCount, 0u);
    EXPECT_EQ(m.vertices, nullptr);
    EXPECT_EQ(m.joints, nullptr);
    EXPECT_EQ(m.geometryState, 0);
    VEK_ReleaseModel(&m, 0);  // releasing a released model is harmless
    EXPECT_EQ(m.groupCount, 0);
}

TEST(ModelLifecycle, LoadOnOneThreadWhileAnotherWaitsOnBusy) {
    Options options;
    vektest::TempDir dir;
    // A model big enough that the load takes a moment.
    VEK_Ms3d_model big;
    std::vector<float> corners;
    for (int i = 0; i < 20000; i++) {
        const float x = (float)i;
        const float tri[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
        corners.insert(corners.end(), tri, tri + 9);
    }
    modeltest::BuildTriangles(&big, corners);
    const std::string path = dir.file("big.ms3d");
    ASSERT_TRUE(VEK_SaveMs3dFile(&big, path.c_str()));

    VEK_Ms3d_model m;
    std::atomic<bool> started(false);
    std::thread loader([&] {
        m.busy.store(1);  // as the load entry does first
        started.store(true);
        VEK_LoadModel(&m, path.c_str(), 1);
    });
    while (!started.load()) std::this_thread::yield();
    // The waiting side: release only once the loader has let go.
    VEK_ReleaseModel(&m, 100000);
    loader.join();
    EXPECT_EQ(m.busy.load(), 0);
    EXPECT_EQ(m.vertexCount, 0u);  // released after the load completed
    EXPECT_EQ(m.vertices, nullptr);
}
