// Cloning (what is copied, what is shared, borrowed tracks), the member copy
// of the vehicle pools, dents and the copy that undoes them, and the material
// comment search.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_model.h"
#include "vek_model_internal.h"
#include "vek_texture_cache.h"

namespace {

// Frees the model's current path with delete[] and stores a fresh copy, so the old value must be
// null or allocated with new[]. Each clone test sets a path first, and the first test checks that
// the clone gets its own copy of it.
void SetLoadedPath(VEK_Ms3d_model* m, const char* path) {
    delete[] m->filePath;
    m->filePath = vekmodel::CopyString(path);
}

// Does nothing; only its address matters, and the clone is expected to hold this same hook
// pointer.
void MarkHook(VEK_ModelGroup*) {}

}  // namespace

TEST(Clone, CopiesOwnDataAndSharesTexturesHooksAndAttachments) {
    VEK_ResetModelSettings();
    VEK_Ms3d_model src;
    modeltest::BuildSample(&src);
    VEK_PrepareModelDraw(&src);
    SetLoadedPath(&src, "models/sample.ms3d");
    // No GL texture or cache exists in this test, so id 77 with ownsTexture set shows how the
    // clone handles an owned texture it cannot reference-count.
    src.materials[0].textures[0] = 77;
    src.materials[0].ownsTexture[0] = 1;
    src.materials[0].preDrawHook = MarkHook;
    src.materials[1].blendSrc = 1;
    src.materials[1].textFlags = VEK_MATERIAL_MASK;
    src.extraUvSets = 1;
    src.triangles[2].s2[1] = 0.75f;
    // Count and capacity are both 2, and the matrix array is built with new[]; only matrix 1 gets
    // a translation, 5 at element 12, so the copy can be told apart from identity.
    src.instanceCount = src.instanceCapacity = 2;
    src.instanceMatrices = new VEK_Matrix[2];
    src.instanceMatrices[0] = VEK_SetMatrixIdentity();
    src.instanceMatrices[1] = VEK_SetMatrixIdentity();
    src.instanceMatrices[1][12] = 5.0f;
    // The clone keeps this same pointer rather than a copy of the model, so the attached model is
    // shared, not duplicated.
    VEK_Ms3d_model attached;
    src.attachmentCount = 1;
    src.attachmentJoints = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
    src.attachmentModels = static_cast<VEK_Ms3d_model**>(std::calloc(1, sizeof(VEK_Ms3d_model*)));
    // One attachment, hung on joint 2 of the sample's three joints.
    src.attachmentJoints[0] = 2;
    src.attachmentModels[0] = &attached;
    // A pose and frame of its own that the clone shows until it animates.
    src.transitionsEnabled = 1;
    // With transitions enabled, frame 7 sets a pose on the source; the clone must report frame 7
    // without animating itself.
    VEK_SetAnimationFrame(&src, 7.0f);

    VEK_Ms3d_model dst;
    // The clone returns true on success, and every check below assumes it.
    ASSERT_TRUE(VEK_CloneModel(&dst, &src));
    EXPECT_STREQ(dst.filePath, "models/sample.ms3d");
    EXPECT_NE(dst.filePath, src.filePath);
    ASSERT_EQ(dst.vertexCount, src.vertexCount);
    EXPECT_NE(dst.vertices, src.vertices);
    // A byte comparison, so every vertex field must match, while the pointer check above proves
    // the array is a separate allocation.
    EXPECT_EQ(0, std::memcmp(dst.vertices, src.vertices, sizeof(VEK_ModelVertex) * src.vertexCount));
    ASSERT_EQ(dst.triangleCount, src.triangleCount);
    EXPECT_EQ(0, std::memcmp(dst.triangles, src.triangles, sizeof(VEK_ModelTriangle) * src.triangleCount));
    EXPECT_EQ(dst.boundRadius, src.boundRadius);
    EXPECT_EQ(dst.extraUvSets, 1);

    ASSERT_EQ(dst.groupCount, 2);
    // For both groups, the back pointer and material pointer must point into dst, not src, and the
    // names must be separate strings. The source was prepared for drawing, so the clone's corner
    // arrays are rebuilt at new addresses with the same corner count.
    for (int g = 0; g < 2; g++) {
        EXPECT_EQ(dst.groups[g].model, &dst);
        EXPECT_STREQ(dst.groups[g].name, src.groups[g].name);
        EXPECT_NE(dst.groups[g].name, src.groups[g].name);
        EXPECT_STREQ(dst.groups[g].comment, src.groups[g].comment);
        EXPECT_EQ(dst.groups[g].commentFlags, src.groups[g].commentFlags);
        EXPECT_EQ(dst.groups[g].material, &dst.materials[g]);
        EXPECT_EQ(dst.groups[g].cornerCount, src.groups[g].cornerCount);  // draw data rebuilt
        EXPECT_NE(dst.groups[g].positions, src.groups[g].positions);
    }
    ASSERT_EQ(dst.materialCount, 2);
    EXPECT_STREQ(dst.materials[0].textureNames[0], "metal.dds");
    EXPECT_NE(dst.materials[0].textureNames[0], src.materials[0].textureNames[0]);
    EXPECT_EQ(dst.materials[0].textures[0], 77u);
    // No cache to count a second owner: the clone uses the texture but never deletes it.
    EXPECT_EQ(dst.materials[0].ownsTexture[0], 0);
    EXPECT_EQ(dst.materials[0].preDrawHook, MarkHook);
    EXPECT_EQ(dst.materials[1].blendSrc, 1);
    EXPECT_EQ(dst.materials[1].textFlags, (uint32_t)VEK_MATERIAL_MASK);
    EXPECT_EQ(dst.materials[1].transparency, 0.5f);
    EXPECT_STREQ(dst.materials[1].comment, src.materials[1].comment);

    EXPECT_EQ(dst.currentFrame, 7.0f);
    ASSERT_EQ(dst.jointCount, 3);
    // Rest and animated joint matrices compare equal. The source owns its key tracks, so each
    // clone joint gets a separate track.
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(dst.joints[j].parentIndex, src.joints[j].parentIndex);
        EXPECT_EQ(0, std::memcmp(dst.joints[j].absoluteRest, src.joints[j].absoluteRest, sizeof(float) * 12));
        EXPECT_EQ(0, std::memcmp(dst.joints[j].absoluteAnimated, src.joints[j].absoluteAnimated, sizeof(float) * 12));
        EXPECT_NE(dst.joints[j].keyTrack, src.joints[j].keyTrack);
    }
    EXPECT_EQ(dst.ownsKeyTracks, 1);
    const VEK_JointKeyTrack* a = src.joints[1].keyTrack;
    const VEK_JointKeyTrack* b = dst.joints[1].keyTrack;
    ASSERT_EQ(a->positionKeyCount, b->positionKeyCount);
    // Six tangent floats per position key are compared, so the copied track keeps the tangents
    // already built for the source.
    EXPECT_EQ(0, std::memcmp(a->trackTangents, b->trackTangents, sizeof(float) * 6 * a->positionKeyCount));

    ASSERT_NE(dst.instanceMatrices, nullptr);
    EXPECT_NE(dst.instanceMatrices, src.instanceMatrices);
    EXPECT_EQ(dst.instanceMatrices[1][12], 5.0f);
    ASSERT_EQ(dst.attachmentCount, 1);
    EXPECT_EQ(dst.attachmentJoints[0], 2);
    EXPECT_EQ(dst.attachmentModels[0], &attached);
    EXPECT_EQ(dst.geometryState, 1);

    // The clone changes alone: a moved key, a dent, a new frame.
    dst.joints[1].keyTrack->positionKeys[1].value[1] = 9.0f;
    VEK_DeformModel(&dst, VEK_Vec4(0, 0, 0, 1), VEK_Vec4(0, 0, 1, 0), 0.0f, 1.0f, 0.5f);
    VEK_SetAnimationFrame(&dst, 10.0f);
    EXPECT_EQ(src.joints[1].keyTrack->positionKeys[1].value[1], 2.0f);
    EXPECT_EQ(src.vertices[0].position[2], 0.0f);
    EXPECT_EQ(dst.vertices[0].position[2], 0.5f);
    EXPECT_EQ(src.currentFrame, 7.0f);
    // Animating the clone to frame 10 leaves its rest matrices equal to the source's.
    EXPECT_EQ(0, std::memcmp(dst.joints[0].absoluteRest, src.joints[0].absoluteRest, sizeof(float) * 12));

}

