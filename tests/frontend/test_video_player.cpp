// The film player without a window: a fake video texture (frames without a
// stream), an injected millisecond clock, a recording sound layer, and the
// start-up films through a fake opener and frame drawer.
#include "sound_recorder.h"
#include "video_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using menutest::SoundRecorder;

namespace {

uint32_t sNow;
uint32_t Clock() { return sNow; }

int sPumps;
void Pump() { ++sPumps; }

// Esc from the given pump count on (0: never).
int sEscFromPump;
bool Esc() { return sEscFromPump > 0 && sPumps >= sEscFromPump; }

// The films that open, and what each drawing showed.
std::vector<std::string> sOpenable;
std::string sCurrentFilm;
struct Drawn {
    std::string film;
    int32_t frame;
};
std::vector<Drawn> sDrawn;
uint32_t sStepMs = 50;

void Draw(VideoPlayer* player, int32_t, int32_t)
{
    sDrawn.push_back({sCurrentFilm, player->video.currentFrame});
    sNow += sStepMs;
}

// A film of 5 frames of 40 ms, without a stream to decode.
void MakeFakeFilm(VideoPlayer* player)
{
    player->state = 0;
    player->video = VEK_VideoTexture();
    player->video.frameCount = 5;
    player->video.msPerFrame = 40;
}

bool Open(VideoPlayer* player, const char* film, const char*)
{
    player->video = VEK_VideoTexture();
    player->state = 0;
    for (const std::string& f : sOpenable)
        if (f == film) {
            MakeFakeFilm(player);
            sCurrentFilm = film;
            return true;
        }
    return false;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    SoundRecorder sound;
    void SetUp() override
    {
        sNow = 1000;
        sPumps = 0;
        sEscFromPump = 0;
        sOpenable.clear();
        sDrawn.clear();
        sCurrentFilm.clear();
        sStepMs = 50;
        gVideoPlatform = {Clock, Pump, Esc, Draw, Open};
    }
    void TearDown() override { gVideoPlatform = kEngineVideoPlatform; }
    int SoundCalls(const char* op) const
    {
        int n = 0;
        for (const menutest::SoundCall& c : menutest::Calls())
            n += c.op == op;
        return n;
    }
};

TEST_F(VideoPlayerTest, CallsOnAnUnloadedPlayerChangeNothing)
{
    VideoPlayer player;
    player.state = 2;
    player.video.currentFrame = 3;
    player.video.elapsed = 77;
    gVideoLastTick = 5;
    sNow = 9000;
    PlayVideo(&player);
    ResumeVideo(&player);
    StopVideo(&player);
    PauseVideo(&player);
    EXPECT_FALSE(UpdateVideo(&player));
    PlayVideoBlocking(&player, 64, 64);
    EXPECT_EQ(player.state, 2);
    EXPECT_EQ(player.video.currentFrame, 3);
    EXPECT_EQ(player.video.elapsed, 77);
    EXPECT_EQ(gVideoLastTick, 5u);
    EXPECT_TRUE(menutest::Calls().empty());
    EXPECT_TRUE(sDrawn.empty());
    EXPECT_EQ(sPumps, 0);
}

TEST_F(VideoPlayerTest, StatesAndTheEndThatWrapsAndIsReported)
{
    VideoPlayer player;
    MakeFakeFilm(&player);
    PlayVideo(&player);
    EXPECT_EQ(player.state, 1);
    EXPECT_EQ(SoundCalls("play"), 1);
    EXPECT_EQ(gVideoLastTick, 1000u);

    sNow = 1100;  // 2.5 frames
    EXPECT_FALSE(UpdateVideo(&player));
    EXPECT_EQ(player.video.currentFrame, 2);
    EXPECT_EQ(gVideoLastTick, 1100u);

    // Paused, the clock does not move the film; resuming keeps the tick, so
    // the paused time counts when it plays again.
    PauseVideo(&player);
    EXPECT_EQ(player.state, 2);
    EXPECT_EQ(SoundCalls("pause"), 1);
    sNow = 1150;
    EXPECT_FALSE(UpdateVideo(&player));
    EXPECT_EQ(player.video.currentFrame, 2);
    ResumeVideo(&player);
    EXPECT_EQ(player.state, 1);
    EXPECT_EQ(SoundCalls("play"), 1);

    sNow = 1200;  // elapsed 200 ms = the film's length: back to frame 0, reported once
    EXPECT_TRUE(UpdateVideo(&player));
    EXPECT_EQ(player.video.currentFrame, 0);
    EXPECT_EQ(player.video.elapsed, 0);
    EXPECT_EQ(player.state, 1);
    sNow = 1240;
    EXPECT_FALSE(UpdateVideo(&player));
    EXPECT_EQ(player.video.currentFrame, 1);

    // Stop resets the frame only: the elapsed time carries on.
    StopVideo(&player);
    EXPECT_EQ(player.state, 0);
    EXPECT_EQ(player.video.currentFrame, 0);
    EXPECT_EQ(player.video.elapsed, 40);
    EXPECT_EQ(SoundCalls("stop"), 1);
    sNow = 1300;
    EXPECT_FALSE(UpdateVideo(&player));  // stopped: no step
    EXPECT_EQ(gVideoLastTick, 1240u);
}

TEST_F(VideoPlayerTest, BlockingPlayShowsTheFirstFrameAgainAtTheEndAndReleases)
{
    sOpenable = {"video/intro.avi"};
    sStepMs = 30;
    VideoPlayer player;
    ASSERT_TRUE(gVideoPlatform.open(&player, "video/intro.avi", "video/intro.ogg"));
    PlayVideoBlocking(&player, 64, 64);
    ASSERT_GE(sDrawn.size(), 2u);
    // Frames follow the clock, 30 ms a drawing: 0, 0, 1, 2, 3, 3, 4 ... and
    // at 210 ms the stream is over: frame 0 once more.
    EXPECT_EQ(sDrawn.back().frame, 0);
    EXPECT_EQ(sDrawn[sDrawn.size() - 2].frame, 4);
    EXPECT_EQ(sDrawn.size(), 8u);
    EXPECT_EQ(player.video.frameCount, 0);  // released
    EXPECT_EQ(SoundCalls("play"), 1);
    EXPECT_EQ(SoundCalls("stop"), 1);
}

TEST_F(VideoPlayerTest, StartupFilms)
{
    const struct {
        const char* name;
        std::vector<std::string> openable;
        int escFromPump;
        std::vector<std::string> shown;  // films with at least one drawing
        int plays;
    } cases[] = {
        {"both films play in turn", {"video/corvane-logo.avi", "video/intro.avi"}, 0,
         {"video/corvane-logo.avi", "video/intro.avi"}, 2},
        {"a missing logo film plays only the intro", {"video/intro.avi"}, 0, {"video/intro.avi"}, 1},
        {"without films it goes straight on", {}, 0, {}, 0},
        {"Esc held across both films skips both", {"video/corvane-logo.avi", "video/intro.avi"}, 1, {}, 2},
        {"Esc during the logo skips the rest of it, and the intro too while held",
         {"video/corvane-logo.avi", "video/intro.avi"}, 3, {"video/corvane-logo.avi"}, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        sound.Clear();
        sOpenable = c.openable;
        sEscFromPump = c.escFromPump;
        PlayStartupFilms(320, 180);
        std::vector<std::string> shown;
        for (const Drawn& d : sDrawn)
            if (shown.empty() || shown.back() != d.film)
                shown.push_back(d.film);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(SoundCalls("play"), c.plays) << c.name;
        if (!c.shown.empty() && c.escFromPump == 0)
            EXPECT_EQ(sDrawn.back().frame, 0) << c.name;
    }
}

}  // namespace
