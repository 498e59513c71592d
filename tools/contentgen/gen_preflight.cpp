// The pre-flight room: the crew room at the rescue base seen from the pilot's
// chair at (-16.2, 1.1, 9.4). Building model 101 is the room itself (group 0
// the plastered walls and ceiling, 1 the plank floor, 2 the furniture and
// window frames, 3 the monitor screen, 4 the television screen, 5 the wall
// screen that shows the menu), each material with a colour map and a normal
// map; model 100 is the hangar roof outside the north windows, which the
// light rays see; model 102 casts the room's shadows (walls with their window
// openings and the furniture, both faces). The wall clock hangs from a
// bracket on the east wall with its face in the y-z plane, and the five
// highlight models sit at their hot spots in world coordinates.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"
#include "mesh_builder.h"
#include "procedural.h"

namespace contentgen {
namespace {

const float kPiF = 3.14159265f;

// The room's box and its openings.
const float kWest = -17.6f, kEast = -12.05f, kSouth = 3.6f, kNorth = 10.6f, kCeiling = 3.0f;

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Picture(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4, 255) {}
    template <class F>
    void Fill(F f)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                float c[4] = {0, 0, 0, 1};
                f((x + 0.5f) / w, (y + 0.5f) / h, c);
                for (int i = 0; i < 4; i++)
                    px[((size_t)y * w + x) * 4 + i] = (uint8_t)(std::min(std::max(c[i], 0.0f), 1.0f) * 255);
            }
    }
};

// A tangent-space normal map from a tileable height (Sobel filter).
template <class Height>
Picture NormalsOf(int size, float strength, Height height)
{
    Picture n(size, size);
    const float d = 1.0f / size;
    n.Fill([&](float u, float v, float* c) {
        float s[3][3];
        for (int j = -1; j <= 1; j++)
            for (int i = -1; i <= 1; i++)
                s[j + 1][i + 1] = height(std::fmod(u + i * d + 1.0f, 1.0f), std::fmod(v + j * d + 1.0f, 1.0f));
        const float gx = (s[0][2] + 2 * s[1][2] + s[2][2]) - (s[0][0] + 2 * s[1][0] + s[2][0]);
        const float gy = (s[2][0] + 2 * s[2][1] + s[2][2]) - (s[0][0] + 2 * s[0][1] + s[0][2]);
        float x = -gx * strength, y = -gy * strength, z = 1.0f;
        const float l = std::sqrt(x * x + y * y + z * z);
        c[0] = x / l * 0.5f + 0.5f, c[1] = y / l * 0.5f + 0.5f, c[2] = z / l * 0.5f + 0.5f;
    });
    return n;
}

// Plaster: a fine mottle on a pale grey-green paint.
float PlasterHeight(float u, float v) { return TileNoise(u * 64, v * 64, 64, 301) * 0.3f + TileNoise(u * 8, v * 8, 8, 302) * 0.7f; }
// Planks: eight boards across, grain along v, seams between them.
float PlankHeight(float u, float v)
{
    const float board = u * 8.0f, f = board - std::floor(board);
    const float seam = f < 0.04f || f > 0.96f ? 0.0f : 1.0f;
    return seam * (0.8f + 0.2f * TileNoise(u * 64, v * 4, 64, 303));
}
// The furniture atlas: wood top left, painted metal top right, the
// statistics board bottom left, dark plastic bottom right.
float FurnitureHeight(float u, float v)
{
    if (u < 0.5f && v >= 0.5f)
        return TileNoise(u * 96, v * 6, 48, 304) * 0.5f;
    return TileNoise(u * 64, v * 64, 64, 305) * 0.15f;
}

void PlasterColour(float u, float v, float* c)
{
    const float n = 0.95f + 0.05f * TileNoise(u * 8, v * 8, 8, 306);
    c[0] = 0.80f * n, c[1] = 0.83f * n, c[2] = 0.77f * n;
}

void PlankColour(float u, float v, float* c)
{
    const float board = std::floor(u * 8.0f);
    const float tone = 0.85f + 0.15f * HashUnit((int)board, 7, 307);
    const float grain = 0.8f + 0.2f * TileNoise(u * 96, v * 3, 96, 308);
    const float seam = PlankHeight(u, v) < 0.1f ? 0.45f : 1.0f;
    c[0] = 0.62f * tone * grain * seam, c[1] = 0.44f * tone * grain * seam, c[2] = 0.27f * tone * grain * seam;
}