TEST(Clone, EveryOwnedTextureGetsAReferenceThatItsReleaseGivesBack) {
    modeltest::GlContext gl;
    ASSERT_TRUE(gl.ok());
    ASSERT_TRUE(VEK_CreateTextureCache());
    // Textures are looked up in the cache by file name from here on.
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
    // The cache only takes names of files that exist.
    vektest::TempDir dir;
    const std::string cached = dir.file("metal.dds"), uncached = dir.file("metal_alpha.dds");
    ASSERT_TRUE(vektest::WriteBytes(cached, std::string("stand-in")));
    VEK_Image* img = VEK_CreateImage(4, 4, 4);
    // The image exists only to create the cache entry named after the existing file. The returned
    // id is checked against glIsTexture at the end.
    const uint32_t tex = VEK_CreateCachedTextureFromImage(VEK_TEXTURE_OPTIONS.cache, cached.c_str(), img, false, false);
    VEK_FreeImage(img);
    ASSERT_NE(tex, 0u);
    GLuint loose = 0;  // the caller's own texture, lent to a material
    glGenTextures(1, &loose);
    glBindTexture(GL_TEXTURE_2D, loose);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Returns the reference count of the cache entry whose name matches, or -1 when no entry has
    // that name.
    auto references = [](const std::string& name) {
        for (VEK_TextureCacheEntry* e = VEK_TEXTURE_OPTIONS.cache->begin; e != VEK_TEXTURE_OPTIONS.cache->end; ++e)
            if (e->name && name == e->name) return e->references;
        return -1;
    };
    {
        VEK_Ms3d_model src;
        modeltest::BuildSample(&src);  // slot 0 "metal.dds" (cached), slot 1 "metal_alpha.dds" (not)
        // Puts the model's path in the temporary directory beside metal.dds.
        SetLoadedPath(&src, dir.file("sample.ms3d").c_str());
        src.materials[0].textures[0] = tex;
        src.materials[0].ownsTexture[0] = 1;
        // Lends the caller's texture to material 1. The checks below show the material does not
        // own it, and no cache entry is made for it.
        VEK_SetMaterialTexture(&src, &src.materials[1], loose);
        // Allocated on the heap so each clone can be deleted in turn and the count checked after
        // each release.
        auto* a = new VEK_Ms3d_model();
        auto* b = new VEK_Ms3d_model();
        ASSERT_TRUE(VEK_CloneModel(a, &src));
        ASSERT_TRUE(VEK_CloneModel(b, a));
        // One reference is handed over with the source's ownsTexture flag, and each clone adds
        // one: 1 + 2 = 3. A clone of a clone counts the same as a clone of the source.
        EXPECT_EQ(references(cached), 3);
        EXPECT_EQ(references(uncached), -1);
        EXPECT_EQ(VEK_TEXTURE_OPTIONS.cache->size(), 1u);  // nothing for the lent texture
        EXPECT_EQ(b->materials[0].textures[0], tex);
        EXPECT_EQ(b->materials[0].ownsTexture[0], 1);
        EXPECT_EQ(b->materials[1].textures[0], loose);
        EXPECT_EQ(b->materials[1].ownsTexture[0], 0);
        delete b;
        EXPECT_EQ(references(cached), 2);
        delete a;
        EXPECT_EQ(references(cached), 1);
        // The texture stays alive while the source still holds the last reference, and the lent
        // texture is never touched.
        EXPECT_TRUE(glIsTexture(tex));
        EXPECT_TRUE(glIsTexture(loose));
    }
    // The source's release takes the last reference and the texture with it.
    EXPECT_EQ(references(cached), -1);
    EXPECT_FALSE(glIsTexture(tex));
    EXPECT_TRUE(glIsTexture(loose));
    // No model owns the lent texture, so the test deletes it itself.
    glDeleteTextures(1, &loose);
    VEK_DestroyTextureCache();
}

