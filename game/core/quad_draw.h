#pragma once
// Screen and world quads of the HUD, menus, fonts, loading screen and
// effects, drawn from client-side arrays.
#include <cstdint>

// Keeps whatever texture is bound.
const uint32_t QUAD_KEEP_TEXTURE = 0xFFFFFFFFu;

// One GL_QUADS with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) and texture
// coordinates (s0, t0), (s1, t0), (s1, t1), (s0, t1), emitted clockwise in a
// y-up view so that the game's GL_FRONT culling never removes it. The texture is bound
// unless it is QUAD_KEEP_TEXTURE; 0 unbinds. Blending, texturing and colour
// are left as they are.
void DrawTexturedQuad2D(uint32_t texture, float s0, float s1, float t0, float t1, float x0, float x1, float y0,
                        float y1);
// The same with corners (x0, y0, z0), (x1, y0, z0), (x1, y1, z1), (x0, y1, z1).
void DrawTexturedQuad3D(uint32_t texture, float s0, float s1, float t0, float t1, float x0, float x1, float y0,
                        float y1, float z0, float z1);

// A texture's minifying and magnifying filters set for the guard's scope
// and put back after it; the binding on the active unit is left as found.
// For passes that read a mipmapped target at or above its own size (the
// base level whatever the filter: without the mipmap filter the rasterizer
// skips working out a level for every pixel), or at texel centres (nearest
// gives the same texels as linear).
class TexelFilters {
public:
    TexelFilters(uint32_t texture, int32_t minFilter, int32_t magFilter);
    ~TexelFilters();
    TexelFilters(const TexelFilters&) = delete;
    TexelFilters& operator=(const TexelFilters&) = delete;

private:
    uint32_t texture_;
    int32_t min_, mag_;
};

// Runs draw with the texture bound on the active unit sampled by its nearest
// texel, then puts its filters back: for quads that lay the texture's texels
// on the pixels one to one, where the linear filter's result is the same
// texel at a good deal more cost on a software rasterizer.
void WithNearestTexels(uint32_t texture, void (*draw)(const void* context), const void* context);

// DrawTexturedQuad2D of the whole texture over (x0, y0) to (x1, y1), which
// the caller knows to be an axis-aligned rectangle of pixels. Laid over at
// least its own size in texels, a mipmapped texture is read from its base
// level whatever its minifying filter: the draw goes without the mipmap
// filter (the rasterizer then skips working out a level for every pixel)
// and puts the filter back.
void DrawStretchedQuad2D(uint32_t texture, float x0, float x1, float y0, float y1);

// Pushes the projection and model-view and sets an orthographic 0..w, 0..h
// view with an identity model-view; End2D pops both.
void Begin2D(float w, float h);
void End2D();
