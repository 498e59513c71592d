// Generated pictures whose role a program fixes, read back through the
// engine's image reader: what the program takes from them must be there.
#include <gtest/gtest.h>

#include <squish.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "contentgen.h"
#include "gen_helicopters.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_model.h"

namespace {

class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        VEK_SetImageInvertAlpha(true);  // as start-up reads every image
        dir_ = new vektest::TempDir();
        generated_ = contentgen::RunSteps(dir_->path(), {"surfaces", "level"});
    }
    static void TearDownTestSuite()
    {
        VEK_SetImageInvertAlpha(false);
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(generated_); }

    // The picture as RGBA rows, DDS blocks decoded.
    struct Rgba {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        const uint8_t* at(int x, int y) const { return &px[((size_t)y * w + x) * 4]; }
        double Mean(int c) const
        {
            double sum = 0;
            for (size_t i = (size_t)c; i < px.size(); i += 4) sum += px[i];
            return sum / (px.size() / 4);
        }
    };
    static Rgba Read(const std::string& name)
    {
        Rgba out;
        VEK_Image* im = VEK_LoadImage(dir_->file(name).c_str());
        if (!im) return out;
        out.w = im->width;
        out.h = im->height;
        out.px.resize((size_t)out.w * out.h * 4);
        if (im->dataSize > 0) {
            const int flags = im->blockSize == 8 ? squish::kDxt1 : squish::kDxt5;
            squish::DecompressImage(out.px.data(), out.w, out.h, im->pixels, flags);
        } else {
            for (int i = 0; i < out.w * out.h; ++i)
                for (int c = 0; c < 4; ++c)
                    out.px[(size_t)i * 4 + c] = c < im->bytesPerPixel ? im->pixels[(size_t)i * im->bytesPerPixel + c] : 255;
        }
        VEK_FreeImage(im);
        return out;
    }

    static vektest::TempDir* dir_;
    static bool generated_;
};

vektest::TempDir* Pictures::dir_ = nullptr;
bool Pictures::generated_ = false;

}  // namespace

TEST_F(Pictures, FrameMaskBlursOnlyTowardsTheCorners)
{
    // The frame pass blurs by this picture's alpha: a menu button there
    // blurred the whole view.
    const Rgba m = Read("gfx/frame.png");
    ASSERT_GT(m.w, 0);
    EXPECT_EQ(m.at(m.w / 2, m.h / 2)[3], 0);
    EXPECT_EQ(m.at(m.w / 4, m.h / 2)[3], 0);
    for (const uint8_t* corner : {m.at(0, 0), m.at(m.w - 1, 0), m.at(0, m.h - 1), m.at(m.w - 1, m.h - 1)}) {
        EXPECT_GT(corner[3], 50);
        EXPECT_LT(corner[3], 160);
    }
}

