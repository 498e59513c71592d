/*
 * Each DrawOp call either acts on GL at once or, while gDrawRecording is non-null, appends a
 * DrawOp to the recording instead. A recording keeps its own matrix stack and current colour,
 * updated by Push, Multiply, Pop and Colour and copied into every op, so a test sees the matrix
 * and colour each draw would have used. Switches with no DrawOpKind (blending, caps, depth writes,
 * line mode, polygon offset, active unit) do nothing while recording. Visibility queries defer to
 * the recording's callbacks.
 */
#include "draw_ops.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "camera_state.h"
#include "flares.h"
#include "model_draw.h"
#include "model_visibility.h"
#include "quad_draw.h"
#include "render_state.h"
#include "shader_bank.h"
#include "vek_glutil.h"
#include "vek_model.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "asset_lists.h"
#include "bitmap_font.h"
#include "model_draw.h"
#include "world_programs.h"

DrawRecording* gDrawRecording = nullptr;

// Returns copies, so later changes to ops do not reach the result.
std::vector<DrawOp> DrawRecording::Of(DrawOpKind kind) const
{
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

int32_t DrawRecording::DrawsOf(const VEK_Ms3d_model* model) const
{
    int32_t n = 0;
    for (const DrawOp& op : ops)
        if (IsDrawModelKind(op.kind) && op.model == model)
            ++n;
    return n;
}

bool IsDrawModelKind(DrawOpKind kind)
{
    // Relies on the six model-draw kinds coming first in DrawOpKind.
    return kind <= DRAW_OP_LOD_GEOMETRY;
}

namespace {

// The returned reference points into ops and holds only until the next op is recorded. The zero
// fill leaves unused values, model, name and texture at zero.
DrawOp& Record(DrawOpKind kind)
{
    DrawRecording& r = *gDrawRecording;
    DrawOp op;
    std::memset(&op, 0, sizeof(op));
    op.kind = kind;
    op.matrix = r.stack.back();
    std::memcpy(op.colour, r.colour, sizeof(op.colour));
    op.tint = gModelTintEnabled;
    r.ops.push_back(op);
    return r.ops.back();
}

// At most 16 values fit; the callers here pass up to five.
void RecordProgram(DrawProgram program, const VEK_Matrix* matrix, std::initializer_list<float> values)
{
    DrawOp& op = Record(DRAW_OP_PROGRAM);
    op.value = program;
    if (matrix)
        op.program = *matrix;
    int i = 0;
    for (float v : values)
        op.values[i++] = v;
}

}  // namespace

void DrawOpPush()
{
    if (gDrawRecording) {
        // Duplicates the top entry, as glPushMatrix does.
        gDrawRecording->stack.push_back(gDrawRecording->stack.back());
        return;
    }
    glPushMatrix();
}

void DrawOpMultiply(const VEK_Matrix& matrix)
{
    if (gDrawRecording) {
        VEK_Matrix& top = gDrawRecording->stack.back();
        top = VEK_MultiplyMatrices(&matrix, &top);
        return;
    }
    glMultMatrixf(matrix.m);
}

void DrawOpPop()
{
    if (gDrawRecording) {
        // The base entry is never popped, so an unmatched pop leaves the identity instead of
        // emptying the stack.
        if (gDrawRecording->stack.size() > 1)
            gDrawRecording->stack.pop_back();
        return;
    }
    glPopMatrix();
}

void DrawOpTranslate(float x, float y, float z)
{
    // The offsets go in m[12..14], the translation column of the layout glMultMatrixf reads.
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    DrawOpMultiply(m);
}

void DrawOpModel(DrawOpKind kind, VEK_Ms3d_model* model, int32_t value)
{
    // A null model is neither drawn nor recorded.
    if (!model)
        return;
    if (gDrawRecording) {
        DrawOp& op = Record(kind);
        op.model = model;
        op.value = value;
        return;
    }
    switch (kind) {
    case DRAW_OP_MODEL:
        VEK_DrawModel(model);
        break;
    case DRAW_OP_GEOMETRY:
        VEK_DrawModelGeometry(model);
        break;
    case DRAW_OP_GROUP:
        VEK_DrawModelVao(model, value);
        break;
    case DRAW_OP_GROUPS:
        VEK_DrawModelGroups(model, value);
        break;
    case DRAW_OP_LOD:
        VEK_DrawModelLod(model, value);
        break;
    case DRAW_OP_LOD_GEOMETRY:
        VEK_DrawModelLodGeometry(model, value);
        break;
    // Kinds other than the six model draws do nothing here when drawing, though a recording stores
    // them under the kind given.
    default:
        break;
    }
}

void DrawOpTexture(int32_t unit, uint32_t texture)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_TEXTURE);
        op.value = unit;
        op.texture = texture;
        return;
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void DrawOpActiveUnit(int32_t unit)
{
    // A unit switch alone leaves no op; only DrawOpTexture records a unit.
    if (!gDrawRecording)
        glActiveTexture(GL_TEXTURE0 + unit);
}

