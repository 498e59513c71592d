// Material textures through the texture cache: the direct load, the staged
// decode and upload, ownership, and what a release gives back.
#include <zlib.h>

#include <cstring>
#include <string>

#include "draw_fixture.h"
#include "image_writers.h"
#include "test_util.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

using namespace drawtest;

namespace {

class TextureTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ASSERT_TRUE(VEK_CreateTextureCache());
        WriteSolid("a.png", {200, 0, 0, 255});
        WriteSolid("mask.png", {77, 77, 77, 255});
        WriteSolid("b.png", {0, 200, 0, 255});
        WriteSolid("c.png", {0, 0, 200, 255});
        BuildStrips(&model, 2);
        model.filePath = vekmodelPath(dir.file("m.ms3d"));
        VEK_SetMaterialTextureName(&model, 0, 0, "a.png");
        VEK_SetMaterialTextureName(&model, 0, 1, "mask.png");
        model.materials[0].textFlags = VEK_MATERIAL_MASK;
        VEK_SetMaterialTextureName(&model, 1, 0, "b.png");
        VEK_SetMaterialTextureName(&model, 1, 4, "c.png");
    }
    void TearDown() override {
        VEK_FreeModel(&model);
        VEK_DestroyTextureCache();
        DrawTest::TearDown();
    }
    static char* vekmodelPath(const std::string& p) {
        char* s = new char[p.size() + 1];
        std::memcpy(s, p.c_str(), p.size() + 1);
        return s;
    }
    void WriteSolid(const char* name, Rgba c) {
        std::vector<uint8_t> px;
        for (int i = 0; i < 16; i++) px.insert(px.end(), c.begin(), c.end());
        ASSERT_TRUE(contentgen::WritePng(dir.file(name), px.data(), 4, 4));
    }
    // References the cache holds for a file of the model's folder; -1 when it has no entry.
    int References(const char* name) const {
        const std::string path = dir.file(name);
        VEK_TextureCache* cache = VEK_TEXTURE_OPTIONS.cache;
        for (VEK_TextureCacheEntry* e = cache->begin; e != cache->end; ++e)
            if (e->name && path == e->name) return e->references;
        return -1;
    }
    static Rgba Texel(GLuint texture) {
        Rgba out = {0, 0, 0, 0};
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint8_t> px(4 * 4 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        std::memcpy(out.data(), px.data(), 4);
        return out;
    }

    vektest::TempDir dir;
    VEK_Ms3d_model model;
};

}  // namespace

TEST_F(TextureTest, DirectLoadFillsEverySlotAndDrawsTheTextures) {
    VEK_LoadModelTextures(&model);
    const VEK_ModelMaterial& m0 = model.materials[0];
    const VEK_ModelMaterial& m1 = model.materials[1];
    // "#mask": colour from a.png, alpha from the first byte of mask.png; the
    // alpha map is also a texture of its own in slot 1.
    ASSERT_NE(m0.textures[0], 0u);
    const Rgba masked = Texel(m0.textures[0]);
    EXPECT_EQ(masked[0], 200);
    EXPECT_EQ(masked[3], 77);
    EXPECT_NE(m0.textures[1], 0u);
    EXPECT_EQ(References("mask.png"), 1);
    EXPECT_EQ(m0.ownsTexture[0], 1);
    EXPECT_NE(m1.textures[0], 0u);
    EXPECT_NE(m1.textures[4], 0u);
    EXPECT_EQ(model.textureState, 0);  // the direct load leaves the state alone

    // Drawn: the right strip shows b.png.
    Clear();
    VEK_DrawModel(&model);
    EXPECT_TRUE(Near(Pixel(kSize - 8, kSize / 2), {0, 200, 0, 255}));
    SavePng("model_textured");

    // A second load drops the first set's references.
    VEK_LoadModelTextures(&model);
    EXPECT_EQ(References("b.png"), 1);
    EXPECT_EQ(References("c.png"), 1);

    // A texture set by the caller is not the material's to delete.
    GLuint own = MakeTexture(1, 1, {1, 2, 3, 255});
    VEK_SetMaterialTexture(&model, &model.materials[1], own);
    EXPECT_EQ(References("b.png"), -1);  // the replaced cache texture went back
    VEK_DeleteModelTextures(&model);
    EXPECT_EQ(model.materials[1].textures[0], 0u);
    EXPECT_TRUE(glIsTexture(own));
    EXPECT_EQ(References("c.png"), -1);

    // A skin that does not exist changes nothing; one that does replaces slot 0.
    VEK_ReplaceMaterialTexture(&model, &model.materials[1], dir.file("none.png").c_str());
    EXPECT_EQ(model.materials[1].textures[0], 0u);
    VEK_ReplaceMaterialTexture(&model, &model.materials[1], dir.file("c.png").c_str());
    EXPECT_NE(model.materials[1].textures[0], 0u);
    EXPECT_EQ(References("c.png"), 1);
}

