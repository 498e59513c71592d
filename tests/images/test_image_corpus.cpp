// Writes the fuzz drivers' seed corpus (small valid files of every format)
// beside this test, and checks that each seed decodes.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

// Each format's seeds come from Seeds(name) and go to LoadBytes at corpus/<name>/seed<i>, together
// with that format's reader; a null result marks a seed that does not decode.
TEST(ImageFuzzSeeds, EverySeedDecodes)
{
    struct Format {
        const char* name;
        // Takes a file path and returns the decoded image, or null when the file is not read.
        VEK_Image* (*reader)(const char*);
    };
    const Format formats[] = {{"png", VEK_LoadPng}, {"jpeg", VEK_LoadJpeg}, {"dds", VEK_LoadDds},
                              {"tga", VEK_LoadTga}, {"bmp", VEK_LoadBmp},   {"pcx", VEK_LoadPcx},
                              {"igz", VEK_LoadIgz}, {"iff", VEK_LoadIff},   {"sgi", VEK_LoadSgi}};
    for (const Format& f : formats) {
        const std::string folder = std::string("corpus/") + f.name;
        ASSERT_TRUE(vektest::MakeDirs(folder));
        std::vector<Bytes> seeds = Seeds(f.name);
        // A format with no seeds fails here, so the test cannot pass while checking nothing;
        // ASSERT also stops the remaining formats.
        ASSERT_FALSE(seeds.empty()) << f.name;
        for (size_t i = 0; i < seeds.size(); ++i) {
            const std::string path = folder + "/seed" + std::to_string(i);
            VEK_Image* img = LoadBytes(path, seeds[i], f.reader);
            EXPECT_NE(img, nullptr) << path;
            VEK_FreeImage(img);
        }
    }
}
