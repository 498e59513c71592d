/*
 * Renders cascaded shadow maps. Each frame VEK_RenderShadowCascades splits the camera range into
 * up to four slices and builds each slice's eight world corners from the camera matrix. It then
 * fits a cropped orthographic light projection around those corners and the caster spheres, and
 * draws casters through the callbacks into one depth texture per cascade on a shared framebuffer.
 * The resulting projection x light view, shrunk into a texture corner when a far cascade draws at
 * half size, is kept in VEK_SHADOW_CASCADE_MATRICES. VEK_LoadShadowCascadeMatrices later combines
 * it with the camera's inverse view into texture matrices and far depths. Init or Resize must run
 * first to create the framebuffer and textures, and the GL functions clamp the cascade count to
 * 0..4 before using it.
 */
#include "vek_shadow_cascades.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// State shared with the game: settings the game writes (count, near, weight, fov, aspect, margin,
// screen rows, small cascades, callbacks, debug program), GL names this module creates, and
// per-cascade results of the last render (matrices, drawn sizes).
VEK_ShadowCascade VEK_SHADOW_CASCADES[4] = {};
int32_t VEK_SHADOW_CASCADE_COUNT = 0;
float VEK_SHADOW_NEAR = 0.0f;
float VEK_SHADOW_SPLIT_WEIGHT = 0.0f;
float VEK_SHADOW_FOV = 0.0f;
float VEK_SHADOW_ASPECT = 0.0f;
float VEK_SHADOW_CASTER_MARGIN = 0.0f;
VEK_ShadowCasterSphere VEK_SHADOW_CASTER_SPHERES[4] = {};
uint32_t VEK_SHADOW_CASCADE_TEXTURES[4] = {};
uint32_t VEK_SHADOW_CASCADE_FBO = 0;
// Projection x light view of each cascade from the last render, premultiplied by the corner matrix
// when the cascade drew small; VEK_LoadShadowCascadeMatrices turns these into texture matrices.
float VEK_SHADOW_CASCADE_MATRICES[4][16] = {};
float VEK_SHADOW_SCREEN_ROWS = 0.0f;
int32_t VEK_SHADOW_SMALL_CASCADES = 0;
int32_t VEK_SHADOW_CASCADE_SIZES[4] = {};
void (*VEK_SHADOW_FRUSTUM_CALLBACK)() = nullptr;
void (*VEK_SHADOW_CASTER_CALLBACK)(int32_t) = nullptr;
uint32_t VEK_SHADOW_DEBUG_PROGRAM = 0;

namespace {

// Column-major scale by 0.5 then shift by 0.5 on x, y and z: clip coordinates -1..1 become texture
// coordinates and depth 0..1, e.g. x = -1 gives 0 and x = 1 gives 1.
const float kBias[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};

// Whether the texels outside a cascade's drawn corner hold the cleared depth:
// a cascade drawn at full size writes over them, a new texture holds nothing.
bool sOutsideCornerClear[4] = {};

// Clamps the game's count to 0..4 so loops over the four-element arrays stay in bounds, e.g. -3
// gives 0 and 6 gives 4.
int32_t CascadeCount()
{
    if (VEK_SHADOW_CASCADE_COUNT < 0)
        return 0;
    return VEK_SHADOW_CASCADE_COUNT > 4 ? 4 : VEK_SHADOW_CASCADE_COUNT;
}

// (M x p).z and the full product of a point.
void Transform(const float m[16], const float p[4], float out[4])
{
    // m is column-major: the element in row r, column c is m[c * 4 + r].
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
}

// The glOrtho matrix in column-major order; the fit passes n and f as negated light-space z, and
// equal bounds on any axis give infinite entries.
void Ortho(float l, float r, float b, float t, float n, float f, float out[16])
{
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f / (r - l);
    out[5] = 2.0f / (t - b);
    out[10] = -2.0f / (f - n);
    out[12] = -(r + l) / (r - l);
    out[13] = -(t + b) / (t - b);
    out[14] = -(f + n) / (f - n);
    out[15] = 1.0f;
}

}  // namespace