void FurnitureColour(float u, float v, float* c)
{
    const float n = 0.9f + 0.1f * TileNoise(u * 64, v * 64, 64, 309);
    if (u < 0.5f && v >= 0.5f) {  // birch veneer
        const float grain = 0.85f + 0.15f * TileNoise(u * 96, v * 6, 48, 304);
        c[0] = 0.80f * grain, c[1] = 0.66f * grain, c[2] = 0.46f * grain;
    } else if (u >= 0.5f && v >= 0.5f) {  // red-painted steel, the base's colour
        c[0] = 0.62f * n, c[1] = 0.14f * n, c[2] = 0.12f * n;
    } else if (u < 0.5f) {  // the board: white paper, a bar chart, a map pin row
        const float x = u * 2.0f, y = v * 2.0f;
        c[0] = c[1] = c[2] = 0.93f;
        const bool frame = x < 0.04f || x > 0.96f || y < 0.05f || y > 0.95f;
        const int bar = (int)(x * 8.0f);
        const float barTop = 0.25f + 0.08f * (float)((bar * 5) % 7);
        const bool inBar = x > 0.12f && x < 0.88f && std::fmod(x * 8.0f, 1.0f) > 0.25f && y > 0.15f && y < barTop;
        const bool line = std::fabs(y - 0.82f) < 0.012f && x > 0.1f && x < 0.9f;
        if (frame)
            c[0] = 0.35f, c[1] = 0.26f, c[2] = 0.18f;
        else if (inBar)
            c[0] = 0.15f, c[1] = 0.35f + 0.05f * (float)(bar % 3), c[2] = 0.62f;
        else if (line)
            c[0] = c[1] = c[2] = 0.25f;
    } else {  // dark plastic and the helmet's visor
        c[0] = 0.10f * n, c[1] = 0.11f * n, c[2] = 0.12f * n;
    }
}

// Texture rectangles of the atlas.
const float kWood[4] = {0.02f, 0.52f, 0.48f, 0.98f};
const float kSteel[4] = {0.52f, 0.52f, 0.98f, 0.98f};
const float kBoard[4] = {0.0f, 0.0f, 0.5f, 0.5f};
const float kPlastic[4] = {0.52f, 0.02f, 0.98f, 0.48f};

void Box(Mesh& m, int g, float x0, float y0, float z0, float x1, float y1, float z1, const float r[4])
{
    m.Box(g, x0, y0, z0, x1, y1, z1, r[0], r[1], r[2], r[3]);
}

// A wall rectangle in the plane spanned by axes (a, b) at `at` on the third,
// cut around its openings; each piece faces `facing` (+1 or -1 along the
// third axis). uvScale maps metres to texture repeats.
struct Opening {
    float a0, b0, a1, b1;
};
void Wall(Mesh& m, int g, int axisA, int axisB, float at, float a0, float b0, float a1, float b1, int facing,
          const std::vector<Opening>& holes, float uvScale, bool bothFaces = false)
{
    std::vector<float> as = {a0, a1}, bs = {b0, b1};
    for (const Opening& o : holes) {
        as.push_back(o.a0), as.push_back(o.a1);
        bs.push_back(o.b0), bs.push_back(o.b1);
    }
    std::sort(as.begin(), as.end());
    std::sort(bs.begin(), bs.end());
    const int axisC = 3 - axisA - axisB;
    for (size_t i = 0; i + 1 < as.size(); i++)
        for (size_t j = 0; j + 1 < bs.size(); j++) {
            const float ca = 0.5f * (as[i] + as[i + 1]), cb = 0.5f * (bs[j] + bs[j + 1]);
            if (as[i + 1] - as[i] < 1e-4f || bs[j + 1] - bs[j] < 1e-4f)
                continue;
            bool open = false;
            for (const Opening& o : holes)
                open = open || (ca > o.a0 && ca < o.a1 && cb > o.b0 && cb < o.b1);
            if (open)
                continue;
            float p[4][3];
            const float corner[4][2] = {{as[i], bs[j]}, {as[i + 1], bs[j]}, {as[i + 1], bs[j + 1]}, {as[i], bs[j + 1]}};
            for (int k = 0; k < 4; k++) {
                p[k][axisA] = corner[k][0];
                p[k][axisB] = corner[k][1];
                p[k][axisC] = at;
            }
            const float u0 = as[i] * uvScale, u1 = as[i + 1] * uvScale, v0 = bs[j] * uvScale, v1 = bs[j + 1] * uvScale;
            // The winding that makes (b - a) x (d - a) point along +c when the
            // axes are in cyclic order.
            const bool cyclic = (axisB == (axisA + 1) % 3);
            const bool front = (facing > 0) == cyclic;
            if (front || bothFaces)
                m.Quad(g, p[0], p[1], p[2], p[3], u0, v0, u1, v1);
            if (!front || bothFaces)
                m.Quad(g, p[0], p[3], p[2], p[1], u0, v0, u0 + (v1 - v0), v0 + (u1 - u0));
        }
}