TEST(Clone, InstanceMatricesFillTheCapacityItKeeps) {
    // A lowered count: the clone still holds every matrix up to the capacity,
    // so it can set them and raise the count again as the source can.
    VEK_Ms3d_model src;
    modeltest::BuildSample(&src);
    SetLoadedPath(&src, "sample.ms3d");
    // Reserves room for eight matrices.
    VEK_AllocInstanceMatrices(&src, 8);
    VEK_Matrix t = VEK_SetMatrixIdentity();
    for (uint32_t i = 0; i < 8; i++) {
        // Column 3, entry 0 is the translation x, which is element 12 of the matrix. Matrix i gets
        // x = i, so each slot can be identified after copying.
        VEK_MatrixColumn(&t, 3)[0] = (float)i;
        VEK_SetInstanceMatrix(&src, i, VEK_MatrixColumn(&t, 0));
    }
    // Drops the count to 3 while the capacity stays 8, so matrices 3 to 7 lie beyond the count.
    VEK_SetInstanceCount(&src, 3);
    VEK_Ms3d_model dst;
    ASSERT_TRUE(VEK_CloneModel(&dst, &src));
    EXPECT_EQ(VEK_GetInstanceCount(&dst), 3u);
    ASSERT_EQ(VEK_GetInstanceCapacity(&dst), 8u);
    EXPECT_NE(dst.instanceMatrices, src.instanceMatrices);
    // Matrix 7 is beyond the count, yet it was still copied with its value.
    EXPECT_EQ(VEK_MatrixColumn(&dst.instanceMatrices[7], 3)[0], 7.0f);
    VEK_MatrixColumn(&t, 3)[0] = 70.0f;
    VEK_SetInstanceMatrix(&dst, 6, VEK_MatrixColumn(&t, 0));  // within the capacity: inside the array
    EXPECT_EQ(VEK_GetInstanceMatrix(&dst, 6)[12], 70.0f);
    EXPECT_EQ(VEK_GetInstanceMatrix(&src, 6)[12], 6.0f);
    // Raising the count again works because 7 is within the copied capacity of 8.
    VEK_SetInstanceCount(&dst, 7);
    EXPECT_EQ(VEK_GetInstanceCount(&dst), 7u);

    // Without matrices the clone has none to count.
    VEK_Ms3d_model bare, bareClone;
    modeltest::BuildSample(&bare);
    SetLoadedPath(&bare, "sample.ms3d");
    ASSERT_TRUE(VEK_CloneModel(&bareClone, &bare));
    EXPECT_EQ(bareClone.instanceMatrices, nullptr);
    EXPECT_EQ(VEK_GetInstanceCapacity(&bareClone), 0u);
}