TEST_F(Pictures, SeaMapsGiveAPlainSea)
{
    // Without a spill the stain map is empty: its red, green and blue put
    // oil, debris and mud on the sea.
    const Rgba stains = Read("gfx/water/oil_slick_empty.png");
    ASSERT_GT(stains.w, 0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(stains.Mean(c), 0.0) << c;
    // The swell is a third normal map of the waves: mostly facing up.
    const Rgba swell = Read("gfx/water/water.dds");
    ASSERT_GT(swell.w, 0);
    EXPECT_GT(swell.Mean(2), 200.0);
    EXPECT_NEAR(swell.Mean(0), 128.0, 12.0);
    EXPECT_NEAR(swell.Mean(1), 128.0, 12.0);
}

TEST_F(Pictures, GroundTintIsNearMidGrey)
{
    // The ground programs multiply their layers by twice this tint: pure
    // colour channels there painted the island one flat colour.
    const Rgba tint = Read("models/map/terrain/texmap2.dds");
    ASSERT_GT(tint.w, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tint.Mean(c), 128.0, 20.0) << c;
    uint8_t low = 255, high = 0;
    for (size_t i = 0; i < tint.px.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            low = std::min(low, tint.px[i + c]);
            high = std::max(high, tint.px[i + c]);
        }
    EXPECT_GT(low, 70);
    EXPECT_LT(high, 190);
}

TEST_F(Pictures, SunAndLensFlareAreSoftAndDim)
{
    // The sun sprite is drawn 1000 pixels wide: a small bright disc in a
    // faint halo, not a glow over all of it.
    const Rgba sun = Read("gfx/sunf.png");
    ASSERT_GT(sun.w, 0);
    EXPECT_EQ(sun.at(sun.w / 2, sun.h / 2)[3], 255);
    EXPECT_LT(sun.at(sun.w / 2 + sun.w / 20, sun.h / 2)[3], 90);
    EXPECT_EQ(sun.at(0, 0)[3], 0);
    // The halo and the streaks are added at up to three times their colour.
    for (const char* name : {"gfx/lens.png", "gfx/lenss.png"}) {
        const Rgba lens = Read(name);
        ASSERT_GT(lens.w, 0) << name;
        uint8_t high = 0;
        for (size_t i = 0; i < lens.px.size(); i += 4)
            high = std::max({high, lens.px[i], lens.px[i + 1], lens.px[i + 2]});
        EXPECT_GT(high, 10) << name;
        EXPECT_LT(high, 70) << name;
    }
    // The streaks run across the middle of each half.
    const Rgba streak = Read("gfx/lenss.png");
    EXPECT_GT(streak.at(streak.w / 2, streak.h / 4)[0], streak.at(streak.w / 2, streak.h / 8)[0]);
    EXPECT_GT(streak.at(streak.w / 2, streak.h / 4)[0], streak.at(streak.w / 8, streak.h / 4)[0]);
    // The orbs cover the whole screen: a few faint discs on clear ground.
    const Rgba orbs = Read("gfx/orbs.png");
    ASSERT_GT(orbs.w, 0);
    EXPECT_LT(orbs.Mean(3), 20.0);
    EXPECT_EQ(orbs.at(orbs.w / 2, orbs.h / 2)[3], 0);
}

TEST_F(Pictures, SkyDomeTexturesRunUpFromTheHorizon)
{
    // The sky program reads t as the height in the sky (0 at the horizon, 1
    // at the zenith) and s round the horizon: a dome with each quad's own
    // 0..1 showed its faces as panels.
    VEK_Ms3d_model dome;
    ASSERT_EQ(VEK_LoadModel(&dome, dir_->file("models/sky/sphere.ms3d").c_str(), 1), 1);
    ASSERT_GT(dome.triangleCount, 100u);
    float radius = 0;
    for (uint32_t v = 0; v < dome.vertexCount; ++v) radius = std::max(radius, dome.vertices[v].position[1]);
    for (uint32_t i = 0; i < dome.triangleCount; ++i) {
        const VEK_ModelTriangle& t = dome.triangles[i];
        for (int c = 0; c < 3; ++c) {
            const float y = dome.vertices[t.vertexIndices[c]].position[1];
            ASSERT_NEAR(t.t[c], std::max(0.0f, y / radius), 0.01f) << i;
            ASSERT_GE(t.s[c], 0.0f);
            ASSERT_LE(t.s[c], 1.0f);
        }
    }
}

// The rescue base stands out from the sheds around it: the radio mast in red
// and white bands, the hangar's big door in a strong colour on light walls.
TEST_F(Pictures, RescueBaseHangarAndMastWearTheirOwnPaint)
{
    // The picture of each group of a building model, by group name.
    auto pictures = [](const std::string& model) {
        std::vector<std::pair<std::string, Rgba>> out;
        VEK_Ms3d_model m;
        VEK_InitModel(&m);
        if (!VEK_LoadMs3dFile(&m, dir_->file("models/buildings/" + model).c_str(), 1))
            return out;
        for (uint32_t g = 0; g < m.groupCount; ++g) {
            const VEK_ModelGroup& group = m.groups[g];
            const char* name = group.materialIndex >= 0 ? m.materials[group.materialIndex].textureNames[0] : nullptr;
            out.push_back({group.name, name ? Read("models/buildings/" + std::string(name)) : Rgba()});
        }
        VEK_FreeModel(&m);
        return out;
    };
    auto share = [](const Rgba& p, bool (*test)(const uint8_t*)) {
        size_t n = 0;
        for (size_t i = 0; i + 3 < p.px.size(); i += 4) n += test(&p.px[i]);
        return p.px.empty() ? 0.0 : (double)n / (double)(p.px.size() / 4);
    };
    const auto mast = pictures("radio_mast.ms3d");
    ASSERT_EQ(mast.size(), 1u);
    EXPECT_GT(share(mast[0].second, [](const uint8_t* c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; }), 0.3)
        << "white bands";
    EXPECT_GT(share(mast[0].second, [](const uint8_t* c) { return c[0] > c[1] + 90 && c[0] > c[2] + 90; }), 0.3)
        << "red bands";
    const auto hangar = pictures("hangar.ms3d");
    ASSERT_EQ(hangar.size(), 3u);
    for (const auto& [group, picture] : hangar) {
        ASSERT_FALSE(picture.px.empty()) << group;
        const double r = picture.Mean(0), g = picture.Mean(1), b = picture.Mean(2);
        const double spread = std::max({r, g, b}) - std::min({r, g, b}), light = (r + g + b) / 3;
        if (group == "door")
            EXPECT_GT(spread, 80) << "the door in a strong colour";
        if (group == "walls")
            EXPECT_GT(light, 130) << "light walls";
    }
}

TEST(PanelIcon, AWhiteHelicopterOnARoundBadge)
{
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"panelicon"}));
    // The window toolkit reads the alpha as stored, which the engine's reader
    // gives with start-up's setting.
    VEK_SetImageInvertAlpha(true);
    VEK_Image* im = VEK_LoadImage(dir.file("gfx/panelicon.png").c_str());
    VEK_SetImageInvertAlpha(false);
    ASSERT_NE(nullptr, im);
    ASSERT_EQ(48, im->width);
    ASSERT_EQ(48, im->height);
    ASSERT_EQ(4, im->bytesPerPixel);
    auto at = [im](int x, int y) { return &im->pixels[((size_t)y * im->width + x) * 4]; };
    EXPECT_EQ(0, at(0, 0)[3]);    // outside the badge
    EXPECT_EQ(255, at(24, 44)[3]);  // badge below the skids
    EXPECT_LT(at(24, 44)[0], 80);
    EXPECT_GT(at(20, 27)[0], 230);  // the cabin
    EXPECT_GT(at(30, 16)[0], 230);  // the rotor
    VEK_FreeImage(im);
}