// Writes into a local first and copies at the end, so out may be the same array as a or b; column
// c of the result is a applied to column c of b.
void VEK_MultiplyMatrices(const float a[16], const float b[16], float out[16])
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[c * 4 + row] = a[row] * b[c * 4] + a[4 + row] * b[c * 4 + 1] + a[8 + row] * b[c * 4 + 2] +
                             a[12 + row] * b[c * 4 + 3];
    std::memcpy(out, r, sizeof r);
}

// Worked example: count 2, near 1, far 100, weight 0.5 gives t = 0.5, a logarithmic split of 10
// and a uniform one of 50.5, so the split is 30.25; nears = {1, 30.25} and fars = {30.40125, 100}.
void VEK_ComputeCascadeSplits(int32_t count, float nearDistance, float farDistance, float weight, float nears[4],
                              float fars[4])
{
    // Out-of-range counts are clamped, so even a count of 0 writes nears[0] = near and fars[0] =
    // far.
    if (count < 1)
        count = 1;
    if (count > 4)
        count = 4;
    const float n = nearDistance, f = farDistance;
    nears[0] = n;
    for (int i = 1; i < count; ++i) {
        const float t = (float)i / (float)count;
        // Weight 1 is the pure logarithmic split, weight 0 the uniform one; the logarithmic term
        // needs a near distance above 0.
        const float split = weight * n * std::pow(f / n, t) + (1.0f - weight) * (n + t * (f - n));
        nears[i] = split;
        // Each slice reaches 0.5 % into the next, so neighbouring maps share a thin band at the
        // seam instead of meeting at a single distance.
        fars[i - 1] = split * 1.005f;
    }
    fars[count - 1] = f;
}

// Builds the same matrix as gluLookAt from the origin toward -(x, y, z): f is the normalised
// direction, s is f x up normalised, v is s x f, and there is no translation. A zero direction or
// one parallel to up leaves f or s zero.
void VEK_MakeShadowLightView(float x, float y, float z, float out[16])
{
    float fx = -x, fy = -y, fz = -z;
    const float fl = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (fl > 0) {
        fx /= fl;
        fy /= fl;
        fz /= fl;
    }
    // s = f x up with up (-1, 0, 0); u = s x f (gluLookAt normalises s only).
    const float ux = -1, uy = 0, uz = 0;
    // s = f x up with up = (-1, 0, 0).
    float sx = fy * uz - fz * uy, sy = fz * ux - fx * uz, sz = fx * uy - fy * ux;
    const float sl = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (sl > 0) {
        sx /= sl;
        sy /= sl;
        sz /= sl;
    }
    const float vx = sy * fz - sz * fy, vy = sz * fx - sx * fz, vz = sx * fy - sy * fx;
    // Column-major, so s, v and -f are rows 0, 1 and 2: a world direction equal to f lands on
    // light z = -1, straight ahead of the light.
    const float m[16] = {sx, vx, -fx, 0, sy, vy, -fy, 0, sz, vz, -fz, 0, 0, 0, 0, 1};
    std::memcpy(out, m, sizeof m);
}

