#pragma once
// A film's video stream played into one OpenGL texture. The caller owns the
// record, advances its clock by the elapsed milliseconds each frame, uploads
// the current frame and draws the texture itself. No sound, no thread.
// Before opening, callers set the texture options they want for the video
// texture (filters, mipmaps, wrap); creation reads them.
#include <cstdint>

struct VEK_AviStream;

struct VEK_VideoTexture {
    VEK_AviStream* stream;  // the opened video stream and its decoder
    int32_t frameCount;     // 0: not opened (the callers' loaded test)
    int32_t width, height;  // texture and decode size in pixels
    int32_t streamWidth, streamHeight;
    int32_t msPerFrame;    // whole milliseconds per frame, at least 1
    int32_t elapsed;       // milliseconds played in the current pass
    int32_t currentFrame;  // the frame the next upload shows
    uint8_t* decodeBits;   // width x height, rows bottom-up, B G R, rows padded to 4 bytes
    uint32_t texture;      // GL_RGB, width x height
};

// Width or height 0 take the film's own frame size. On failure the record
// is left not opened (frame count 0, no texture).
void VEK_OpenVideoTexture(VEK_VideoTexture* video, const char* path, int width, int height);
void VEK_OpenVideoTextureDefault(VEK_VideoTexture* video, const char* path);
// Moves the clock; true when the film ran past its last frame and restarted at 0.
bool VEK_AdvanceVideoFrame(VEK_VideoTexture* video, int elapsedMs);
void VEK_UpdateVideoTexture(VEK_VideoTexture* video);
// Decodes the current frame and copies it into the texture, which stays bound.
// A frame the decoder cannot deliver leaves the texture as it was.
void VEK_UploadVideoFrame(VEK_VideoTexture* video);
// Releases what exists; the record is then not opened. Closing twice is harmless.
void VEK_CloseVideoTexture(VEK_VideoTexture* video);
// Swaps the first and third byte of every pixel of the decode bitmap.
void VEK_SwapVideoFrameRedBlue(VEK_VideoTexture* video);