// A screen quad facing `facing` along axis c, texture v 0 at the bottom.
void Screen(Mesh& m, int g, int axisC, float at, float centreA, float centreY, float width, float height, int facing)
{
    const int axisA = axisC == 0 ? 2 : 0;
    float p[4][3];
    const float a0 = centreA - width / 2, a1 = centreA + width / 2, y0 = centreY - height / 2, y1 = centreY + height / 2;
    // Seen from the front, u runs from the viewer's left to right: the
    // viewer looks along -facing, and right is that direction crossed with
    // +y, which is +z when looking along +x and +x when looking along -z.
    const bool flip = (axisC == 0) != (facing < 0);
    const float corners[4][2] = {{flip ? a1 : a0, y0}, {flip ? a0 : a1, y0}, {flip ? a0 : a1, y1}, {flip ? a1 : a0, y1}};
    for (int k = 0; k < 4; k++) {
        p[k][axisA] = corners[k][0];
        p[k][1] = corners[k][1];
        p[k][axisC] = at;
    }
    const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float e2[3] = {p[3][0] - p[0][0], p[3][1] - p[0][1], p[3][2] - p[0][2]};
    const float n = e1[(axisC + 1) % 3] * e2[(axisC + 2) % 3] - e1[(axisC + 2) % 3] * e2[(axisC + 1) % 3];
    if ((n > 0) == (facing > 0))
        m.Quad(g, p[0], p[1], p[2], p[3], 0, 0, 1, 1);
    else
        m.Quad(g, p[1], p[0], p[3], p[2], 1, 0, 0, 1);
}

// A flattened sphere (the flight helmet), open at the bottom.
void Helmet(Mesh& m, int g, float cx, float cy, float cz, float r, const float shell[4], const float visor[4])
{
    const int rings = 8, sides = 16;
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < sides; j++) {
            auto at = [&](int ri, int sj, float* p) {
                const float t = (float)ri / rings * 0.6f * kPiF, a = (float)sj / sides * 2 * kPiF;
                p[0] = cx + r * std::sin(t) * std::cos(a);
                p[1] = cy + r * 0.85f * std::cos(t);
                p[2] = cz + r * std::sin(t) * std::sin(a);
            };
            float p0[3], p1[3], p2[3], p3[3];
            at(i, j, p0), at(i + 1, j, p1), at(i + 1, j + 1, p2), at(i, j + 1, p3);
            // The visor faces the room (-x side, towards the chair).
            const float a = (float)j / sides * 2 * kPiF;
            const bool isVisor = i >= 3 && i <= 5 && std::cos(a) < -0.5f;
            const float* r4 = isVisor ? visor : shell;
            m.Quad(g, p0, p3, p2, p1, r4[0], r4[1], r4[2], r4[3]);
        }
}

struct RoomParts {
    bool walls, floor, furniture, screens, bothFaces;
};

