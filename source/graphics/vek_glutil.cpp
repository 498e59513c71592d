/*
 * Helpers over the fixed-function OpenGL pipeline, GLU and SDL. Frustum planes are taken from the
 * current modelview and projection matrices, normalised, and then used by the point, sphere and
 * box tests through signed plane distances. The projection helpers read the matrices and viewport
 * again on every call, so they follow whatever state is current. The rest covers 2D overlays
 * (VEK_Begin2D and VEK_End2D push and pop both matrix stacks, so they must be paired),
 * immediate-mode quads, sphere-map texgen, wireframe mode, GLEW loading and the swap interval.
 */
#include "vek_glutil.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vek_textfile.h"

VEK_Frustum gFrustum;

// Polygon mode as last set by VEK_ToggleWireframe.
static unsigned char sWireframe = 0;

// ---- Frustum ---------------------------------------------------------------

static void PlanesFromClip(VEK_Frustum* f, const float clip[16])
{
    // (a, b, c, d) = row 3 +/- row k of the combined matrix.
    struct {
        // The plane slot to fill, the matrix row k added to row 3, and the sign of that row.
        int plane, k;
        float sign;
    } const rows[6] = {
        {VEK_FRUSTUM_RIGHT, 0, -1.0f}, {VEK_FRUSTUM_LEFT, 0, 1.0f}, {VEK_FRUSTUM_BOTTOM, 1, 1.0f},
        {VEK_FRUSTUM_TOP, 1, -1.0f},   {VEK_FRUSTUM_FAR, 2, -1.0f}, {VEK_FRUSTUM_NEAR, 2, 1.0f},
    };
    // The matrix is column-major, so row r is clip[r], clip[4+r], clip[8+r] and clip[12+r]. The
    // right plane, row 3 minus row 0, keeps x ≤ w; the left plane, row 3 plus row 0, keeps x ≥ −w.
    for (const auto& r : rows) {
        float* p = f->planes[r.plane];
        p[0] = clip[3] + r.sign * clip[r.k];
        p[1] = clip[7] + r.sign * clip[4 + r.k];
        p[2] = clip[11] + r.sign * clip[8 + r.k];
        p[3] = clip[15] + r.sign * clip[12 + r.k];
        // Normalising makes Distance return a distance in world units, which the sphere test needs
        // to compare against the radius.
        VEK_NormalizeFrustumPlane(f, (unsigned)r.plane);
    }
}

void VEK_ExtractFrustum(VEK_Frustum* frustum)
{
    if (!frustum)
        return;
    float P[16], M[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, P);
    glGetFloatv(GL_MODELVIEW_MATRIX, M);
    // Computes clip = P·M in column-major order: element (row j, column i) is the sum over m of
    // P[4m+j]·M[4i+m].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            clip[4 * i + j] = M[4 * i] * P[j] + M[4 * i + 1] * P[4 + j] + M[4 * i + 2] * P[8 + j] +
                              M[4 * i + 3] * P[12 + j];
    PlanesFromClip(frustum, clip);
}

void VEK_ExtractFrustumFromMatrices(VEK_Frustum* frustum)
{
    if (!frustum)
        return;
    float P[16], M[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, P);
    glGetFloatv(GL_MODELVIEW_MATRIX, M);
    // A shortcut that reads only P[0], P[5], P[10], P[11] and P[14]. It matches the full product
    // only for a projection whose other entries are zero, such as a symmetric perspective.
    for (int i = 0; i < 4; ++i) {
        clip[4 * i] = M[4 * i] * P[0];
        clip[4 * i + 1] = M[4 * i + 1] * P[5];
        clip[4 * i + 2] = M[4 * i + 2] * P[10] + M[4 * i + 3] * P[14];
        clip[4 * i + 3] = M[4 * i + 2] * P[11];
    }
    PlanesFromClip(frustum, clip);
}

void VEK_NormalizeFrustumPlane(VEK_Frustum* frustum, unsigned plane)
{
    if (!frustum || plane >= 6)
        return;
    float* p = frustum->planes[plane];
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (length > 0.0f) {  // a degenerate matrix leaves the plane as it is
        p[0] /= length;
        p[1] /= length;
        p[2] /= length;
        p[3] /= length;
    }
}

