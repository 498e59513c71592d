/*
 * Turns RGBA pixel buffers (4 bytes a pixel, rows top to bottom) into whole PNG, TGA or DDS files
 * in memory, then writes them either to a path or through an Output's WriteBinary. Each Encode
 * function returns an empty vector on bad input or a library failure. Every writer treats that
 * empty result as failure before anything reaches disk. PNG goes through libpng with a memory
 * write callback, and TGA is built byte by byte. DDS writes a fixed header, then has libsquish
 * compress each mip level, halving the pixels with a box filter between levels.
 */
#include "image_writers.h"

#include <png.h>
#include <squish.h>

#include <cstdio>
#include <cstring>

namespace contentgen {

namespace {

// Appends v little-endian, low byte first, as the DDS header fields need; 124 gives 7C 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

// libpng's write callback. The io pointer is the vector registered in EncodePng, so each chunk
// libpng emits is appended in order.
void PngWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = (std::vector<uint8_t>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + n);
}

// Nothing is buffered outside the vector, so a flush has nothing to do.
void PngFlush(png_structp) {}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An empty buffer is how the encoders report failure, so it is refused before the file is
    // opened and truncated.
    if (bytes.empty()) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose can fail to write buffered data, so its result counts too. It runs even when fwrite
    // fell short, so the handle is always closed.
    ok = fclose(f) == 0 && ok;
    return ok;
}

// Half-size level, 2 x 2 box filter (odd edges repeat their last pixel).
std::vector<uint8_t> HalfLevel(const std::vector<uint8_t>& in, int w, int h, int& nw, int& nh)
{
    // Each side halves with integer division but never drops below 1, so a 5 x 1 level becomes 2 x
    // 1, then 1 x 1.
    nw = w > 1 ? w / 2 : 1;
    nh = h > 1 ? h / 2 : 1;
    std::vector<uint8_t> out((size_t)nw * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // Clamping only takes effect on a side of 1, where nw or nh is forced to
                        // 1. With w = 1, dx = 1 would read column 1 and reads column 0 again. On
                        // odd sides above 1 the last column or row is not read.
                        int sx = x * 2 + dx < w ? x * 2 + dx : w - 1;
                        int sy = y * 2 + dy < h ? y * 2 + dy : h - 1;
                        sum += in[((size_t)sy * w + sx) * 4 + c];
                    }
                // Adding 2 rounds the mean of four samples to nearest: a sum of 6 gives 2, and a
                // sum of 5 gives 1.
                out[((size_t)y * nw + x) * 4 + c] = (uint8_t)((sum + 2) / 4);
            }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height, bool withAlpha)
{
    std::vector<uint8_t> out;
    // Null pixels or a non-positive size yield the empty failure result before libpng is touched.
    if (!rgba || width <= 0 || height <= 0) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is only made when png was, so this one test covers either allocation
    // failing.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<uint8_t> row((size_t)width * 4);
    // libpng reports errors by longjmp back to this point, where the structs are freed and any
    // partial file is discarded, so callers see only an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    // Output goes through PngWrite into out instead of into a FILE.
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Without alpha only each pixel's first three bytes are copied, so rows pack as RGB at 3 bytes
    // a pixel; row is sized for 4 bytes a pixel so it fits either case.
    const int channels = withAlpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            memcpy(&row[(size_t)x * channels], rgba + ((size_t)y * width + x) * 4, (size_t)channels);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodeTga(const uint8_t* rgba, int width, int height, bool withAlpha, bool runLength)
{
    std::vector<uint8_t> out;
    // TGA stores width and height in 16 bits each, so larger images are refused rather than
    // truncated.
    if (!rgba || width <= 0 || height <= 0 || width > 65535 || height > 65535) return out;
    const int bpp = withAlpha ? 4 : 3;
    uint8_t header[18] = {0};
    // In the TGA format, image type 10 is run-length true colour and type 2 is uncompressed true
    // colour.
    header[2] = runLength ? 10 : 2;
    // Width and height are stored low byte first.
    header[12] = (uint8_t)width;
    header[13] = (uint8_t)(width >> 8);
    header[14] = (uint8_t)height;
    header[15] = (uint8_t)(height >> 8);
    header[16] = (uint8_t)(bpp * 8);
    header[17] = (uint8_t)(0x20 | (withAlpha ? 8 : 0));  // top-left origin, alpha bits
    out.insert(out.end(), header, header + 18);
    // TGA stores pixels as BGRA, so red and blue swap. p always gets 4 bytes, and only the first
    // bpp are written out.
    auto pixel = [&](int x, int y, uint8_t* p) {
        const uint8_t* s = rgba + ((size_t)y * width + x) * 4;
        p[0] = s[2];
        p[1] = s[1];
        p[2] = s[0];
        p[3] = s[3];
    };
    for (int y = 0; y < height; ++y) {
        if (!runLength) {
            for (int x = 0; x < width; ++x) {
                uint8_t p[4];
                pixel(x, y, p);
                out.insert(out.end(), p, p + bpp);
            }
            continue;
        }
        // Packets stay within one row, since x restarts at 0 for each y.
        for (int x = 0; x < width;) {
            uint8_t p[4], q[4];
            pixel(x, y, p);
            int run = 1;
            // A run packet repeats one pixel up to 128 times, and its header byte holds the count
            // minus one with the high bit set. For example, 5 equal pixels give 0x84 followed by
            // the pixel once.
            while (x + run < width && run < 128) {
                pixel(x + run, y, q);
                if (memcmp(p, q, (size_t)bpp) != 0) break;
                ++run;
            }
            // Only 2 or more equal pixels make a run packet; a lone pixel starts a raw packet
            // instead.
            if (run >= 2) {
                out.push_back((uint8_t)(0x80 | (run - 1)));
                out.insert(out.end(), p, p + bpp);
                x += run;
                continue;
            }
            int lit = 1;
            // A raw packet grows until it holds 128 pixels, reaches the row end, or meets two
            // equal pixels that can start a run. For A B C C, the output is raw A B (header 1),
            // then a run of C C (header 0x81).
            while (x + lit < width && lit < 128) {
                uint8_t a[4], b[4];
                pixel(x + lit, y, a);
                if (x + lit + 1 < width) {
                    pixel(x + lit + 1, y, b);
                    if (memcmp(a, b, (size_t)bpp) == 0) break;
                }
                ++lit;
            }
            out.push_back((uint8_t)(lit - 1));
            for (int i = 0; i < lit; ++i) {
                pixel(x + i, y, q);
                out.insert(out.end(), q, q + bpp);
            }
            x += lit;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeDds(const uint8_t* rgba, int width, int height, DxtFormat format, bool mipmaps)
{
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0) return out;
    // flags selects libsquish's compression. DXT1 blocks take 8 bytes per 4 x 4 pixels, while DXT3
    // and DXT5 take 16.
    const int flags = format == DxtFormat::Dxt1 ? squish::kDxt1 : format == DxtFormat::Dxt3 ? squish::kDxt3 : squish::kDxt5;
    const int blockSize = format == DxtFormat::Dxt1 ? 8 : 16;
    int levels = 1;
    if (mipmaps)
        for (int s = width > height ? width : height; s > 1; s /= 2) ++levels;
    // This is the top level's compressed size, with each side rounded up to whole 4 x 4 blocks: 10
    // x 6 in DXT5 is 3 x 2 blocks x 16 = 96 bytes.
    const uint32_t linear = (uint32_t)(((width + 3) / 4) * ((height + 3) / 4) * blockSize);

    out.assign({'D', 'D', 'S', ' '});
    Put32(out, 124);
    // caps, height, width, pixel format, linear size; mipmap count when there is a chain
    Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (mipmaps ? 0x20000 : 0));
    Put32(out, (uint32_t)height);
    Put32(out, (uint32_t)width);
    Put32(out, linear);
    Put32(out, 0);  // depth
    Put32(out, (uint32_t)levels);
    // Eleven reserved words follow the mip count.
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, 32);    // pixel-format size
    Put32(out, 0x4);   // FourCC present
    const char* fourCC = format == DxtFormat::Dxt1 ? "DXT1" : format == DxtFormat::Dxt3 ? "DXT3" : "DXT5";
    out.insert(out.end(), fourCC, fourCC + 4);
    for (int i = 0; i < 5; ++i) Put32(out, 0);  // bit masks
    Put32(out, 0x1000 | (mipmaps ? 0x400008 : 0));  // texture (complex, mipmap)
    // caps2, caps3, caps4 and a reserved word close the 124-byte header.
    for (int i = 0; i < 4; ++i) Put32(out, 0);

    // level holds a copy of the current level's pixels, because HalfLevel replaces it with each
    // smaller one.
    std::vector<uint8_t> level(rgba, rgba + (size_t)width * height * 4);
    int w = width, h = height;
    for (int i = 0; i < levels; ++i) {
        // libsquish sizes each level from its own dimensions, rounded up to whole blocks, so a 1 x
        // 1 level still takes one full block.
        const size_t bytes = (size_t)squish::GetStorageRequirements(w, h, flags);
        const size_t at = out.size();
        out.resize(at + bytes);
        squish::CompressImage(level.data(), w, h, out.data() + at, flags);
        // A smaller level is only made when another remains, so the last pass skips halving.
        if (i + 1 < levels) {
            int nw, nh;
            level = HalfLevel(level, w, h, nw, nh);
            w = nw;
            h = nh;
        }
    }
    return out;
}

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, bool withAlpha)
{
    return SaveFile(path, EncodePng(rgba, width, height, withAlpha));
}