// The room's geometry into groups (walls, floor, furniture); with screens,
// groups 3 to 5 are the monitor, the television and the menu screen.
void BuildRoom(Mesh& m, const int g[3], const RoomParts& parts)
{
    const float wallUv = 0.3f;
    // North wall (z = kNorth, facing -z into the room): two windows.
    const std::vector<Opening> northHoles = {{-17.2f, 1.0f, -16.3f, 2.4f}, {-15.6f, 1.0f, -13.2f, 2.4f}};
    // East wall (x = kEast, facing -x): one window south of the board.
    const std::vector<Opening> eastHoles = {{4.1f, 1.0f, 5.8f, 2.4f}};
    if (parts.walls) {
        Wall(m, g[0], 0, 1, kNorth, kWest, 0, kEast, kCeiling, -1, northHoles, wallUv, parts.bothFaces);
        Wall(m, g[0], 0, 1, kSouth, kWest, 0, kEast, kCeiling, 1, {}, wallUv, parts.bothFaces);
        Wall(m, g[0], 2, 1, kEast, kSouth, 0, kNorth, kCeiling, -1, eastHoles, wallUv, parts.bothFaces);
        Wall(m, g[0], 2, 1, kWest, kSouth, 0, kNorth, kCeiling, 1, {}, wallUv, parts.bothFaces);
        Wall(m, g[0], 2, 0, kCeiling, kSouth, kWest, kNorth, kEast, -1, {}, wallUv, parts.bothFaces);
    }
    if (parts.floor)
        Wall(m, g[1], 2, 0, 0.0f, kSouth, kWest, kNorth, kEast, 1, {}, 0.35f, parts.bothFaces);
    if (!parts.furniture)
        return;
    const int f = g[2];
    // Window frames and a cross in each window.
    for (const Opening& o : northHoles) {
        Box(m, f, o.a0 - 0.05f, o.b0 - 0.06f, kNorth - 0.08f, o.a1 + 0.05f, o.b0, kNorth + 0.02f, kWood);
        Box(m, f, o.a0 - 0.05f, o.b1, kNorth - 0.08f, o.a1 + 0.05f, o.b1 + 0.06f, kNorth + 0.02f, kWood);
        Box(m, f, o.a0 - 0.05f, o.b0, kNorth - 0.08f, o.a0, o.b1, kNorth + 0.02f, kWood);
        Box(m, f, o.a1, o.b0, kNorth - 0.08f, o.a1 + 0.05f, o.b1, kNorth + 0.02f, kWood);
        const float mid = 0.5f * (o.a0 + o.a1);
        Box(m, f, mid - 0.025f, o.b0, kNorth - 0.05f, mid + 0.025f, o.b1, kNorth, kWood);
        Box(m, f, o.a0, 1.75f, kNorth - 0.05f, o.a1, 1.80f, kNorth, kWood);
    }
    for (const Opening& o : eastHoles) {
        Box(m, f, kEast - 0.08f, o.b0 - 0.06f, o.a0 - 0.05f, kEast + 0.02f, o.b0, o.a1 + 0.05f, kWood);
        Box(m, f, kEast - 0.08f, o.b1, o.a0 - 0.05f, kEast + 0.02f, o.b1 + 0.06f, o.a1 + 0.05f, kWood);
        const float mid = 0.5f * (o.a0 + o.a1);
        Box(m, f, kEast - 0.05f, o.b0, mid - 0.025f, kEast, o.b1, mid + 0.025f, kWood);
    }
    // The desk before the chair, with the monitor and the tablet.
    Box(m, f, -15.75f, 0.66f, 8.2f, -14.95f, 0.70f, 9.95f, kWood);
    for (float x : {-15.7f, -15.05f})
        for (float z : {8.25f, 9.85f})
            Box(m, f, x - 0.03f, 0.0f, z - 0.03f, x + 0.03f, 0.66f, z + 0.03f, kSteel);
    Box(m, f, -15.2f, 0.70f, 9.05f, -15.12f, 0.76f, 9.2f, kPlastic);      // monitor foot
    Box(m, f, -15.24f, 0.74f, 8.86f, -15.20f, 1.04f, 9.40f, kPlastic);    // monitor body
    Box(m, f, -15.66f, 0.70f, 8.55f, -15.52f, 0.72f, 8.83f, kPlastic);    // tablet stand
    {
        // The tablet, leaning back towards the chair.
        const float c[3] = {-15.6f, 0.83f, 8.69f};
        const float lean = 0.45f, half = 0.12f, up = 0.09f;
        const float ex = -std::sin(lean) * up, ey = std::cos(lean) * up;
        float p[4][3] = {{c[0] + ex, c[1] - ey, c[2] - half}, {c[0] + ex, c[1] - ey, c[2] + half},
                         {c[0] - ex, c[1] + ey, c[2] + half}, {c[0] - ex, c[1] + ey, c[2] - half}};
        for (int k = 0; k < 4; k++) p[k][0] += 0.012f;
        m.Quad(f, p[0], p[3], p[2], p[1], kPlastic[0], kPlastic[1], kPlastic[2], kPlastic[3]);
        m.Quad(f, p[0], p[1], p[2], p[3], kPlastic[0], kPlastic[1], kPlastic[2], kPlastic[3]);
    }
    // The chair's back behind the eye is left out: the view never turns to it
    // far enough to see it over the desk.
    // The television on the east wall and its bracket.
    Box(m, f, -12.30f, 1.30f, 8.84f, -12.18f, 1.98f, 9.92f, kPlastic);
    Box(m, f, -12.18f, 1.55f, 9.30f, kEast, 1.72f, 9.46f, kSteel);
    // The statistics board in its frame.
    Box(m, f, -12.12f, 1.25f, 6.15f, kEast, 2.09f, 7.33f, kWood);
    {
        const float x = -12.125f;
        // Facing -x, into the room; u runs with z seen from there (right is +z).
        float p[4][3] = {{x, 1.29f, 6.19f}, {x, 1.29f, 7.29f}, {x, 2.05f, 7.29f}, {x, 2.05f, 6.19f}};
        m.Quad(f, p[0], p[1], p[2], p[3], kBoard[0], kBoard[1], kBoard[2], kBoard[3]);
    }
    // The shelf on the south wall with the flight helmet: the free flight.
    Box(m, f, -15.1f, 0.92f, kSouth, -13.8f, 0.96f, 4.95f, kWood);
    Box(m, f, -15.05f, 0.0f, kSouth, -13.85f, 0.92f, 3.7f, kSteel);
    Helmet(m, f, -14.46f, 0.98f, 4.56f, 0.21f, kSteel, kPlastic);
    // A low cabinet under the television and a bench under the east window.
    Box(m, f, -12.6f, 0.0f, 7.9f, kEast, 0.75f, 10.3f, kSteel);
    Box(m, f, -12.5f, 0.0f, 4.1f, kEast, 0.45f, 5.8f, kWood);
    // The frame round the menu screen on the south wall.
    Box(m, f, -17.1f, 1.28f, kSouth, -15.7f, 2.12f, kSouth + 0.05f, kPlastic);
    if (!parts.screens)
        return;
    const int monitor = m.Group("monitor", m.AddMaterial({"screen", {1, 1, 1}, "", "", 1.0f}));
    const int tv = m.Group("television", 3);
    const int menu = m.Group("menu", 3);
    Screen(m, monitor, 0, -15.245f, 9.13f, 0.89f, 0.50f, 0.27f, -1);
    Screen(m, tv, 0, -12.305f, 9.38f, 1.64f, 1.0f, 0.6f, -1);
    Screen(m, menu, 2, kSouth + 0.055f, -16.4f, 1.7f, 1.28f, 0.72f, 1);
}

