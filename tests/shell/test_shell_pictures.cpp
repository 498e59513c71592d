// The key help with the message history, the debug overlay with the editor
// legend, and the physics view, drawn on the generated content and read
// back. VEK_SHELL_SHOTS names a folder to keep the pictures in.
#include "asset_lists.h"
#include "bitmap_font.h"
#include "developer_views.h"
#include "editor_mode.h"
#include "game_hooks.h"
#include "gl_test_window.h"
#include "image_writers.h"
#include "input_manager.h"
#include "language.h"
#include "map_description.h"
#include "localisation.h"
#include "log.h"
#include "map_editor.h"
#include "screen_size.h"
#include "screen_texts.h"
#include "start_textures.h"
#include "test_util.h"
#include "text_tables.h"
#include "vek_physic_object.h"
#include "vek_image.h"
#include "vek_physics.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The window size in pixels. Count turns its fractions into pixel bounds with these values.
const int kW = 800, kH = 600;

struct ShellPictures : ::testing::Test {
    vektest::GlTestWindow window{kW, kH, 0};
    vektest::TempDir user;
    // Stays empty until SetUp has read the working folder. TearDown uses this to tell whether
    // there is anything to release.
    std::string oldDir;

    void SetUp() override
    {
        ASSERT_TRUE(window.ok() && window.glewReady());
        const std::string run = vektest::RunDir();
        // Without the generated content, the test is skipped before the working folder changes.
        if (access((run + "/gfx/meters/keysback.png").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no generated content in " << run;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        // Running from the run folder makes relative paths such as data/keyname.ini and gfx/fonts
        // resolve.
        ASSERT_EQ(chdir(run.c_str()), 0);
        ASSERT_TRUE(vektest::MakeDirs(user.file("RFL")));
        gUserFolder = user.path();
        gScreenWidth = kW;
        gScreenHeight = kH;
        LoadLanguageList();
        gLanguage = 0;
        LoadMenuTexts();
        InitInputBindings();
        LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
        VEK_CreateTextureCache();
        VEK_SetImageInvertAlpha(true);  // as start-up loads every image
        // Sets up pixel coordinates with 2D blending. The alpha test drops fully transparent
        // texels, and depth testing and culling are off.
        Ortho();
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glAlphaFunc(GL_GREATER, 0);
        glEnable(GL_ALPHA_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // The language's fonts as start-up loads them, with their metrics
        // measured into the test's own folder (the run folder's stay as they are).
        const std::string fonts = LocalizedPath("gfx/fonts/"), metrics = user.path() + "/";
        // For example, 800 × 48 × 0.001 is 38.4, which truncates to a glyph size of 38.
        const int32_t glyph = (int32_t)(kW * 48 * 0.001);
        gFontMenu = LoadFont((fonts + "font_menu.png").c_str(), metrics.c_str(), glyph);
        gFontScript = LoadFont((fonts + "font_script.png").c_str(), metrics.c_str(), glyph);
        gFontMini = LoadFont((fonts + "font_mini.png").c_str(), metrics.c_str(), glyph);
        SetTextFont(gFontScript, 1);
        // The same three slots are freed in TearDown.
        for (int slot : {38, 43, 94})
            gTextureIds[slot] = VEK_LoadTexture(kStartTexturePaths[slot]);
    }
    void TearDown() override
    {
        // An empty value means SetUp skipped or failed before the chdir, so no fonts or textures
        // were loaded.
        if (oldDir.empty())
            return;
        for (int slot : {38, 43, 94}) {
            VEK_DeleteTexture(gTextureIds[slot]);
            gTextureIds[slot] = 0;
        }
        FreeFonts();
        VEK_DeleteTexture(gFontMenu);
        VEK_DeleteTexture(gFontScript);
        VEK_DeleteTexture(gFontMini);
        VEK_DestroyTextureCache();
        ShutdownInput();
        // The working folder is restored last so that later tests resolve paths from their own
        // folder.
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
    }
    // Sets a projection of one unit per pixel with the origin at the bottom left, the same axes
    // that Pixels and Count use.
    static void Ortho()
    {
        glViewport(0, 0, kW, kH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kW, 0, kH, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // A sky-blue backdrop like the island's.
    static void Backdrop()
    {
        glClearColor(0.45f, 0.62f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Returns 800 × 600 × 4 = 1,920,000 bytes in RGBA, with rows from the bottom up.
    std::vector<uint8_t> Pixels() const
    {
        std::vector<uint8_t> px((size_t)kW * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Writes nothing unless VEK_SHELL_SHOTS is set. Row y of the readback becomes row kH-1-y of
    // the file, so the image is stored top-down.
    static void Keep(const std::vector<uint8_t>& px, const char* name)
    {
        const char* dir = std::getenv("VEK_SHELL_SHOTS");
        if (!dir)
            return;
        std::vector<uint8_t> flipped(px.size());  // rows from the top
        for (int y = 0; y < kH; ++y)
            std::copy(&px[(size_t)y * kW * 4], &px[(size_t)(y + 1) * kW * 4], &flipped[(size_t)(kH - 1 - y) * kW * 4]);
        contentgen::WritePng(std::string(dir) + "/" + name, flipped.data(), kW, kH, false);
    }
    // Pixels of the rectangle (fractions of the window) that match.
    template <typename Fn>
    static int Count(const std::vector<uint8_t>& px, float x0, float x1, float y0, float y1, Fn match)
    {
        int n = 0;
        for (int y = (int)(y0 * kH); y < (int)(y1 * kH); ++y)
            for (int x = (int)(x0 * kW); x < (int)(x1 * kW); ++x)
                n += match(&px[((size_t)y * kW + x) * 4]);
        return n;
    }
};

// The spin-up hook for this test: it writes 20 to the level and reports true.
bool Flying(float* level)
{
    *level = 20.0f;
    return true;
}

TEST_F(ShellPictures, KeyHelpAndMessageHistory)
{
    gHeliSpinUpHook = Flying;
    ClearHudMessages();
    gHudMessageRepeatTimer = 0.0f;
    for (const char* text : {"Engine started", "Searchlight on", "Land on the marked spot."})
        PushHudMessage(text);
    // A timer of 0 means no slide, so the newest line sits at 0.9 of the height.
    gHudMessages[0].timer = 0.0f;  // settled
    gShowKeyHelp = 1;
    Backdrop();
    RunScreenTextsAndGameSteps();
    const std::vector<uint8_t> px = Pixels();
    Keep(px, "key_help.png");
    gShowKeyHelp = 0;
    // The hook and the messages are cleared before the expectations, so a failure cannot leave
    // them set for the next test.
    gHeliSpinUpHook = nullptr;
    ClearHudMessages();

    auto dark = [](const uint8_t* p) { return p[2] < 150; };  // the backdrop's blue is 204
    // Text is detected by pixels where all three channels are above 200, which the backdrop never
    // reaches.
    auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The backdrop darkens the panel's left part and its lines are written on it.
    EXPECT_GT(Count(px, 0.03f, 0.05f, 0.4f, 0.7f, dark), 500);
    EXPECT_GT(Count(px, 0.025f, 0.3f, 0.35f, 0.75f, white), 300);
    // The history's newest line at 0.9 of the height.
    EXPECT_GT(Count(px, 0.02f, 0.4f, 0.9f, 0.93f, white), 30);
    // Nothing right of the panel.
    EXPECT_EQ(Count(px, 0.7f, 1.0f, 0.1f, 0.7f, white), 0);
}

TEST_F(ShellPictures, DebugOverlayWithTheEditorLegend)
{
    gShowDebugInfo = 1;
    gEditorMode = 1;
    // The seam reports the map editor as on; with editor mode set, the overlay also draws the
    // editor legend.
    gDeveloperViewSeams.mapEditorOn = [] { return true; };
    Backdrop();
    DrawDeveloperOverlay();
    const std::vector<uint8_t> px = Pixels();
    Keep(px, "debug_overlay.png");
    gShowDebugInfo = 0;
    gEditorMode = 0;
    gDeveloperViewSeams.mapEditorOn = nullptr;

    auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The right part of the picture, between 0.16 and 0.52 of the height counted from the bottom.
    EXPECT_GT(Count(px, 0.7f, 1.0f, 0.16f, 0.52f, white), 500);  // the state texts
    EXPECT_GT(Count(px, 0.01f, 0.5f, 0.6f, 0.9f, white), 500);   // the legend
}

TEST_F(ShellPictures, PhysicsViewOfShapesAndBoxes)
{
    ASSERT_TRUE(CreatePhysicsWorld());
    VEK_Matrix at = VEK_SetMatrixIdentity();
    // Element 12 is the x translation, so the box sits at x -3 and, after the next assignment, the
    // ball sits at x +3.
    at.m[12] = -3.0f;
    // A mass of 1 makes the box a moving body; the ball's mass of 0 makes it static.
    auto* box = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1.5f, 1, 1)), 1.0f, at);
    at.m[12] = 3.0f;
    auto* ball = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btSphereShape(1.2f), 0.0f, at);

    // A dark clear colour keeps the backdrop out of both the red and the white counts.
    glClearColor(0.1f, 0.12f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, (double)kW / kH, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The camera at (2, 4, 9) looks at the origin, so the box at -x lands in the left half of the
    // picture and the ball in the right half.
    gluLookAt(2, 4, 9, 0, 0, 0, 0, 1, 0);
    // All three switches are on: physic object shapes, other bodies and the boxes.
    DrawPhysicsDebug(0, 1, 1, 1);
    const std::vector<uint8_t> px = Pixels();
    Keep(px, "physics_view.png");
    delete box;
    delete ball;
    VEK_DestroyPhysicsWorld();
    // Puts back the fixture's 2D projection, which the perspective above replaced.
    Ortho();

    // The moving box is active (red), the static ball rests (white); each
    // sits in its own half of the picture, with its box.
    auto red = [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
    auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    EXPECT_GT(Count(px, 0.0f, 0.5f, 0.0f, 1.0f, red), 200);
    EXPECT_EQ(Count(px, 0.5f, 1.0f, 0.0f, 1.0f, red), 0);
    EXPECT_GT(Count(px, 0.5f, 1.0f, 0.0f, 1.0f, white), 200);
}

// These counters are never reset, so the expectations of 1 hold only when the test runs once per
// process.
int sGameTextLoads = 0, sTutorialLoads = 0;

TEST_F(ShellPictures, ReloadLocalisationTakesTheOtherLanguage)
{
    ASSERT_GE(gLanguageCount, 2);
    gLoadGameTextsHook = [] { ++sGameTextLoads; };
    gLoadTutorialTextsHook = [] { ++sTutorialLoads; };
    // A value the reload must overwrite.
    strcpy(gMapName, "old\n");
    gLanguage = 1;
    ReloadLocalisation();
    // The hooks are cleared right after the call, before any assertion can end the test.
    gLoadGameTextsHook = gLoadTutorialTextsHook = nullptr;
    EXPECT_EQ(sGameTextLoads, 1);
    EXPECT_EQ(sTutorialLoads, 1);
    EXPECT_NE(gTextureIds[3], 0u);  // the language's logo
    EXPECT_NE(gFontMini, 0u);
    EXPECT_NE(std::string(gMapName), "old\n");
    ASSERT_NE(gPadInputNames[0], nullptr);
    // The German menu and key names are in.
    EXPECT_EQ(std::string(gMenuTexts[29].longText).substr(0, 11), "Freier Flug");
    // The language's logo and pad names are released here and language 0 is set back. The fonts
    // loaded by the reload are released by TearDown.
    VEK_DeleteTexture(gTextureIds[3]);
    gTextureIds[3] = 0;
    FreePadInputNames();
    gLanguage = 0;
}

}  // namespace
