#pragma once
// A small real window with a compatibility-profile OpenGL context, opened
// through the engine's window layer, for tests that draw and read pixels back.
// Under the test command it lands on Xvfb with Mesa's llvmpipe.
#include <array>
#include <cstdint>

namespace vektest {

class GlTestWindow {
public:
    // flags are VEK_CreateGLWindow's; the default adds the shared second context.
    explicit GlTestWindow(int width = 64, int height = 64, uint32_t flags = 128);
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    // The window and its first context exist, and the context is current.
    bool ok() const { return ok_; }
    // GLEW's entry points are loaded (glewInit succeeded).
    bool glewReady() const { return glewReady_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Makes the X server hand over every event it has produced so far, then
    // runs the layer's pump over them, so that a test starts from a quiet
    // queue and a known state (the window active, no key held).
    void Settle();

    // The RGBA bytes of one pixel of the current read buffer, (0, 0) bottom left.
    std::array<uint8_t, 4> ReadPixel(int x, int y) const;

private:
    bool ok_ = false;
    bool glewReady_ = false;
    int width_ = 0;
    int height_ = 0;
};

// A 4 x 4 texture of one colour, nearest filtering, in the current context.
uint32_t SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// A shader of kind (GL_VERTEX_SHADER, ...) compiled from source in the current
// context; 0, with the compiler's log on stderr, when it does not compile.
uint32_t CompileShaderSource(uint32_t kind, const char* source);

// A size x size texture of texels, nearest filtering, bound on unit; unit 0
// is left active.
uint32_t NearestTexture(int unit, int internalFormat, int size, unsigned format, unsigned type, const void* texels);

// A size x size 24-bit depth texture of `depths` (row by row), nearest
// filtering, repeated, that shadow lookups compare with `compare`; bound on
// `unit`, which is left active.
uint32_t DepthCompareTexture(int unit, int size, const float* depths, unsigned compare);

}  // namespace vektest