TEST_F(TextureTest, NoTexturesAndStopKeepTheSlots) {
    ASSERT_TRUE(VEK_AllocModelLods(&model, 1));
    VEK_Ms3d_model* lod = VEK_GetModelLod(&model, 0);
    BuildStrips(lod, 1);
    lod->filePath = vekmodelPath(dir.file("m_lod0.ms3d"));
    VEK_SetMaterialTextureName(lod, 0, 0, "c.png");
    model.hasLods = 1;
    model.noTextures = 1;
    VEK_LoadModelTextures(&model);
    EXPECT_EQ(model.materials[0].textures[0], 0u);
    EXPECT_NE(lod->materials[0].textures[0], 0u);  // the LOD still loads its own

    model.noTextures = 0;
    VEK_SetStopTextureLoading(1);
    VEK_LoadModelTextures(&model);
    EXPECT_EQ(model.materials[0].textures[0], 0u);
    VEK_SetStopTextureLoading(0);
}

TEST_F(TextureTest, StagedLoadingDecodesThenUploadsAndReleasesWhatItReplaces) {
    VEK_UploadModelImages(&model);  // nothing decoded: only the state moves
    EXPECT_EQ(model.textureState, 2);
    EXPECT_EQ(model.materials[1].textures[0], 0u);

    VEK_DecodeModelImages(&model);
    EXPECT_EQ(model.textureState, 1);
    ASSERT_NE(model.materials[1].images[0], nullptr);
    EXPECT_EQ(model.materials[1].imageStates[4], 1);
    EXPECT_EQ(model.materials[1].textures[0], 0u);  // no GL work in the decode
    VEK_UploadModelImages(&model);
    EXPECT_EQ(model.textureState, 2);
    EXPECT_EQ(model.materials[1].images[0], nullptr);
    const GLuint first = model.materials[1].textures[0];
    ASSERT_NE(first, 0u);
    EXPECT_EQ(References("b.png"), 1);

    // Decoding and uploading again must not leave the first texture behind.
    VEK_DecodeModelImages(&model);
    VEK_UploadModelImages(&model);
    EXPECT_EQ(References("b.png"), 1);
    EXPECT_EQ(References("c.png"), 1);

    // The reload replaces the slots and completes the state.
    VEK_DecodeModelImages(&model);
    VEK_ReloadModelImages(&model);
    EXPECT_EQ(model.textureState, 2);
    EXPECT_EQ(model.materials[1].imageStates[0], 2);
    EXPECT_EQ(References("b.png"), 1);

    VEK_FreeModelImages(&model);
    EXPECT_EQ(model.textureState, 0);
}

TEST_F(TextureTest, ReleasingTheModelGivesEveryTextureBack) {
    VEK_LoadModelTextures(&model);
    VEK_DecodeModelImages(&model);
    ASSERT_EQ(References("b.png"), 1);
    VEK_ReleaseModel(&model, 0);
    EXPECT_EQ(References("a.png"), -1);
    EXPECT_EQ(References("b.png"), -1);
    EXPECT_EQ(References("c.png"), -1);
    EXPECT_EQ(References("mask.png"), -1);
    EXPECT_EQ(VEK_TEXTURE_OPTIONS.cache->size(), 0u);
}

