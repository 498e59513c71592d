// The engine model file: field-for-field round trips, its layout, and
// damaged files failing cleanly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

// The sample with everything the file stores set to something of its own.
void BuildRich(VEK_Ms3d_model* m) {
    modeltest::BuildSample(m);
    // Turning on the second UV set makes the writer add s2 and t2 to every triangle record, which
    // the Layout test measures as 24 extra bytes per triangle.
    m->extraUvSets = 1;
    m->ragdollDriven = 1;
    // Each triangle corner gets its own second-set coordinates, so a swapped or dropped value
    // shows up: triangle 1, corner 2 gets s2 = 0.1 * 3 = 0.3 and t2 = 0.6, and its normal's x
    // becomes 0.25 * 2 = 0.5.
    for (uint32_t t = 0; t < m->triangleCount; t++)
        for (int c = 0; c < 3; c++) {
            m->triangles[t].s2[c] = 0.1f * (t + c);
            m->triangles[t].t2[c] = 0.2f * (t + c);
            m->triangles[t].normals[c][0] = 0.25f * c;
        }
    VEK_ModelMaterial& mat = m->materials[0];
    // Names go into slots 3, 4 and 6 of the seven. The Layout test relies on slot 4's name being
    // written before slot 3's, and slot 3's before slot 6's.
    VEK_SetMaterialTextureName(m, 0, 3, "slot3.dds");
    VEK_SetMaterialTextureName(m, 0, 4, "slot4.dds");
    VEK_SetMaterialTextureName(m, 0, 6, "slot6.dds");
    mat.textFlags = VEK_MATERIAL_CULL | VEK_MATERIAL_NO_LIGHT;
    mat.blended = 1;
    mat.blendSrc = 1;
    mat.blendDst = 0x0301;
    mat.alphaRefValue = 0.3f;
    mat.envScale = 2.5f;
    mat.texturingTypes[2] = 7;
    mat.texturingCoords[1] = 1;
    mat.envMapMode = 2;
    m->groups[0].commentFlags = 3;
    m->fps = 30.0f;
    // ExpectSameModel does not compare currentFrame, so the round-trip test checks this 4.5 on its
    // own.
    m->currentFrame = 4.5f;
}

// Reads the whole decompressed content of a gzip file in 4096-byte chunks. A file that cannot be
// opened gives an empty vector. The loop stops when gzread returns 0 at the end or a negative
// value on error, keeping what was read before.
std::vector<uint8_t> Inflate(const std::string& path) {
    std::vector<uint8_t> out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof(buf))) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

// Null on either side is compared as a pointer, so a null string only matches another null. Two
// non-null strings must match by content.
void ExpectSameString(const char* a, const char* b) {
    if (!a || !b) {
        EXPECT_EQ(a, b);
        return;
    }
    EXPECT_STREQ(a, b);
}

