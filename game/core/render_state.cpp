/*
 * Holds global GL setup and helpers: clamping and interpolation, capability checks, the initial
 * fixed-function state, and the depth-only framebuffers of the screen, reduced and quarter
 * targets. The framebuffer and renderbuffer names live in globals where 0 means none;
 * CreateFramebuffers sizes them from the target-size globals, and DeleteFramebuffers returns them
 * to 0. The rest writes a read-back framebuffer as a BMP file, inverts rigid transforms, sets
 * materials and pushes the state of depth-only passes.
 */
#include "render_state.h"
#include "vek_model_options.h"

#include "log.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "vek_texture.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

SceneFramebuffers gSceneFramebuffers = {};
uint32_t gQuarterFramebuffer = 0, gQuarterDepthRenderbuffer = 0;
uint8_t gFboSupported = 0;
float gHudAspect = 1024.0f / 768.0f;

float ClampFloat(float value, float min, float max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

// For a = 10, b = 20, x = 15 the result is 0.5; x outside the range gives 0 or 1.
float InverseLerpClamped(float a, float b, float x)
{
    if (x < a) return 0.0f;
    if (x > b) return 1.0f;
    if (b == a) return x <= a ? 0.0f : 1.0f;  // an empty range has no inside to divide
    return (x - a) / (b - a);
}

// For a = 2, b = 4 and t = 1.5, t is clamped to 1 and the result is 4.
float LerpClamped(float a, float b, float t)
{
    if (t < 0.0f) t = 0.0f;
    else if (t > 1.0f) t = 1.0f;
    return a + t * (b - a);
}

int32_t ClampInt(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    if (value >= max)
        return max;
    return value;
}

bool CheckFboSupport()
{
    if (!glewIsSupported("GL_EXT_framebuffer_object") || !glCheckFramebufferStatusEXT)
        return false;
    // Checks the framebuffer currently bound, so it needs a current context.
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

bool IsSoftwareRenderer()
{
    // Without a context the string is null and the answer is false; otherwise any listed name
    // found as a substring of the renderer's name counts.
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}

void InitGLState(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height falls back to an aspect of 1 rather than dividing by zero.
    gluPerspective(80.0, height > 0 ? (double)width / height : 1.0, 0.2, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glAlphaFunc(GL_GREATER, 0.001f);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DITHER);
    glShadeModel(GL_FLAT);
    // Culling removes GL_FRONT faces; with the default counter-clockwise front
    // face that keeps the models' clockwise outward faces (see render_state.h).
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);

    // The first frame is cleared black and shown; the clear colour then turns white for later
    // clears.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    VEK_SwapGLBuffers();

    const float ambient[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    const float position[4] = {100.0f, 1100.0f, 2000.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // With w = 1 the light is positional, set under the identity model-view and so fixed in eye
    // coordinates.
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    const float materialColour[4] = {0.4f, 0.4f, 0.3f, 1.0f};
    const float specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, materialColour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialColour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    // With colour material on, glColor sets the front diffuse colour.
    glEnable(GL_COLOR_MATERIAL);

    glFogf(GL_FOG_DENSITY, 0.001f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(1, 1, 1, 1);

    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
}

std::string FramebufferStatusText(uint32_t status)
{
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE: return "framebuffer complete";
    case GL_FRAMEBUFFER_UNDEFINED: return "framebuffer undefined";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "incomplete dimensions";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "incomplete formats";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "incomplete draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "incomplete read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "framebuffer unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "incomplete layer targets";
    default: break;
    }
    // GLU knows the general GL errors; anything else is named by its number.
    const GLubyte* glu = gluErrorString(status);
    if (glu)
        return (const char*)glu;
    char text[48];
    // An unknown status such as 0x1234 gives "unknown status 0x1234".
    std::snprintf(text, sizeof(text), "unknown status 0x%04X", status);
    return text;
}

static void DepthFramebuffer(uint32_t& framebuffer, uint32_t& depth, int32_t width, int32_t height, GLenum format,
                             bool check)
{
    // Only a depth renderbuffer is attached; AttachColourTexture adds the colour target while the
    // framebuffer is bound.
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (check) {
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            LogText(("fbo - " + FramebufferStatusText(status)).c_str());
    }
    // Both bindings go back to 0, so the default framebuffer is current afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void CreateFramebuffers()
{
    // Only the screen framebuffer's status is checked and logged.
    DepthFramebuffer(gSceneFramebuffers.screen, gSceneFramebuffers.screenDepth, gScreenWidth, gScreenHeight,
                     GL_DEPTH_COMPONENT, true);
    DepthFramebuffer(gSceneFramebuffers.reduced, gSceneFramebuffers.reducedDepth, gReducedTargetWidth,
                     gReducedTargetHeight, GL_DEPTH_COMPONENT, false);
    DepthFramebuffer(gQuarterFramebuffer, gQuarterDepthRenderbuffer, gQuarterTargetWidth, gQuarterTargetHeight,
                     GL_DEPTH_COMPONENT24, false);
}

static void DeletePair(uint32_t& framebuffer, uint32_t& depth)
{
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    // Zeroing the names makes a second delete do nothing.
    framebuffer = depth = 0;
}

void DeleteFramebuffers()
{
    DeletePair(gSceneFramebuffers.screen, gSceneFramebuffers.screenDepth);
    DeletePair(gSceneFramebuffers.reduced, gSceneFramebuffers.reducedDepth);
    DeletePair(gQuarterFramebuffer, gQuarterDepthRenderbuffer);
}

void AttachColourTexture(uint32_t texture)
{
    // Attaches level 0 to whichever framebuffer is bound at the time.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
}

void BindTextureUnit(int32_t unit, uint32_t texture)
{
    // Leaves the given unit active afterwards.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void SetMaterial()
{
    const float r = gSpecularColor[0], g = gSpecularColor[1], b = gSpecularColor[2];
    const float emission[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float diffuse[4] = {r, g, b, 1.0f};
    const float ambient[4] = {0.5f, 0.4f, 0.2f, 1.0f};
    // One tenth of the diffuse colour: (1, 0.5, 0) gives a specular of (0.1, 0.05, 0).
    const float specular[4] = {0.1f * r, 0.1f * g, 0.1f * b, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

static void PutLe(uint8_t* at, uint32_t value, int bytes)
{
    // Least significant byte first, as the BMP header fields require.
    for (int i = 0; i < bytes; ++i)
        at[i] = (uint8_t)(value >> (8 * i));
}

bool WriteBitmapFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (!path || !pixels || width <= 0 || height <= 0)
        return false;
    const size_t row = (size_t)width * 3;
    // BMP rows are padded to 4 bytes: width 5 gives 15 bytes per row and a stride of 16.
    const size_t stride = (row + 3) & ~(size_t)3;
    const size_t imageSize = stride * (size_t)height;
    // The file size must fit the header's 32-bit size field along with the 54 header bytes.
    if (imageSize > 0xFFFFFFFFu - 54)
        return false;
    // A 14-byte file header followed by a 40-byte info header: pixel data at offset 54, one plane,
    // 24 bits, rows stored bottom up.
    uint8_t header[54] = {'B', 'M'};
    PutLe(header + 2, (uint32_t)(54 + imageSize), 4);
    PutLe(header + 10, 54, 4);
    PutLe(header + 14, 40, 4);
    PutLe(header + 18, (uint32_t)width, 4);
    PutLe(header + 22, (uint32_t)height, 4);
    PutLe(header + 26, 1, 2);
    PutLe(header + 28, 24, 2);
    PutLe(header + 34, (uint32_t)imageSize, 4);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(header, 1, sizeof(header), f) == sizeof(header);
    const uint8_t padding[3] = {0, 0, 0};
    for (int32_t y = 0; ok && y < height; ++y) {
        // Pixels are tightly packed BGR rows, the first being the bottom row.
        ok = std::fwrite(pixels + row * (size_t)y, 1, row, f) == row;
        if (ok && stride > row)
            ok = std::fwrite(padding, 1, stride - row, f) == stride - row;
    }
    // fclose flushes buffered data, so its failure counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

void SaveFramebufferBitmap(const char* path, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> pixels;
    // An allocation failure ends the save quietly.
    try {
        pixels.resize((size_t)width * 3 * (size_t)height);
    } catch (...) {
        return;
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are read tightly packed, whatever the width.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // BGR rows from the bottom up match the BMP layout WriteBitmapFile writes.
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    // The caller's pack alignment is restored.
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    WriteBitmapFile(path, pixels.data(), width, height);
}

void InvertRigidMatrixD(const double in[16], double out[16])
{
    double m[16];
    // Column-major matrices: transposing the rotation inverts it only when the upper 3 by 3 is
    // orthonormal, without scale.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] = in[r * 4 + c];
    for (int r = 0; r < 3; ++r)
        m[12 + r] = -(m[r] * in[12] + m[4 + r] * in[13] + m[8 + r] * in[14]);
    m[3] = m[7] = m[11] = 0.0;
    m[15] = 1.0;
    // Working in a local copy lets in and out be the same array.
    std::memcpy(out, m, sizeof(m));
}

void PushDepthOnlyState(uint32_t extraAttribs)
{
    // The caller ends the pass with glPopAttrib, which brings back these enables, polygon state
    // and colour mask.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_COLOR_BUFFER_BIT | extraAttribs);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}
