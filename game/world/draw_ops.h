#pragma once
// The model draws, program selections, texture bindings, culling tests and
// flare sprites of the ship, car, people and light drawers go through these
// calls. Normally they reach GL and the shader bank; while gDrawRecording is
// set they are recorded instead, with the model-view matrix each draw lands
// at, so that a test can read what a pass would draw without a window.
#include <cstdint>
#include <string>
#include <vector>

#include "vek_math.h"

struct VEK_Ms3d_model;

enum DrawOpKind : uint8_t {
    DRAW_OP_MODEL,         // VEK_DrawModel
    DRAW_OP_GEOMETRY,      // VEK_DrawModelGeometry
    DRAW_OP_GROUP,         // VEK_DrawModelVao, value = group
    DRAW_OP_GROUPS,        // VEK_DrawModelGroups, value = group
    DRAW_OP_LOD,           // VEK_DrawModelLod, value = level (0 the model itself)
    DRAW_OP_LOD_GEOMETRY,  // VEK_DrawModelLodGeometry, value = level
    DRAW_OP_PROGRAM,       // value = DrawProgram, values = its arguments
    DRAW_OP_TEXTURE,       // value = unit, texture
    DRAW_OP_UNIFORM,       // name, values[0]
    DRAW_OP_FLARE,         // values = AddFlareQuad's arguments
    DRAW_OP_QUAD,          // a textured square lying in x/z, values[0] = half size
    DRAW_OP_SPHERE,        // a marker sphere, values[0] = radius
    DRAW_OP_LINE,          // values = the two ends
    DRAW_OP_DISK,          // the disk model, values[0] = scale (x and y)
    DRAW_OP_QUAD2D,        // values = s0, s1, t0, t1, x0, x1, y0, y1 of DrawTexturedQuad2D; texture
    DRAW_OP_GLYPH,         // value = the character, values = x, y, scale
    DRAW_OP_CYLINDER,      // values = the two ends, values[6] = diameter; value = CylinderProgram
    DRAW_OP_ICON,          // a camera-facing square, values = centre x, y, z, scale
    DRAW_OP_RING,          // a flat GLU ring, values = inner and outer radius
    DRAW_OP_TEXT,          // value = index into texts, values = x, y, scale; texture 1 overlay print
};

enum CylinderProgram : uint8_t {
    CYLINDER_PLAIN,        // no program
    CYLINDER_ROPE_OWN,     // the rope program with the cylinder's own placement
    CYLINDER_ROPE_GIVEN,   // the rope program with the matrix given (values[8..])
};

enum DrawProgram : uint8_t {
    DRAW_PROGRAM_NONE,    // program 0
    DRAW_PROGRAM_MAN,     // a, height, shadow, c
    DRAW_PROGRAM_MODEL,   // matrix, a, envex, b, b4r, c
    DRAW_PROGRAM_CAR,     // matrix, mirror, shadow, b4r, refr
    DRAW_PROGRAM_NORMAL,  // none
    DRAW_PROGRAM_WATER3D, // the light position
};

struct DrawOp {
    DrawOpKind kind;
    const VEK_Ms3d_model* model;
    int32_t value;
    uint32_t texture;
    const char* name;
    VEK_Matrix matrix;   // the model-view top (product of the multiplies) at the op
    VEK_Matrix program;  // the matrix handed to a program
    float values[16];
    float colour[4];  // the current colour
    uint8_t tint;     // gModelTintEnabled at the op
};

struct DrawRecording {
    std::vector<DrawOp> ops;
    // Null answers "visible" for every model and sphere.
    bool (*visible)(const VEK_Ms3d_model* model, const VEK_Matrix& matrix) = nullptr;
    bool (*sphereVisible)(const float centre[3], float radius) = nullptr;
    std::vector<VEK_Matrix> stack{VEK_SetMatrixIdentity()};
    float colour[4] = {1, 1, 1, 1};
    std::vector<std::string> texts;  // the strings of the text ops

    // The ops of one kind, in order.
    std::vector<DrawOp> Of(DrawOpKind kind) const;
    // The draws (model kinds) of one model.
    int32_t DrawsOf(const VEK_Ms3d_model* model) const;
};
// Set by tests; null draws for real.
extern DrawRecording* gDrawRecording;

bool IsDrawModelKind(DrawOpKind kind);