// Float arrays are compared with memcmp, so they must agree bit for bit, not within a tolerance.
// The count checks use ASSERT, so a mismatch returns from this helper before the loops index past
// the shorter array.
void ExpectSameModel(const VEK_Ms3d_model& a, const VEK_Ms3d_model& b) {
    EXPECT_EQ(a.extraUvSets, b.extraUvSets);
    EXPECT_EQ(a.ragdollDriven, b.ragdollDriven);
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    for (uint32_t i = 0; i < a.vertexCount; i++) {
        const VEK_ModelVertex &x = a.vertices[i], &y = b.vertices[i];
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(0, std::memcmp(x.position, y.position, sizeof(x.position)));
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
        EXPECT_EQ(0, std::memcmp(x.vertexIndices, y.vertexIndices, sizeof(x.vertexIndices)));
        EXPECT_EQ(0, std::memcmp(x.normals, y.normals, sizeof(x.normals)));
        EXPECT_EQ(x.smoothingGroup, y.smoothingGroup);
        EXPECT_EQ(x.groupIndex, y.groupIndex);
        EXPECT_EQ(0, std::memcmp(x.s, y.s, sizeof(x.s)));
        EXPECT_EQ(0, std::memcmp(x.t, y.t, sizeof(x.t)));
        // The second set is compared only when the first model carries one, since without it the
        // stream holds no s2 or t2 to restore.
        if (a.extraUvSets) {
            EXPECT_EQ(0, std::memcmp(x.s2, y.s2, sizeof(x.s2)));
            EXPECT_EQ(0, std::memcmp(x.t2, y.t2, sizeof(x.t2)));
        }
    }
    ASSERT_EQ(a.groupCount, b.groupCount);
    for (int i = 0; i < a.groupCount; i++) {
        const VEK_ModelGroup &x = a.groups[i], &y = b.groups[i];
        ExpectSameString(x.name, y.name);
        ExpectSameString(x.comment, y.comment);
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(x.commentFlags, y.commentFlags);
        EXPECT_EQ(x.materialIndex, y.materialIndex);
        ASSERT_EQ(x.triangleCount, y.triangleCount);
        // Triangle indices are 4 bytes each, so a group of 2 triangles compares 8 bytes.
        EXPECT_EQ(0, std::memcmp(x.triangleIndices, y.triangleIndices, 4 * x.triangleCount));
    }
    ASSERT_EQ(a.materialCount, b.materialCount);
    for (int i = 0; i < a.materialCount; i++) {
        const VEK_ModelMaterial &x = a.materials[i], &y = b.materials[i];
        ExpectSameString(x.name, y.name);
        ExpectSameString(x.comment, y.comment);
        // Each of the four colours is 16 bytes, compared through a pair of pointers to the two
        // models' arrays.
        for (const auto& c : {std::make_pair(x.ambient, y.ambient), std::make_pair(x.diffuse, y.diffuse),
                              std::make_pair(x.specular, y.specular), std::make_pair(x.emissive, y.emissive)})
            EXPECT_EQ(0, std::memcmp(c.first, c.second, 16));
        EXPECT_EQ(x.shininess, y.shininess);
        EXPECT_EQ(x.transparency, y.transparency);
        EXPECT_EQ(x.envMapMode, y.envMapMode);
        EXPECT_EQ(x.blended, y.blended);
        EXPECT_EQ(x.textFlags, y.textFlags);
        EXPECT_EQ(0, std::memcmp(x.texturingTypes, y.texturingTypes, sizeof(x.texturingTypes)));
        EXPECT_EQ(0, std::memcmp(x.texturingCoords, y.texturingCoords, sizeof(x.texturingCoords)));
        EXPECT_EQ(x.blendSrc, y.blendSrc);
        EXPECT_EQ(x.blendDst, y.blendDst);
        EXPECT_EQ(x.alphaRefValue, y.alphaRefValue);
        EXPECT_EQ(x.envScale, y.envScale);
        for (int s = 0; s < 7; s++) ExpectSameString(x.textureNames[s], y.textureNames[s]);
    }
    EXPECT_EQ(a.fps, b.fps);
    EXPECT_EQ(a.totalFrames, b.totalFrames);
    EXPECT_EQ(a.hasAnimation, b.hasAnimation);
    ASSERT_EQ(a.jointCount, b.jointCount);
    for (int i = 0; i < a.jointCount; i++) {
        const VEK_ModelJoint &x = a.joints[i], &y = b.joints[i];
        ExpectSameString(x.name, y.name);
        ExpectSameString(x.parentName, y.parentName);
        ExpectSameString(x.comment, y.comment);
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(x.parentIndex, y.parentIndex);
        EXPECT_EQ(0, std::memcmp(x.color, y.color, sizeof(x.color)));
        EXPECT_EQ(0, std::memcmp(x.rotation, y.rotation, sizeof(x.rotation)));
        EXPECT_EQ(0, std::memcmp(x.position, y.position, sizeof(x.position)));
        // The loaded model must have a key track even for a joint without keys; the source's track
        // is dereferenced without a check.
        ASSERT_NE(y.keyTrack, nullptr);
        ASSERT_EQ(x.keyTrack->rotationKeyCount, y.keyTrack->rotationKeyCount);
        ASSERT_EQ(x.keyTrack->positionKeyCount, y.keyTrack->positionKeyCount);
        // Key records are compared as 16 bytes each and tangents as 24 bytes per position key. An
        // array is skipped when its count is 0.
        if (x.keyTrack->rotationKeyCount)
            EXPECT_EQ(0, std::memcmp(x.keyTrack->rotationKeys, y.keyTrack->rotationKeys,
                                     16 * x.keyTrack->rotationKeyCount));
        if (x.keyTrack->positionKeyCount) {
            EXPECT_EQ(0, std::memcmp(x.keyTrack->positionKeys, y.keyTrack->positionKeys,
                                     16 * x.keyTrack->positionKeyCount));
            EXPECT_EQ(0, std::memcmp(x.keyTrack->trackTangents, y.keyTrack->trackTangents,
                                     24 * x.keyTrack->positionKeyCount));
        }
        EXPECT_EQ(0, std::memcmp(x.absoluteRest, y.absoluteRest, sizeof(x.absoluteRest)));
    }
}

}  // namespace

