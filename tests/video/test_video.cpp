/*
 * Tests the video-texture layer and the AVI reader beneath it, using small films that the content
 * generator encodes on the spot. In most of these films each frame is one solid colour, so a
 * single texel shows which frame reached the texture. VideoTest opens one GL window for the whole
 * suite, and each test writes its films into its own TempDir. The tests step the playback clock
 * through wraparound and seeking back, check that uploads are scaled, flipped upright and read
 * correctly from padded rows, and check that missing or damaged files leave an empty record that
 * later calls tolerate. Clock arithmetic is also tested on hand-filled records, and the
 * generator's own films are decoded.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contentgen.h"
#include "gl_test_window.h"
#include "test_util.h"
#include "vek_avi_stream.h"
#include "vek_video.h"

namespace {

struct Rgb {
    int r, g, b;
};
// One colour per frame of a six-frame film; the entries differ far beyond the tolerance of 14, so
// a frame off by one fails.
const Rgb kColours[6] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {240, 240, 240}, {20, 20, 20}, {230, 220, 30}};

// The count is pixels, not bytes; three bytes are written per pixel, in R, G, B order.
void FillSolid(uint8_t* rgb, int pixels, Rgb c)
{
    for (int i = 0; i < pixels; ++i) {
        rgb[3 * i] = (uint8_t)c.r;
        rgb[3 * i + 1] = (uint8_t)c.g;
        rgb[3 * i + 2] = (uint8_t)c.b;
    }
}

// Frame i is one solid colour of kColours.
bool WriteColourFilm(const std::string& path, const char* codec, int keyInterval, int w = 64, int h = 32)
{
    // 25 frames a second makes 40 ms a frame; the fill indexes kColours by frame number, which
    // stays within 0..5 because six frames are written.
    return contentgen::WriteFilm(path, codec, w, h, 25, 6, keyInterval,
                                 [](int f, int fw, int fh, uint8_t* rgb) { FillSolid(rgb, fw * fh, kColours[f]); });
}

class VideoTest : public ::testing::Test {
protected:
    // One window serves the suite; reset() in TearDownTestSuite destroys it.
    static void SetUpTestSuite() { sWindow.reset(new vektest::GlTestWindow(64, 64)); }
    static void TearDownTestSuite() { sWindow.reset(); }
    // The assertion stops each test early when the shared window or GLEW failed to come up.
    void SetUp() override { ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady()); }

    // Level 0 of the bound texture, rows from v = 0 up, tightly packed RGB.
    static std::vector<uint8_t> Texels(GLuint texture, int* w, int* h)
    {
        // Leaves the texture bound for the caller.
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
        std::vector<uint8_t> out((size_t)*w * *h * 3);
        // Pack alignment 1 makes rows tightly packed, matching the buffer: a 30-pixel row is 90
        // bytes, which alignment 4 would pad to 92. The value is set back to 4 afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return out;
    }

    static void ExpectTexel(const std::vector<uint8_t>& t, int w, int x, int y, Rgb c, const std::string& what)
    {
        // Row-major RGB: byte offset (y * w + x) * 3, with y = 0 the first row read back.
        const uint8_t* p = &t[((size_t)y * w + x) * 3];
        const int tol = 14;  // lossy codecs
        EXPECT_NEAR(p[0], c.r, tol) << what;
        EXPECT_NEAR(p[1], c.g, tol) << what;
        EXPECT_NEAR(p[2], c.b, tol) << what;
    }

    vektest::TempDir dir_;
    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
};

TEST_F(VideoTest, FramesReachTheTextureAtTheirTimes)
{
    struct Codec {
        const char* name;
        int keyInterval;
    } codecs[] = {{"mjpeg", 1}, {"mpeg4", 4}};  // mpeg4: seeking back needs the key frame before
    for (const Codec& codec : codecs) {
        SCOPED_TRACE(codec.name);
        const std::string path = dir_.file(std::string(codec.name) + ".avi");
        ASSERT_TRUE(WriteColourFilm(path, codec.name, codec.keyInterval));

        VEK_VideoTexture video;
        VEK_OpenVideoTextureDefault(&video, path.c_str());
        ASSERT_EQ(video.frameCount, 6);
        EXPECT_EQ(video.width, 64);
        EXPECT_EQ(video.height, 32);
        EXPECT_EQ(video.streamWidth, 64);
        EXPECT_EQ(video.streamHeight, 32);
        // 1000 / 25 frames a second.
        EXPECT_EQ(video.msPerFrame, 40);
        ASSERT_NE(video.texture, 0u);

        // (milliseconds to advance, restarted, frame shown)
        struct Step {
            int ms;
            bool restarted;
            int frame;
        } steps[] = {{0, false, 0}, {39, false, 0}, {1, false, 1}, {80, false, 3}, {80, false, 5},
                     {39, false, 5}, {1, true, 0},  {120, false, 3}, {-1000, false, 0}, {40, false, 1}};
        int n = 0;
        for (const Step& s : steps) {
            const std::string what = "step " + std::to_string(n++);
            // The return value reports whether the film wrapped to its start.
            EXPECT_EQ(VEK_AdvanceVideoFrame(&video, s.ms), s.restarted) << what;
            EXPECT_EQ(video.currentFrame, s.frame) << what;
            // The update must leave the video's texture bound, which the next lines check.
            VEK_UpdateVideoTexture(&video);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ((GLuint)bound, video.texture) << what;
            int w = 0, h = 0;
            const std::vector<uint8_t> t = Texels(video.texture, &w, &h);
            ASSERT_EQ(w, 64);
            ASSERT_EQ(h, 32);
            // Both the centre and the corner are checked, so the whole texture holds the frame,
            // not just part of it.
            ExpectTexel(t, w, 32, 16, kColours[s.frame], what);
            ExpectTexel(t, w, 0, 0, kColours[s.frame], what);
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        VEK_CloseVideoTexture(&video);
        EXPECT_EQ(video.frameCount, 0);
        EXPECT_EQ(video.texture, 0u);
        // After the first close, frameCount and texture are 0, and the second call must tolerate
        // that.
        VEK_CloseVideoTexture(&video);  // a second close finds nothing to release
    }
}

TEST_F(VideoTest, FramesAreScaledUprightWithPaddedRows)
{
    const Rgb top = {40, 50, 210}, bottom = {230, 220, 30};
    const std::string path = dir_.file("halves.avi");
    // Two frames, each a key frame; the top half is filled first because the generator's rows run
    // top-down.
    ASSERT_TRUE(contentgen::WriteFilm(path, "mjpeg", 64, 32, 25, 2, 1, [&](int, int w, int h, uint8_t* rgb) {
        FillSolid(rgb, w * h / 2, top);  // rows run top-down here
        FillSolid(rgb + w * h / 2 * 3, w * h / 2, bottom);
    }));
    VEK_VideoTexture video;
    // 30 pixels × 3 = 90 bytes, rounded up to a multiple of 4 gives 92.
    VEK_OpenVideoTexture(&video, path.c_str(), 30, 10);  // 90-byte rows padded to 92
    ASSERT_EQ(video.frameCount, 2);
    EXPECT_EQ(video.width, 30);
    EXPECT_EQ(video.height, 10);
    EXPECT_EQ(video.streamWidth, 64);
    // With alignment 1 the 92-byte rows would be read as 90-byte rows unless the upload sets its
    // own alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // the caller's setting must not skew the rows
    VEK_UploadVideoFrame(&video);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    int w = 0, h = 0;
    const std::vector<uint8_t> t = Texels(video.texture, &w, &h);
    ASSERT_EQ(w, 30);
    ASSERT_EQ(h, 10);
    for (int x : {0, 15, 29}) {
        // The upload flips the picture, so texture row 0 holds the film's bottom half.
        ExpectTexel(t, w, x, 0, bottom, "v = 0 is the film's bottom, x " + std::to_string(x));
        ExpectTexel(t, w, x, 9, top, "top row, x " + std::to_string(x));
    }

    // The decode bitmap holds B, G, R; the swap turns every pixel of every row.
    const int rowBytes = 92;
    // The decode bitmap runs bottom-up, so row 9 of 10 is the film's top, and pixel 29 is the last
    // of that row.
    const uint8_t* last = video.decodeBits + 9 * rowBytes + 29 * 3;
    EXPECT_NEAR(last[0], top.b, 14);
    EXPECT_NEAR(last[2], top.r, 14);
    const uint8_t before = last[0];
    const uint8_t beforeR = last[2];
    VEK_SwapVideoFrameRedBlue(&video);
    EXPECT_EQ(last[0], beforeR);
    EXPECT_EQ(last[2], before);
    // The first pixel of another row shows that the swap covers row starts as well as the row just
    // checked.
    const uint8_t* firstOfRow8 = video.decodeBits + 8 * rowBytes;
    EXPECT_NEAR(firstOfRow8[0], top.r, 14);
    VEK_CloseVideoTexture(&video);
}

TEST_F(VideoTest, MissingAndDamagedFilmsDoNotOpen)
{
    const std::string good = dir_.file("good.avi");
    ASSERT_TRUE(WriteColourFilm(good, "mjpeg", 1));
    const std::vector<uint8_t> bytes = vektest::ReadBytes(good);
    // Over 400 bytes ensures the 100-byte cut below is a strict prefix of the film.
    ASSERT_GT(bytes.size(), 400u);
    std::vector<uint8_t> garbage(2000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = (uint8_t)(i * 37 + 11);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty.avi", {}},
        {"garbage.avi", garbage},
        {"header-only.avi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.file(c.name);
        ASSERT_TRUE(vektest::WriteBytes(path, c.bytes));
        VEK_VideoTexture video;
        VEK_OpenVideoTextureDefault(&video, path.c_str());
        // A failed open must leave an empty record that every later call accepts.
        EXPECT_EQ(video.frameCount, 0) << c.name;
        EXPECT_EQ(video.texture, 0u) << c.name;
        EXPECT_FALSE(VEK_AdvanceVideoFrame(&video, 100)) << c.name;
        VEK_UploadVideoFrame(&video);
        VEK_CloseVideoTexture(&video);
    }
    VEK_VideoTexture missing;
    VEK_OpenVideoTexture(&missing, dir_.file("missing.avi").c_str(), 64, 64);
    EXPECT_EQ(missing.frameCount, 0);
    VEK_CloseVideoTexture(&missing);
    // A null path with a zero size also yields an empty record.
    VEK_OpenVideoTexture(&missing, nullptr, 0, 0);
    EXPECT_EQ(missing.frameCount, 0);

    // A film cut short opens from its header; frames past the cut keep the
    // last picture instead of failing.
    const std::string cut = dir_.file("cut.avi");
    // Half the file keeps the header but loses later frame data.
    ASSERT_TRUE(vektest::WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)));
    VEK_VideoTexture video;
    VEK_OpenVideoTextureDefault(&video, cut.c_str());
    // Twice the frame count runs the clock past the end once, through the frames beyond the cut.
    for (int i = 0; i < 2 * video.frameCount; ++i) {
        VEK_UploadVideoFrame(&video);
        VEK_AdvanceVideoFrame(&video, video.msPerFrame);
    }
    VEK_CloseVideoTexture(&video);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(VideoClock, WholeMillisecondsPerFrame)
{
    // A 250-frame film of 10 seconds: 40 ms a frame.
    VEK_VideoTexture video;
    // Zeroing makes every field zero; only the count and frame time are set, without any file
    // behind them.
    memset(&video, 0, sizeof video);
    video.frameCount = 250;
    video.msPerFrame = 40;
    EXPECT_FALSE(VEK_AdvanceVideoFrame(&video, 39));
    EXPECT_EQ(video.currentFrame, 0);
    EXPECT_FALSE(VEK_AdvanceVideoFrame(&video, 1));
    EXPECT_EQ(video.currentFrame, 1);
    // 40 + 9919 = 9959 ms, and 9959 / 40 = 248.975, so the frame is 248.
    EXPECT_FALSE(VEK_AdvanceVideoFrame(&video, 9959 - 40));
    EXPECT_EQ(video.currentFrame, 248);
    // 9959 + 58 = 10017 passes 250 × 40 = 10000; the 17 ms left over is dropped, so elapsed is 0.
    EXPECT_TRUE(VEK_AdvanceVideoFrame(&video, 41 + 17));  // past 10000: restart, remainder dropped
    EXPECT_EQ(video.currentFrame, 0);
    EXPECT_EQ(video.elapsed, 0);

    // Faster than a frame a millisecond: the record never divides by zero.
    video.msPerFrame = 0;
    EXPECT_FALSE(VEK_AdvanceVideoFrame(&video, 5));

    // A record that never opened does not move.
    VEK_VideoTexture closed;
    memset(&closed, 0, sizeof closed);
    EXPECT_FALSE(VEK_AdvanceVideoFrame(&closed, 1000));
    EXPECT_EQ(closed.currentFrame, 0);
}

TEST(VideoContent, GeneratedFilmsAndSoundtracks)
{
    vektest::TempDir dir;
    // Runs only the step named "video".
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"video"}));
    struct Film {
        const char* name;
        int width, height, frames;
    } films[] = {{"corvane-logo", 320, 180, 100}, {"intro", 480, 270, 150}};
    for (const Film& f : films) {
        const std::string avi = dir.file(std::string("video/") + f.name + ".avi");
        const std::string ogg = dir.file(std::string("video/") + f.name + ".ogg");
        const std::vector<uint8_t> film = vektest::ReadBytes(avi);
        EXPECT_GT(film.size(), 1000u) << f.name;
        // 2u << 20 is 2 MiB.
        EXPECT_LT(film.size(), 2u << 20) << f.name;
        const std::vector<uint8_t> sound = vektest::ReadBytes(ogg);
        ASSERT_GT(sound.size(), 4u) << f.name;
        // Every Ogg page begins with the capture pattern "OggS".
        EXPECT_EQ(std::string(sound.begin(), sound.begin() + 4), "OggS");
        EXPECT_LT(sound.size(), 2u << 20) << f.name;

        VEK_AviStream* s = VEK_OpenAviStream(avi);
        ASSERT_NE(s, nullptr) << f.name;
        int w = 0, h = 0;
        VEK_GetAviFrameSize(s, &w, &h);
        EXPECT_EQ(w, f.width);
        EXPECT_EQ(h, f.height);
        EXPECT_EQ(VEK_GetAviFrameCount(s), f.frames);
        // At 40 ms a frame, the time at index frames is the film's full length.
        EXPECT_EQ(VEK_GetAviFrameTimeMs(s, f.frames), f.frames * 40);
        // The decode buffer is the reader's padded row size times the height.
        std::vector<uint8_t> bits((size_t)VEK_GetDibRowBytes(w) * h);
        EXPECT_TRUE(VEK_DecodeAviFrame(s, f.frames / 2, w, h, bits.data())) << f.name;
        // Mid-film the picture is not blank.
        int lit = 0;
        for (uint8_t b : bits)
            lit += b > 40;
        EXPECT_GT(lit, (int)bits.size() / 10) << f.name;
        VEK_CloseAviStream(s);
    }
}

}  // namespace