// Fits in two passes. The eight slice corners give the light-space depth range, which the caster
// spheres may raise toward the light. An orthographic box over -1..1 in x and y with that range is
// then cropped in x and y to the corners' projected extent.
float VEK_ComputeCascadeProjection(const VEK_ShadowCascade* cascade, const float lightView[16],
                                   const VEK_ShadowCasterSphere spheres[4], float margin, float projection[16])
{
    // The light looks down -z, so a larger z is nearer the light; the first corner seeds both
    // bounds.
    float minZ = 0, maxZ = 0;
    for (int i = 0; i < 8; ++i) {
        float p[4];
        Transform(lightView, cascade->corners[i], p);
        if (i == 0 || p[2] < minZ)
            minZ = p[2];
        if (i == 0 || p[2] > maxZ)
            maxZ = p[2];
    }
    // Kept so that, with a margin, a sphere's extension is measured from the slice's own top
    // rather than from a previous sphere's extension.
    const float sliceMaxZ = maxZ;
    for (int i = 0; i < 4; ++i) {
        const float centre[4] = {spheres[i].x, spheres[i].y, spheres[i].z, 1.0f};
        float p[4];
        Transform(lightView, centre, p);
        const float top = p[2] + spheres[i].radius;
        // With no positive margin (zero, negative or NaN), the box grows to the top of any sphere
        // above it. With one, a sphere rising above the current top sets it to margin x radius
        // above the slice, e.g. slice top -10, margin 2, radius 1 gives -8.
        if (!(margin > 0.0f)) {
            if (top > maxZ)
                maxZ = top;
        } else if (top > maxZ) {
            maxZ = sliceMaxZ + margin * spheres[i].radius;
        }
    }

    float ortho[16], ov[16];
    // Distances are negated z, so the caster top maxZ maps to clip z -1 and the slice's far side
    // minZ maps to +1.
    Ortho(-1, 1, -1, 1, -maxZ, -minZ, ortho);
    VEK_MultiplyMatrices(ortho, lightView, ov);
    // The seeds assume every projected x and y lies within plus or minus 100000.
    float minX = 100000.0f, maxX = -100000.0f, minY = 100000.0f, maxY = -100000.0f;
    for (int i = 0; i < 8; ++i) {
        float p[4];
        Transform(ov, cascade->corners[i], p);
        const float x = p[0] / p[3], y = p[1] / p[3];
        if (x < minX)
            minX = x;
        if (x > maxX)
            maxX = x;
        if (y < minY)
            minY = y;
        if (y > maxY)
            maxY = y;
    }
    // Maps [minX, maxX] onto [-1, 1]: minX = 2, maxX = 6 gives sx = 0.5 and ox = -2, so 2 goes to
    // -1 and 6 to 1. A zero-width extent gives infinite scales.
    const float sx = 2.0f / (maxX - minX), sy = 2.0f / (maxY - minY);
    const float ox = -0.5f * (maxX + minX) * sx, oy = -0.5f * (maxY + minY) * sy;
    const float crop[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, ox, oy, 0, 1};
    VEK_MultiplyMatrices(crop, ortho, projection);
    return minZ;
}

// Halves only when every guard passes: index past the first and below count, among the last
// smallCascades, a texture of at least 2 and a positive screen height. A failed guard, or a crop
// scale that is zero or NaN, keeps the full size.
int32_t VEK_ChooseCascadeSize(int32_t index, int32_t count, const VEK_ShadowCascade* cascade,
                              const float projection[16], int32_t textureSize, float fovDegrees, float screenRows,
                              int32_t smallCascades)
{
    // E.g. count 4, smallCascades 2: index 1 fails 1 < 4 - 2, so only indices 2 and 3 may shrink.
    if (index < 1 || index >= count || index < count - smallCascades || textureSize < 2 || !(screenRows > 0.0f))
        return textureSize;
    const float sx = std::fabs(projection[0]), sy = std::fabs(projection[5]);
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return textureSize;
    // The light view is rigid and the orthographic box spans -1..1, so the
    // map is 2 / scale metres across.
    const float texel = std::fmax(2.0f / sx, 2.0f / sy) / (float)textureSize;
    // World height of one screen row at the cascade's near distance: the view height 2 d tan(fov /
    // 2) over the rows, with 57.2957795 degrees per radian. E.g. d = 100, fov 90, 1000 rows gives
    // 0.2; a 400-wide map at 1024 texels has texels of 0.39, so it halves.
    const float pixel = 2.0f * cascade->nearDistance * std::tan(fovDegrees / 57.2957795f * 0.5f) / screenRows;
    return texel > pixel ? textureSize / 2 : textureSize;
}