TEST(EngineModelFile, RoundTripsFieldForField) {
    // Settings are reset first so that a global option left by another test, such as useVbo,
    // cannot change what the loader builds.
    VEK_ResetModelSettings();
    vektest::TempDir dir;
    VEK_Ms3d_model src;
    BuildRich(&src);
    const std::string path = dir.file("rich.g3d");
    ASSERT_TRUE(VEK_SaveModelBinary(&src, path.c_str()));

    VEK_Ms3d_model back;
    // The last argument 1 asks for a deferred load. The checks below see this as deferUpload 1,
    // with no vertex array or buffer names.
    ASSERT_TRUE(VEK_LoadModelBinary(&back, path.c_str(), 1));
    ExpectSameModel(src, back);
    EXPECT_STREQ(back.filePath, path.c_str());
    EXPECT_EQ(back.currentFrame, 4.5f);
    // Bounds are those recomputed from the vertices.
    VEK_ComputeModelBounds(&src);
    EXPECT_EQ(0, std::memcmp(back.boundMin, src.boundMin, 12));
    EXPECT_EQ(0, std::memcmp(back.boundMax, src.boundMax, 12));
    EXPECT_EQ(back.boundRadius, src.boundRadius);
    EXPECT_EQ(back.originRadius, src.originRadius);
    // Derived state: groups link their materials, the draw data is built, the
    // deferred model has CPU arrays only.
    for (int g = 0; g < back.groupCount; g++) {
        EXPECT_EQ(back.groups[g].material, &back.materials[back.groups[g].materialIndex]);
        EXPECT_EQ(back.groups[g].model, &back);
        // Each triangle contributes three corners, so a group of 2 triangles has cornerCount 6.
        EXPECT_EQ(back.groups[g].cornerCount, 3 * back.groups[g].triangleCount);
        EXPECT_EQ(back.groups[g].vao, 0u);
        EXPECT_EQ(back.groups[g].positionBuffer, 0u);
    }
    EXPECT_EQ(back.geometryState, 1);
    EXPECT_EQ(back.deferUpload, 1);
    EXPECT_EQ(back.ownsKeyTracks, 1);
    EXPECT_EQ(back.commentVersion, 1);
    EXPECT_EQ(back.vertexExtraVersion, 2);
    EXPECT_EQ(back.comment, nullptr);  // not stored
    // Slots 3 and 4 each come back in their own slot.
    EXPECT_STREQ(back.materials[0].textureNames[3], "slot3.dds");
    EXPECT_STREQ(back.materials[0].textureNames[4], "slot4.dds");

    // Written again: the same stream.
    std::string first, second;
    // Writing the source and the loaded copy must give the same stream, which shows the load
    // restores everything the writer puts out.
    VEK_WriteModelBinaryStream(&src, first);
    VEK_WriteModelBinaryStream(&back, second);
    EXPECT_EQ(first, second);
    // And the stream is what the gzip file holds.
    const std::vector<uint8_t> inflated = Inflate(path);
    // The file on disk must decompress to exactly that stream.
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), first);
}

TEST(EngineModelFile, Layout) {
    VEK_Ms3d_model m;
    BuildRich(&m);
    std::string with, without;
    VEK_WriteModelBinaryStream(&m, with);
    // Clearing the flag drops the second UV set from each triangle; the offsets below are for this
    // shorter stream.
    m.extraUvSets = 0;
    VEK_WriteModelBinaryStream(&m, without);
    // 100 bytes per triangle with a second set, 76 without.
    EXPECT_EQ(with.size() - without.size(), 24u * m.triangleCount);
    // The stream starts with the 9-byte tag, followed by the version as a 4-byte float at offset
    // 9.
    EXPECT_EQ(without.compare(0, 9, "VEK_Model"), 0);
    float version;
    std::memcpy(&version, without.data() + 9, 4);
    EXPECT_EQ(version, 1.0f);
    uint32_t vertices, triangles;
    // The vertex count sits at offset 61, followed by 25-byte vertex records from offset 65.
    std::memcpy(&vertices, without.data() + 61, 4);
    EXPECT_EQ(vertices, 5u);
    // Five vertices take 25 * 5 = 125 bytes, so the triangle count lies at 65 + 125 = 190.
    std::memcpy(&triangles, without.data() + 65 + 25 * 5, 4);
    EXPECT_EQ(triangles, 3u);
    uint16_t groups;
    // After the 4-byte triangle count come three 76-byte triangles, which puts the 2-byte group
    // count at 194 + 228 = 422.
    std::memcpy(&groups, without.data() + 65 + 25 * 5 + 4 + 76 * 3, 2);
    EXPECT_EQ(groups, 2);
    // Slot 4's name is written before slot 3's.
    EXPECT_LT(without.find("slot4.dds"), without.find("slot3.dds"));
    EXPECT_LT(without.find("slot3.dds"), without.find("slot6.dds"));
}

