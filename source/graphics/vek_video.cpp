#include "vek_video.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "vek_avi_stream.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

void VEK_OpenVideoTexture(VEK_VideoTexture* video, const char* path, int width, int height)
{
    if (!video)
        return;
    memset(video, 0, sizeof *video);
    if (!path)
        return;
    VEK_AviStream* stream = VEK_OpenAviStream(path);
    if (!stream)
        return;
    VEK_GetAviFrameSize(stream, &video->streamWidth, &video->streamHeight);
    video->width = width != 0 ? width : video->streamWidth;
    video->height = height != 0 ? height : video->streamHeight;
    const int frames = VEK_GetAviFrameCount(stream);
    // A film without frames, or a size no texture can have, is not opened.
    if (frames <= 0 || video->width <= 0 || video->height <= 0 || video->width > 8192 || video->height > 8192) {
        VEK_CloseAviStream(stream);
        memset(video, 0, sizeof *video);
        return;
    }
    const int64_t perFrame = VEK_GetAviFrameTimeMs(stream, frames) / frames;
    // Faster than 1000 frames a second would make the clock divide by zero.
    video->msPerFrame = perFrame < 1 ? 1 : perFrame > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)perFrame;
    video->decodeBits = (uint8_t*)calloc((size_t)VEK_GetDibRowBytes(video->width) * (size_t)video->height, 1);
    if (!video->decodeBits) {
        VEK_CloseAviStream(stream);
        memset(video, 0, sizeof *video);
        return;
    }
    video->stream = stream;
    video->frameCount = frames;
    // All black until the first upload; the frames replace it row for row.
    video->texture = VEK_CreateTextureFromPixels(video->width, video->height, GL_RGB, video->decodeBits);
}

void VEK_OpenVideoTextureDefault(VEK_VideoTexture* video, const char* path)
{
    VEK_OpenVideoTexture(video, path, 0, 0);
}

bool VEK_AdvanceVideoFrame(VEK_VideoTexture* video, int elapsedMs)
{
    if (!video || video->frameCount <= 0 || video->msPerFrame <= 0)
        return false;
    video->elapsed += elapsedMs;
    if (video->elapsed < 0)
        video->elapsed = 0;
    video->currentFrame = video->elapsed / video->msPerFrame;
    if (video->currentFrame < video->frameCount)
        return false;
    video->currentFrame = 0;
    video->elapsed = 0;
    return true;
}

void VEK_UpdateVideoTexture(VEK_VideoTexture* video)
{
    VEK_UploadVideoFrame(video);
}

void VEK_UploadVideoFrame(VEK_VideoTexture* video)
{
    if (!video || video->frameCount <= 0 || !video->stream || !video->decodeBits)
        return;
    glBindTexture(GL_TEXTURE_2D, video->texture);
    if (!VEK_DecodeAviFrame(video->stream, video->currentFrame, video->width, video->height, video->decodeBits))
        return;
    // The decode rows are padded to 4 bytes: read them with that alignment
    // whatever the caller left set.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Bottom-up rows become the texture's rows from the bottom: v = 0 is the film's bottom edge.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, video->width, video->height, GL_BGR, GL_UNSIGNED_BYTE,
                    video->decodeBits);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void VEK_CloseVideoTexture(VEK_VideoTexture* video)
{
    if (!video)
        return;
    if (video->texture)
        VEK_DeleteTexture(video->texture);
    free(video->decodeBits);
    VEK_CloseAviStream(video->stream);
    memset(video, 0, sizeof *video);
}

void VEK_SwapVideoFrameRedBlue(VEK_VideoTexture* video)
{
    if (!video || !video->decodeBits)
        return;
    // Row by row: the rows carry padding, so the pixels are not one packed run.
    const int rowBytes = VEK_GetDibRowBytes(video->width);
    for (int y = 0; y < video->height; ++y) {
        uint8_t* p = video->decodeBits + (size_t)y * rowBytes;
        for (int x = 0; x < video->width; ++x, p += 3) {
            const uint8_t t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
}