TEST(CarPaint, EveryPartTakesItsMaterialsColourAndOpacityFromThePaintStrip)
{
    // The car program colours every group from texture unit 0, which holds
    // the first material's texture: an untextured car came out black, its
    // glass white.
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"cars"}));
    for (const char* folder : {"models/cars/car00/", "models/cars/car01/"}) {
        VEK_SetImageInvertAlpha(true);  // as start-up reads every image
        VEK_Image* strip = VEK_LoadImage(dir.file(std::string(folder) + "paint.png").c_str());
        VEK_SetImageInvertAlpha(false);
        ASSERT_NE(strip, nullptr) << folder;
        std::unique_ptr<VEK_Image, void (*)(VEK_Image*)> held(strip, VEK_FreeImage);
        ASSERT_EQ(strip->bytesPerPixel, 4);
        for (const char* part : {"chassis.ms3d", "wheel.ms3d", "vehicle_glass.ms3d", "vehicle_door0.ms3d"}) {
            const std::string path = dir.file(std::string(folder) + part);
            VEK_Ms3d_model m;
            VEK_InitModel(&m);
            ASSERT_TRUE(VEK_LoadMs3dFile(&m, path.c_str(), 1)) << path;
            for (uint32_t g = 0; g < m.groupCount; ++g) {
                const VEK_ModelGroup& group = m.groups[g];
                ASSERT_GE(group.materialIndex, 0) << path;
                const VEK_ModelMaterial& mat = m.materials[group.materialIndex];
                ASSERT_NE(mat.textureNames[0], nullptr) << path << " " << group.name;
                EXPECT_NE(std::string(mat.textureNames[0]).find("paint.png"), std::string::npos);
                for (uint32_t i = 0; i < group.triangleCount; ++i) {
                    const VEK_ModelTriangle& tri = m.triangles[group.triangleIndices[i]];
                    for (int c = 0; c < 3; ++c) {
                        const int x = std::clamp((int)(tri.s[c] * strip->width), 0, strip->width - 1);
                        const int y = std::clamp((int)(tri.t[c] * strip->height), 0, strip->height - 1);
                        const uint8_t* px = &strip->pixels[((size_t)y * strip->width + x) * 4];
                        for (int k = 0; k < 3; ++k)
                            ASSERT_NEAR(px[k], mat.diffuse[k] * 255.0f, 1.0f) << path << " " << group.name;
                        ASSERT_NEAR(px[3], mat.transparency * 255.0f, 1.0f) << path << " " << group.name;
                    }
                }
            }
            VEK_FreeModel(&m);
        }
    }
}

