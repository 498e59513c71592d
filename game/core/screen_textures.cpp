/*
 * Builds the render target table. ComputeRenderTargetSizes must run after the screen size is known
 * and before CreateRenderTargetTextures, which reads the reduced and quarter sizes it sets.
 * Creation walks kRows in order and changes the shared texture options only at certain rows, so
 * each row inherits whatever was set before it. Deletion walks the same table and zeroes every
 * slot.
 */
#include "screen_textures.h"

#include "screen_size.h"
#include "vek_texture.h"

#include <GL/glew.h>

float gReducedTargetScale = 0.35f;
int32_t gReducedTargetWidth = 160, gReducedTargetHeight = 90;
int32_t gQuarterTargetWidth = 160, gQuarterTargetHeight = 90;

uint32_t gScreenTexture1 = 0, gScreenTexture2 = 0, gScreenTexture3 = 0, gScreenTexture4 = 0, gScreenTexture5 = 0;
uint32_t gScreenTexture6 = 0, gScreenTexture7 = 0, gScreenTexture8 = 0, gScreenTexture9 = 0, gScreenTexture10 = 0;
uint32_t gScreenCopyTexture = 0, gScreenDepthStencilTexture = 0;
uint32_t gReducedTexture1 = 0, gReducedTexture2 = 0, gReducedTexture3 = 0, gReducedTexture4 = 0,
         gReducedTexture5 = 0, gReducedTexture6 = 0;
uint32_t gQuarterTexture1 = 0, gQuarterTexture2 = 0, gQuarterTexture3 = 0, gQuarterTexture4 = 0;
uint32_t gMenuPrevFrameTexture = 0, gMenuTrailTexture = 0;

void ComputeRenderTargetSizes()
{
    // The single-precision scale (just below 0.35) times the size, exactly,
    // then truncated: 1280 gives 447, not the 448 a rounded float product gives.
    gReducedTargetWidth = (int32_t)((double)gScreenWidth * (double)gReducedTargetScale);
    gReducedTargetHeight = (int32_t)((double)gScreenHeight * (double)gReducedTargetScale);
    // Quarter sizes truncate: 1366 gives 341, not 342.
    gQuarterTargetWidth = (int32_t)((double)gScreenWidth * 0.25);
    gQuarterTargetHeight = (int32_t)((double)gScreenHeight * 0.25);
}

namespace {

enum Size { SCREEN, REDUCED, QUARTER };
// These kinds are built here with PlainTexture; every other kind goes to
// VEK_CreateRenderTargetTexture.
const int PLAIN_RGB = -1;
const int PLAIN_RGBA = -2;
const int PLAIN_RGBA16 = -3;  // 16 bits a channel: a picture blended into itself frame after frame

struct TargetRow {
    uint32_t* texture;
    Size size;
    int kind;  // VEK_RT_* or a plain format
};

// Order matters. Creation changes the shared options at entries 1, 11, 15 and 18, counted from 1
// in this list. Moving or inserting an entry therefore changes the filters and wrap of the
// VEK-made entries after it.
const TargetRow kRows[] = {
    {&gScreenTexture1, SCREEN, VEK_RT_RGB},         {&gScreenTexture2, SCREEN, VEK_RT_RGB},
    {&gScreenTexture3, SCREEN, PLAIN_RGBA},         {&gScreenTexture4, SCREEN, PLAIN_RGBA},
    {&gScreenTexture5, SCREEN, PLAIN_RGB},          {&gScreenTexture6, SCREEN, PLAIN_RGB},
    {&gScreenTexture7, SCREEN, PLAIN_RGBA},         {&gScreenTexture8, SCREEN, PLAIN_RGBA},
    {&gScreenCopyTexture, SCREEN, VEK_RT_RGB},      {&gScreenTexture9, SCREEN, VEK_RT_RGB},
    {&gReducedTexture1, REDUCED, VEK_RT_RGBA},      {&gReducedTexture2, REDUCED, VEK_RT_RGB},
    {&gReducedTexture3, REDUCED, VEK_RT_RGB},       {&gScreenTexture10, SCREEN, VEK_RT_RGB},
    {&gReducedTexture4, REDUCED, VEK_RT_RGB},       {&gReducedTexture5, REDUCED, VEK_RT_RGB},
    {&gReducedTexture6, REDUCED, VEK_RT_RGB},       {&gScreenDepthStencilTexture, SCREEN, VEK_RT_DEPTH_STENCIL},
    {&gQuarterTexture1, QUARTER, VEK_RT_RGB},       {&gQuarterTexture2, QUARTER, VEK_RT_RGB},
    {&gQuarterTexture3, QUARTER, VEK_RT_FLOAT_RGBA}, {&gQuarterTexture4, QUARTER, VEK_RT_DEPTH},
    {&gMenuPrevFrameTexture, SCREEN, PLAIN_RGBA16}, {&gMenuTrailTexture, SCREEN, PLAIN_RGBA16},
};

// Sets the shared options for the textures the VEK helper creates next: mipmaps on,
// linear-mipmap-nearest minifying, linear magnifying, clamped to the edge.
void MipmappedClamped()
{
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
}

}  // namespace

// Sets its own filters and wrap on the new texture, so the shared VEK options do not affect it. No
// pixels are uploaded; the storage starts undefined.
uint32_t PlainTexture(int width, int height, uint32_t format, int32_t internal, uint32_t type)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, (GLenum)format, (GLenum)type, nullptr);
    return texture;
}

void CreateRenderTargetTextures()
{
    int row = 1;
    for (const TargetRow& r : kRows) {
        // Entries 1 and 11 begin mipmapped, clamped blocks. Entry 15 turns mipmaps off, and entry
        // 18 switches the wrap to repeat, which carries over to the VEK-made entries after it.
        if (row == 1 || row == 11)
            MipmappedClamped();
        if (row == 15) {
            VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
            VEK_SetTextureFilters(GL_LINEAR, GL_LINEAR);
        }
        if (row == 18)
            VEK_SetTextureWrap(GL_REPEAT);
        // Each entry's size comes from its class: the screen size, or the reduced or quarter sizes
        // computed beforehand.
        const int w = r.size == SCREEN ? gScreenWidth : r.size == REDUCED ? gReducedTargetWidth : gQuarterTargetWidth;
        const int h =
            r.size == SCREEN ? gScreenHeight : r.size == REDUCED ? gReducedTargetHeight : gQuarterTargetHeight;
        if (r.kind == PLAIN_RGB)
            *r.texture = PlainTexture(w, h, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
        else if (r.kind == PLAIN_RGBA)
            *r.texture = PlainTexture(w, h, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
        else if (r.kind == PLAIN_RGBA16)
            *r.texture = PlainTexture(w, h, GL_RGBA, GL_RGBA16, GL_UNSIGNED_SHORT);
        else
            *r.texture = VEK_CreateRenderTargetTexture(w, h, r.kind);
        ++row;
    }
    // Unbinds so the last texture created is not left bound on the active unit.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void DeleteRenderTargetTextures()
{
    // Zeroes every slot, even one already 0, so a second call deletes nothing twice.
    for (const TargetRow& r : kRows) {
        if (*r.texture)
            glDeleteTextures(1, r.texture);
        *r.texture = 0;
    }
}