void DrawOpNoProgram()
{
    if (gDrawRecording) {
        RecordProgram(DRAW_PROGRAM_NONE, nullptr, {});
        return;
    }
    glUseProgram(0);
}

void DrawOpManProgram(float a, float height, float shadow, float c)
{
    if (gDrawRecording) {
        RecordProgram(DRAW_PROGRAM_MAN, nullptr, {a, height, shadow, c});
        return;
    }
    UseManShader(a, height, shadow, c);
}

void DrawOpModelProgram(const VEK_Matrix& matrix, float a, float envex, float b, float b4r, float c)
{
    if (gDrawRecording) {
        RecordProgram(DRAW_PROGRAM_MODEL, &matrix, {a, envex, b, b4r, c});
        return;
    }
    UseModelShader(matrix.m, a, envex, b, b4r, c);
}

void DrawOpCarProgram(const VEK_Matrix& matrix, float mirror, float shadow, float b4r, float refr)
{
    if (gDrawRecording) {
        RecordProgram(DRAW_PROGRAM_CAR, &matrix, {mirror, shadow, b4r, refr});
        return;
    }
    UseCarShader(matrix.m, mirror, shadow, b4r, refr);
}

void DrawOpNormalProgram()
{
    if (gDrawRecording) {
        RecordProgram(DRAW_PROGRAM_NORMAL, nullptr, {});
        return;
    }
    UseNormalShader();
}

void DrawOpWater3dProgram(const float light[4])
{
    if (gDrawRecording) {
        RecordProgram(DRAW_PROGRAM_WATER3D, nullptr, {light[0], light[1], light[2], light[3]});
        return;
    }
    UseWater3dShader(light);
}

void DrawOpCarUniform(const char* name, float value)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_UNIFORM);
        // Only the pointer is kept, so the name must outlive the recording, as string literals do.
        op.name = name;
        op.values[0] = value;
        return;
    }
    // These are locations in the car program, so that program must be in use; any other name sets
    // nothing.
    if (std::strcmp(name, "modyf") == 0)
        glUniform1f(gCarLocModyf, value);
    else if (std::strcmp(name, "add_rgb") == 0)
        glUniform1f(gCarLocAdd_rgb, value);
}

void DrawOpColour(float r, float g, float b, float a)
{
    if (gDrawRecording) {
        const float c[4] = {r, g, b, a};
        // The colour is not an op itself; it is copied into each op recorded after this.
        std::memcpy(gDrawRecording->colour, c, sizeof(c));
        return;
    }
    glColor4f(r, g, b, a);
}

void DrawOpBlendAlpha(bool on)
{
    if (gDrawRecording)
        return;
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
}

bool DrawOpVisible(const VEK_Ms3d_model* model, const VEK_Matrix& matrix)
{
    // A null model counts as invisible in both modes.
    if (!model)
        return false;
    if (gDrawRecording)
        return !gDrawRecording->visible || gDrawRecording->visible(model, matrix);
    return IsModelVisible(model, matrix);
}

bool DrawOpSphereVisible(const float centre[3], float radius)
{
    if (gDrawRecording)
        return !gDrawRecording->sphereVisible || gDrawRecording->sphereVisible(centre, radius);
    return VEK_SphereInFrustum(&gFrustum, VEK_Vec4(centre[0], centre[1], centre[2], 1.0f), radius);
}

void DrawOpProject(const float p[3], int32_t* x, int32_t* y, float* depth)
{
    if (gDrawRecording) {
        *x = (int32_t)p[0];
        *y = (int32_t)p[1];
        *depth = p[2];
        return;
    }
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    // Uses the matrices and viewport current at the call, so the point must be in the model-view
    // space set up at that time.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(p[0], p[1], p[2], modelview, projection, viewport, &wx, &wy, &wz);
    *x = (int32_t)wx;
    *y = (int32_t)wy;
    *depth = (float)wz;
}