TEST_F(TextureTest, ClonesShareMaskedAndSkinTexturesUntilTheLastRelease) {
    // Helicopters replace a skin and clone one model per instance. Neither the
    // "#mask" colour map (made outside the cache) nor the skin (cached under its
    // own path) is in the cache under its slot's name.
    WriteSolid("skin.png", {200, 200, 0, 255});
    VEK_LoadModelTextures(&model);
    VEK_ReplaceMaterialTexture(&model, &model.materials[1], dir.file("skin.png").c_str());
    const GLuint masked = model.materials[0].textures[0], skin = model.materials[1].textures[0];
    ASSERT_NE(masked, 0u);
    ASSERT_NE(skin, 0u);
    // Another user of b.png: the slot's name, but not the texture in the slot.
    const GLuint plain = VEK_LoadTexture(dir.file("b.png").c_str());
    ASSERT_NE(plain, 0u);
    auto texturesWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(glIsTexture(masked));
        ASSERT_TRUE(glIsTexture(skin));
        EXPECT_EQ(Texel(masked), (Rgba{200, 0, 0, 77}));
        EXPECT_TRUE(Near(Texel(skin), {200, 200, 0, 255}));  // the PNG reader inverts alpha
        EXPECT_EQ(References("b.png"), 1);
    };

    auto* first = new VEK_Ms3d_model();
    auto* second = new VEK_Ms3d_model();
    ASSERT_TRUE(VEK_CloneModel(first, &model));
    ASSERT_TRUE(VEK_CloneModel(second, &model));
    EXPECT_EQ(second->materials[0].textures[0], masked);
    EXPECT_EQ(second->materials[1].textures[0], skin);
    EXPECT_EQ(References("skin.png"), 3);
    EXPECT_EQ(References("mask.png"), 3);

    delete first;  // a clone goes before its source
    texturesWhole("first clone released");
    EXPECT_EQ(References("skin.png"), 2);
    Clear();
    VEK_DrawModel(&model);
    EXPECT_TRUE(Near(Pixel(kSize - 8, kSize / 2), {200, 200, 0, 255}));
    SavePng("model_clone_released");

    VEK_ReleaseModel(&model, 0);  // the source goes before a clone
    texturesWhole("source released");
    EXPECT_EQ(References("skin.png"), 1);
    EXPECT_EQ(References("mask.png"), 1);
    Clear();
    VEK_DrawModel(second);
    EXPECT_TRUE(Near(Pixel(kSize - 8, kSize / 2), {200, 200, 0, 255}));

    delete second;  // the last owner takes everything with it
    EXPECT_FALSE(glIsTexture(masked));
    EXPECT_FALSE(glIsTexture(skin));
    EXPECT_EQ(References("b.png"), 1);
    VEK_DeleteTexture(plain);
    EXPECT_EQ(VEK_TEXTURE_OPTIONS.cache->size(), 0u);
}

TEST_F(TextureTest, TextureCoordinateDump) {
    // Layout, little-endian: u32 triangle count; per triangle s0 s1 s2 t0 t1 t2;
    // u32 length of material 0's colour-map name; the name without terminator.
    for (uint32_t i = 0; i < model.triangleCount; i++) {
        VEK_ModelTriangle& t = model.triangles[i];
        for (int c = 0; c < 3; c++) {
            t.s[c] = (float)i + 0.1f * (float)(c + 1);
            t.t[c] = (float)i + 0.1f * (float)(c + 4);
        }
        t.s2[0] = t.t2[0] = 99.0f;  // the second set is not dumped
    }
    const std::string path = dir.file("uv.gz");
    ASSERT_EQ(VEK_SaveTextureCoordinates(&model, path.c_str()), 1);
    std::vector<uint8_t> bytes;
    gzFile f = gzopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t chunk[256];
    int n;
    while ((n = gzread(f, chunk, sizeof(chunk))) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    gzclose(f);
    const std::string name = "a.png";
    const size_t triangles = model.triangleCount;
    ASSERT_EQ(triangles, 4u);
    ASSERT_EQ(bytes.size(), 4 + triangles * 24 + 4 + name.size());
    auto u32At = [&](size_t at) {
        return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
               (uint32_t)bytes[at + 3] << 24;
    };
    auto f32At = [&](size_t at) {
        const uint32_t u = u32At(at);
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    };
    EXPECT_EQ(u32At(0), triangles);
    for (size_t i = 0; i < triangles; i++) {
        const VEK_ModelTriangle& t = model.triangles[i];
        const float want[6] = {t.s[0], t.s[1], t.s[2], t.t[0], t.t[1], t.t[2]};
        for (int k = 0; k < 6; k++) EXPECT_EQ(f32At(4 + i * 24 + k * 4), want[k]) << i << " " << k;
    }
    const size_t tail = 4 + triangles * 24;
    EXPECT_EQ(u32At(tail), name.size());
    EXPECT_EQ(std::string(bytes.begin() + (long)tail + 4, bytes.end()), name);

    EXPECT_EQ(VEK_SaveTextureCoordinates(&model, dir.file("no/such/folder.gz").c_str()), 0);
    // Without a colour-map name on material 0 there is nothing to write.
    const std::string none = dir.file("none.gz");
    VEK_SetMaterialTextureName(&model, 0, 0, nullptr);
    EXPECT_EQ(VEK_SaveTextureCoordinates(&model, none.c_str()), 0);
    EXPECT_TRUE(vektest::ReadBytes(none).empty());
    EXPECT_FALSE(VEK_ModelNoOp());
}
