#pragma once
// The image record every picture passes through, the loader that picks a
// reader by extension, the readers and writers of each format, and the pixel
// operations around the record.
//
// Ownership: whoever receives a VEK_Image from a loader owns it and gives it
// back with VEK_FreeImage. Every failure is a null result.
#include <cstdint>
#include <cstdio>

#include "vek_memstream.h"

struct VEK_Image {
    int32_t bytesPerPixel;  // 3 or 4; DDS: 3 (DXT1) or 4 (DXT3, DXT5)
    int32_t stride;         // width x bytes per pixel
    uint32_t format;        // GL_RGB, GL_RGBA or a GL_COMPRESSED_RGBA_S3TC_DXTn_EXT enum
    int32_t width;
    int32_t height;
    int32_t mipmapCount;  // DDS only: levels held, at least 1; 0 otherwise
    int32_t blockSize;    // DDS only: 8 or 16 bytes per 4 x 4 block; 0 otherwise
    int32_t dataSize;     // DDS only: bytes of block data held; 0 otherwise
    uint8_t* pixels;      // rows top to bottom, R G B (A); DDS: the file's blocks
};

enum VEK_ImageType {
    VEK_IMAGE_UNKNOWN = -1,
    VEK_IMAGE_PNG = 0,
    VEK_IMAGE_TGA = 1,
    VEK_IMAGE_JPEG = 2,
    VEK_IMAGE_BMP = 3,
    VEK_IMAGE_IFF = 4,
    VEK_IMAGE_PCX = 5,
    VEK_IMAGE_SGI = 6,
    VEK_IMAGE_GIF = 7,
};

enum : uint32_t {
    VEK_GL_RGB = 0x1907,
    VEK_GL_RGBA = 0x1908,
    VEK_GL_DXT1 = 0x83F1,
    VEK_GL_DXT3 = 0x83F2,
    VEK_GL_DXT5 = 0x83F3,
};

// Error kinds of the classic readers and writers (TGA, BMP, PCX, IFF, SGI).
enum {
    VEK_IMAGE_OK = -1,
    VEK_IMAGE_ERR_IO = 0,      // cannot open, read or position
    VEK_IMAGE_ERR_WRITE = 1,   // a write failed
    VEK_IMAGE_ERR_FORMAT = 2,  // malformed or unsupported content
};

// Staging kinds of the classic readers: what one staging pixel holds.
enum {
    VEK_STAGE_INDEX2 = 1,
    VEK_STAGE_INDEX4 = 2,
    VEK_STAGE_INDEX16 = 3,
    VEK_STAGE_INDEX256 = 4,
    VEK_STAGE_GREY = 5,
    VEK_STAGE_RGB = 6,
    VEK_STAGE_RGBA = 7,
};

// Switches consulted by the readers.
extern uint8_t VEK_IMAGE_INVERT_ALPHA;  // invert alpha of every decoded 4-byte result (not DDS)
extern int32_t VEK_PACK_MODE;           // 0 files, 1 the zip pack

void VEK_SetImageInvertAlpha(bool on);
bool VEK_GetImageInvertAlpha();
void VEK_SetPackMode(int32_t mode);
int32_t VEK_GetPackMode();

// Largest picture (width x height) a reader accepts; a header that asks for
// more is rejected before anything is allocated.
void VEK_SetImagePixelLimit(int64_t pixels);
int64_t VEK_GetImagePixelLimit();

// Record.
VEK_Image* VEK_CreateImage(int32_t width, int32_t height, int32_t bytesPerPixel);
bool VEK_InitImage(VEK_Image* image, int32_t width, int32_t height, int32_t bytesPerPixel);
void VEK_FreeImage(VEK_Image* image);

// Loading and probing.
VEK_Image* VEK_LoadImage(const char* path);
VEK_Image* VEK_LoadImageAnyExtension(const char* basePath);
bool VEK_ImageFileExists(const char* path);
VEK_ImageType VEK_DetectImageFileType(const char* path);
VEK_ImageType VEK_DetectImageBufferType(const VEK_MemStream* buffer);

// Pixel operations (in place unless a new record is returned).
void VEK_InvertImageAlpha(VEK_Image* image);
void VEK_MirrorImage(VEK_Image* image);
void VEK_FlipImage(VEK_Image* image);
void VEK_MirrorImageInvertAlpha(VEK_Image* image);
void VEK_FlipImageInvertAlpha(VEK_Image* image);
VEK_Image* VEK_ScaleImage(const VEK_Image* image, int32_t width, int32_t height);
void VEK_CopyImageColours(VEK_Image* dst, const VEK_Image* src);
void VEK_MakeImageGrey(VEK_Image* image);
int32_t VEK_GetPixelRGB(const uint8_t* pixels, int32_t bytesPerPixel, int32_t pixelIndex, uint8_t* r, uint8_t* g,
                        uint8_t* b);
int32_t VEK_GetImagePixelRGB(const VEK_Image* image, int32_t pixelIndex, uint8_t* r, uint8_t* g, uint8_t* b);
int32_t VEK_NextPowerOfTwo(int32_t n);
uint8_t** VEK_AllocRowBuffers(int32_t count, int32_t size);
void VEK_FreeRowBuffers(uint8_t** rows, int32_t count);

// Box-filter resampling of tightly packed 8-bit pixels (the scaler behind
// VEK_ScaleImage and VEK_GrabScreenImage).
void VEK_ScalePixels(int32_t components, int32_t widthIn, int32_t heightIn, const uint8_t* in, int32_t widthOut,
                     int32_t heightOut, uint8_t* out);