TEST(Clone, BorrowedTracksStayBorrowed) {
    // A clone of a model that plays another model's tracks shares them and
    // never builds into them or frees them (the sanitizer sees a double free).
    VEK_Ms3d_model owner, player;
    modeltest::BuildSample(&owner);
    modeltest::BuildSample(&player);
    // After this call the player reads the owner's tracks without owning them.
    ASSERT_TRUE(VEK_CopyAnimationFrom(&player, &owner, 1, -1, -1, -1));
    ASSERT_EQ(player.ownsKeyTracks, 0);
    // Kept so the test can show that cloning the player does not rebuild the owner's tangents.
    const float* tangents = owner.joints[1].keyTrack->trackTangents;
    {
        VEK_Ms3d_model clone;
        ASSERT_TRUE(VEK_CloneModel(&clone, &player));
        EXPECT_EQ(clone.ownsKeyTracks, 0);
        for (int j = 0; j < 3; j++) EXPECT_EQ(clone.joints[j].keyTrack, owner.joints[j].keyTrack);
        EXPECT_EQ(owner.joints[1].keyTrack->trackTangents, tangents);
        // Animating the clone reads the shared tracks but must not write tangents into them.
        VEK_SetAnimationFrame(&clone, 5.0f);
    }
    // Releasing the borrower must leave the owner's key counts and animation working.
    VEK_ReleaseModel(&player, 0);
    // The owner's tracks are still whole.
    EXPECT_EQ(owner.joints[1].keyTrack->positionKeyCount, 2);
    VEK_SetAnimationFrame(&owner, 10.0f);
    EXPECT_NEAR(owner.joints[1].absoluteAnimated[1][3], 2.0f * std::cos(0.5f), 1e-5f);
}

