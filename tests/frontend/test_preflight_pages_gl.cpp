// The room's pages in a real window under Xvfb with plain pictures: the
// monitor's texture holds the mission tab after the call without input (map,
// backdrop, only the arrows that lead somewhere), the television's texture
// shows the clock's digits, bright and dimmed, and the generated helicopters
// turn on the helicopter tab without a GL error, each with its own data.
#include "asset_lists.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "front_end_gl.h"
#include "language.h"
#include "map_view.h"
#include "mission_block.h"
#include "preflight_pages.h"
#include "preflight_room.h"
#include "profile.h"
#include "vehicle_def.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_utils.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace vektest;

namespace {

const int kW = 320, kH = 180;

struct Rgb {
    int r, g, b;
};

std::vector<uint8_t> ReadTexture(uint32_t texture)
{
    std::vector<uint8_t> px((size_t)kW * kH * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// The pixel at fractions (fx, fy) of the picture, y up.
Rgb At(const std::vector<uint8_t>& px, float fx, float fy)
{
    const size_t i = ((size_t)(fy * kH) * kW + (size_t)(fx * kW)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}

bool Near(Rgb a, Rgb b, int tolerance = 6)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

void SetStartTexture(const char* path, uint32_t texture)
{
    for (int i = 0; i < START_TEXTURE_SLOTS; ++i)
        if (strcmp(kStartTexturePaths[i], path) == 0)
            gTextureIds[i] = texture;
}

// Clock digits coded by colour: digit d red 20 + 20 d, green 235 - 20 d; the
// colon magenta.
uint32_t CodedDigits()
{
    const int w = 1000;
    std::vector<uint8_t> px((size_t)w * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            const int d = x / 91;
            if (x >= 910)
                p[0] = 250, p[1] = 0, p[2] = 250;
            else
                p[0] = (uint8_t)(20 + 20 * d), p[1] = (uint8_t)(235 - 20 * d), p[2] = 0;
            p[3] = 255;
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return t;
}

const Rgb kBackdrop = {20, 40, 120}, kMap = {0, 200, 0}, kArrow = {255, 255, 255};

class PagesGl : public ::testing::Test {
protected:
    static FrontEndGl sGl;
    static TempDir* sContent;
    static std::string sFolder;

    static void SetUpTestSuite()
    {
        if (!sGl.Open(kW, kH))
            return;
        // The helicopters of the generated run folder, or generated here.
        sFolder = RunDir();
        if (!VEK_FileExists((sFolder + "/models/vehicles/vehicle04/vehicle.ini").c_str())) {
            sContent = new TempDir();
            ASSERT_TRUE(contentgen::RunSteps(sContent->path(), {"helicopters"}));
            sFolder = sContent->path();
        }
        SetStartTexture("gfx/heliback.png", SolidTexture(kBackdrop.r, kBackdrop.g, kBackdrop.b));
        SetStartTexture("gfx/stripes.png", SolidTexture(255, 255, 255, 0));
        SetStartTexture("gfx/menu/cursor.png", SolidTexture(255, 255, 255, 0));
        SetStartTexture("gfx/nextprevbutton.png", SolidTexture(kArrow.r, kArrow.g, kArrow.b));
        SetStartTexture("gfx/line.png", SolidTexture(255, 255, 255));
        SetStartTexture("gfx/menu/undiscov.png", SolidTexture(255, 128, 0));
        SetStartTexture("gfx/weatherback.png", SolidTexture(0, 0, 0));
        SetStartTexture("gfx/weathermap.dds", SolidTexture(0, 0, 0, 0));
        SetStartTexture("gfx/weathermap2.dds", SolidTexture(0, 0, 0, 0));
        SetStartTexture("gfx/weather.png", SolidTexture(0, 0, 0, 0));
        SetStartTexture("gfx/numbers.png", CodedDigits());
        SetStartTexture("gfx/env.dds", SolidTexture(128, 128, 128));
        SetStartTexture("gfx/env2.dds", SolidTexture(128, 128, 128));
    }
    static void TearDownTestSuite()
    {
        FreeVehicleDef(&gMenuHeliDef);
        sGl.Close();
        delete sContent;
        sContent = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sGl.ready());
        while (glGetError() != GL_NO_ERROR) {
        }
        gFrameFactor = 1.0f;
        gSheetServices.loadMenuHelicopter = [](int32_t, uint8_t) {};
        gSheetServices.loadMissionAndMap = [](int32_t) { return false; };
    }
    void TearDown() override { gSheetServices = kProgramSheetServices; }
};
FrontEndGl PagesGl::sGl;
TempDir* PagesGl::sContent = nullptr;
std::string PagesGl::sFolder;

TEST_F(PagesGl, MonitorHoldsTheMissionTabAfterTheCallWithoutInput)
{
    std::vector<uint8_t> green((size_t)kW * kH * 4);
    for (size_t i = 0; i < green.size(); i += 4)
        green[i] = 0, green[i + 1] = 200, green[i + 2] = 0, green[i + 3] = 255;
    glBindTexture(GL_TEXTURE_2D, gMapTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, green.data());
    std::vector<uint8_t> red((size_t)kW * kH * 4, 255);
    glBindTexture(GL_TEXTURE_2D, gScreenTexture10);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, red.data());

    gDevMode = 0;
    gMission.monitorText = nullptr;
    gMission.partCount = 0;
    gCurrentLevel = gProgressLevel = 1;
    gProgressMissions = 4;
    gMission.nextMissionAvailable = 1;
    for (int mission : {1, 4}) {
        gMission.missionNumber = mission;
        EXPECT_FALSE(DrawHeliDataSheet(false));
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        const std::vector<uint8_t> px = ReadTexture(gScreenTexture10);
        EXPECT_TRUE(Near(At(px, 0.66f, 0.6f), kMap)) << "the map";
        EXPECT_TRUE(Near(At(px, 0.2f, 0.5f), kBackdrop)) << "the backdrop";
        // Mission 1 has no way back; mission 4 is the highest reached.
        EXPECT_TRUE(Near(At(px, 0.40f, 0.57f), mission == 1 ? kBackdrop : kArrow)) << mission;
        EXPECT_TRUE(Near(At(px, 0.92f, 0.57f), mission == 1 ? kArrow : kBackdrop)) << mission;
    }
}

TEST_F(PagesGl, TelevisionShowsTheClocksDigitsBrightAndDimmed)
{
    gStartPoint[0] = 179.6;  // 18:43
    gFreeFlightWeather = 0;
    // Each glyph where no neighbour overlaps it.
    const struct {
        float x;
        Rgb colour;
    } glyphs[] = {
        {0.60f, {40, 215, 0}}, {0.68f, {180, 75, 0}}, {0.738f, {250, 0, 250}}, {0.814f, {100, 155, 0}},
        {0.88f, {80, 175, 0}},
    };
    DrawTvPicture(true, false);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    std::vector<uint8_t> px = ReadTexture(gScreenCopyTexture);
    for (const auto& g : glyphs) {
        const Rgb c = At(px, g.x, 0.49f);
        EXPECT_TRUE(Near(c, g.colour)) << g.x << ": " << c.r << " " << c.g << " " << c.b;
    }
    EXPECT_TRUE(Near(At(px, 0.5f, 0.49f), {0, 0, 0})) << "left of the clock";

    // The room's television: the clock at half opacity over the black sky.
    DrawTvPicture(false, false);
    px = ReadTexture(gScreenCopyTexture);
    for (const auto& g : glyphs) {
        const Rgb c = At(px, g.x, 0.49f);
        EXPECT_TRUE(Near(c, {g.colour.r / 2, g.colour.g / 2, g.colour.b / 2}, 8)) << g.x << ": " << c.r;
    }
}

TEST_F(PagesGl, EachGeneratedHelicopterTurnsOnItsTabWithItsOwnData)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(sFolder.c_str()), 0);
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
    const uint8_t useVbo = VEK_MODEL_OPTIONS.useVbo;
    VEK_MODEL_OPTIONS.useVbo = 1;  // as start-up sets it: the page draws from vertex buffers only
    const char* labels[7] = {"Height", "Length", "Weight", "Speed", "Range", "Ceiling", "Seats: %d"};
    for (int i = 0; i < 7; ++i)
        strcpy(gMenuTexts[i].sheetText, labels[i]);
    gSheetServices.loadMenuHelicopter = LoadMenuHelicopter;
    gMission.heliSupport = 0x3E;
    gCurrentLevel = 2;

    std::set<std::string> seen[7];
    for (int32_t heli = 0; heli <= 4; ++heli) {
        SCOPED_TRACE("helicopter " + std::to_string(heli));
        gSelectedHelicopter = heli;
        // The room's camera projection, as the page is entered from it.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(50.0, (double)kW / kH, 0.1, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        SheetState s;
        s.activeItem = SHEET_ITEM_HELICOPTER;
        RunHeliSheetPass(&s, SheetInput(), false);  // loads it
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "loading";
        ASSERT_TRUE(s.heliLoaded);
        EXPECT_EQ(gDataSheetHeli, heli);
        EXPECT_EQ(VEK_GetModelGeometryState(&gMenuHeliDef.hullModel), 2);
        RunHeliSheetPass(&s, SheetInput(), false);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_FLOAT_EQ(s.modelAngle, 40.2f) << "turned from the first pass after the load";
        EXPECT_TRUE(s.heliTabShown);
        const std::vector<uint8_t> px = ReadTexture(gScreenTexture10);
        int model = 0;
        for (float fy = 0.35f; fy < 0.75f; fy += 0.01f)
            for (float fx = 0.45f; fx < 0.85f; fx += 0.01f)
                model += !Near(At(px, fx, fy), kBackdrop, 12);
        // Fitted into its box a long helicopter is drawn smaller than the
        // table's scale would make it: a side view, a thin band of the box.
        EXPECT_GT(model, 40) << "the helicopter covers part of the middle";
        // The picture stays in its box: nothing of the model between the box
        // and the right edge, over and around the next-helicopter arrow.
        int outside = 0;
        for (float fy = 0.02f; fy < 0.98f; fy += 0.01f)
            for (float fx = 0.895f; fx < 0.995f; fx += 0.005f) {
                const bool arrow = fx > 0.895f && fx < 0.945f && fy > 0.545f && fy < 0.595f;
                outside += !arrow && !Near(At(px, fx, fy), kBackdrop, 12);
            }
        EXPECT_EQ(outside, 0) << "the helicopter reaches past its box";
        const std::vector<std::string> lines = HeliDataLines(gMenuHeliDef);
        ASSERT_EQ(lines.size(), 7u);
        for (int i = 0; i < 7; ++i)
            seen[i].insert(lines[(size_t)i]);
    }
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(seen[i].size(), 5u) << "line " << i << " is the same for two helicopters";
    FreeVehicleDef(&gMenuHeliDef);
    VEK_MODEL_OPTIONS.useVbo = useVbo;
    VEK_DestroyTextureCache();
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