// Positive on the inside of a plane; once the plane is normalised, this is the distance to it.
static float Distance(const float* p, float x, float y, float z) { return p[0] * x + p[1] * y + p[2] * z + p[3]; }

// A point must be strictly inside all six planes; a point lying exactly on a plane is rejected.
bool VEK_PointInFrustum(const VEK_Frustum* frustum, float x, float y, float z)
{
    for (int i = 0; i < 6; ++i) {
        // Written so that a NaN distance rejects too.
        if (!(Distance(frustum->planes[i], x, y, z) > 0.0f))
            return false;
    }
    return true;
}

bool VEK_SphereInFrustum(const VEK_Frustum* frustum, VEK_Vec4 centre, float radius)
{
    for (int i = 0; i < 6; ++i) {
        // Accepts a sphere whose centre lies less than radius behind every plane. Near the
        // frustum's edges this can accept a sphere that lies wholly outside.
        if (!(Distance(frustum->planes[i], centre.x, centre.y, centre.z) > -radius))
            return false;
    }
    return true;
}

// Rejected by a plane only when all eight corners lie on or behind it.
static bool CornersInFrustum(const VEK_Frustum* frustum, float x0, float y0, float z0, float x1, float y1, float z1)
{
    // A box is kept if any corner is in front of each plane, even when different planes are
    // satisfied by different corners, so some boxes outside the frustum near its corners pass.
    for (int i = 0; i < 6; ++i) {
        const float* p = frustum->planes[i];
        if (Distance(p, x0, y0, z0) > 0.0f || Distance(p, x1, y0, z0) > 0.0f || Distance(p, x0, y1, z0) > 0.0f ||
            Distance(p, x1, y1, z0) > 0.0f || Distance(p, x0, y0, z1) > 0.0f || Distance(p, x1, y0, z1) > 0.0f ||
            Distance(p, x0, y1, z1) > 0.0f || Distance(p, x1, y1, z1) > 0.0f)
            continue;
        return false;
    }
    return true;
}

bool VEK_CubeInFrustum(const VEK_Frustum* frustum, VEK_Vec4 c, float halfSize)
{
    return CornersInFrustum(frustum, c.x - halfSize, c.y - halfSize, c.z - halfSize, c.x + halfSize, c.y + halfSize,
                            c.z + halfSize);
}

bool VEK_BoxInFrustum(const VEK_Frustum* frustum, VEK_Vec4 c, float halfX, float halfY, float halfZ)
{
    return CornersInFrustum(frustum, c.x - halfX, c.y - halfY, c.z - halfZ, c.x + halfX, c.y + halfY, c.z + halfZ);
}

bool VEK_AabbInFrustum(const VEK_Frustum* frustum, float minX, float minY, float minZ, float maxX, float maxY,
                       float maxZ)
{
    return CornersInFrustum(frustum, minX, minY, minZ, maxX, maxY, maxZ);
}

// ---- Projection and screen -------------------------------------------------

static void ReadMatrices(GLdouble model[16], GLdouble projection[16], GLint viewport[4])
{
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
}

// y is flipped from a top-origin window coordinate using the viewport height. depth is a window
// depth, so 0 gives the point on the near plane and 1 the point on the far plane.
VEK_Vec4 VEK_UnprojectScreenPoint(int x, int y, int depth)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    ReadMatrices(model, projection, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluUnProject((GLdouble)x, (GLdouble)(viewport[3] - y), (GLdouble)depth, model, projection, viewport, &wx, &wy,
                 &wz);
    VEK_Vec4 r;
    r.x = (float)wx;
    r.y = (float)wy;
    r.z = (float)wz;
    r.w = 1.0f;
    return r;
}

// Returns gluProject's success value; each output pointer may be null.
int VEK_ProjectWorldPoint(double x, double y, double z, double* winX, double* winY, double* winZ)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    ReadMatrices(model, projection, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    const int ok = gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    if (winX) *winX = wx;
    if (winY) *winY = wy;
    if (winZ) *winZ = wz;
    return ok;
}