bool WriteRoomTextures(Output& out)
{
    bool ok = true;
    struct Surface {
        const char* name;
        void (*colour)(float, float, float*);
        float (*height)(float, float);
        float strength;
    };
    const Surface surfaces[3] = {{"plaster", PlasterColour, PlasterHeight, 0.8f},
                                 {"planks", PlankColour, PlankHeight, 4.0f},
                                 {"furniture", FurnitureColour, FurnitureHeight, 2.0f}};
    for (const Surface& s : surfaces) {
        Picture c(256, 256);
        c.Fill([&](float u, float v, float* px) { s.colour(u, v, px); });
        ok = WritePng(out, std::string("models/buildings/room_") + s.name + ".png", c.px.data(), 256, 256, false) && ok;
        const Picture n = NormalsOf(256, s.strength, s.height);
        ok = WritePng(out, std::string("models/buildings/room_") + s.name + "_NRM.png", n.px.data(), 256, 256, false) &&
             ok;
    }
    return ok;
}

int RoomMaterial(Mesh& m, const char* surface)
{
    Material mat{surface, {0.9f, 0.9f, 0.9f}, std::string("room_") + surface + ".png", "", 1.0f};
    mat.texture2 = std::string("room_") + surface + "_NRM.png";
    return m.AddMaterial(mat);
}