TEST(CarPaint, TheTintedPaintIsNeutralGreyAndTheOtherPartsKeepTheirColours)
{
    // The car program multiplies the chassis and door paint by the car's
    // colour and doubles it: a coloured paint came out twice over, an estate
    // car bright yellow. Mid-grey gives the colour from the list itself.
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"cars"}));
    struct Case {
        const char* part;
        const char* material;
        bool tinted;
    };
    const Case cases[] = {{"chassis.ms3d", "paint", true},       {"vehicle_door0.ms3d", "door", true},
                          {"chassis.ms3d", "rear lamps", false}, {"wheel.ms3d", "tyre", false},
                          {"vehicle_glass.ms3d", "glass", false}, {"vehicle_door0.ms3d", "window", false}};
    for (const char* folder : {"models/cars/car00/", "models/cars/car01/"}) {
        for (const Case& c : cases) {
            const std::string path = dir.file(std::string(folder) + c.part);
            VEK_Ms3d_model m;
            VEK_InitModel(&m);
            ASSERT_TRUE(VEK_LoadMs3dFile(&m, path.c_str(), 1)) << path;
            const VEK_ModelMaterial* mat = nullptr;
            for (uint32_t i = 0; i < m.materialCount; ++i)
                if (std::string(m.materials[i].name) == c.material)
                    mat = &m.materials[i];
            ASSERT_NE(mat, nullptr) << path << " " << c.material;
            const float* d = mat->diffuse;
            const bool grey = std::fabs(d[0] - 0.5f) < 0.02f && std::fabs(d[1] - 0.5f) < 0.02f &&
                              std::fabs(d[2] - 0.5f) < 0.02f;
            EXPECT_EQ(grey, c.tinted) << path << " " << c.material;
            VEK_FreeModel(&m);
        }
    }
}

// The triangles of a model as corner positions, for rays against them.
std::vector<std::array<float, 9>> Triangles(const VEK_Ms3d_model& m)
{
    std::vector<std::array<float, 9>> out;
    for (uint32_t i = 0; i < m.triangleCount; ++i) {
        std::array<float, 9> t;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                t[c * 3 + k] = m.vertices[m.triangles[i].vertexIndices[c]].position[k];
        out.push_back(t);
    }
    return out;
}

