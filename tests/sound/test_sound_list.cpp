// The game's sound list on freshly generated content.
#include "contentgen.h"
#include "log.h"
#include "sound_list.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SoundList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content = new vektest::TempDir;
        bool found = false;
        for (const contentgen::StepInfo& s : contentgen::Steps())
            if (s.name == "sound") {
                contentgen::Output out(content->path());
                generated = s.run(out);
                found = true;
            }
        ASSERT_TRUE(found);
    }
    static void TearDownTestSuite()
    {
        delete content;
        content = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(generated);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(content->path().c_str()), 0);
        gUserFolder = user.path();
        vektest::MakeDirs(user.file("RFL"));
        ASSERT_NE(VEK_InitAudio(), 0);
        ASSERT_EQ(VEK_CreateSoundSources(24), 24);
    }
    void TearDown() override
    {
        for (VEK_Sound& s : gSoundEffects)
            VEK_FreeSound(&s);
        for (VEK_Sound& s : gMusic)
            VEK_FreeSound(&s);
        VEK_ShutdownAudio();
        ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    }
    static vektest::TempDir* content;
    static bool generated;
    vektest::TempDir user;
    std::string oldCwd;
};

vektest::TempDir* SoundList::content = nullptr;
bool SoundList::generated = false;

TEST_F(SoundList, EverySlotIsFilledWithItsSettings)
{
    gSoundEffects[28].pitch = 0.125f;  // left as it was
    gMusic[9].pitch = 0.25f;
    LoadSounds();
    for (int i = 0; i < 34; ++i) {
        if (i == 28)
            continue;
        ASSERT_NE(gSoundEffects[i].buffers[0], 0u) << "effect " << i;
        // The content is what a person hears: not silence.
        ALint size = 0;
        alGetBufferi(gSoundEffects[i].buffers[0], AL_SIZE, &size);
        EXPECT_GT(size, 1000) << "effect " << i;
    }
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(gMusic[i].buffers[0], 0u) << "music " << i;
    EXPECT_EQ(gSoundEffects[28].buffers[0], 0u);
    EXPECT_EQ(gSoundEffects[28].pitch, 0.125f);
    EXPECT_EQ(gMusic[9].buffers[0], 0u);
    EXPECT_EQ(gMusic[9].pitch, 0.25f);

    const int looping[] = {0, 1, 3, 4, 12, 17, 29, 31, 33};
    for (int i = 0; i < 34; ++i) {
        const bool loops = std::find(std::begin(looping), std::end(looping), i) != std::end(looping);
        EXPECT_EQ(gSoundEffects[i].looping, loops ? 1 : 0) << "effect " << i;
    }
    for (int i : {2, 13, 18, 19})
        EXPECT_EQ(gSoundEffects[i].pitch, 2.0f) << i;
    for (int i : {30, 31, 32, 33})
        EXPECT_EQ(gSoundEffects[i].referenceDistance, 10.0f) << i;
    EXPECT_EQ(gSoundEffects[5].referenceDistance, 1.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(gMusic[i].looping, i <= 6 ? 1 : 0) << "music " << i;

    // Sound effects are 16-bit mono; music plays in stereo.
    ALint bits = 0, channels = 0;
    alGetBufferi(gSoundEffects[3].buffers[0], AL_BITS, &bits);
    alGetBufferi(gSoundEffects[3].buffers[0], AL_CHANNELS, &channels);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 1);
    alGetBufferi(gMusic[0].buffers[0], AL_CHANNELS, &channels);
    EXPECT_EQ(channels, 2);

    const std::string log = vektest::ReadText(user.file("RFL/debug.txt"));
    const size_t sfx = log.find("loading sfx - done");
    ASSERT_NE(sfx, std::string::npos);
    EXPECT_NE(log.find("loading music - done", sfx), std::string::npos);

    // A played loop and music track really start.
    EXPECT_GE(VEK_PlaySound2D(&gSoundEffects[3]), 0);
    EXPECT_GE(VEK_PlaySound2D(&gMusic[1]), 0);
}

TEST_F(SoundList, MissingTrackLeavesOnlyItsSlotSilent)
{
    const std::string track = content->file("music/3.ogg");
    const std::string aside = content->file("music/3.ogg.aside");
    ASSERT_EQ(rename(track.c_str(), aside.c_str()), 0);
    LoadSounds();
    ASSERT_EQ(rename(aside.c_str(), track.c_str()), 0);
    EXPECT_EQ(gMusic[3].buffers[0], 0u);
    EXPECT_EQ(VEK_PlaySound2D(&gMusic[3]), -1);
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_NE(gMusic[i].buffers[0], 0u) << i;
}

TEST_F(SoundList, ContentStaysSmall)
{
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(content->path()))
        if (e.is_regular_file())
            total += e.file_size();
    EXPECT_LT(total, 10u * 1024 * 1024);
    EXPECT_TRUE(fs::exists(content->file("sfx/voice_hover on.wav")));  // blanks kept
}

}  // namespace