TEST(EngineModelFile, JointsWithoutKeys) {
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 3, 1, 1, 0, 2);
    for (int c = 0; c < 3; c++) m.triangles[0].vertexIndices[c] = c;
    const uint32_t tri = 0;
    // A material index of -1 leaves the group unlinked, which the load reports as a null material
    // pointer.
    VEK_SetGroupTriangles(&m, 0, "ground", &tri, 1, -1);
    VEK_SetJointNames(&m, 0, "a", "");
    // Joint b names a as its parent, which the load resolves to parentIndex 0.
    VEK_SetJointNames(&m, 1, "b", "a");
    VEK_FinishModel(&m);
    std::string bytes;
    VEK_WriteModelBinaryStream(&m, bytes);
    VEK_Ms3d_model back;
    // With a null path, the memory loader leaves filePath null.
    ASSERT_TRUE(VEK_LoadModelBinaryMemory(&back, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          nullptr, 1));
    EXPECT_EQ(back.hasAnimation, 0);
    ASSERT_EQ(back.jointCount, 2);
    for (int j = 0; j < 2; j++) {
        ASSERT_NE(back.joints[j].keyTrack, nullptr);
        // A joint without keys still comes back with non-null key arrays and counts of 0.
        EXPECT_NE(back.joints[j].keyTrack->rotationKeys, nullptr);
        EXPECT_NE(back.joints[j].keyTrack->positionKeys, nullptr);
        EXPECT_EQ(back.joints[j].keyTrack->rotationKeyCount, 0);
        EXPECT_EQ(back.joints[j].keyTrack->positionKeyCount, 0);
    }
    EXPECT_EQ(back.joints[1].parentIndex, 0);
    EXPECT_EQ(back.groups[0].material, nullptr);
    EXPECT_EQ(back.filePath, nullptr);
}