// Frame buffer (needs a current OpenGL context).
void VEK_DrawImage(const VEK_Image* image);
void VEK_DrawImageZoomed(const VEK_Image* image, float zoomX, float zoomY);
void VEK_ReadScreenPixels(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);
bool VEK_ReadScreenIntoImage(VEK_Image* image, int32_t x, int32_t y, int32_t width, int32_t height);
VEK_Image* VEK_GrabScreenImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height);

// Edge filters.
void VEK_EdgeDetectImage(VEK_Image* image, int32_t threshold);
uint8_t* VEK_EdgeMapFromPixelGrid(uint8_t*** grid, int32_t rows, int32_t columns, int32_t threshold);

// PNG and JPEG.
VEK_Image* VEK_LoadPng(const char* path);
VEK_Image* VEK_LoadPngFromMemory(const uint8_t* data, int32_t size);
VEK_Image* VEK_LoadJpeg(const char* path);

// DDS (compressed blocks, not decoded).
VEK_Image* VEK_LoadDds(const char* path);
VEK_Image* VEK_LoadDdsFromMemory(VEK_MemStream stream);

// TGA. The pixel readers return an error kind (VEK_IMAGE_OK on success).
VEK_Image* VEK_LoadTga(const char* path);
int VEK_ReadTgaGrey(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor, uint8_t imageType);
int VEK_ReadTgaIndexed(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor,
                       uint8_t imageType);
int VEK_ReadTga15(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor, uint8_t imageType);
int VEK_ReadTga16(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor, uint8_t imageType);
int VEK_ReadTga24(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor, uint8_t imageType);
int VEK_ReadTga32(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor, uint8_t imageType);
// Pixel-data sections only (no header), bottom row first.
int VEK_WriteTga8(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);
int VEK_WriteTga24(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);
int VEK_WriteTga32(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);

// BMP. The pixel readers take the height as the file stores it: negative
// for a top-down file.
VEK_Image* VEK_LoadBmp(const char* path);
int VEK_ReadBmp1(FILE* file, uint8_t** staging, int32_t width, int32_t height);
int VEK_ReadBmp4(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint32_t compression);
int VEK_ReadBmp8(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint32_t compression);
int VEK_ReadBmp16(FILE* file, uint8_t** staging, int32_t width, int32_t height);
int VEK_ReadBmp24(FILE* file, uint8_t** staging, int32_t width, int32_t height);
int VEK_ReadBmp32(FILE* file, uint8_t** staging, int32_t width, int32_t height);
// Pixel data only (no headers), bottom row first.
int VEK_WriteBmp1(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WriteBmp4(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WriteBmp8(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);
int VEK_WriteBmp24(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WriteBmp32(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);

// PCX.
VEK_Image* VEK_LoadPcx(const char* path);
int VEK_ReadPcx1(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcx2(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcx4(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcx1x4(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcxGrey(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcxRgb(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcxRgba(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine);
int VEK_ReadPcx8(FILE* file, uint8_t** staging, uint8_t** palette, int32_t width, int32_t height,
                 int32_t bytesPerLine);
// Run-length scan lines only (no header), top row first.
int VEK_WritePcx1(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WritePcx2(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WritePcx4(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WritePcxGrey(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WritePcx8(FILE* file, const uint8_t* pixels, const uint8_t* palette, int32_t width, int32_t height);
int VEK_WritePcxRgb(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);
int VEK_WritePcxRgba(FILE* file, const uint8_t* pixels, int32_t width, int32_t height);

// IGZ, the engine's gzip-wrapped pixel dump.
VEK_Image* VEK_LoadIgz(const char* path);
void VEK_WriteIgz(const char* colourPath, const char* alphaPath, const char* outputPath);

// IFF (FORM ILBM and FORM PBM).
VEK_Image* VEK_LoadIff(const char* path);
int VEK_ReadIffBmhd(FILE* file, int32_t* width, int32_t* height, int32_t* planes, int32_t* masking,
                    int32_t* compression);
int VEK_ReadIffCmap(FILE* file, int32_t* size, uint8_t** palette);
int VEK_ReadIffCamg(FILE* file, uint32_t* flags);
int VEK_ReadIffBody(FILE* file, uint8_t** staging, uint8_t** palette, int32_t* kind, int32_t width, int32_t height,
                    int32_t planes, int32_t masking, int32_t compression, int32_t paletteSize, uint32_t camg,
                    bool chunky);
int VEK_SkipIffChunk(FILE* file);
int VEK_ReadIlbmPlanes(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t planes, bool mask,
                       int32_t compression);
int VEK_ReadPbmChunky(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t compression);
// mask: each planar row also holds a mask plane after the colour planes, read and ignored.
int VEK_ReadIff24(FILE* file, uint8_t** staging, int32_t width, int32_t height, bool chunky, int32_t compression,
                  bool mask = false);
int VEK_ReadIff32(FILE* file, uint8_t** staging, int32_t width, int32_t height, bool chunky, int32_t compression,
                  bool mask = false);
// BODY rows only (no chunks).
int VEK_WriteIlbmPlanes(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int32_t planes,
                        bool compress);
int VEK_WriteIlbm24(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool compress);
int VEK_WriteIlbm32(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool compress);

// SGI.
VEK_Image* VEK_LoadSgi(const char* path);
int VEK_ReadSgiGrey(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t storage);
int VEK_ReadSgiRgb(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t storage);
int VEK_ReadSgiRgba(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t storage);
// The data part after the caller's 512-byte header (pixels top row first).
int VEK_WriteSgiIndexed(FILE* file, const uint8_t* indices, const uint8_t* palette, int32_t width, int32_t height,
                        bool runLength);
int VEK_WriteSgiGrey(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);
int VEK_WriteSgiRgb(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);
int VEK_WriteSgiRgba(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength);
