// JPEG reader over libjpeg. A fatal library error returns here through
// longjmp and fails the load; it never ends the program.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

struct JpegError {
    jpeg_error_mgr manager;  // first, so the library's pointer is ours too
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);  // the library's text, on standard error
    longjmp(((JpegError*)info->err)->jump, 1);
}

}  // namespace

// Fills the record from a decompression object with a source attached.
// Grey files are delivered as RGB; four-component (CMYK) files are refused,
// since the image layer handles RGB and RGBA only.
bool VEK_DecodeJpeg(jpeg_decompress_struct* info, VEK_Image* image)
{
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    if (info->num_components != 1 && info->num_components != 3) return false;
    if (!VEK_ImageSizeAllowed(info->image_width, info->image_height)) return false;
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_components != 3) return false;

    image->bytesPerPixel = 3;
    image->width = (int32_t)info->output_width;
    image->height = (int32_t)info->output_height;
    image->stride = image->width * 3;
    image->format = VEK_GL_RGB;
    image->pixels = (uint8_t*)calloc((size_t)image->height * image->stride, 1);
    if (!image->pixels) return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image->pixels + (size_t)info->output_scanline * image->stride;
        if (jpeg_read_scanlines(info, &row, 1) != 1) break;
    }
    return jpeg_finish_decompress(info) != 0;
}

VEK_Image* VEK_LoadJpeg(const char* path)
{
    if (!path) return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;

    VEK_Image* image = (VEK_Image*)calloc(1, sizeof(VEK_Image));
    jpeg_decompress_struct info;
    JpegError error;
    volatile bool ok = false;
    if (image) {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = JpegErrorExit;
        if (setjmp(error.jump) == 0) {
            jpeg_create_decompress(&info);
            jpeg_stdio_src(&info, file);
            ok = VEK_DecodeJpeg(&info, image);
        }
        jpeg_destroy_decompress(&info);
    }
    fclose(file);

    if (!ok && image) {
        free(image->pixels);
        free(image);
        image = nullptr;
    }
    if (!image) {
        fprintf(stderr, "Error: Unable to load %s\n", path);
        return nullptr;
    }
    image->mipmapCount = image->blockSize = image->dataSize = 0;
    if (VEK_IMAGE_INVERT_ALPHA) VEK_InvertImageAlpha(image);
    return image;
}