// Scales clip x and y by f = drawn / size and shifts by f - 1, so -1 stays -1 and +1 becomes 2f -
// 1. With 512 of 1024, clip 1 maps to 0, the edge of the lower-left quarter. A size of 0 or less
// gives the identity.
void VEK_MakeCascadeCornerMatrix(int32_t drawn, int32_t textureSize, float out[16])
{
    const float f = textureSize > 0 ? (float)drawn / (float)textureSize : 1.0f;
    const float m[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1, 0, f - 1.0f, f - 1.0f, 0, 1};
    std::memcpy(out, m, sizeof m);
}

float VEK_CascadeFarDepth(const float projection[16], float distance)
{
    return 0.5f * (projection[14] - projection[10] * distance) / distance + 0.5f;
}

// Pushes the distance out by 1 % plus 0.05 before projecting, so fragment depths interpolated
// slightly past the draw's farthest point still count. A non-finite depth, or a clip w of zero or
// less, answers 4.
int32_t VEK_CascadesReached(const float projection[16], const float farDepths[4], int32_t count, float depth)
{
    if (!std::isfinite(depth))
        return 4;
    const float d = std::max(depth, 0.0f) * 1.01f + 0.05f;
    const float zc = projection[14] - projection[10] * d;
    // Unlike VEK_CascadeFarDepth, this reads w from the projection's last row instead of assuming
    // it equals the distance.
    const float wc = projection[15] - projection[11] * d;
    if (!(wc > 0.0f))
        return 4;
    const float z = 0.5f * zc / wc + 0.5f;
    // Only the first two cascades are tested; a count of 0 tests none and answers 4.
    const int32_t limit = std::min<int32_t>(count, 2);
    for (int32_t i = 0; i < limit; ++i)
        if (z < farDepths[i])
            return i + 1;
    return 4;
}

// Carries a point from the camera's eye space back to world through the inverse view, then through
// the cascade matrix into the light's clip space, and finally through kBias into 0..1 texture
// coordinates and depth.
void VEK_ComputeCascadeTextureMatrix(const float cascadeMatrix[16], const float view[16], float out[16])
{
    // Rigid inverse: transposed rotation, translation -R^T t.
    float inv[16] = {view[0], view[4], view[8], 0, view[1], view[5], view[9], 0,
                     view[2], view[6], view[10], 0, 0, 0, 0, 1};
    // The transpose stands in for the inverse rotation, which holds only while the view has no
    // scale or shear.
    for (int r = 0; r < 3; ++r)
        inv[12 + r] = -(inv[r] * view[12] + inv[4 + r] * view[13] + inv[8 + r] * view[14]);
    float t[16];
    VEK_MultiplyMatrices(kBias, cascadeMatrix, t);
    VEK_MultiplyMatrices(t, inv, out);
}

// Reads the camera matrix columns as right, up, forward and eye. Each corner is eye + forward d
// plus or minus up h and right w, with h = tan(fov / 2) d and w = h x aspect. E.g. fov 90 degrees,
// d = 10, aspect 2 gives h = 10 and w = 20.
void VEK_ComputeCascadeCorners(VEK_ShadowCascade* cascade, const float c[16])
{
    const float r[3] = {c[0], c[1], c[2]}, u[3] = {c[4], c[5], c[6]}, d[3] = {c[8], c[9], c[10]},
                p[3] = {c[12], c[13], c[14]};
    const float tanHalf = std::tan(cascade->fov / 2.0f);
    const float distances[2] = {cascade->nearDistance, cascade->farDistance};
    for (int plane = 0; plane < 2; ++plane) {
        const float dist = distances[plane];
        const float h = tanHalf * dist, w = h * cascade->aspect;
        const float sign[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};  // (up, right) per corner
        for (int k = 0; k < 4; ++k) {
            float* out = cascade->corners[plane * 4 + k];
            for (int a = 0; a < 3; ++a)
                out[a] = p[a] + d[a] * dist + u[a] * h * sign[k][0] + r[a] * w * sign[k][1];
            // The w of every corner is the camera matrix's last element, 1 for an affine world
            // matrix, so Transform treats corners as points.
            out[3] = c[15];
        }
    }
}

