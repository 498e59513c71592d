// The start-up films and the profile, language and credits screens of the
// real program in the test process, on the generated content: each film's
// pictures reach the window through the player's own drawing in start-up's
// GL state, a delete confirmation shows its yellow
// row, a language switch reloads the texts and fonts so that the menu reads
// differently, and the credits scroll past their logo and stop.
//
// VEK_SCREEN_SHOTS names a folder for pictures of each screen.
#include "credits_screen.h"
#include "day_lighting.h"
#include "image_writers.h"
#include "key_latches.h"
#include "language.h"
#include "language_screen.h"
#include "menu.h"
#include "profile_screen.h"
#include "screen_size.h"
#include "settings.h"
#include "startup.h"
#include "program_start.h"
#include "test_util.h"
#include "video_player.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kW = 640, kH = 360;

std::vector<uint8_t> Window()
{
    std::vector<uint8_t> rgb((size_t)kW * kH * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

void Shot(const std::vector<uint8_t>& rgb, const char* name)
{
    const char* dir = getenv("VEK_SCREEN_SHOTS");
    if (!dir)
        return;
    std::vector<uint8_t> rgba((size_t)kW * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int k = 0; k < 4; ++k)
                rgba[((size_t)y * kW + x) * 4 + k] = k < 3 ? rgb[((size_t)(kH - 1 - y) * kW + x) * 3 + k] : 255;
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", rgba.data(), kW, kH, false);
}

// The pixel under a window point (y down).
const uint8_t* At(const std::vector<uint8_t>& rgb, int x, int y) { return &rgb[((size_t)(kH - 1 - y) * kW + x) * 3]; }

// The cursor in the middle of a row's outline at window x.
ScreenInput OnRow(const ScreenRows& rows, int32_t row, int32_t x)
{
    const MenuRowOutline& o = rows.outlines[row];
    const float t = (x - o.x[0]) / (o.x[1] - o.x[0]);
    ScreenInput in;
    in.mouseX = x;
    in.mouseY = (int32_t)((o.y[0] + t * (o.y[1] - o.y[0]) + o.y[3] + t * (o.y[2] - o.y[3])) / 2);
    return in;
}

// Pixels that differ by more than a little in a window band (y down).
size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y0, int y1)
{
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t *p = At(a, x, y), *q = At(b, x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
        }
    return n;
}

// What the start-up films put on the window, read back after each of the
// player's own draws: a drawn frame with a picture (not one flat colour in
// the decoded film) counts as shown when the window shows that picture.
struct FilmReadBack {
    int opened = 0;
    int pictures[2] = {0, 0};
    int shown[2] = {0, 0};
};
FilmReadBack sFilms;

bool OpenAndCountFilm(VideoPlayer* player, const char* film, const char* soundtrack)
{
    const bool ok = OpenVideoPlayer(player, film, soundtrack);
    sFilms.opened += ok;
    return ok;
}

void DrawAndReadFilm(VideoPlayer* player, int32_t width, int32_t height)
{
    // The player's own drawing in start-up's GL state, caught in a window-size
    // target of this test's so that it can be read after the player's swap.
    static GLuint target = 0, fbo = 0;
    if (fbo == 0 && width > 0 && height > 0) {
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    DrawVideoFrame(player, width, height);
    const int film = sFilms.opened - 1;
    const VEK_VideoTexture& v = player->video;
    std::vector<uint8_t> shown((size_t)std::max(0, width) * std::max(0, height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!shown.empty())
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, shown.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (film < 0 || film > 1 || !v.decodeBits || shown.empty())
        return;
    const size_t rowBytes = ((size_t)v.width * 3 + 3) & ~(size_t)3;
    int lo = 255, hi = 0, samples = 0, alike = 0;
    for (int gy = 0; gy < 9; ++gy)
        for (int gx = 0; gx < 16; ++gx) {
            const int x = (2 * gx + 1) * width / 32, y = (2 * gy + 1) * height / 18;  // y up, as the rows
            const uint8_t* bgr = v.decodeBits + (size_t)(y * v.height / height) * rowBytes + (x * v.width / width) * 3;
            const uint8_t* rgb = &shown[((size_t)y * width + x) * 3];
            lo = std::min<int>(lo, bgr[1]);
            hi = std::max<int>(hi, bgr[1]);
            ++samples;
            alike += std::abs(rgb[0] - bgr[2]) < 40 && std::abs(rgb[1] - bgr[1]) < 40 && std::abs(rgb[2] - bgr[0]) < 40;
        }
    if (hi - lo < 60)
        return;
    ++sFilms.pictures[film];
    sFilms.shown[film] += alike * 10 >= samples * 9;
}

TEST(ScreensProgram, ProfileLanguageAndCreditsOnTheRealContent)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    SetDefaultSettings();
    gScreenWidth = kW;
    gScreenHeight = kH;
    gWindowMode = 0;
    gGraphicsLevel = 0;
    gShadowLevel = 0;
    gPostEffectLevel = -1;
    gDepthOfField = gMotionBlur = gBloom = 0;
    vektest::MakeDirs(home.path() + "/RFL/4");
    ASSERT_TRUE(vektest::WriteBytes(home.path() + "/RFL/4/profile.txt", std::string("Astrid\r\n")));
    std::string why;  // the start-up films play to their ends
    VideoPlatform films = kEngineVideoPlatform;
    films.open = OpenAndCountFilm;
    films.drawFrame = DrawAndReadFilm;
    films.escHeld = [] { return false; };
    const bool started = vektest::StartProgramInProcess(home.path(), runDir, &why, &films);
    ASSERT_TRUE(started) << why << "\n" << vektest::ReadText(home.path() + "/RFL/debug.txt");
    EXPECT_EQ(sFilms.opened, 2);
    for (int film : {0, 1}) {
        EXPECT_GE(sFilms.pictures[film], 3) << "film " << film;
        EXPECT_EQ(sFilms.shown[film], sFilms.pictures[film]) << "film " << film << ": its pictures on the window";
    }
    ASSERT_EQ(gScreenWidth, kW);
    if (const char* dir = getenv("VEK_SCREEN_SHOTS"))
        vektest::WriteBytes(std::string(dir) + "/debug.txt", vektest::ReadText(home.path() + "/RFL/debug.txt"));
    TakeLoadedMenuFonts();
    SetupCredits();
    gFrameFactor = 1.0f;
    auto atRest = [] { gMenuSwing[0] = gMenuSwing[1] = gMenuSwing[2] = 0.0f; };
    while (glGetError() != GL_NO_ERROR) {
    }

    // The profiles, then the delete confirmation of Astrid's row.
    ProfileScreenState profiles;
    OpenProfileScreen(&profiles, kW, kH);
    SetMenuPerspective(kW, kH, 1000.0f);
    glCullFace(GL_FRONT);
    const int32_t astrid = 4 + PROFILE_FIRST_ROW;
    ScreenInput in = OnRow(profiles.rows, astrid, kW * 300 / 1280);
    StepProfileScreen(&profiles, in, 1.0f);
    std::vector<uint8_t> picture;
    for (int i = 0; i < 20; ++i) {
        atRest();
        DrawProfileScreen(profiles, 1.0f);
    }
    picture = Window();
    Shot(picture, "profiles");
    const uint8_t* hovered = At(picture, in.mouseX + 20, in.mouseY);
    EXPECT_GT(hovered[1], hovered[0] + 40) << "the hovered row is green";

    const ScreenInput onDelete = OnRow(profiles.rows, astrid, kW * 800 / 1280);
    StepProfileScreen(&profiles, onDelete, 1.0f);
    ScreenInput enter = onDelete;
    enter.enterDown = true;
    StepProfileScreen(&profiles, enter, 1.0f);
    ASSERT_EQ(profiles.mode, PROFILE_MODE_DELETING);
    const ScreenInput onConfirm = OnRow(profiles.rows, astrid, kW * 850 / 1280);
    StepProfileScreen(&profiles, onConfirm, 1.0f);
    for (int i = 0; i < 20; ++i) {
        atRest();
        DrawProfileScreen(profiles, 1.0f);
    }
    picture = Window();
    Shot(picture, "profile_delete");
    const uint8_t* target = At(picture, kW * 300 / 1280, onConfirm.mouseY);
    EXPECT_GT(target[0], target[2] + 60) << "the row asked about is yellow";
    EXPECT_GT(target[1], target[2] + 60) << "the row asked about is yellow";

    // The menu in the first language, the language screen, a switch, and the
    // menu again.
    MenuState menu;
    OpenMenuState(&menu, false, kW, kH);
    auto drawMenu = [&] {
        SetMenuPerspective(kW, kH, 1000.0f);
        for (int i = 0; i < 20; ++i) {
            atRest();
            DrawMenuFrame(menu, 1.0f);
        }
        return Window();
    };
    const int32_t first = gLanguage;
    ASSERT_GE(gLanguageCount, 2);
    const int32_t other = first == 0 ? 1 : 0;
    const std::string quitBefore = MenuText(4);
    const std::vector<uint8_t> menuBefore = drawMenu();
    Shot(menuBefore, "menu_first_language");

    LanguageScreenState languages;
    OpenLanguageScreen(&languages, kW, kH);
    SetMenuPerspective(kW, kH, 1000.0f);
    ScreenInput onOther = OnRow(languages.rows, other, kW * 300 / 1280);
    StepLanguageScreen(&languages, onOther, 1.0f);  // the button is up
    for (int i = 0; i < 20; ++i) {
        atRest();
        DrawLanguageScreen(languages, 1.0f);
    }
    Shot(Window(), "languages_first");
    gEnterLatch = 0;
    onOther.enterDown = true;
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_EQ(StepLanguageScreen(&languages, onOther, 1.0f), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "the reload of the texts and fonts";
    EXPECT_EQ(gLanguage, other);
    EXPECT_NE(MenuText(4), quitBefore);
    for (int i = 0; i < 20; ++i) {
        atRest();
        DrawLanguageScreen(languages, 1.0f);
    }
    Shot(Window(), "languages_other");
    EXPECT_EQ(vektest::ReadBytes(home.path() + "/RFL/lang.gam"),
              (std::vector<uint8_t>{(uint8_t)other, 0, 0, 0}));

    const std::vector<uint8_t> menuAfter = drawMenu();
    Shot(menuAfter, "menu_other_language");
    // The rows' labels read differently: many pixels of the row band change.
    EXPECT_GT(Differing(menuBefore, menuAfter, kH / 8, kH * 7 / 8), (size_t)200);

    // The credits mid-scroll, then where they stop.
    CreditsScreenState credits;
    OpenCreditsScreen(&credits, kW, kH);
    SetMenuPerspective(kW, kH, 1000.0f);
    for (int i = 0; i < 1300; ++i)
        StepCreditsScroll(gCredits, 1.0f, kW, kH);
    EXPECT_FALSE(gCreditsStopped);
    for (int i = 0; i < 20; ++i) {
        atRest();
        DrawCreditsScreen(credits, 1.0f);
    }
    const std::vector<uint8_t> midScroll = Window();
    Shot(midScroll, "credits_scrolling");
    int frames = 0;
    while (!gCreditsStopped && ++frames < 20000)
        StepCreditsScroll(gCredits, 1.0f, kW, kH);
    EXPECT_TRUE(gCreditsStopped);
    for (int i = 0; i < 20; ++i) {
        atRest();
        DrawCreditsScreen(credits, 1.0f);
    }
    const std::vector<uint8_t> stopped = Window();
    Shot(stopped, "credits_stopped");
    EXPECT_GT(Differing(midScroll, stopped, kH / 8, kH * 7 / 8), (size_t)200);
}

}  // namespace
