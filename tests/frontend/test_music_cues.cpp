// The music cues through a recording sound layer: which records start and
// stop on each cue, and the flag that ties the flight track to the menu.
#include "music_cues.h"
#include "sound_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using menutest::SoundRecorder;

namespace {

// Each test starts with flight music off, no menu tune and track 1, because the cue functions read
// and change these globals.
class MusicCues : public ::testing::Test {
protected:
    // Records each sound call a cue makes as a word such as "stop m3" or "play m8", which Words,
    // Count and Clear then read back or drop.
    SoundRecorder sound;
    void SetUp() override
    {
        gFlightMusicOn = 0;
        gMenuMusicPlaying = 0;
        gMusicTrack = 1;
    }
};

TEST_F(MusicCues, RandomTrackIsAlwaysAFlightTrackAndEveryOneComesUp)
{
    std::set<int32_t> seen;
    // 50 seeds of 40 picks each give 2000 draws, enough for all six tracks from 1 to 6 to appear.
    for (unsigned seed = 0; seed < 50; ++seed) {
        srand(seed);
        for (int i = 0; i < 40; ++i) {
            PickRandomMusicTrack();
            ASSERT_GE(gMusicTrack, 1);
            ASSERT_LE(gMusicTrack, 6);
            seen.insert(gMusicTrack);
        }
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(MusicCues, TwoExplosionsInOneFlightGiveOneFailureJingle)
{
    gFlightMusicOn = 1;
    gMusicTrack = 3;
    CueVehicleExplodedMusic();
    // The first explosion stops track 3, plays m8 and clears gFlightMusicOn, so the second one
    // finds the flag clear and plays nothing.
    CueVehicleExplodedMusic();
    EXPECT_EQ(sound.Words(), (std::vector<std::string>{"stop m3", "play m8"}));
    EXPECT_EQ(gFlightMusicOn, 0);
}

TEST_F(MusicCues, NoJingleForAnExplosionAfterTheMissionFailed)
{
    gFlightMusicOn = 1;
    gMusicTrack = 2;
    CueMissionFailedMusic();
    CueVehicleExplodedMusic();
    // The failure cue already cleared the flag, so the explosion after it adds no second m8.
    EXPECT_EQ(sound.Count("play m8"), 1);
}

TEST_F(MusicCues, MenuAndResumeAfterAFailurePlayNoFlightTrack)
{
    gFlightMusicOn = 1;
    gMusicTrack = 5;
    CueMissionFailedMusic();
    // Drops the failure cue's records so that only the menu and resume calls are compared.
    sound.Clear();
    CueMenuOpenMusic();
    CueFlightResumeMusic();
    EXPECT_EQ(sound.Words(), (std::vector<std::string>{"play m0", "stop m0"}));
    EXPECT_EQ(gMenuMusicPlaying, 0);
}

TEST_F(MusicCues, MenuStopsTheTrackAndResumeRestartsIt)
{
    gFlightMusicOn = 1;
    gMusicTrack = 6;
    CueMenuOpenMusic();
    CueMenuOpenMusic();  // a second screen: the tune already plays
    CueFlightResumeMusic();
    // The first open stops m6 and plays m0, the second only stops m6 again, and resume stops m0
    // and plays m6.
    EXPECT_EQ(sound.Words(), (std::vector<std::string>{"stop m6", "play m0", "stop m6", "stop m0", "play m6"}));
}

TEST_F(MusicCues, RestartKeepsTheTrackFromItsBeginning)
{
    gFlightMusicOn = 1;
    gMusicTrack = 4;
    CueFlightRestartMusic();
    EXPECT_EQ(gMusicTrack, 4);
    EXPECT_EQ(sound.Words(), (std::vector<std::string>{"stop m4", "play m4"}));
}

TEST_F(MusicCues, SuccessPlaysTheJingleAndLeavesTheFlagToTheCaller)
{
    gFlightMusicOn = 1;
    gMusicTrack = 1;
    CueMissionSuccessMusic();
    EXPECT_EQ(sound.Words(), (std::vector<std::string>{"stop m1", "play m7"}));
    EXPECT_EQ(gFlightMusicOn, 1);
}

TEST(TextEntryFilter, RejectsOnlyTabAndEsc)
{
    // Tab and Esc are codes 9 and 27, and these alone give false.
    for (int32_t code : {9, 27})
        EXPECT_FALSE(RejectTabAndEsc(code)) << code;
    // The codes next to 9 and 27, plus -1 and 300, show that no neighbour or out-of-range value is
    // rejected.
    for (int32_t code : {0, 8, 10, 13, 26, 28, 32, 65, 255, -1, 300})
        EXPECT_TRUE(RejectTabAndEsc(code)) << code;
}

}  // namespace
