#include <cstdlib>
#include <cstring>

#include "image_writers.h"
#include "texture_fixture.h"

using namespace textest;
using vektest::TempDir;

namespace {

struct Cache : TextureTest {
    TempDir dir;
    void SetUp() override
    {
        TextureTest::SetUp();
        ASSERT_TRUE(VEK_CreateTextureCache());
        vektest::MakeDirs(dir.file("gfx/sky"));
        vektest::MakeDirs(dir.file("tex"));
    }
    std::string Png(const std::string& rel, uint8_t r = 200, int w = 4, int h = 4)
    {
        const std::string path = dir.file(rel);
        EXPECT_TRUE(WritePngFile(path, Solid(w, h, 4, r, 1, 2), w, h, true));
        return path;
    }
    std::string Dds(const std::string& rel)
    {
        const std::string path = dir.file(rel);
        const std::vector<uint8_t> px = Solid(8, 8, 4, 0, 0, 255);
        EXPECT_TRUE(contentgen::WriteDds(path, px.data(), 8, 8, contentgen::DxtFormat::Dxt1, false));
        return path;
    }
    VEK_TextureCache* cache() { return VEK_TEXTURE_OPTIONS.cache; }
    const VEK_TextureCacheEntry* Entry(const std::string& name)
    {
        for (auto* e = cache()->begin; e != cache()->end; ++e)
            if (name == e->name) return e;
        return nullptr;
    }
};

TEST_F(Cache, SharedByReferenceCount)
{
    const std::string path = Png("gfx/a.png");
    const GLuint a = VEK_LoadTexture(path.c_str());
    ASSERT_NE(0u, a);
    EXPECT_EQ(a, VEK_LoadTexture(path.c_str()));
    ASSERT_NE(nullptr, Entry(path));
    EXPECT_EQ(2, Entry(path)->references);
    VEK_DeleteTexture(a);
    EXPECT_TRUE(glIsTexture(a));
    EXPECT_EQ(1, Entry(path)->references);
    VEK_DeleteTexture(a);
    EXPECT_FALSE(glIsTexture(a));
    EXPECT_EQ(0u, cache()->size());
    VEK_DeleteTexture(a);  // no entry, no texture: nothing happens
    VEK_DeleteTexture(0);

    // A name the cache never saw is deleted directly.
    const GLuint loose = VEK_CreateTextureFromPixels(4, 4, GL_RGB, nullptr);
    VEK_DeleteTexture(loose);
    EXPECT_FALSE(glIsTexture(loose));

    // Names compare as strings.
    const std::string doubled = dir.path() + "/gfx//a.png";
    const GLuint b = VEK_LoadTexture(path.c_str());
    const GLuint c = VEK_LoadTexture(doubled.c_str());
    EXPECT_NE(b, c);
    EXPECT_EQ(2u, cache()->size());

    EXPECT_TRUE(VEK_AddTextureReference(doubled.c_str()));
    EXPECT_EQ(2, Entry(doubled)->references);
    EXPECT_FALSE(VEK_AddTextureReference("nothing.png"));
}

TEST_F(Cache, ReleaseMovesTheLastEntryIntoTheGap)
{
    const GLuint t1 = VEK_LoadTexture(Png("1.png").c_str());
    VEK_LoadTexture(Png("2.png").c_str());
    const GLuint t3 = VEK_LoadTexture(Png("3.png").c_str());
    EXPECT_TRUE(VEK_ReleaseCachedTexture(cache(), t1));
    ASSERT_EQ(2u, cache()->size());
    EXPECT_EQ(dir.file("3.png"), cache()->begin[0].name);
    EXPECT_EQ(t3, cache()->begin[0].texture);
    EXPECT_FALSE(VEK_ReleaseCachedTexture(cache(), t1));
}

TEST_F(Cache, SharingCountsOwnersByTextureAndTakesInLooseOnesUnnamed)
{
    // A cached texture shared by its GL name gains a reference, whatever its
    // name (here a suffixed variant of the path asked for).
    VEK_EnableTextureOption(VEK_TEXOPT_NAME_SUFFIX);
    VEK_SetTextureNameSuffix("_low");
    Png("skin_low.png");
    const GLuint skin = VEK_LoadTexture(dir.file("skin.png").c_str());
    VEK_ClearTextureNameSuffix();
    VEK_DisableTextureOption(VEK_TEXOPT_NAME_SUFFIX);
    ASSERT_NE(0u, skin);
    EXPECT_TRUE(VEK_ShareTexture(skin));
    EXPECT_EQ(2, Entry(dir.file("skin_low.png"))->references);

    // A texture made outside the cache: its maker and the new owner each give
    // it back once, and only the second deletes it.
    const GLuint loose = VEK_CreateTextureFromPixels(4, 4, GL_RGB, nullptr);
    EXPECT_TRUE(VEK_ShareTexture(loose));
    EXPECT_EQ(2u, cache()->size());
    // Unnamed: no load by path finds it, not even an empty one.
    const std::string a = Png("a.png");
    EXPECT_NE(loose, VEK_LoadTexture(a.c_str()));
    EXPECT_EQ(0u, VEK_LoadTexture(""));
    VEK_DeleteTexture(loose);
    EXPECT_TRUE(glIsTexture(loose));
    VEK_DeleteTexture(loose);
    EXPECT_FALSE(glIsTexture(loose));
    EXPECT_EQ(2u, cache()->size());

    EXPECT_FALSE(VEK_ShareTexture(0));
    VEK_DestroyTextureCache();
    EXPECT_FALSE(VEK_ShareTexture(skin));  // no cache, nothing to count with
}

TEST_F(Cache, ForcedExtensionAndSuffix)
{
    VEK_SetTextureExtension(".dds");
    VEK_SetTextureNameSuffix("_low");
    VEK_SetTextureNameSuffix("");  // ignored: the suffix stays
    EXPECT_EQ("_low", VEK_TEXTURE_OPTIONS.nameSuffix);

    // Options off: the path goes unchanged.
    Dds("gfx/sky/sky4.dds");
    const std::string sky = Png("gfx/sky/sky4.png");
    EXPECT_NE(0u, VEK_LoadTexture(sky.c_str()));
    EXPECT_NE(nullptr, Entry(sky));

    VEK_EnableTextureOption(VEK_TEXOPT_FORCED_EXT);
    const GLuint dds = VEK_LoadTexture(sky.c_str());
    ASSERT_NE(0u, dds);
    EXPECT_NE(nullptr, Entry(dir.file("gfx/sky/sky4.dds")));
    EXPECT_NE(0, TexLevelParam(GL_TEXTURE_COMPRESSED));
    const std::string only = Png("gfx/sky/sky5.png");
    EXPECT_NE(0u, VEK_LoadTexture(only.c_str()));  // no .dds: its own extension
    EXPECT_NE(nullptr, Entry(only));

    // Suffix and extension: body_low.dds, else body_low.png, never body.png.
    VEK_EnableTextureOption(VEK_TEXOPT_NAME_SUFFIX);
    Png("tex/body.png");
    EXPECT_EQ(0u, VEK_LoadTexture(dir.file("tex/body.png").c_str()));
    const std::string low = Png("tex/body_low.png");
    EXPECT_NE(0u, VEK_LoadTexture(dir.file("tex/body.png").c_str()));
    EXPECT_NE(nullptr, Entry(low));
    Dds("tex/body_low.dds");
    EXPECT_NE(0u, VEK_LoadTexture(dir.file("tex/body.png").c_str()));
    EXPECT_NE(nullptr, Entry(dir.file("tex/body_low.dds")));

    // Suffix only, a path without a dot (the file has no reader's extension,
    // so it is remembered undecoded).
    VEK_DisableTextureOption(VEK_TEXOPT_FORCED_EXT);
    Png("tex/plain_low");
    VEK_LoadTexture(dir.file("tex/plain").c_str());
    EXPECT_NE(nullptr, Entry(dir.file("tex/plain_low")));

    EXPECT_EQ(0u, VEK_LoadTexture("x"));  // the split fails on one character
    VEK_ClearTextureNameSuffix();
    VEK_ClearTextureExtension();
    EXPECT_TRUE(VEK_TEXTURE_OPTIONS.nameSuffix.empty());
}

TEST_F(Cache, UndecodableFileIsRememberedAsZero)
{
    const std::string path = dir.file("broken.png");
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("not a png at all")));
    EXPECT_EQ(0u, VEK_LoadTexture(path.c_str()));
    ASSERT_NE(nullptr, Entry(path));
    Png("broken.png");  // now valid, but never retried
    EXPECT_EQ(0u, VEK_LoadTexture(path.c_str()));
    EXPECT_EQ(2, Entry(path)->references);
    EXPECT_EQ(0u, VEK_LoadTexture(dir.file("missing.png").c_str()));
    EXPECT_EQ(1u, cache()->size());  // a missing file makes no entry
}