// Whether the ray from o along d meets one of the triangles (Moeller-Trumbore).
bool RayHits(const float o[3], const float d[3], const std::vector<std::array<float, 9>>& triangles)
{
    auto sub = [](const float* a, const float* b, float* r) { r[0] = a[0] - b[0], r[1] = a[1] - b[1], r[2] = a[2] - b[2]; };
    auto cross = [](const float* a, const float* b, float* r) {
        r[0] = a[1] * b[2] - a[2] * b[1], r[1] = a[2] * b[0] - a[0] * b[2], r[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    for (const auto& t : triangles) {
        float e1[3], e2[3], p[3], q[3], s[3];
        sub(&t[3], &t[0], e1);
        sub(&t[6], &t[0], e2);
        cross(d, e2, p);
        const float det = dot(e1, p);
        if (std::fabs(det) < 1e-9f)
            continue;
        sub(o, &t[0], s);
        const float u = dot(s, p) / det;
        if (u < 0 || u > 1)
            continue;
        cross(s, e1, q);
        const float v = dot(d, q) / det;
        if (v < 0 || u + v > 1)
            continue;
        if (dot(e2, q) / det > 0)
            return true;
    }
    return false;
}

TEST(HelicopterCabin, TheCockpitStaysInsideTheHullAndItsPanelsKeepTheirSquares)
{
    // The cockpit's boxes stood out through the rounded hull (a frame round
    // the cabin seen from outside), and every face took the same texture
    // square, so that a long roof or a thin post showed its panel lines
    // stretched. Every cockpit corner has the skin (hull, glass or a door)
    // beside it, above and below it; every face maps the texture at one
    // scale across and along.
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"helicopters"}));
    for (const contentgen::HelicopterType& type : contentgen::HelicopterTypes()) {
        SCOPED_TRACE(type.folder);
        std::vector<std::string> skins = {"vehicle.ms3d", "vehicle_glass.ms3d"};
        for (int d = 0; d < type.doors; ++d)
            skins.push_back("vehicle_door" + std::to_string(d) + ".ms3d");
        std::vector<std::array<float, 9>> skin;
        for (const std::string& name : skins) {
            VEK_Ms3d_model m;
            VEK_InitModel(&m);
            ASSERT_TRUE(VEK_LoadMs3dFile(&m, dir.file(type.folder + "/" + name).c_str(), 1)) << name;
            const auto t = Triangles(m);
            skin.insert(skin.end(), t.begin(), t.end());
            VEK_FreeModel(&m);
        }
        VEK_Ms3d_model cockpit;
        VEK_InitModel(&cockpit);
        ASSERT_TRUE(VEK_LoadMs3dFile(&cockpit, dir.file(type.folder + "/vehicle_add3.ms3d").c_str(), 1));
        ASSERT_GT(cockpit.vertexCount, 24u);
        int outside = 0;
        for (uint32_t i = 0; i < cockpit.vertexCount; ++i) {
            const float* p = cockpit.vertices[i].position;
            static const float kDirections[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
            for (const auto& d : kDirections)
                if (!RayHits(p, d, skin)) {
                    ++outside;
                    ADD_FAILURE() << "corner (" << p[0] << ", " << p[1] << ", " << p[2] << ") shows outside along ("
                                  << d[0] << ", " << d[1] << ", " << d[2] << ")";
                    break;
                }
            if (outside > 5)
                break;
        }
        // The cabin group (0): texture over world length the same along both sides of each face.
        const VEK_ModelGroup& cabin = cockpit.groups[0];
        for (uint32_t i = 0; i < cabin.triangleCount; ++i) {
            const VEK_ModelTriangle& tri = cockpit.triangles[cabin.triangleIndices[i]];
            const float* a = cockpit.vertices[tri.vertexIndices[0]].position;
            const float* b = cockpit.vertices[tri.vertexIndices[1]].position;
            const float* c = cockpit.vertices[tri.vertexIndices[2]].position;
            // Texture per metre along b - a and along c - b, each side running along one texture axis.
            const float ab = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
            const float bc = std::hypot(c[0] - b[0], c[1] - b[1], c[2] - b[2]);
            const float tab = std::hypot(tri.s[1] - tri.s[0], tri.t[1] - tri.t[0]);
            const float tbc = std::hypot(tri.s[2] - tri.s[1], tri.t[2] - tri.t[1]);
            if (ab < 1e-4f || bc < 1e-4f || tab < 1e-6f || tbc < 1e-6f)
                continue;
            const float ratio = (tab / ab) / (tbc / bc);
            ASSERT_NEAR(ratio, 1.0f, 0.05f) << "triangle " << i << ": sides " << ab << " m and " << bc << " m";
        }
        VEK_FreeModel(&cockpit);
    }
}