TEST(Clone, LodAndChildRecordsAreClonedAndOutliveTheSource) {
    VEK_Ms3d_model dst;
    {
        VEK_Ms3d_model src;
        modeltest::BuildSample(&src);
        SetLoadedPath(&src, "sample.ms3d");
        // Two LOD models and one child, each built from raw triangles. 18 floats give two
        // triangles and 9 floats give one.
        src.lods = vekmodel::AllocateModelArray(2);
        src.lodCount = 2;
        src.hasLods = 1;
        modeltest::BuildTriangles(&src.lods[0], {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 1, 2, 0});
        modeltest::BuildTriangles(&src.lods[1], {0, 0, 0, 1, 0, 0, 0, 1, 0});
        src.children = vekmodel::AllocateModelArray(1);
        src.childCount = 1;
        modeltest::BuildTriangles(&src.children[0], {0, 0, 0, 3, 0, 0, 0, 3, 0});
        ASSERT_TRUE(VEK_CloneModel(&dst, &src));
        ASSERT_EQ(dst.lodCount, 2);
        EXPECT_NE(dst.lods, src.lods);
        // Each copied LOD's group must point back to the clone's own LOD entry, not the source's.
        EXPECT_EQ(dst.lods[1].groups[0].model, &dst.lods[1]);
    }
    // The source is gone by now, so these reads prove the LOD and child data were deep-copied. Six
    // corners means two triangles of three corners each.
    EXPECT_EQ(dst.hasLods, 1);
    EXPECT_EQ(dst.lods[0].triangleCount, 2u);
    EXPECT_EQ(dst.lods[1].triangleCount, 1u);
    EXPECT_EQ(dst.lods[0].groups[0].cornerCount, 6u);
    ASSERT_EQ(dst.childCount, 1);
    EXPECT_EQ(dst.children[0].vertices[1].position[0], 3.0f);
}

TEST(MemberCopy, MovesOwnershipToTheCopy) {
    VEK_Ms3d_model* slot = new VEK_Ms3d_model();
    modeltest::BuildSample(slot);
    VEK_ModelVertex* vertices = slot->vertices;
    VEK_Ms3d_model moved;
    // The assignment takes over the same vertex array rather than copying it, yet it rebinds each
    // group's model and material pointers to moved.
    moved = *slot;
    // Resetting the slot clears its pointers, so deleting it cannot free the arrays that moved now
    // holds.
    VEK_InitModel(slot);  // the old slot gives everything up
    delete slot;          // and its release frees nothing
    EXPECT_EQ(moved.vertices, vertices);
    for (int g = 0; g < moved.groupCount; g++) EXPECT_EQ(moved.groups[g].model, &moved);
    EXPECT_EQ(moved.groups[0].material, &moved.materials[0]);
    VEK_SetAnimationFrame(&moved, 4.0f);
    // moved's destructor frees each array once.
}

// ---- Dents ------------------------------------------------------------------------