void DrawOpPush();
void DrawOpMultiply(const VEK_Matrix& matrix);
void DrawOpPop();
void DrawOpModel(DrawOpKind kind, VEK_Ms3d_model* model, int32_t value = 0);
// Binds the texture on the unit and leaves that unit active.
void DrawOpTexture(int32_t unit, uint32_t texture);
void DrawOpActiveUnit(int32_t unit);
void DrawOpNoProgram();
void DrawOpManProgram(float a, float height, float shadow, float c);
void DrawOpModelProgram(const VEK_Matrix& matrix, float a, float envex, float b, float b4r, float c);
void DrawOpCarProgram(const VEK_Matrix& matrix, float mirror, float shadow, float b4r, float refr);
void DrawOpNormalProgram();
void DrawOpWater3dProgram(const float light[4]);
// A float uniform of the car program: "modyf" or "add_rgb".
void DrawOpCarUniform(const char* name, float value);
void DrawOpColour(float r, float g, float b, float a);
void DrawOpBlendAlpha(bool on);
// IsModelVisible, or the recording's answer.
bool DrawOpVisible(const VEK_Ms3d_model* model, const VEK_Matrix& matrix);
// VEK_SphereInFrustum with gFrustum, or the recording's answer.
bool DrawOpSphereVisible(const float centre[3], float radius);
// The world point in window coordinates (gluProject with the current
// matrices and viewport); a recording projects x, y and z unchanged.
void DrawOpProject(const float p[3], int32_t* x, int32_t* y, float* depth);
// AddFlareQuad, or recorded.
void DrawOpFlareQuad(int32_t screenX, int32_t screenY, float distance, const float world[3], float size, float angle,
                     float aspect, float r, float g, float b, float a, float u0, float u1, float depth);
// A textured square of half size h in the x/z plane at the current matrix,
// corners (-h,0,-h) (h,0,-h) (h,0,h) (-h,0,h), keeping the bound texture.
void DrawOpFlatQuad(float h);
// Wireframe helpers of the editor markers: a GLU sphere (10 x 10) and a line.
void DrawOpSphere(float radius);
void DrawOpLine(const float a[3], const float b[3]);

// The disk model ("models/disk.ms3d") scaled by (scale, scale, 1) at the
// current matrix (DrawScaledModelB).
void DrawOpDisk(float scale);
// DrawTexturedQuad2D, or recorded.
void DrawOpQuad2D(uint32_t texture, float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1);
// One character of the selected font at (x, y) with the scale (PrintText).
void DrawOpGlyph(char c, int32_t x, int32_t y, float scale);
// A string of the selected font at (x, y) with the scale (PrintText, or
// PrintTextOverlay for overlay).
void DrawOpText(const char* text, int32_t x, int32_t y, float scale, bool overlay);
// A 6-sided cylinder of the diameter from a to b. The rope kinds select the
// rope program for it (with the cylinder's placement or the given matrix)
// and leave no program selected afterwards.
void DrawOpCylinder(const float a[3], const float b[3], float diameter, CylinderProgram program = CYLINDER_PLAIN,
                    const VEK_Matrix* given = nullptr);
// A square of corners (+-1, +-1, 0) centred on p, turned to face the camera
// (minus its heading about y, then minus its pitch about x) and scaled; the
// top of the bound image is at the top.
void DrawOpFacingIcon(const float p[3], float scale);
// A flat GLU disk with a hole (26 slices, 1 loop) at the current matrix.
void DrawOpRing(float inner, float outer);
// Fixed-function switches (glEnable / glDisable) and depth writes; nothing
// while recording.
void DrawOpEnable(uint32_t cap, bool on);
void DrawOpDepthWrite(bool on);

// Shared by the drawers: a texture of the model's first material (slot 1 is
// the second texture), 0 when there is none; the horizontal (x/z) distance
// from the camera (gCamera) to the matrix's translation; and the level of
// detail there, one level per 50 units.
uint32_t FirstMaterialTexture(const VEK_Ms3d_model* model, int32_t slot);
float CameraDistance2D(const VEK_Matrix& matrix);
int32_t LodLevelAt(const VEK_Matrix& matrix);
float CameraDistance3D(const float p[3]);
// The colour back to white and the default fixed-function material.
void DrawOpResetMaterial();
// The marker model ("models/sphere.ms3d") scaled to the radius.
void DrawOpMarkerSphere(float radius);
// Line mode for the editor overlays: polygons as lines of the width; plain
// also switches texturing and face culling off (and back on with fill).
void DrawOpLineMode(bool on, float width, bool plain);
// Depth pulled towards the eye for coplanar decals (polygon offset), or back to none.
void DrawOpDepthBias(bool on);