TEST(SpeedDials, TheirFacesNameMetresASecondAsTheirNeedlesShow)
{
    // The needles and readouts show the speed in world units (metres) a
    // second, as the altimeter shows metres; the faces said "KM". Each face's
    // amber unit is three characters, the middle one a slanting stroke.
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"hud"}));
    for (const char* face : {"gfx/meters/spd.png", "gfx/meters/cspd.png"}) {
        SCOPED_TRACE(face);
        VEK_Image* im = VEK_LoadImage(dir.file(face).c_str());
        ASSERT_NE(im, nullptr);
        std::unique_ptr<VEK_Image, void (*)(VEK_Image*)> held(im, VEK_FreeImage);
        ASSERT_GE(im->bytesPerPixel, 3);
        auto amber = [&](int x, int y) {
            const uint8_t* p = &im->pixels[((size_t)y * im->width + x) * im->bytesPerPixel];
            return p[0] > 180 && p[1] > 110 && p[1] < 220 && p[2] < 100 && p[0] > p[1] + 30;
        };
        // Columns holding amber, grouped into runs: one run a character.
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < im->width; ++x) {
            bool any = false;
            for (int y = 0; y < im->height && !any; ++y)
                any = amber(x, y);
            if (!any)
                continue;
            if (!runs.empty() && runs.back().second >= x - 1)
                runs.back().second = x;
            else
                runs.push_back({x, x});
        }
        ASSERT_EQ(runs.size(), 3u) << "three characters";
        // The middle one slants: its upper pixels stand off its lower ones sideways.
        double top = 0, bottom = 0;
        int nTop = 0, nBottom = 0, y0 = im->height, y1 = -1;
        for (int x = runs[1].first; x <= runs[1].second; ++x)
            for (int y = 0; y < im->height; ++y)
                if (amber(x, y))
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
        for (int x = runs[1].first; x <= runs[1].second; ++x)
            for (int y = y0; y <= y1; ++y)
                if (amber(x, y)) {
                    if (y < (y0 + y1) / 2)
                        top += x, ++nTop;
                    else if (y > (y0 + y1) / 2)
                        bottom += x, ++nBottom;
                }
        ASSERT_GT(nTop, 0);
        ASSERT_GT(nBottom, 0);
        EXPECT_GT(std::fabs(top / nTop - bottom / nBottom), 0.3 * (runs[1].second - runs[1].first + 1)) << "a slash";
    }
}

TEST(PreflightRoom, EachScreenReadsLeftToRightSeenFromItsFront)
{
    // The room's three screens show rendered pages (texture t = 0 at the
    // bottom): u must run from the left to the right of a viewer in front of
    // each, or every page (the monitor's texts and level map with it) shows
    // mirrored. The viewer looks against the screen's normal; the viewer's
    // right is that direction crossed with +y.
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"preflight"}));
    VEK_Ms3d_model room;
    VEK_InitModel(&room);
    ASSERT_TRUE(VEK_LoadMs3dFile(&room, dir.file("models/buildings/preflight_room.ms3d").c_str(), 1));
    int screens = 0;
    for (uint32_t g = 0; g < room.groupCount; ++g) {
        const VEK_ModelGroup& group = room.groups[g];
        const std::string name = group.name;
        if (name != "monitor" && name != "television" && name != "menu")
            continue;
        ++screens;
        ASSERT_GT(group.triangleCount, 0u) << name;
        for (uint32_t i = 0; i < group.triangleCount; ++i) {
            const VEK_ModelTriangle& tri = room.triangles[group.triangleIndices[i]];
            const float* n = tri.normals[0];
            const float look[3] = {-n[0], -n[1], -n[2]};
            const float right[3] = {-look[2], 0.0f, look[0]};  // look x (0, 1, 0)
            float along[3], up[3];
            for (int c = 0; c < 3; ++c) {
                const float* p = room.vertices[tri.vertexIndices[c]].position;
                along[c] = p[0] * right[0] + p[2] * right[2];
                up[c] = p[1];
            }
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    if (along[b] - along[a] > 0.01f)
                        EXPECT_GT(tri.s[b], tri.s[a]) << name << ": u falls to the viewer's right";
                    if (up[b] - up[a] > 0.01f)
                        EXPECT_GT(tri.t[b], tri.t[a]) << name << ": t falls upwards";
                }
        }
    }
    EXPECT_EQ(screens, 3);
    VEK_FreeModel(&room);
}