// ---- GL ----

void VEK_CreateShadowCascadeFramebuffer()
{
    // A depth-only target: draw and read buffers are set to none so no colour attachment is
    // needed, and each cascade's texture is attached inside the render loop.
    glGenFramebuffersEXT(1, &VEK_SHADOW_CASCADE_FBO);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, VEK_SHADOW_CASCADE_FBO);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Records the size as the shadow texture size, resets every drawn size to full, and marks each
// corner's outside as not cleared, since new storage holds no defined depth. The textures use
// 32-bit float depth, one level, linear filtering, edge clamping, and compare mode so samplers get
// the depth comparison.
void VEK_CreateShadowCascadeTextures(int32_t size)
{
    VEK_SHADOW_TEXTURE_SIZE = size;
    for (int i = 0; i < 4; ++i) {
        VEK_SHADOW_CASCADE_SIZES[i] = size;
        sOutsideCornerClear[i] = false;
    }
    glGenTextures(4, VEK_SHADOW_CASCADE_TEXTURES);
    for (int i = 0; i < 4; ++i) {
        glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

// Resets the tunables and callbacks, then places radius-1 caster spheres over the four corners of
// the rectangle 0..worldX by 0..worldZ at height topY. Finally it creates the framebuffer and
// textures.
void VEK_InitShadowCascades(float worldX, float topY, float worldZ, int32_t size)
{
    VEK_SHADOW_BIAS = 0.000475f;
    VEK_SHADOW_CASTER_MARGIN = 0.0f;
    VEK_SHADOW_SCREEN_ROWS = 0.0f;
    VEK_SHADOW_SMALL_CASCADES = 0;
    VEK_SHADOW_FRUSTUM_CALLBACK = nullptr;
    VEK_SHADOW_CASTER_CALLBACK = nullptr;
    const float centres[4][3] = {{0, topY, 0}, {0, topY, worldZ}, {worldX, topY, worldZ}, {worldX, topY, 0}};
    for (int i = 0; i < 4; ++i)
        VEK_SHADOW_CASTER_SPHERES[i] = {1.0f, centres[i][0], centres[i][1], centres[i][2], 1.0f};
    VEK_CreateShadowCascadeFramebuffer();
    VEK_CreateShadowCascadeTextures(size);
}

void VEK_DeleteShadowCascadeTextures()
{
    // Each name is zeroed after deletion, so a repeated delete skips it.
    for (uint32_t& t : VEK_SHADOW_CASCADE_TEXTURES) {
        if (t)
            glDeleteTextures(1, &t);
        t = 0;
    }
}

void VEK_DeleteShadowCascadeFramebuffer()
{
    if (VEK_SHADOW_CASCADE_FBO)
        glDeleteFramebuffersEXT(1, &VEK_SHADOW_CASCADE_FBO);
    VEK_SHADOW_CASCADE_FBO = 0;
}

// Rebuilds both framebuffer and textures at the new size. It then loads kBias into the texture
// matrices of units 2 + i, the ones VEK_LoadShadowCascadeMatrices fills, and leaves unit 0 active
// with the modelview current.
void VEK_ResizeShadowCascades(int32_t size)
{
    VEK_DeleteShadowCascadeTextures();
    VEK_DeleteShadowCascadeFramebuffer();
    VEK_CreateShadowCascadeFramebuffer();
    VEK_CreateShadowCascadeTextures(size);
    const int32_t count = CascadeCount();
    for (int i = 0; i < count; ++i) {
        glActiveTexture(GL_TEXTURE2 + i);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(kBias);
    }
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

void VEK_SetShadowFrustumCallback(void (*callback)()) { VEK_SHADOW_FRUSTUM_CALLBACK = callback; }
void VEK_SetShadowCasterCallback(void (*callback)(int32_t)) { VEK_SHADOW_CASTER_CALLBACK = callback; }

// The caller must have loaded the light view into the modelview. The projection is left holding
// crop x ortho without the light view, which VEK_RenderShadowCascades multiplies in after drawing.
float VEK_FitCascadeLightProjection(VEK_ShadowCascade* cascade)
{
    float view[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    const float minZ =
        VEK_ComputeCascadeProjection(cascade, view, VEK_SHADOW_CASTER_SPHERES, VEK_SHADOW_CASTER_MARGIN, projection);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    return minZ;
}

void VEK_RenderShadowCascades(float x, float y, float z, float w, const float camera[16])
{
    (void)w;
    const int32_t count = CascadeCount();
    for (int i = 0; i < count; ++i) {
        // VEK_SHADOW_FOV is in degrees; the cascade fov is in radians, widened by 0.2 so the slice
        // corners reach a little beyond the visible frustum.
        VEK_SHADOW_CASCADES[i].fov = VEK_SHADOW_FOV / 57.2957795f + 0.2f;
        VEK_SHADOW_CASCADES[i].aspect = VEK_SHADOW_ASPECT;
    }
    glDisable(GL_TEXTURE_2D);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    // Both matrices are pushed so the caller's projection and modelview return unchanged after the
    // loop.
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The modelview holds the light view for the whole loop, so the callbacks draw casters in
    // world coordinates.
    gluLookAt(0, 0, 0, -x, -y, -z, -1, 0, 0);
    float lightView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, lightView);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, VEK_SHADOW_CASCADE_FBO);
    // Viewport and scissor change for each cascade and are restored by the pop after the loop.
    glPushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT);
    // A polygon offset with slope factor 1 and constant 4096 pushes caster depths away from the
    // light.
    glPolygonOffset(1.0f, 4096.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);

    if (count > 0) {
        float nears[4], fars[4];
        // The splits run from VEK_SHADOW_NEAR to VEK_SHADOW_AREA_SIZE.
        VEK_ComputeCascadeSplits(count, VEK_SHADOW_NEAR, VEK_SHADOW_AREA_SIZE, VEK_SHADOW_SPLIT_WEIGHT, nears, fars);
        for (int i = 0; i < count; ++i) {
            VEK_SHADOW_CASCADES[i].nearDistance = nears[i];
            VEK_SHADOW_CASCADES[i].farDistance = fars[i];
        }
    }
    // Depth only: colour writes stay masked until the loop ends.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (int i = 0; i < count; ++i) {
        VEK_ComputeCascadeCorners(&VEK_SHADOW_CASCADES[i], camera);
        VEK_FitCascadeLightProjection(&VEK_SHADOW_CASCADES[i]);
        float projection[16];
        // Read back to give the fitted crop x ortho to the size test.
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        const int32_t size = VEK_SHADOW_TEXTURE_SIZE;
        const int32_t drawn = VEK_ChooseCascadeSize(i, count, &VEK_SHADOW_CASCADES[i], projection, size,
                                                    VEK_SHADOW_FOV, VEK_SHADOW_SCREEN_ROWS, VEK_SHADOW_SMALL_CASCADES);
        VEK_SHADOW_CASCADE_SIZES[i] = drawn;
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                  VEK_SHADOW_CASCADE_TEXTURES[i], 0);
        // Turned off so the full clear below reaches every texel.
        glDisable(GL_SCISSOR_TEST);
        if (drawn < size) {
            // Samples that reach past the corner must find the cleared depth
            // (lit), not an older picture; after one full clear the scissor
            // keeps every draw inside the corner.
            if (!sOutsideCornerClear[i])
                glClear(GL_DEPTH_BUFFER_BIT);
            // The flag is set after the clear, so later small frames clear only inside the
            // scissor.
            sOutsideCornerClear[i] = true;
            glScissor(0, 0, drawn, drawn);
            glEnable(GL_SCISSOR_TEST);
        } else {
            // A full-size draw covers every texel, so a later shrink must clear the whole texture
            // once more.
            sOutsideCornerClear[i] = false;
        }
        glViewport(0, 0, drawn, drawn);
        // Clears only the corner while the scissor is on, and the whole texture otherwise.
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        // For every cascade the frustum callback runs before the caster callback, with the cascade
        // projection and the light view loaded.
        if (VEK_SHADOW_FRUSTUM_CALLBACK)
            VEK_SHADOW_FRUSTUM_CALLBACK();
        if (VEK_SHADOW_CASTER_CALLBACK)
            VEK_SHADOW_CASTER_CALLBACK(i);
        // Turned off again so the next cascade's full clear is not clipped.
        glDisable(GL_SCISSOR_TEST);
        glMatrixMode(GL_PROJECTION);
        // The projection becomes crop x ortho x light view, this cascade's world-to-clip matrix;
        // the pop at the end discards it.
        glMultMatrixf(lightView);
        if (drawn < size) {
            float corner[16];
            VEK_MakeCascadeCornerMatrix(drawn, size, corner);
            glGetFloatv(GL_PROJECTION_MATRIX, projection);
            // Corner x projection, so a lookup lands in the drawn lower-left corner of the
            // texture.
            VEK_MultiplyMatrices(corner, projection, VEK_SHADOW_CASCADE_MATRICES[i]);
        } else {
            glGetFloatv(GL_PROJECTION_MATRIX, VEK_SHADOW_CASCADE_MATRICES[i]);
        }
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glActiveTexture(GL_TEXTURE0);
}