TEST_F(Cache, UploadOfCallersImage)
{
    const std::string name = Png("model.png");
    VEK_Image* image = MakeImage(8, 8, 3, Solid(8, 8, 3, 7, 8, 9));
    const GLuint t = VEK_UploadCachedImage(name.c_str(), image);
    ASSERT_NE(0u, t);
    EXPECT_EQ(7, ReadTexture()[0]);
    EXPECT_EQ(t, VEK_UploadCachedImage(name.c_str(), nullptr));  // cached: the image is not used
    EXPECT_EQ(2, Entry(name)->references);
    EXPECT_EQ(t, VEK_LoadTexture(name.c_str()));
    EXPECT_EQ(0u, VEK_UploadCachedImage(dir.file("not-on-disk.png").c_str(), image));
    VEK_FreeImage(image);
}

TEST_F(Cache, OptionThreeOffAndNoCache)
{
    const std::string path = Png("a.png");
    const GLuint t = VEK_LoadTexture(path.c_str());
    ASSERT_NE(0u, t);
    VEK_DisableTextureOption(VEK_TEXOPT_LOAD_BY_NAME);
    VEK_Image* image = MakeImage(4, 4, 3, Solid(4, 4, 3, 1, 1, 1));
    EXPECT_EQ(0u, VEK_LoadTexture(path.c_str()));
    EXPECT_EQ(0u, VEK_UploadCachedImage(Png("b.png").c_str(), image));
    EXPECT_EQ(1, Entry(path)->references);
    VEK_EnableTextureOption(VEK_TEXOPT_LOAD_BY_NAME);

    VEK_DestroyTextureCache();
    EXPECT_EQ(nullptr, VEK_TEXTURE_OPTIONS.cache);
    EXPECT_FALSE(glIsTexture(t));  // live textures go with the cache
    EXPECT_EQ(0u, VEK_LoadTexture(path.c_str()));
    EXPECT_EQ(0u, VEK_UploadCachedImage(path.c_str(), image));
    EXPECT_FALSE(VEK_AddTextureReference(path.c_str()));
    VEK_FreeImage(image);
}