bool WriteRoomModels(Output& out)
{
    bool ok = out.MakeDir("models/buildings");
    {
        Mesh m;
        const int g[3] = {m.Group("walls", RoomMaterial(m, "plaster")), m.Group("floor", RoomMaterial(m, "planks")),
                          m.Group("furniture", RoomMaterial(m, "furniture"))};
        BuildRoom(m, g, {true, true, true, true, false});
        ok = m.Save(out.Path("models/buildings/preflight_room.ms3d")) && ok;
    }
    {
        // The hangar roof beyond the north windows: it breaks the sky into
        // the light rays' streaks.
        Mesh m;
        const int g = m.Group("hangar", RoomMaterial(m, "furniture"));
        for (int i = 0; i < 6; i++)
            Box(m, g, -19.0f + i * 1.4f, 2.2f + 0.25f * (i % 2), 13.0f, -18.6f + i * 1.4f, 6.0f, 13.4f, kSteel);
        Box(m, g, -20.0f, 0.0f, 14.0f, -10.0f, 1.6f, 14.5f, kSteel);
        ok = m.Save(out.Path("models/buildings/preflight_outside.ms3d")) && ok;
    }
    {
        Mesh m;
        const int mat = m.AddMaterial({"caster", {0.5f, 0.5f, 0.5f}, "", "", 1.0f});
        const int g[3] = {m.Group("walls", mat), m.Group("floor", mat), m.Group("furniture", mat)};
        BuildRoom(m, g, {true, true, true, false, true});
        ok = m.Save(out.Path("models/buildings/preflight_caster.ms3d")) && ok;
    }
    return ok;
}

// The station clock: face and hands in the y-z plane, facing -x; the hands
// point up (+y) at 0 degrees and turn about x towards +z.
bool WriteClock(Output& out)
{
    bool ok = out.MakeDir("models/clock");
    Picture dial(128, 128);
    dial.Fill([](float u, float v, float* c) {
        const float dx = u - 0.5f, dy = v - 0.5f, d = std::sqrt(dx * dx + dy * dy) * 2;
        const float a = std::atan2(dy, dx) / (2 * kPiF) + 0.5f;
        const bool hour = d > 0.72f && d < 0.88f && std::fmod(a * 12 + 0.02f, 1.0f) < 0.04f;
        const bool minute = d > 0.82f && d < 0.88f && std::fmod(a * 60 + 0.1f, 1.0f) < 0.2f;
        const bool rim = d > 0.92f;
        const float l = hour || minute ? 0.08f : rim ? 0.25f : 0.95f;
        c[0] = c[1] = c[2] = l;
        c[3] = 1;
    });
    ok = WritePng(out, "models/clock/face.png", dial.px.data(), 128, 128, false) && ok;
    Picture black(8, 8);
    black.Fill([](float, float, float* c) { c[0] = c[1] = c[2] = 0.06f; });
    ok = WritePng(out, "models/clock/hand.png", black.px.data(), 8, 8, false) && ok;
    Picture red(8, 8);
    red.Fill([](float, float, float* c) { c[0] = 0.8f, c[1] = c[2] = 0.08f; });
    ok = WritePng(out, "models/clock/second.png", red.px.data(), 8, 8, false) && ok;
    {
        Mesh m;
        const int g = m.Group("face", m.AddMaterial({"face", {1, 1, 1}, "face.png", "", 1.0f}));
        const float r = 0.22f;
        const int sides = 24;
        const float n[3] = {-1, 0, 0};
        auto add = [&](float y, float z) { return m.Add(std::array<float, 3>{0, y, z}.data(), n, 0.5f + z / (2 * r), 0.5f + y / (2 * r)); };
        for (int i = 0; i < sides; i++) {
            const float a0 = 2 * kPiF * i / sides, a1 = 2 * kPiF * (i + 1) / sides;
            const uint32_t c = add(0, 0), p0 = add(r * std::cos(a0), r * std::sin(a0)), p1 = add(r * std::cos(a1), r * std::sin(a1));
            m.Tri(g, c, p1, p0);
            const float q0[3] = {0.06f, r * std::cos(a0), r * std::sin(a0)}, q1[3] = {0.06f, r * std::cos(a1), r * std::sin(a1)};
            const float e0[3] = {0, q0[1], q0[2]}, e1[3] = {0, q1[1], q1[2]};
            m.Quad(g, e0, e1, q1, q0, 0.02f, 0.02f, 0.04f, 0.04f);
        }
        // The bracket to the wall.
        const int b = m.Group("bracket", m.AddMaterial({"bracket", {0.3f, 0.3f, 0.32f}, "hand.png", "", 1.0f}));
        m.Box(b, 0.06f, -0.02f, -0.02f, -12.05f + 12.33f, 0.02f, 0.02f, 0, 0, 1, 1);
        ok = m.Save(out.Path("models/clock/clock.ms3d")) && ok;
    }
    const float lengths[3] = {0.12f, 0.18f, 0.19f}, widths[3] = {0.012f, 0.008f, 0.003f};
    const char* names[3] = {"short", "long", "sec"};
    for (int i = 0; i < 3; i++) {
        Mesh m;
        const int g = m.Group("hand", m.AddMaterial({"hand", {1, 1, 1}, i == 2 ? "second.png" : "hand.png", "", 1.0f}));
        const float x = -0.005f - 0.004f * i;
        m.Box(g, x - 0.002f, -0.03f, -widths[i], x, lengths[i], widths[i], 0, 0, 1, 1);
        ok = m.Save(out.Path(std::string("models/clock/") + names[i] + ".ms3d")) && ok;
    }
    return ok;
}

