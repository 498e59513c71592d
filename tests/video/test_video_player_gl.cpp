// The film player on a generated film in a real window: the film opens with
// a missing soundtrack, the clock moves it to frame N, and DrawVideoFrame,
// in the loading phase's GL state, shows that frame's colour over the whole
// target. The films it writes seed the film reader's fuzz entry.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contentgen.h"
#include "gl_test_window.h"
#include "loading_screen.h"
#include "quad_draw.h"
#include "sound_layer.h"
#include "test_util.h"
#include "video_player.h"

namespace {

const uint8_t kColours[5][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {240, 240, 240}, {230, 220, 30}};

bool WriteColourFilm(const std::string& path, const char* codec, int keyInterval, int w, int h)
{
    return contentgen::WriteFilm(path, codec, w, h, 25, 5, keyInterval, [](int f, int fw, int fh, uint8_t* rgb) {
        for (int i = 0; i < fw * fh; ++i)
            for (int k = 0; k < 3; ++k)
                rgb[3 * i + k] = kColours[f][k];
    });
}

uint32_t sNow;
uint32_t Clock() { return sNow; }

TEST(VideoPlayerGl, TheClockPicksTheFrameThatIsDrawn)
{
    vektest::GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok() && window.glewReady());
    vektest::TempDir dir;
    const std::string film = dir.file("colours.avi");
    ASSERT_TRUE(WriteColourFilm(film, "mpeg4", 2, 64, 32));
#ifdef VEK_FILM_SEED_DIR
    // Small films of both codecs seed the reader's fuzz entry.
    vektest::MakeDirs(VEK_FILM_SEED_DIR);
    WriteColourFilm(std::string(VEK_FILM_SEED_DIR) + "/mjpeg.avi", "mjpeg", 1, 16, 8);
    WriteColourFilm(std::string(VEK_FILM_SEED_DIR) + "/mpeg4.avi", "mpeg4", 2, 16, 8);
#endif
    gSoundLayer.play2D = [](VEK_Sound*) { return 0; };
    gVideoPlatform.clockMs = Clock;

    VideoPlayer player;
    ASSERT_TRUE(LoadVideo(&player, film.c_str(), dir.file("missing.ogg").c_str(), 0, 0));  // silent
    EXPECT_EQ(player.video.frameCount, 5);
    EXPECT_NE(GetVideoTexture(&player), 0u);

    GLuint target = 0, fbo = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    // The state start-up plays its films in: front faces culled, blending
    // and the alpha test on.
    PushLoadingState(32, 32);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    sNow = 5000;
    PlayVideo(&player);
    for (int frame : {0, 2, 3}) {
        sNow = 5000 + 40 * frame + 5;
        EXPECT_FALSE(UpdateVideo(&player));
        EXPECT_EQ(player.video.currentFrame, frame);
        glClearColor(0, 0, 0, 1);
        DrawVideoFrame(&player, 32, 32);
        for (int xy : {2, 16, 29}) {
            const std::array<uint8_t, 4> p = window.ReadPixel(xy, xy);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], kColours[frame][k], 16) << "frame " << frame << " at " << xy;
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    End2D();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    ReleaseVideo(&player);
    EXPECT_EQ(player.video.frameCount, 0);
    EXPECT_EQ(player.video.texture, 0u);
    gVideoPlatform = kEngineVideoPlatform;
    gSoundLayer = kEngineSoundLayer;
}

}  // namespace