bool WriteTga(const std::string& path, const uint8_t* rgba, int width, int height, bool withAlpha, bool runLength)
{
    return SaveFile(path, EncodeTga(rgba, width, height, withAlpha, runLength));
}

bool WriteDds(const std::string& path, const uint8_t* rgba, int width, int height, DxtFormat format, bool mipmaps)
{
    return SaveFile(path, EncodeDds(rgba, width, height, format, mipmaps));
}

bool WritePng(Output& out, const std::string& relative, const uint8_t* rgba, int width, int height, bool withAlpha)
{
    std::vector<uint8_t> bytes = EncodePng(rgba, width, height, withAlpha);
    // An empty encoding means failure and is never handed to WriteBinary.
    return !bytes.empty() && out.WriteBinary(relative, bytes);
}

bool WriteTga(Output& out, const std::string& relative, const uint8_t* rgba, int width, int height, bool withAlpha,
              bool runLength)
{
    std::vector<uint8_t> bytes = EncodeTga(rgba, width, height, withAlpha, runLength);
    return !bytes.empty() && out.WriteBinary(relative, bytes);
}

bool WriteDds(Output& out, const std::string& relative, const uint8_t* rgba, int width, int height, DxtFormat format,
              bool mipmaps)
{
    std::vector<uint8_t> bytes = EncodeDds(rgba, width, height, format, mipmaps);
    return !bytes.empty() && out.WriteBinary(relative, bytes);
}

}  // namespace contentgen