TEST(EngineModelFile, DamagedFilesFailCleanly) {
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    BuildRich(&m);
    std::string bytes;
    VEK_WriteModelBinaryStream(&m, bytes);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());

    // Missing file: false, the record untouched but for the defer flag.
    VEK_Ms3d_model kept;
    modeltest::BuildTriangles(&kept, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The last argument 0 is the defer flag. The failed load still writes it into the record but
    // leaves the triangle in place.
    EXPECT_FALSE(VEK_LoadModelBinary(&kept, dir.file("none.g3d").c_str(), 0));
    EXPECT_EQ(kept.triangleCount, 1u);
    EXPECT_EQ(kept.deferUpload, 0);
    VEK_ReleaseModel(&kept, 0);

    // Another tag: an initialised, empty model without a path.
    std::string wrong = bytes;
    // Changing the fourth byte breaks the "VEK_Model" tag and leaves the rest of the stream
    // intact.
    wrong[3] = 'X';
    ASSERT_TRUE(vektest::WriteBytes(dir.file("wrong.g3d"), wrong));
    VEK_Ms3d_model w;
    EXPECT_FALSE(VEK_LoadModelBinary(&w, dir.file("wrong.g3d").c_str(), 1));
    EXPECT_EQ(w.filePath, nullptr);
    EXPECT_EQ(w.vertexCount, 0u);
    EXPECT_EQ(w.vertices, nullptr);

    // Every cut short of the end fails and leaves an empty record (the
    // sanitizer checks that what was built is released).
    VEK_Ms3d_model cut;
    // Every prefix length from 0 up to one byte short of the end must fail, and n is reported on
    // failure. The same record is reused for every length, so each failure must leave its arrays
    // and path null.
    for (size_t n = 0; n < bytes.size(); n++) {
        ASSERT_FALSE(VEK_LoadModelBinaryMemory(&cut, data, n, "cut.g3d", 1)) << n;
        ASSERT_EQ(cut.vertices, nullptr);
        ASSERT_EQ(cut.joints, nullptr);
        ASSERT_EQ(cut.groups, nullptr);
        ASSERT_EQ(cut.filePath, nullptr);
    }
    // Counts beyond the data and indices beyond their arrays.
    struct Patch {
        const char* what;
        size_t offset;
        uint32_t value;
        int size;
    };
    // BuildRich keeps the second UV set, so triangle records here are 100 bytes. The triangle
    // count is at 190, the first triangle at 194 and the group count at 194 + 300 = 494.
    const size_t triangles = 65 + 25 * 5, firstTriangle = triangles + 4, groups = firstTriangle + 100 * 3;
    // Each patch copies the first size bytes of value over the stream at offset. Vertex index 5
    // and group triangle index 3 are each one past the last valid index of the five-vertex,
    // three-triangle sample. A count of 0x40000000 triangles at 100 bytes each is far more than
    // the stream holds.
    const Patch patches[] = {
        {"vertex count", 61, 0xFFFFFFFFu, 4},
        {"triangle count", triangles, 0x40000000u, 4},
        {"triangle vertex index", firstTriangle + 2 + 4, 5, 4},
        {"group count", groups, 0xFFFF, 2},
        {"group name length", groups + 2, 0xFFFFFFF0u, 4},
        {"group triangle count", groups + 2 + 4 + 5 + 1 + 3 + 4 + 4, 0x7FFFFFFFu, 4},
        {"group triangle index", groups + 2 + 4 + 5 + 1 + 3 + 4 + 4 + 4, 3, 4},
    };
    for (const Patch& p : patches) {
        // Any failure inside this iteration carries the patch's name.
        SCOPED_TRACE(p.what);
        std::string bad = bytes;
        std::memcpy(&bad[p.offset], &p.value, p.size);
        VEK_Ms3d_model b;
        EXPECT_FALSE(VEK_LoadModelBinaryMemory(&b, reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), nullptr, 1));
        EXPECT_EQ(b.vertices, nullptr);
    }

    // A gzip file cut in half, read through the file reader.
    ASSERT_TRUE(VEK_SaveModelBinary(&m, dir.file("whole.g3d").c_str()));
    const std::vector<uint8_t> gz = vektest::ReadBytes(dir.file("whole.g3d"));
    ASSERT_TRUE(vektest::WriteBytes(dir.file("half.g3d"), std::vector<uint8_t>(gz.begin(), gz.begin() + gz.size() / 2)));
    VEK_Ms3d_model h;
    EXPECT_FALSE(VEK_LoadModelBinary(&h, dir.file("half.g3d").c_str(), 1));
    EXPECT_EQ(h.vertices, nullptr);
    EXPECT_EQ(h.jointCount, 0);
}

TEST(EngineModelFile, UnknownVersionAndTrailingBytesAreAccepted) {
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    std::string bytes;
    VEK_WriteModelBinaryStream(&m, bytes);
    const float version = 2.0f;
    // Offset 9 holds the version float. The load must still succeed with 2.0 there and with four
    // extra bytes appended after the end.
    std::memcpy(&bytes[9], &version, 4);
    bytes += "tail";
    VEK_Ms3d_model back;
    ASSERT_TRUE(VEK_LoadModelBinaryMemory(&back, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          nullptr, 1));
    EXPECT_EQ(back.triangleCount, 3u);
}

TEST(EngineModelFile, GpuPathUploadsUnlessDeferred) {
    VEK_ResetModelSettings();
    modeltest::GlContext gl;
    // The test stops here if no GL context could be made.
    ASSERT_TRUE(gl.ok());
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    ASSERT_TRUE(VEK_SaveModelBinary(&m, dir.file("s.g3d").c_str()));
    // useVbo is a global option. With it on, a load that is not deferred uploads the groups'
    // geometry at once.
    VEK_MODEL_OPTIONS.useVbo = 1;
    {
        VEK_Ms3d_model now;
        ASSERT_TRUE(VEK_LoadModelBinary(&now, dir.file("s.g3d").c_str(), 0));
        EXPECT_EQ(now.useVbo, 1);
        // Without deferral, the load ends at geometryState 2 with a buffer name in the first
        // group. With deferral it stays at 1, with no buffer or vertex array.
        EXPECT_EQ(now.geometryState, 2);
        EXPECT_NE(now.groups[0].positionBuffer, 0u);
        VEK_Ms3d_model later;
        ASSERT_TRUE(VEK_LoadModelBinary(&later, dir.file("s.g3d").c_str(), 1));
        EXPECT_EQ(later.geometryState, 1);
        EXPECT_EQ(later.groups[0].positionBuffer, 0u);
        EXPECT_EQ(later.groups[0].vao, 0u);
    }
    // Settings are reset again so that useVbo does not stay on for later tests.
    VEK_ResetModelSettings();
}