// Zeroes the far depths of unused cascades. For each cascade it binds the texture with compare
// mode on unit 16 + i, which turns compare back on after the debug view turns it off. It stores
// the far window depth under the camera projection and loads the texture matrix built from the
// camera view on unit 2 + i.
void VEK_LoadShadowCascadeMatrices()
{
    float view[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const int32_t count = CascadeCount();
    for (int i = count; i < 4; ++i)
        VEK_SHADOW_CASCADE_FAR_DEPTHS[i] = 0.0f;
    for (int i = 0; i < count; ++i) {
        glActiveTexture(GL_TEXTURE16 + i);
        glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        VEK_SHADOW_CASCADE_FAR_DEPTHS[i] = VEK_CascadeFarDepth(projection, VEK_SHADOW_CASCADES[i].farDistance);
        float texture[16];
        VEK_ComputeCascadeTextureMatrix(VEK_SHADOW_CASCADE_MATRICES[i], view, texture);
        glActiveTexture(GL_TEXTURE2 + i);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(texture);
    }
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

// Draws each depth texture as a size x size viewport quad, side by side with a 5-pixel gap, e.g.
// size 200 puts cascade 1 at x = 205. Compare mode is switched off on each texture so the raw
// depth can be shown.
void VEK_DrawShadowCascadeDebugView(int32_t size)
{
    glPushAttrib(GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(VEK_SHADOW_DEBUG_PROGRAM);
    if (VEK_SHADOW_DEBUG_PROGRAM) {
        const char* samplers[4] = {"tex0", "tex1", "tex2", "tex3"};
        for (int i = 0; i < 4; ++i)
            glUniform1i(glGetUniformLocation(VEK_SHADOW_DEBUG_PROGRAM, samplers[i]), i);
    }
    // -1 when there is no program, so the layer uniform is skipped.
    const GLint layer = VEK_SHADOW_DEBUG_PROGRAM ? glGetUniformLocation(VEK_SHADOW_DEBUG_PROGRAM, "layer") : -1;
    const int32_t count = CascadeCount();
    for (int i = 0; i < count; ++i) {
        glViewport((size + 5) * i, 0, size, size);
        glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        if (layer >= 0)
            glUniform1i(layer, i);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, -1, 0);
        glTexCoord2f(1, 0);
        glVertex3f(1, -1, 0);
        glTexCoord2f(1, 1);
        glVertex3f(1, 1, 0);
        glTexCoord2f(0, 1);
        glVertex3f(-1, 1, 0);
        glEnd();
    }
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glPopAttrib();
}
