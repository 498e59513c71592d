/*
 * Draws textured quads from client-side arrays with fixed-function GL, changes texture filters for
 * a scope, and pushes and pops a 2D orthographic view. DrawQuadArrays serves every quad: it
 * unbinds the array buffer, binds the texture unless told to keep it, and enables the vertex and
 * texture-coordinate arrays just for the one draw. TexelFilters saves a texture's filters when
 * constructed and restores them when destroyed, both through SetFilters, which leaves the active
 * unit's binding as it found it.
 */
#include "quad_draw.h"

#include <GL/glew.h>

#include <optional>

static void DrawQuadArrays(uint32_t texture, const float* corners, int components, const float* coords)
{
    // Corners come from client memory even when a vertex buffer is bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (texture != QUAD_KEEP_TEXTURE) glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(components, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_QUADS, 0, 4);
    // Both arrays are left disabled afterwards, whatever they were before.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DrawTexturedQuad2D(uint32_t texture, float s0, float s1, float t0, float t1, float x0, float x1, float y0,
                        float y1)
{
    // Clockwise in the y-up 2D views whatever the signs of the extents, so
    // that culling GL_FRONT under the counter-clockwise front face keeps it.
    if ((x1 - x0) * (y1 - y0) > 0.0f) {
        const float corners[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
        const float coords[8] = {s0, t0, s0, t1, s1, t1, s1, t0};
        DrawQuadArrays(texture, corners, 2, coords);
        return;
    }
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float coords[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    DrawQuadArrays(texture, corners, 2, coords);
}

void DrawTexturedQuad3D(uint32_t texture, float s0, float s1, float t0, float t1, float x0, float x1, float y0,
                        float y1, float z0, float z1)
{
    // No winding choice here: the corners always go in this order.
    const float corners[12] = {x0, y0, z0, x1, y0, z0, x1, y1, z1, x0, y1, z1};
    const float coords[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    DrawQuadArrays(texture, corners, 3, coords);
}

// Sets a texture's filters, keeping the active unit's binding.
static void SetFilters(uint32_t texture, GLint minFilter, GLint magFilter, GLint* oldMin, GLint* oldMag)
{
    GLint bound = 0;
    // The binding is queried so it can be put back after the filters are set on the given texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The old filters are read only when both out-pointers are given, which the destructor's call
    // leaves out.
    if (oldMin && oldMag) {
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, oldMin);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, oldMag);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
}

TexelFilters::TexelFilters(uint32_t texture, int32_t minFilter, int32_t magFilter)
    : texture_(texture), min_(GL_LINEAR), mag_(GL_LINEAR)
{
    // The GL_LINEAR values stand until the query writes the texture's real filters.
    GLint oldMin = GL_LINEAR, oldMag = GL_LINEAR;
    SetFilters(texture, minFilter, magFilter, &oldMin, &oldMag);
    min_ = oldMin;
    mag_ = oldMag;
}

TexelFilters::~TexelFilters()
{
    // Restores the filters the constructor found.
    SetFilters(texture_, min_, mag_, nullptr, nullptr);
}

void WithNearestTexels(uint32_t texture, void (*draw)(const void* context), const void* context)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    {
        const TexelFilters nearest(texture, GL_NEAREST, GL_NEAREST);
        draw(context);
    }
    // The texture stays bound afterwards, whatever draw bound.
    glBindTexture(GL_TEXTURE_2D, texture);
}

void DrawStretchedQuad2D(uint32_t texture, float x0, float x1, float y0, float y1)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0, minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    // A 256 by 256 texture over a 512 by 512 rectangle counts as stretched; over 200 pixels wide
    // it does not, and the filters stay as they are.
    const bool stretched = (float)w <= (x1 > x0 ? x1 - x0 : x0 - x1) && (float)h <= (y1 > y0 ? y1 - y0 : y0 - y1);
    const bool mipmapped = minFilter != GL_LINEAR && minFilter != GL_NEAREST;
    const bool nearestBase = minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR;
    std::optional<TexelFilters> base;
    if (stretched && mipmapped)
        base.emplace(texture, nearestBase ? GL_NEAREST : GL_LINEAR, magFilter);
    DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, x0, x1, y0, y1);
    // The filters are restored before the final bind, while the texture is still bound.
    base.reset();
    glBindTexture(GL_TEXTURE_2D, texture);
}

void Begin2D(float w, float h)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Leaves the model-view mode current; each call needs a matching End2D to pop both stacks.
    glLoadIdentity();
}

void End2D()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