TEST(Dent, MovesVerticesInsideTheRadiusByTheLinearFalloff) {
    // Three vertices 0.5 from the centre move by (1 - 0.5) x 1 along -z; the
    // fourth, exactly 1 away, stays.
    VEK_Ms3d_model m;
    // Vertices are not shared here: each triangle has three of its own. Vertices 4 and 5 repeat
    // positions of 0 and 1, and vertex 3 lies exactly on the radius.
    modeltest::BuildTriangles(&m, {0.5f, 0, 0, 0, 0.5f, 0, -0.5f, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0});
    // Arguments after the direction are depth, strength and radius. A vertex moves only when its
    // distance is strictly below the radius.
    VEK_DeformModel(&m, VEK_Vec4(0, 0, 0, 1), VEK_Vec4(0, 0, -1, 0), 0.0f, 1.0f, 1.0f);
    for (int v : {0, 1, 2, 4, 5}) EXPECT_FLOAT_EQ(m.vertices[v].position[2], -0.5f) << v;
    EXPECT_FLOAT_EQ(m.vertices[3].position[2], 0.0f);
    EXPECT_FLOAT_EQ(m.vertices[3].position[0], 1.0f);
    // The draw arrays follow (corner 0 is written last).
    EXPECT_FLOAT_EQ(m.groups[0].positions[2 * 3 + 2], -0.5f);

    // Depth and strength: (radius + depth - d) x strength, direction unnormalised.
    VEK_Ms3d_model n;
    // Vertex 0 is 0.5 from the centre and the others are 3 away, outside radius 1. The direction
    // has length 2 and is used as given, so the move is 0.75 × 0.5 × 2 = 0.75.
    modeltest::BuildTriangles(&n, {0.5f, 0, 0, 3, 0, 0, 0, 3, 0});
    VEK_DeformModel(&n, VEK_Vec4(0, 0, 0, 1), VEK_Vec4(0, 2, 0, 0), 0.25f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(n.vertices[0].position[1], (1.0f + 0.25f - 0.5f) * 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(n.vertices[1].position[1], 0.0f);
}

TEST(Dent, ASharedVertexMovesOncePerCornerFromItsNewPlace) {
    VEK_Ms3d_model m;
    // Each corner is processed in turn and measures its distance from the vertex's current,
    // already moved position.
    modeltest::BuildSample(&m);  // vertex 0 (origin) in triangles 0 and 1; vertex 2 (1,1,0) in all three
    VEK_DeformModel(&m, VEK_Vec4(0, 0, 0, 1), VEK_Vec4(1, 0, 0, 0), 0.0f, 1.0f, 1.0f);
    // First corner: d = 0, moved to x = 1; second corner: d = 1, not < 1: stays.
    EXPECT_FLOAT_EQ(m.vertices[0].position[0], 1.0f);

    VEK_Ms3d_model k;
    modeltest::BuildSample(&k);
    VEK_DeformModel(&k, VEK_Vec4(0, 0, 0, 1), VEK_Vec4(0.25f, 0, 0, 0), 0.0f, 1.0f, 1.0f);
    // 0 -> 0.25 (d 0), then d 0.25 -> 0.25 + 0.75 x 0.25.
    EXPECT_FLOAT_EQ(k.vertices[0].position[0], 0.25f + 0.75f * 0.25f);
}

TEST(Dent, CopyingPositionsFromTheUndamagedModelUndoesIt) {
    VEK_Ms3d_model pristine, car;
    modeltest::BuildSample(&pristine);
    VEK_PrepareModelDraw(&pristine);
    // The clone gives the damaged model the same layout as the pristine one, which the undo relies
    // on.
    ASSERT_TRUE(VEK_CloneModel(&car, &pristine));
    VEK_DeformModel(&car, VEK_Vec4(0.5f, 0.5f, 0, 1), VEK_Vec4(0, 0, -1, 0), 0.1f, 2.0f, 3.0f);
    ASSERT_NE(0, std::memcmp(car.vertices, pristine.vertices, sizeof(VEK_ModelVertex) * 5));

    // 36 floats give twelve vertices in four triangles, one more than the sample. A source whose
    // counts do not match, or a null source, leaves the car unchanged.
    VEK_Ms3d_model other;  // one triangle more: nothing happens
    modeltest::BuildTriangles(&other, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                       0, 0, 0, 1, 0, 0, 0, 1, 0});
    const float before = car.vertices[4].position[2];
    VEK_CopyVertexPositions(&car, &other);
    VEK_CopyVertexPositions(&car, nullptr);
    EXPECT_EQ(car.vertices[4].position[2], before);

    // A matching source restores both the vertex array and the group's draw positions.
    VEK_CopyVertexPositions(&car, &pristine);
    EXPECT_EQ(0, std::memcmp(car.vertices, pristine.vertices, sizeof(VEK_ModelVertex) * 5));
    EXPECT_EQ(0, std::memcmp(car.groups[0].positions, pristine.groups[0].positions,
                             sizeof(float) * 3 * pristine.groups[0].cornerCount));
}

TEST(MaterialComment, KeyValueSearch) {
    struct Case {
        const char* comment;
        const char* key;
        const char* value;
        bool found;
    };
    // Key and value match without regard to case, and the value must be the token right after the
    // key. A key with no following token, a different value, or a value placed before the key does
    // not match.
    const Case cases[] = {
        {"#type metal #mass 5", "#TYPE", "Metal", true},
        {"#type metal #mass 5", "#mass", "5", true},
        {"#type metal #mass 5", "#mass", "6", false},
        {"#type", "#type", "metal", false},  // the key is the last token
        {"#type glass", "#type", "metal", false},
        {"metal #type", "#type", "metal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        VEK_Ms3d_model m;
        modeltest::BuildSample(&m);
        // Material 0 has no comment, so a match can only come from material 1.
        VEK_SetMaterialComment(&m, 0, nullptr);
        VEK_SetMaterialComment(&m, 1, c.comment);
        EXPECT_EQ(VEK_HasMaterialCommentValue(&m, c.key, c.value), c.found);
    }
    VEK_Ms3d_model none;
    modeltest::BuildTriangles(&none, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // A group with material index -1 has no material, so there is no comment to search.
    none.groups[0].materialIndex = -1;
    EXPECT_FALSE(VEK_HasMaterialCommentValue(&none, "#type", "metal"));
}

TEST(VectorOps, DistanceProductsAndVec4) {
    // The w components differ (5 and 1) but the result is the 3-4-5 distance, so w is ignored.
    EXPECT_FLOAT_EQ(VEK_PointDistance(VEK_Vec4(0, 0, 0, 5), VEK_Vec4(3, 4, 0, 1)), 5.0f);
    // 1 × 4 + 2 × (-5) + 3 × 6 = 4 - 10 + 18 = 12.
    EXPECT_DOUBLE_EQ(VEK_DotProduct(1, 2, 3, 4, -5, 6), 12.0);
    float c[3];
    // The cross product writes into c and returns that same pointer. X cross Y gives Z.
    EXPECT_EQ(VEK_CrossProduct(c, 1, 0, 0, 0, 1, 0), c);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 1.0f);
    VEK_Vec4 v(1, 2, 3, 1);
    // Scaling by 2 leaves w at 1, and adding a vector whose w is 9 also keeps w at 1, so both
    // operators work on x, y and z only.
    const VEK_Vec4 d = v * 2.0f;
    EXPECT_EQ(d.x, 2.0f);
    EXPECT_EQ(d.y, 4.0f);
    EXPECT_EQ(d.z, 6.0f);
    EXPECT_EQ(d.w, 1.0f);
    v += VEK_Vec4(1, 1, 1, 9);
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.w, 1.0f);
    // set writes all four components, and operator[] indexes x, y, z, w in order.
    v.set(5, 6, 7, 8);
    v[1] = 0.5f;
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v.y, 0.5f);
    EXPECT_EQ(v[3], 8.0f);
}
