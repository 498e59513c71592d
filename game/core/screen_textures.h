#pragma once
// The game's render targets: the textures start-up creates once the game
// window exists, and the three framebuffers they are attached to. This is the
// one table of targets; the frame renderer, the post-processing passes, the
// menus and the HUD use these names and never create or delete a target.
//
// Sizes: screen W x H = gScreenWidth x gScreenHeight; reduced RW x RH =
// trunc(W x gReducedTargetScale) x trunc(H x gReducedTargetScale) (0.35 as a
// float, so 1280 x 720 gives 447 x 251); quarter QW x QH = trunc(W x 0.25) x
// trunc(H x 0.25).
//
// Textures, created in this order ("mip" = mipmap generation on, filters
// linear-mipmap-nearest / linear; "lin" = linear / linear, no mipmaps; wrap is
// clamp to edge unless "repeat"):
//
// | row | name                        | role in the frame                         | size  | format                 |
// |-----|-----------------------------|-------------------------------------------|-------|------------------------|
// |  1  | gScreenTexture1             | cockpit instrument panel                  | W x H | RGB, mip               |
// |  2  | gScreenTexture2             | frame copy for the end of the intro fade  | W x H | RGB, mip               |
// |  3  | gScreenTexture3             | menu panel (colour of gMenuFramebuffer)   | W x H | RGBA, lin              |
// |  4  | gScreenTexture4             | level map of the pre-flight screen        | W x H | RGBA, lin              |
// |  5  | gScreenTexture5             | scene colour: the frame being built       | W x H | RGB, lin               |
// |  6  | gScreenTexture6             | post-processing scratch                   | W x H | RGB, lin               |
// |  7  | gScreenTexture7             | rain mask of vehicle glass                | W x H | RGBA, lin              |
// |  8  | gScreenTexture8             | copy of the last loading picture          | W x H | RGBA, lin              |
// |  9  | gScreenCopyTexture          | second scratch, the television picture    | W x H | RGB, mip               |
// | 10  | gScreenTexture9             | copy of the last menu frame               | W x H | RGB, mip               |
// | 11  | gReducedTexture1            | light rays                                | RW x RH | RGBA, mip            |
// | 12  | gReducedTexture2            | light-ray source (sky masked by depth)    | RW x RH | RGB, mip             |
// | 13  | gReducedTexture3            | blur ping-pong A                          | RW x RH | RGB, mip             |
// | 14  | gScreenTexture10            | mission monitor picture                   | W x H | RGB, mip               |
// | 15  | gReducedTexture4            | blur ping-pong B, blurred water reflection| RW x RH | RGB, lin             |
// | 16  | gReducedTexture5            | wet-ground reflection                     | RW x RH | RGB, lin             |
// | 17  | gReducedTexture6            | water refraction, reflection scratch      | RW x RH | RGB, lin             |
// | 18  | gScreenDepthStencilTexture  | scene depth and stencil                   | W x H | DEPTH24_STENCIL8       |
// | 19  | gQuarterTexture1            | ambient occlusion                         | QW x QH | RGB, lin, repeat     |
// | 20  | gQuarterTexture2            | ambient occlusion blur                    | QW x QH | RGB, lin, repeat     |
// | 21  | gQuarterTexture3            | normals and depth for the occlusion pass  | QW x QH | RGBA32F              |
// | 22  | gQuarterTexture4            | depth of the occlusion geometry pass      | QW x QH | DEPTH_COMPONENT      |
// | 23  | gMenuPrevFrameTexture       | the menu backdrop's last frame (its trail)| W x H | RGBA16, lin            |
// | 24  | gMenuTrailTexture           | the menu backdrop's frame being composited| W x H | RGBA16, lin            |
//
// Framebuffers (render_state.h), each with a depth renderbuffer of its own;
// passes attach colour textures of the same size as colour attachment 0:
//
// | framebuffer                    | size    | own depth attachment      | colour attached per pass   |
// |--------------------------------|---------|---------------------------|----------------------------|
// | gSceneFramebuffers.screen      | W x H   | DEPTH_COMPONENT renderbuffer | rows 1-10, 14, 23, 24; row 18 as depth + stencil in the main render |
// | gSceneFramebuffers.reduced     | RW x RH | DEPTH_COMPONENT renderbuffer | rows 11-13, 15-17          |
// | gQuarterFramebuffer            | QW x QH | DEPTH_COMPONENT24 renderbuffer | rows 19-21; row 22 as depth in the occlusion pass |
// | gMenuFramebuffer (settings)    | W x H   | none                      | row 3 (or row 4 for the map) |
//
// Not in this table: the deferred-lighting framebuffer and its normal and
// light textures, the single shadow map and the shadow cascades, which their
// own passes create; they read rows 5 and 18 from here.
#include <cstdint>

extern float gReducedTargetScale;  // 0.35
extern int32_t gReducedTargetWidth, gReducedTargetHeight;
extern int32_t gQuarterTargetWidth, gQuarterTargetHeight;

extern uint32_t gScreenTexture1, gScreenTexture2, gScreenTexture3, gScreenTexture4, gScreenTexture5;
extern uint32_t gScreenTexture6, gScreenTexture7, gScreenTexture8, gScreenTexture9, gScreenTexture10;
extern uint32_t gScreenCopyTexture, gScreenDepthStencilTexture;
extern uint32_t gReducedTexture1, gReducedTexture2, gReducedTexture3, gReducedTexture4, gReducedTexture5,
    gReducedTexture6;
extern uint32_t gQuarterTexture1, gQuarterTexture2, gQuarterTexture3, gQuarterTexture4;
// A new texture of the size and formats given (GL enums), linear and clamped
// to the edge, left bound on the active unit.
uint32_t PlainTexture(int width, int height, uint32_t format, int32_t internal, uint32_t type);
// The backdrop's trail lays the last frame over the new one at up to 0.95
// each frame: in 8 bits a channel each pixel would stick up to ten levels
// short of its colour, in bands; 16 bits keep the blend true.
extern uint32_t gMenuPrevFrameTexture, gMenuTrailTexture;

// The reduced and quarter sizes from gScreenWidth x gScreenHeight.
void ComputeRenderTargetSizes();
// The 23 textures of the table, in its order, with the texture options it
// gives; leaves the texture options as the last row set them.
void CreateRenderTargetTextures();
void DeleteRenderTargetTextures();