// The highlight models: the objects' shapes a little larger, at their hot
// spots in world coordinates, drawn untextured into the glow target.
bool WriteHighlights(Output& out)
{
    bool ok = out.MakeDir("models/menuitems");
    const float glow[4] = {0, 0, 1, 1};
    auto save = [&](const char* name, Mesh& m) { ok = m.Save(out.Path(std::string("models/menuitems/") + name + ".ms3d")) && ok; };
    auto mesh = [](Mesh& m) { return m.Group("glow", m.AddMaterial({"glow", {1.0f, 0.85f, 0.45f}, "", "", 1.0f})); };
    {
        Mesh m;
        Box(m, mesh(m), -15.26f, 0.72f, 8.84f, -15.18f, 1.06f, 9.42f, glow);
        save("monitor", m);
    }
    {
        Mesh m;
        Box(m, mesh(m), -15.66f, 0.74f, 8.55f, -15.54f, 0.92f, 8.83f, glow);
        save("tablet", m);
    }
    {
        Mesh m;
        Box(m, mesh(m), -12.32f, 1.28f, 8.82f, -12.16f, 2.0f, 9.94f, glow);
        save("tv", m);
    }
    {
        Mesh m;
        Box(m, mesh(m), -12.14f, 1.23f, 6.13f, kEast, 2.11f, 7.35f, glow);
        save("stats", m);
    }
    {
        Mesh m;
        const int g = mesh(m);
        Helmet(m, g, -14.46f, 0.98f, 4.56f, 0.225f, glow, glow);
        save("freeflight", m);
    }
    {
        // The menu's way out, kept with the others.
        Mesh m;
        Box(m, mesh(m), -15.66f, 0.74f, 8.55f, -15.54f, 0.92f, 8.83f, glow);
        save("exit", m);
    }
    return ok;
}

bool WritePreflight(Output& out)
{
    bool ok = WriteRoomTextures(out);
    ok = WriteRoomModels(out) && ok;
    ok = WriteClock(out) && ok;
    ok = WriteHighlights(out) && ok;
    return ok;
}

}  // namespace

std::string PreflightModelListLines()
{
    return "#b_model 100 models/buildings/preflight_outside.ms3d\n"
           "#b_model 101 models/buildings/preflight_room.ms3d\n"
           "#b_model 102 models/buildings/preflight_caster.ms3d\n";
}

static Step sPreflight("preflight", 47, WritePreflight);

}  // namespace contentgen
