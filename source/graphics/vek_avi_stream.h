#pragma once
// The video stream of a film file, read through FFmpeg: its length in frames,
// its frame size, the time of a frame, and any frame decoded and stretched
// into a 24-bit bitmap laid out as a Windows DIB holds it (rows bottom-up,
// pixels B, G, R, each row padded to a multiple of 4 bytes).
// A missing file, one without a video stream or one whose codec cannot be
// decoded does not open.
#include <cstdint>
#include <string>

struct VEK_AviStream;

// Null when the file has no decodable video stream.
VEK_AviStream* VEK_OpenAviStream(const std::string& path);
void VEK_CloseAviStream(VEK_AviStream* stream);  // null is ignored

int VEK_GetAviFrameCount(const VEK_AviStream* stream);
void VEK_GetAviFrameSize(const VEK_AviStream* stream, int* width, int* height);
// Milliseconds from the start of the stream to frame `frame` (which may be the
// frame count, giving the stream's length).
int64_t VEK_GetAviFrameTimeMs(const VEK_AviStream* stream, int frame);

// Bytes of one row of a 24-bit bitmap `width` pixels wide.
int VEK_GetDibRowBytes(int width);

// Decodes frame `frame` and stretches it into `bits`, a width x height bitmap
// of VEK_GetDibRowBytes(width) x height bytes. False (bits unchanged) when
// the frame cannot be delivered.
bool VEK_DecodeAviFrame(VEK_AviStream* stream, int frame, int width, int height, uint8_t* bits);