TEST_F(Cache, BlendedTextureFollowsTheMask)
{
    // A red (RGB), B green (RGBA), mask: left column white, right black, middle grey.
    std::vector<uint8_t> mask;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = x == 0 ? 255 : x == 3 ? 0 : 128;
            mask.insert(mask.end(), {v, v, v, 255});
        }
    ASSERT_TRUE(WritePngFile(dir.file("a.png"), Solid(4, 4, 4, 255, 0, 0), 4, 4, false));
    ASSERT_TRUE(WritePngFile(dir.file("b.png"), Solid(4, 4, 4, 0, 250, 0, 255), 4, 4, true));
    ASSERT_TRUE(WritePngFile(dir.file("m.png"), mask, 4, 4, false));
    const GLuint t = VEK_CreateBlendedTexture(dir.file("a.png").c_str(), dir.file("b.png").c_str(),
                                              dir.file("m.png").c_str(), true, false);
    ASSERT_NE(0u, t);
    const std::vector<uint8_t> px = ReadTexture();
    // The mask is mirrored: x = 3 now shows A, x = 0 shows B; grey (128) gives t = 50.
    EXPECT_EQ(255, px[3 * 4]);
    EXPECT_EQ(0, px[3 * 4 + 1]);
    EXPECT_EQ(0, px[0]);
    EXPECT_EQ(250, px[1]);
    EXPECT_EQ(127, px[1 * 4]);
    EXPECT_EQ(125, px[1 * 4 + 1]);
    EXPECT_EQ(0u, cache()->size());  // not cached
    glDeleteTextures(1, &t);
    EXPECT_EQ(0u, VEK_CreateBlendedTexture(dir.file("a.png").c_str(), dir.file("none.png").c_str(),
                                           dir.file("m.png").c_str(), false, false));
}

}  // namespace