// True when the point projects farther than the depth already stored at its pixel, so it must be
// called while the depth buffer still holds the scene.
bool VEK_IsPointHiddenByDepth(float x, float y, float z)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    ReadMatrices(model, projection, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    if (!gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz))
        return false;
    // A point that projects to no readable pixel (behind the eye, NaN) has no
    // stored depth to compare with.
    if (!std::isfinite(wx) || !std::isfinite(wy) || std::fabs(wx) > 1e9 || std::fabs(wy) > 1e9)
        return false;
    GLfloat stored = 1.0f;
    glReadPixels((GLint)wx, (GLint)wy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored);
    return wz > (GLdouble)stored;
}

// The client height of the window whose context is current; the viewport's
// height when there is none.
static int ClientHeight(const GLint viewport[4])
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (h > 0)
            return h;
    }
    return viewport[3];
}

// Projects the centre and six points offset by radius along the axes, and takes the largest screen
// x or y displacement as the sphere's screen radius. The window point is then tested against it.
// For example, centre at (400,300) with screen radius 50 and point (430,340): the distance is
// exactly 50, which is not less than 50, so the result is false. y is flipped by the client height
// to match top-origin window coordinates.
bool VEK_IsScreenPointInSphere(VEK_Vec4 centre, int windowX, int windowY, float radius)
{
    const float offsets[6][3] = {{radius, 0, 0}, {-radius, 0, 0}, {0, radius, 0},
                                 {0, -radius, 0}, {0, 0, radius}, {0, 0, -radius}};
    GLdouble model[16], projection[16];
    GLint viewport[4];
    ReadMatrices(model, projection, viewport);
    const double height = ClientHeight(viewport);
    GLdouble cx = 0, cy = 0, cz = 0;
    gluProject(centre.x, centre.y, centre.z, model, projection, viewport, &cx, &cy, &cz);
    cy = height - cy;
    double projected = 0.0;
    for (const auto& o : offsets) {
        ReadMatrices(model, projection, viewport);
        GLdouble px = 0, py = 0, pz = 0;
        gluProject(centre.x + o[0], centre.y + o[1], centre.z + o[2], model, projection, viewport, &px, &py, &pz);
        py = height - py;
        projected = std::fmax(projected, std::fabs(px - cx));
        projected = std::fmax(projected, std::fabs(py - cy));
    }
    const double dx = windowX - cx, dy = windowY - cy;
    return std::sqrt(dx * dx + dy * dy) < projected;
}

// pixel/size maps 0..size onto −1..scale−1. With size 800, pixel 200 and scale 2: part is 25, and
// 0.02×25−1 = −0.5. A size of 0 gives −1.
float VEK_PixelToClipX(int pixel, int size, float scale)
{
    const float part = size != 0 ? 100.0f * (float)pixel / (float)size : 0.0f;
    return scale / 100.0f * part - 1.0f;
}

float VEK_PixelToClipY(int pixel, int size, float scale)
{
    // The mirror of the X mapping for y, running downward from +1: pixel 200 of 800 at scale 2
    // gives +0.5.
    const float part = size != 0 ? -100.0f * (float)pixel / (float)size : 0.0f;
    return scale / 100.0f * part + 1.0f;
}

// ---- Angles and files ------------------------------------------------------

float VEK_GetHeadingDegrees(float x1, float z1, float x2, float z2)
{
    // 0 degrees points along +z and 90 along +x, with results in −180..180; 0.017453292 is π/180.
    return std::atan2(x2 - x1, z2 - z1) / 0.017453292f;
}

float VEK_GetPitchDegrees(float x1, float y1, float z1, float x2, float y2, float z2)
{
    const float dx = x2 - x1, dz = z2 - z1;
    // Elevation above the horizontal distance, in −90..90 degrees.
    return std::atan2(y2 - y1, std::sqrt(dx * dx + dz * dz)) / 0.017453292f;
}

char* VEK_ReadWholeFile(const char* path, const char* fopenMode)
{
    return VEK_ReadFileAlloc(path, fopenMode);
}

// ---- Drawing state ---------------------------------------------------------

