// PNG reader: libpng driven with the engine's own read callbacks. Library
// errors come back through longjmp; a record that already exists is kept
// with the rows decoded so far.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "vek_image.h"
#include "vek_image_staging.h"

// Read callback for files: a missing stream or a short read calls png_error, which does not return
// but jumps back to the setjmp in DecodePng.
static void VEK_PngReadFromFile(png_structp png, png_bytep out, png_size_t n)
{
    FILE* file = (FILE*)png_get_io_ptr(png);
    if (!file || fread(out, 1, n, file) != n) png_error(png, "Read Error");
}

static void VEK_PngReadFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    VEK_MemStream* stream = (VEK_MemStream*)png_get_io_ptr(png);
    // The position > size test comes first so that size - position cannot wrap around; asking for
    // more bytes than remain is an error, never a partial copy.
    if (!stream || !stream->data || stream->position > stream->size || stream->size - stream->position < n)
        png_error(png, "read error in read_data_memory (loadpng)");
    memcpy(out, stream->data + stream->position, n);
    stream->position += (uint32_t)n;
}

// Steps shared by the file and memory readers; the source is attached by the
// caller's read function and I/O pointer.
static VEK_Image* DecodePng(png_rw_ptr readFn, void* io)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Survive the longjmp: locals changed after setjmp live in volatile storage.
    VEK_Image* volatile image = nullptr;
    png_bytep* volatile rows = nullptr;

    // setjmp gives 0 on the way in; any png_error below lands back here with a nonzero value and
    // goes straight to the cleanup after the block.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, io, readFn);
        png_read_info(png, info);
        png_uint_32 width = 0, height = 0;
        int depth = 0, colourType = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
        // Checked before any transform or allocation, so an oversize header never reaches
        // VEK_CreateImage.
        if (!VEK_ImageSizeAllowed(width, height)) png_error(png, "image too large");

        // These transforms steer every colour type toward 8-bit RGB or RGBA: a 4-bit palette
        // picture is unpacked, expanded and turned into 3 channels, and a tRNS chunk adds a
        // fourth.
        png_set_strip_16(png);
        png_set_packing(png);
        if (depth < 8) png_set_expand(png);
        png_set_invert_alpha(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);

        // The header is read again after the update so the check below sees the transformed
        // layout, not the file's.
        png_read_update_info(png, info);
        png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
        int channels = png_get_channels(png, info);
        if ((channels != 3 && channels != 4) || depth != 8) png_error(png, "unexpected pixel layout");

        image = VEK_CreateImage((int32_t)width, (int32_t)height, channels);
        if (!image) png_error(png, "out of memory");
        rows = (png_bytep*)malloc(sizeof(png_bytep) * height);
        if (!rows) png_error(png, "out of memory");
        // Each row pointer aims into the record at its stride, so libpng decodes straight into the
        // pixels; with interlace handling on, png_read_image makes every pass over these rows.
        for (png_uint_32 i = 0; i < height; ++i) rows[i] = image->pixels + (size_t)i * image->stride;
        png_read_image(png, rows);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    free(rows);
    VEK_Image* result = image;
    // png_set_invert_alpha already flipped alpha during decoding; when the engine switch is set,
    // VEK_InvertImageAlpha also runs over the finished record.
    if (result && VEK_IMAGE_INVERT_ALPHA) VEK_InvertImageAlpha(result);
    return result;
}

VEK_Image* VEK_LoadPng(const char* path)
{
    if (!path) return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    uint8_t sig[4];
    VEK_Image* image = nullptr;
    // Files shorter than four bytes are refused without starting libpng.
    if (fread(sig, 1, 4, file) == 4) {
        rewind(file);  // the signature itself is checked by libpng
        image = DecodePng(VEK_PngReadFromFile, file);
    }
    fclose(file);
    // Every failure after opening is reported here with the path.
    if (!image) fprintf(stderr, "Error: Unable to load %s\n", path);
    return image;
}

VEK_Image* VEK_LoadPngFromMemory(const uint8_t* data, int32_t size)
{
    // Non-positive sizes are refused, which the uint32_t cast of size below relies on.
    if (!data || size <= 0) return nullptr;
    VEK_MemStream stream;
    stream.data = data;
    stream.size = (uint32_t)size;
    stream.position = 0;
    return DecodePng(VEK_PngReadFromMemory, &stream);
}