void DrawOpFlareQuad(int32_t screenX, int32_t screenY, float distance, const float world[3], float size, float angle,
                     float aspect, float r, float g, float b, float a, float u0, float u1, float depth)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_FLARE);
        // The 16 arguments fill values[0..15] in call order, with the world point split into three
        // entries.
        const float v[16] = {(float)screenX, (float)screenY, distance, world[0], world[1], world[2], size, angle,
                             aspect, r, g, b, a, u0, u1, depth};
        std::memcpy(op.values, v, sizeof(v));
        return;
    }
    AddFlareQuad(screenX, screenY, distance, world[0], world[1], world[2], size, angle, aspect, r, g, b, a, u0, u1,
                 depth);
}

void DrawOpFlatQuad(float h)
{
    if (gDrawRecording) {
        Record(DRAW_OP_QUAD).values[0] = h;
        return;
    }
    DrawTexturedQuad3D(QUAD_KEEP_TEXTURE, 0.0f, 1.0f, 1.0f, 0.0f, -h, h, 0.0f, 0.0f, -h, h);
}

void DrawOpSphere(float radius)
{
    if (gDrawRecording) {
        Record(DRAW_OP_SPHERE).values[0] = radius;
        return;
    }
    // A quadric is made and freed on each call; if one cannot be made, nothing is drawn.
    GLUquadric* q = gluNewQuadric();
    if (!q)
        return;
    gluSphere(q, radius, 10, 10);
    gluDeleteQuadric(q);
}

void DrawOpLine(const float a[3], const float b[3])
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_LINE);
        std::memcpy(op.values, a, 3 * sizeof(float));
        std::memcpy(op.values + 3, b, 3 * sizeof(float));
        return;
    }
    glBegin(GL_LINES);
    glVertex3f(a[0], a[1], a[2]);
    glVertex3f(b[0], b[1], b[2]);
    glEnd();
}

uint32_t FirstMaterialTexture(const VEK_Ms3d_model* model, int32_t slot)
{
    // slot must lie in 0..7, and only the first material is read: slot 1 of a two-texture material
    // gives its second texture.
    if (!model || model->materialCount == 0 || !model->materials || slot < 0 || slot >= 8)
        return 0;
    return model->materials[0].textures[slot];
}

float CameraDistance2D(const VEK_Matrix& matrix)
{
    // m[12] and m[14] are the matrix's x and z translation, so height plays no part.
    const float dx = matrix.m[12] - gCamera.x, dz = matrix.m[14] - gCamera.z;
    return std::sqrt(dx * dx + dz * dz);
}

int32_t LodLevelAt(const VEK_Matrix& matrix)
{
    // Truncated: 49 units gives level 0, 120 units gives level 2.
    return (int32_t)(CameraDistance2D(matrix) / 50.0f);
}

float CameraDistance3D(const float p[3])
{
    const float dx = p[0] - gCamera.x, dy = p[1] - gCamera.y, dz = p[2] - gCamera.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DrawOpResetMaterial()
{
    // White goes through DrawOpColour so a recording picks it up; the fixed-function material is
    // set only when drawing.
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    if (!gDrawRecording)
        SetMaterial();
}

void DrawOpMarkerSphere(float radius)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_SPHERE);
        op.values[0] = radius;
        // value 1 tells the marker model apart from DrawOpSphere's wireframe sphere, which records
        // value 0 through the zero fill.
        op.value = 1;
        return;
    }
    DrawScaledModelA(radius);
}

void DrawOpLineMode(bool on, float width, bool plain)
{
    if (gDrawRecording)
        return;
    // The width is set in both directions, so returning to fill also applies the given width.
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    glLineWidth(width);
    if (plain) {
        if (on) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_CULL_FACE);
        }
    }
}

void DrawOpDepthBias(bool on)
{
    if (gDrawRecording)
        return;
    if (on) {
        // Negative factor and units move depth toward the viewer, so a decal on a coplanar surface
        // wins the depth test.
        glPolygonOffset(-4.0f, -16.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, 0.0f);
    }
}

void DrawOpDisk(float scale)
{
    if (gDrawRecording) {
        Record(DRAW_OP_DISK).values[0] = scale;
        return;
    }
    DrawScaledModelB(scale);
}