static void Quad(float x, float y, float z, float width, float height, float depth, float u, float v, bool flipped)
{
    // The quad lies in the plane z+depth, with its corners taken top-left, top-right,
    // bottom-right, bottom-left, which is clockwise seen from +z. Unflipped, the top edge takes
    // texture v and the bottom edge 0; flipped, the two are swapped.
    const float zz = z + depth;
    glBegin(GL_QUADS);
    glNormal3f(1.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, flipped ? 0.0f : v);
    glVertex3f(x, y + height, zz);
    glTexCoord2f(u, flipped ? 0.0f : v);
    glVertex3f(x + width, y + height, zz);
    glTexCoord2f(u, flipped ? v : 0.0f);
    glVertex3f(x + width, y, zz);
    glTexCoord2f(0.0f, flipped ? v : 0.0f);
    glVertex3f(x, y, zz);
    glEnd();
}

void VEK_DrawQuad(float x, float y, float z, float width, float height, float depth, float u, float v)
{
    Quad(x, y, z, width, height, depth, u, v, false);
}

void VEK_DrawQuadFlipped(float x, float y, float z, float width, float height, float depth, float u, float v)
{
    Quad(x, y, z, width, height, depth, u, v, true);
}

void VEK_DrawCenteredQuad(float cx, float cy, float cz, float width, float height, float depth, float u, float v)
{
    // Because Quad adds depth, the centred quad lands at cz+depth/2, not at cz.
    VEK_DrawQuad(cx - width / 2, cy - height / 2, cz - depth / 2, width, height, depth, u, v);
}

void VEK_DrawCenteredQuadFlipped(float cx, float cy, float cz, float width, float height, float depth, float u,
                                 float v)
{
    VEK_DrawQuadFlipped(cx - width / 2, cy - height / 2, cz - depth / 2, width, height, depth, u, v);
}

void VEK_DrawQuadFlippedEx(float x, float y, float z, float width, float height, float depth, float u, float v)
{
    VEK_DrawQuadFlipped(x, y, z, width, height, depth, u, v);
}

void VEK_DrawCenteredTexturedQuad(float cx, float cy, float cz, float width, float height, float depth)
{
    VEK_DrawCenteredQuadFlipped(cx, cy, cz, width, height, depth, 1.0f, 1.0f);
}

void VEK_Draw2DQuad(float cx, float cy, float width, float height)
{
    // With both matrices set to identity, cx, cy, width and height are clip units in −1..1, and
    // depth testing is off while the quad is drawn.
    VEK_Begin2D();
    VEK_DrawQuadFlipped(cx - width / 2, cy - height / 2, 0.0f, width, height, 0.0f, 1.0f, 1.0f);
    VEK_End2D();
}

// Must be followed by VEK_End2D, which pops both stacks and turns depth testing back on whatever
// its state was before.
void VEK_Begin2D()
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void VEK_End2D()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

// Texture coordinates S and T are generated from sphere-map reflection until VEK_DisableSphereMap
// is called.
void VEK_EnableSphereMap()
{
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, (GLfloat)GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, (GLfloat)GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void VEK_DisableSphereMap()
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void VEK_SetWireframe(bool on) { glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL); }

void VEK_ToggleWireframe()
{
    sWireframe = !sWireframe;
    VEK_SetWireframe(sWireframe != 0);
}

unsigned VEK_LoadGlEntryPoints(bool* displayUnreported)
{
    if (displayUnreported)
        *displayUnreported = false;
    // Loads every entry point the driver exports, not only the extensions it reports.
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    // When glewInit reports no GLX display but a current context still answers GL_VERSION, loading
    // counts as successful and the caller is told through displayUnreported.
    if (status == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION)) {
        if (displayUnreported)
            *displayUnreported = true;
        status = GLEW_OK;
    }
    glGetError();  // glewInit may leave an error behind on some drivers
    return status;
}

void VEK_SetSwapInterval(int interval)
{
    // Does nothing when no context is current.
    if (SDL_GL_GetCurrentContext())
        SDL_GL_SetSwapInterval(interval);
}

int VEK_GetSwapInterval()
{
    // −1 means no context is current.
    if (!SDL_GL_GetCurrentContext())
        return -1;
    return SDL_GL_GetSwapInterval();
}
