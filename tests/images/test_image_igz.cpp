// IGZ container: reader and writer.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

TEST(IgzContainer, WriterAndReaderRoundTrip)
{
    // With the switch on, the loader's pixels are expected inverted relative to the stored bytes,
    // as the tag check below shows; the off switches read them as stored.
    AlphaSwitch on(true);
    vektest::TempDir dir;
    // 2 x 1 RGB (255, 0, 0), (0, 255, 0).
    const Pic rg = {2, 1, 3, {255, 0, 0, 0, 255, 0}};
    ASSERT_TRUE(vektest::WriteBytes(dir.file("c.png"), PngRgba(rg)));
    // The arguments are the colour PNG, an optional alpha PNG and the output path.
    VEK_WriteIgz(dir.file("c.png").c_str(), nullptr, dir.file("c.igz").c_str());
    VEK_Image* img = VEK_LoadImage(dir.file("c.igz").c_str());
    ASSERT_NE(img, nullptr);
    // The IGZ is read through VEK_LoadImage rather than the IGZ reader.
    EXPECT_EQ(img->bytesPerPixel, 3);  // no alpha picture: the colour picture's 3 bytes
    EXPECT_EQ(img->format, 0x1907u);
    EXPECT_EQ(PixelsOf(img), rg.px);
    VEK_FreeImage(img);

    // A mid-grey alpha picture gives alpha 128 everywhere.
    const Pic colour = Pattern(4, 3, 3);
    // A 4 x 3 RGB picture with every byte 128, 36 bytes in all.
    Pic grey = {4, 3, 3, Bytes(36, 128)};
    ASSERT_TRUE(vektest::WriteBytes(dir.file("col.png"), PngRgba(colour)));
    ASSERT_TRUE(vektest::WriteBytes(dir.file("a.png"), PngRgba(grey)));
    VEK_WriteIgz(dir.file("col.png").c_str(), dir.file("a.png").c_str(), dir.file("ca.igz").c_str());
    {
        AlphaSwitch off(false);  // read the stored bytes as they are
        img = VEK_LoadIgz(dir.file("ca.igz").c_str());
    }
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->bytesPerPixel, 4);
    // Each of the 12 pixels keeps its colour bytes and has alpha 128 as its fourth byte.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Bytes(img->pixels + i * 4, img->pixels + i * 4 + 3), Bytes(&colour.px[i * 3], &colour.px[i * 3 + 3]));
        EXPECT_EQ(img->pixels[i * 4 + 3], 128);
    }
    VEK_FreeImage(img);

    // An alpha picture smaller than the colour one: the rest stays opaque.
    const Pic small = {1, 1, 3, {30, 60, 90}};
    ASSERT_TRUE(vektest::WriteBytes(dir.file("s.png"), PngRgba(small)));
    VEK_WriteIgz(dir.file("col.png").c_str(), dir.file("s.png").c_str(), dir.file("cs.igz").c_str());
    // This switch stays off for the rest of the test.
    AlphaSwitch off(false);
    img = VEK_LoadIgz(dir.file("cs.igz").c_str());
    ASSERT_NE(img, nullptr);
    // Pixel 0's alpha is 60, the middle byte of the alpha picture's (30, 60, 90). Pixel 1 lies
    // outside the 1 x 1 alpha picture and stays 255.
    EXPECT_EQ(img->pixels[3], 60);
    EXPECT_EQ(img->pixels[7], 255);
    VEK_FreeImage(img);

    // No colour picture: nothing written.
    VEK_WriteIgz(dir.file("missing.png").c_str(), nullptr, dir.file("none.igz").c_str());
    // ReadBytes gives empty bytes whether the output file is absent or empty.
    EXPECT_TRUE(vektest::ReadBytes(dir.file("none.igz")).empty());
}

TEST(IgzContainer, ReaderChecksTagAndSizes)
{
    vektest::TempDir dir;
    const Pic rgba = Pattern(3, 2, 4);
    {
        AlphaSwitch on(true);
        // From its uses here, IgzContent takes bytes per pixel, width, height and the pixel bytes,
        // and GzipBytes wraps the result. The image is 3 x 2 x 4 = 24 bytes.
        VEK_Image* img = LoadBytes(dir.file("ok.igz"), GzipBytes(IgzContent(4, 3, 2, rgba.px)), VEK_LoadIgz);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(PixelsOf(img), Inverted(rgba).px);  // the switch inverts once more
        VEK_FreeImage(img);
    }
    AlphaSwitch off(false);
    // Cut inside the pixels: kept, the rest zero.
    Bytes part(rgba.px.begin(), rgba.px.begin() + 10);
    VEK_Image* img = LoadBytes(dir.file("cut.igz"), GzipBytes(IgzContent(4, 3, 2, part)), VEK_LoadIgz);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Bytes(img->pixels, img->pixels + 10), part);
    EXPECT_EQ(Bytes(img->pixels + 10, img->pixels + 24), Bytes(14, 0));
    VEK_FreeImage(img);

    Bytes blank = IgzContent(3, 1, 1, {1, 2, 3});
    // Replaces the fourth byte of the tag, the newline in "IGZ\n" as the header case spells it.
    blank[3] = ' ';
    struct Case {
        const char* name;
        Bytes file;
    };
    // The huge case's 0x7FFFFFFF x 0x7FFFFFFF x 4 overflows any 32-bit size. The header case is
    // the tag plus two bytes.
    const Case bad[] = {
        {"blank.igz", GzipBytes(blank)},
        {"bpp1.igz", GzipBytes(IgzContent(1, 2, 2, Bytes(4, 1)))},
        {"zero.igz", GzipBytes(IgzContent(3, 0, 2, {}))},
        {"negative.igz", GzipBytes(IgzContent(3, 2, -2, {}))},
        {"huge.igz", GzipBytes(IgzContent(4, 0x7FFFFFFF, 0x7FFFFFFF, {}))},
        {"header.igz", GzipBytes(Bytes{'I', 'G', 'Z', '\n', 3, 0})},
    };
    // Every rejected load must also print "Error: Unable to load <path>" on stderr. Only the bad
    // cases' messages are checked, not the one for the missing file.
    testing::internal::CaptureStderr();
    for (const Case& c : bad) EXPECT_EQ(LoadBytes(dir.file(c.name), c.file, VEK_LoadIgz), nullptr) << c.name;
    EXPECT_EQ(VEK_LoadIgz(dir.file("missing.igz").c_str()), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    for (const Case& c : bad) EXPECT_NE(err.find("Error: Unable to load " + dir.file(c.name) + "\n"), std::string::npos);
}