void DrawOpQuad2D(uint32_t texture, float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_QUAD2D);
        const float v[8] = {s0, s1, t0, t1, x0, x1, y0, y1};
        std::memcpy(op.values, v, sizeof(v));
        op.texture = texture;
        return;
    }
    DrawTexturedQuad2D(texture, s0, s1, t0, t1, x0, x1, y0, y1);
}

void DrawOpGlyph(char c, int32_t x, int32_t y, float scale)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_GLYPH);
        // Converted through unsigned char so characters above 127 are recorded as 128..255, not as
        // negative values.
        op.value = (unsigned char)c;
        op.values[0] = (float)x;
        op.values[1] = (float)y;
        op.values[2] = scale;
        return;
    }
    // PrintText takes a string, so the character gets a terminator.
    const char text[2] = {c, 0};
    PrintText(x, y, text, 0, scale);
}

void DrawOpText(const char* text, int32_t x, int32_t y, float scale, bool overlay)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_TEXT);
        // The index is taken before the push, so it names the string appended below; that string
        // is copied, unlike DrawOpCarUniform's name.
        op.value = (int32_t)gDrawRecording->texts.size();
        op.values[0] = (float)x;
        op.values[1] = (float)y;
        op.values[2] = scale;
        // The texture field carries the overlay flag: 1 for PrintTextOverlay, 0 for PrintText.
        op.texture = overlay ? 1 : 0;
        gDrawRecording->texts.push_back(text ? text : "");
        return;
    }
    if (overlay)
        PrintTextOverlay(x, y, text, 0, scale);
    else
        PrintText(x, y, text, 0, scale);
}

void DrawOpCylinder(const float a[3], const float b[3], float diameter, CylinderProgram program,
                    const VEK_Matrix* given)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_CYLINDER);
        std::memcpy(op.values, a, 3 * sizeof(float));
        std::memcpy(op.values + 3, b, 3 * sizeof(float));
        op.values[6] = diameter;
        op.value = program;
        // The given matrix goes into op.program for every program kind; with none, that matrix
        // stays zero.
        if (given)
            op.program = *given;
        return;
    }
    // Without the shared quadric, no program kind draws anything.
    if (!gQuadric)
        return;
    const btVector3 from(a[0], a[1], a[2]), to(b[0], b[1], b[2]);
    if (program == CYLINDER_PLAIN) {
        VEK_DrawCylinderBetween(gQuadric, from, to, diameter, 6, 1);
        return;
    }
    VEK_Matrix m;
    float length = 0.0f;
    VEK_MakeCylinderBetween(&m, from, to, &length);
    // The given matrix is used only for CYLINDER_ROPE_GIVEN with a non-null pointer; otherwise the
    // placement just built is used.
    UseRopeShader(program == CYLINDER_ROPE_GIVEN && given ? given->m : m.m, 0.0f, 0.4f, 0.0f);
    VEK_DrawCylinder(gQuadric, m, length, diameter, 6, 1);
    glUseProgram(0);
}

void DrawOpFacingIcon(const float p[3], float scale)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_ICON);
        std::memcpy(op.values, p, 3 * sizeof(float));
        op.values[3] = scale;
        return;
    }
    // The square is seen from either side: in flight the vehicle passes leave
    // face culling on, which dropped every target icon.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glTranslatef(p[0], p[1], p[2]);
    glRotatef(-gCamera.heading, 0.0f, 1.0f, 0.0f);
    glRotatef(-gCamera.pitch, 1.0f, 0.0f, 0.0f);
    glScalef(scale, scale, scale);
    // u = (x + 1) / 2, v = (1 - y) / 2: the image's top row at the top.
    DrawTexturedQuad3D(QUAD_KEEP_TEXTURE, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0f);
    glPopMatrix();
    // Culling is re-enabled only if it was on before, so a disabled state is left as found.
    if (culling)
        glEnable(GL_CULL_FACE);
}

void DrawOpRing(float inner, float outer)
{
    if (gDrawRecording) {
        DrawOp& op = Record(DRAW_OP_RING);
        op.values[0] = inner;
        op.values[1] = outer;
        return;
    }
    // Without the shared quadric the ring is skipped.
    if (gQuadric)
        gluDisk(gQuadric, inner, outer, 26, 1);
}

void DrawOpEnable(uint32_t cap, bool on)
{
    if (gDrawRecording)
        return;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void DrawOpDepthWrite(bool on)
{
    if (!gDrawRecording)
        glDepthMask(on ? GL_TRUE : GL_FALSE);
}
