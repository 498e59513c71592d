/*
 * Builds the inputs the image-reader tests and fuzz seeds use: deterministic pixel, index and
 * palette patterns, helpers that derive the pixels a reader should return, and encoded files in
 * each supported format. PNG and JPEG files come from libpng and libjpeg writing into memory. The
 * other formats are assembled by hand: a header built here is joined with a body that Capture
 * records from the library's own writers. Seeds combines these into a few small valid files per
 * format name, and LoadScratch sends bytes to a reader through one temporary directory kept for
 * the whole process.
 */
#include "image_fixtures.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <jpeglib.h>

#include "test_util.h"

namespace imgtest {

// Each byte mixes x, y, channel and seed, and the (x * y) % 7 term keeps rows from being plain
// shifts of each other. Values wrap through the uint8_t cast; for example x 1, y 2, channel 0,
// seed 0 gives 37 + 182 + 2 = 221.
Pic Pattern(int w, int h, int bpp, int seed)
{
    Pic p;
    p.w = w;
    p.h = h;
    p.bpp = bpp;
    p.px.resize((size_t)w * h * bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c)
                p.px[((size_t)y * w + x) * bpp + c] = (uint8_t)(x * 37 + y * 91 + c * 53 + seed * 17 + (x * y) % 7);
    return p;
}

// Every index is below limit. The i / w term adds the row number, so each row starts at a
// different phase; with w 5, limit 4 and seed 0, pixel 5 gives (35 + 1) % 4 = 0.
Bytes IndexPattern(int w, int h, int limit, int seed)
{
    Bytes b((size_t)w * h);
    for (int i = 0; i < w * h; ++i) b[i] = (uint8_t)((i * 7 + seed + i / w) % limit);
    return b;
}

// Three bytes per entry in red, green, blue order, each wrapping modulo 256.
Bytes PaletteOf(int entries, int seed)
{
    Bytes p((size_t)entries * 3);
    for (int i = 0; i < entries; ++i) {
        p[i * 3] = (uint8_t)(i * 13 + seed);
        p[i * 3 + 1] = (uint8_t)(255 - i * 7);
        p[i * 3 + 2] = (uint8_t)(i * 29 + 5 * seed);
    }
    return p;
}

// Expands palette indices to tightly packed RGB. Every index must name an entry that exists in
// palette, since memcpy reads three bytes at index * 3 without a check.
Pic Lookup(const Bytes& indices, int w, int h, const Bytes& palette)
{
    Pic p;
    p.w = w;
    p.h = h;
    p.bpp = 3;
    p.px.resize((size_t)w * h * 3);
    for (size_t i = 0; i < (size_t)w * h; ++i) memcpy(&p.px[i * 3], &palette[indices[i] * 3], 3);
    return p;
}

// A one-channel picture has its grey copied into all three channels. Three- and four-channel
// pictures keep their first three bytes, so alpha is dropped.
Pic ToRgb(const Pic& in)
{
    Pic p;
    p.w = in.w;
    p.h = in.h;
    p.bpp = 3;
    p.px.resize((size_t)in.w * in.h * 3);
    for (size_t i = 0; i < (size_t)in.w * in.h; ++i)
        for (int c = 0; c < 3; ++c) p.px[i * 3 + c] = in.px[i * in.bpp + (in.bpp == 1 ? 0 : c)];
    return p;
}

// Only four-channel pictures change, and only their alpha byte, which becomes 255 minus itself;
// any other picture is returned as an unchanged copy.
Pic Inverted(const Pic& in)
{
    Pic p = in;
    if (p.bpp == 4)
        for (size_t i = 3; i < p.px.size(); i += 4) p.px[i] = (uint8_t)(255 - p.px[i]);
    return p;
}

// Copies width * height * bytesPerPixel bytes and ignores dataSize, so the image must hold tightly
// packed pixels.
Bytes PixelsOf(const VEK_Image* img)
{
    return Bytes(img->pixels, img->pixels + (size_t)img->width * img->height * img->bytesPerPixel);
}

// a is taken by value, so the caller's first vector is left as it was.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The result is prefix followed by whatever writer produced. It is empty if tmpfile fails, the
// writer returns anything but VEK_IMAGE_OK, or the read back comes up short.
Bytes Capture(const std::function<int(FILE*)>& writer, const Bytes& prefix)
{
    FILE* f = tmpfile();
    if (!f) return {};
    if (!prefix.empty()) fwrite(prefix.data(), 1, prefix.size(), f);
    int err = writer(f);
    Bytes out;
    if (err == VEK_IMAGE_OK) {
        // The flush must come before the seek to the end, or ftell could miss bytes still held in
        // the stream buffer.
        fflush(f);
        fseek(f, 0, SEEK_END);
        long n = ftell(f);
        out.resize((size_t)n);
        fseek(f, 0, SEEK_SET);
        if (fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    }
    fclose(f);
    return out;
}

// Returns nullptr without calling the reader when the bytes cannot be written; otherwise returns
// whatever the reader gives back.
VEK_Image* LoadBytes(const std::string& path, const Bytes& bytes, VEK_Image* (*reader)(const char*))
{
    if (!vektest::WriteBytes(path, bytes)) return nullptr;
    return reader(path.c_str());
}

// The directory is created on the first call and shared by every later one, so reusing a name
// overwrites the earlier file.
VEK_Image* LoadScratch(const std::string& name, const Bytes& bytes, VEK_Image* (*reader)(const char*))
{
    static vektest::TempDir dir;
    return LoadBytes(dir.file(name), bytes, reader);
}

// ---------------------------------------------------------------------------

static void PngWrite(png_structp png, png_bytep data, png_size_t n)
{
    // The io pointer is the Bytes vector that MakePng registers, so every chunk libpng emits is
    // appended straight to its output.
    Bytes* out = (Bytes*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + n);
}
// Output goes straight into memory, so there is nothing to flush.
static void PngFlush(png_structp) {}

Bytes MakePng(const PngParams& s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error jumps back here; the structs are freed and an empty vector tells the caller
    // the encoding failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, s.w, s.h, s.depth, s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    // The palette is read in complete RGB triples, and trailing bytes that do not make a full
    // triple are ignored.
    for (size_t i = 0; i + 2 < s.palette.size(); i += 3) pal.push_back({s.palette[i], s.palette[i + 1], s.palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), (int)pal.size());
    if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), (int)s.trnsAlpha.size(), nullptr);
    if (s.trnsGrey >= 0) {
        png_color_16 c = {};
        c.gray = (png_uint_16)s.trnsGrey;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    if (s.trnsRgb[0] >= 0) {
        png_color_16 c = {};
        c.red = (png_uint_16)s.trnsRgb[0];
        c.green = (png_uint_16)s.trnsRgb[1];
        c.blue = (png_uint_16)s.trnsRgb[2];
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    // The row length is inferred from the total size, so rows must hold exactly h equal rows. A 5
    // by 3 RGB image at 8 bits has 45 bytes, which gives 15 per row.
    const size_t rowBytes = s.rows.size() / s.h;
    std::vector<png_bytep> rows(s.h);
    for (int y = 0; y < s.h; ++y) rows[y] = (png_bytep)&s.rows[rowBytes * y];
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes PngRgba(const Pic& p)
{
    PngParams s;
    s.w = p.w;
    s.h = p.h;
    s.colourType = p.bpp == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    s.rows = p.px;
    return MakePng(s);
}

Bytes MakeJpeg(const Pic& pic, int quality)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates mem as it writes. It is copied into out, and freed only after the
    // compressor is destroyed.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = pic.w;
    c.image_height = pic.h;
    c.input_components = pic.bpp;
    // Only one-channel (grey) or three-channel (RGB) pictures match these colour spaces.
    c.in_color_space = pic.bpp == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = (JSAMPROW)&pic.px[(size_t)c.next_scanline * pic.w * pic.bpp];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

// ---------------------------------------------------------------------------

Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t linearSize, uint32_t mipmaps, const char* fourCC)
{
    // The fields go in a fixed order with height before width, then eleven zero words and the
    // four-character code. The zero fill brings the header to 128 bytes including the magic: 4 +
    // 28 + 44 + 8 + 4 = 88 bytes written, plus 40 of padding.
    Bytes b = {'D', 'D', 'S', ' '};
    vektest::PutU32(b, 124);
    vektest::PutU32(b, 0x81007);
    vektest::PutU32(b, height);
    vektest::PutU32(b, width);
    vektest::PutU32(b, linearSize);
    vektest::PutU32(b, 0);
    vektest::PutU32(b, mipmaps);
    for (int i = 0; i < 11; ++i) vektest::PutU32(b, 0);
    vektest::PutU32(b, 32);
    vektest::PutU32(b, 4);
    b.insert(b.end(), fourCC, fourCC + 4);
    while (b.size() < 128) b.push_back(0);
    return b;
}

Bytes TgaHeader(int imageType, int width, int height, int depth, int descriptor, int mapType, int mapLength,
                int mapEntryBits, int idLength)
{
    // Writes the fixed 18-byte header with zero map and image origins. No ID field or colour map
    // data is written here, so callers append those themselves.
    Bytes b = {(uint8_t)idLength, (uint8_t)mapType, (uint8_t)imageType};
    vektest::PutU16(b, 0);
    vektest::PutU16(b, (uint16_t)mapLength);
    b.push_back((uint8_t)mapEntryBits);
    vektest::PutU16(b, 0);
    vektest::PutU16(b, 0);
    vektest::PutU16(b, (uint16_t)width);
    vektest::PutU16(b, (uint16_t)height);
    b.push_back((uint8_t)depth);
    b.push_back((uint8_t)descriptor);
    return b;
}

Bytes BmpFile(int headerSize, int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& palette,
              uint32_t coloursUsed, const Bytes& pixelData)
{
    // The file size and pixel offset stay zero, so the reader under test must locate the pixels by
    // walking the headers.
    Bytes b = {'B', 'M'};
    vektest::PutU32(b, 0);  // file size: not read
    vektest::PutU32(b, 0);
    vektest::PutU32(b, 0);  // pixel offset: not read
    vektest::PutU32(b, (uint32_t)headerSize);
    // The 12-byte core header takes 16-bit dimensions and three-byte palette entries. Entries are
    // written in reverse (blue, green, red) from the RGB triples passed in.
    if (headerSize == 12) {
        vektest::PutU16(b, (uint16_t)width);
        vektest::PutU16(b, (uint16_t)height);
        vektest::PutU16(b, 1);
        vektest::PutU16(b, (uint16_t)bits);
        for (size_t i = 0; i + 2 < palette.size(); i += 3) {
            b.push_back(palette[i + 2]);
            b.push_back(palette[i + 1]);
            b.push_back(palette[i]);
        }
    } else {
        // The longer header takes signed 32-bit dimensions, so a negative height can be written.
        // It is padded up to headerSize, and palette entries get a fourth zero byte. With a
        // 40-byte header and 16 entries, the pixels start at byte 14 + 40 + 64 = 118.
        vektest::PutI32(b, width);
        vektest::PutI32(b, height);
        vektest::PutU16(b, 1);
        vektest::PutU16(b, (uint16_t)bits);
        vektest::PutU32(b, compression);
        vektest::PutU32(b, 0);
        vektest::PutU32(b, 2835);
        vektest::PutU32(b, 2835);
        vektest::PutU32(b, coloursUsed);
        vektest::PutU32(b, 0);
        while (b.size() < 14 + (size_t)headerSize) b.push_back(0);
        for (size_t i = 0; i + 2 < palette.size(); i += 3) {
            b.push_back(palette[i + 2]);
            b.push_back(palette[i + 1]);
            b.push_back(palette[i]);
            b.push_back(0);
        }
    }
    b.insert(b.end(), pixelData.begin(), pixelData.end());
    return b;
}

Bytes PcxHeader(int version, int bits, int planes, int width, int height, int bytesPerLine, const Bytes& palette16,
                int paletteInfo)
{
    // The 128-byte header stores the inclusive maximum coordinates width - 1 and height - 1, low
    // byte first. At most 48 bytes of the 16-colour palette are copied.
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = (uint8_t)version;
    b[2] = 1;
    b[3] = (uint8_t)bits;
    b[8] = (uint8_t)(width - 1);
    b[9] = (uint8_t)((width - 1) >> 8);
    b[10] = (uint8_t)(height - 1);
    b[11] = (uint8_t)((height - 1) >> 8);
    for (size_t i = 0; i < palette16.size() && i < 48; ++i) b[16 + i] = palette16[i];
    b[65] = (uint8_t)planes;
    b[66] = (uint8_t)bytesPerLine;
    b[67] = (uint8_t)(bytesPerLine >> 8);
    b[68] = (uint8_t)paletteInfo;
    return b;
}

static void PutBe32(Bytes& b, uint32_t v)
{
    // Most significant byte first.
    for (int i = 3; i >= 0; --i) b.push_back((uint8_t)(v >> (8 * i)));
}

// The length counts only the data, while odd-sized data gets one zero pad byte after it. Three
// data bytes therefore give a 12-byte chunk.
Bytes IffChunk(const char* id, const Bytes& data)
{
    Bytes b(id, id + 4);
    PutBe32(b, (uint32_t)data.size());
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

Bytes IffForm(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'F', 'O', 'R', 'M'};
    // The FORM size covers the type tag and every chunk, but not the eight bytes of the FORM id
    // and size.
    PutBe32(b, (uint32_t)body.size());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Bmhd(int width, int height, int planes, int masking, int compression)
{
    // Width and height are big-endian in the first four bytes, the three byte-wide fields sit at
    // offsets 8 to 10, and everything else stays zero.
    Bytes b(20, 0);
    b[0] = (uint8_t)(width >> 8);
    b[1] = (uint8_t)width;
    b[2] = (uint8_t)(height >> 8);
    b[3] = (uint8_t)height;
    b[8] = (uint8_t)planes;
    b[9] = (uint8_t)masking;
    b[10] = (uint8_t)compression;
    return b;
}

Bytes SgiHeader(int storage, int bpc, int width, int height, int channels)
{
    // A 512-byte header with big-endian width and height. Only the low byte of channels is
    // written, at offset 11.
    Bytes b(512, 0);
    b[0] = 474 >> 8;
    b[1] = 474 & 255;
    b[2] = (uint8_t)storage;
    b[3] = (uint8_t)bpc;
    b[5] = 3;
    b[6] = (uint8_t)(width >> 8);
    b[7] = (uint8_t)width;
    b[8] = (uint8_t)(height >> 8);
    b[9] = (uint8_t)height;
    b[11] = (uint8_t)channels;
    return b;
}

Bytes GzipBytes(const Bytes& content)
{
    z_stream z = {};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of a zlib one.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin is large enough for a single Z_FINISH call to finish the stream,
    // and the vector is then cut to total_out.
    Bytes out(deflateBound(&z, content.size()) + 32);
    z.next_in = (Bytef*)content.data();
    z.avail_in = (uInt)content.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The uncompressed payload is a four-byte tag, three ints and the raw pixels; Seeds gzips it.
Bytes IgzContent(int bpp, int width, int height, const Bytes& pixels)
{
    Bytes b = {'I', 'G', 'Z', '\n'};
    vektest::PutI32(b, bpp);
    vektest::PutI32(b, width);
    vektest::PutI32(b, height);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// ---------------------------------------------------------------------------

std::vector<Bytes> Seeds(const std::string& f)
{
    // An unrecognised format name yields an empty list. Every seed is 5 by 3, except the JPEG and
    // DDS ones.
    std::vector<Bytes> s;
    const Pic rgb = Pattern(5, 3, 3), rgba = Pattern(5, 3, 4);
    if (f == "png") {
        s.push_back(PngRgba(rgb));
        s.push_back(PngRgba(rgba));
        PngParams p;
        p.w = 5;
        p.h = 3;
        p.colourType = PNG_COLOR_TYPE_PALETTE;
        p.depth = 8;
        p.rows = IndexPattern(5, 3, 4);
        p.palette = PaletteOf(4);
        // Only palette entries 0 and 1 get alpha from tRNS; the other two entries stay opaque.
        p.trnsAlpha = {0, 128};
        s.push_back(MakePng(p));
    } else if (f == "jpeg") {
        s.push_back(MakeJpeg(Pattern(9, 7, 3), 90));
        s.push_back(MakeJpeg(Pattern(8, 8, 1), 90));
    } else if (f == "dds") {
        for (const char* cc : {"DXT1", "DXT3", "DXT5"}) {
            const int block = cc[3] == '1' ? 8 : 16;
            // An 8 by 8 DXT image is 2 by 2 blocks, hence four blocks of linear size. The data
            // covers those four blocks plus one block each for the three smaller mip levels.
            Bytes b = DdsHeader(8, 8, 4 * block, 4, cc);
            for (int i = 0; i < (4 + 1 + 1 + 1) * block; ++i) b.push_back((uint8_t)(i * 31));
            s.push_back(b);
        }
    } else if (f == "tga") {
        Bytes b = TgaHeader(2, 5, 3, 32, 0x28);
        Bytes d = Capture([&](FILE* fl) { return VEK_WriteTga32(fl, rgba.px.data(), 5, 3, false); });
        b.insert(b.end(), d.begin(), d.end());
        s.push_back(b);
        b = TgaHeader(10, 5, 3, 24, 0);
        d = Capture([&](FILE* fl) { return VEK_WriteTga24(fl, rgb.px.data(), 5, 3, true); });
        b.insert(b.end(), d.begin(), d.end());
        s.push_back(b);
        // The colour-mapped variant carries four 24-bit map entries, written in blue, green, red
        // order before the indices.
        b = TgaHeader(9, 5, 3, 8, 0, 1, 4, 24);
        Bytes pal = PaletteOf(4);
        for (int i = 0; i < 4; ++i) b.insert(b.end(), {pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3]});
        Bytes idx = IndexPattern(5, 3, 4);
        d = Capture([&](FILE* fl) { return VEK_WriteTga8(fl, idx.data(), 5, 3, true); });
        b.insert(b.end(), d.begin(), d.end());
        s.push_back(b);
    } else if (f == "bmp") {
        Bytes d = Capture([&](FILE* fl) { return VEK_WriteBmp24(fl, rgb.px.data(), 5, 3); });
        s.push_back(BmpFile(40, 5, 3, 24, 0, {}, 0, d));
        Bytes idx = IndexPattern(5, 3, 16);
        d = Capture([&](FILE* fl) { return VEK_WriteBmp8(fl, idx.data(), 5, 3, true); });
        // Indices are limited to 16 so that the same data also fits the 4-bit file that follows.
        s.push_back(BmpFile(40, 5, 3, 8, 1, PaletteOf(16), 16, d));
        d = Capture([&](FILE* fl) { return VEK_WriteBmp4(fl, idx.data(), 5, 3); });
        s.push_back(BmpFile(12, 5, 3, 4, 0, PaletteOf(16), 0, d));
    } else if (f == "pcx") {
        Bytes idx = IndexPattern(5, 3, 256);
        Bytes b = PcxHeader(5, 8, 1, 5, 3, 5, {});
        Bytes d = Capture([&](FILE* fl) { return VEK_WritePcx8(fl, idx.data(), PaletteOf(256).data(), 5, 3); });
        b.insert(b.end(), d.begin(), d.end());
        s.push_back(b);
        b = PcxHeader(5, 8, 3, 5, 3, 5, {});
        d = Capture([&](FILE* fl) { return VEK_WritePcxRgb(fl, rgb.px.data(), 5, 3); });
        b.insert(b.end(), d.begin(), d.end());
        s.push_back(b);
        Bytes bits = IndexPattern(5, 3, 2);
        // With one bit per pixel, the five pixels of a row fit in one byte per line.
        b = PcxHeader(3, 1, 1, 5, 3, 1, {});
        d = Capture([&](FILE* fl) { return VEK_WritePcx1(fl, bits.data(), 5, 3); });
        b.insert(b.end(), d.begin(), d.end());
        s.push_back(b);
    } else if (f == "igz") {
        s.push_back(GzipBytes(IgzContent(3, 5, 3, rgb.px)));
        s.push_back(GzipBytes(IgzContent(4, 5, 3, rgba.px)));
    } else if (f == "iff") {
        Bytes idx = IndexPattern(5, 3, 32);
        // The 32 indices fill five planes. The second file uses six planes with a 16-entry map and
        // a CAMG chunk.
        Bytes body = Capture([&](FILE* fl) { return VEK_WriteIlbmPlanes(fl, idx.data(), 5, 3, 5, true); });
        s.push_back(IffForm("ILBM", {IffChunk("BMHD", Bmhd(5, 3, 5, 0, 1)), IffChunk("CMAP", PaletteOf(32)),
                                      IffChunk("BODY", body)}));
        body = Capture([&](FILE* fl) { return VEK_WriteIlbmPlanes(fl, idx.data(), 5, 3, 6, false); });
        s.push_back(IffForm("ILBM", {IffChunk("BMHD", Bmhd(5, 3, 6, 0, 0)), IffChunk("CMAP", PaletteOf(16)),
                                      IffChunk("CAMG", {0, 0, 8, 0}), IffChunk("BODY", body)}));
        body = Capture([&](FILE* fl) { return VEK_WriteIlbm24(fl, rgb.px.data(), 5, 3, true); });
        s.push_back(IffForm("ILBM", {IffChunk("BMHD", Bmhd(5, 3, 24, 0, 1)), IffChunk("BODY", body)}));
        // Each five-byte row of the PBM body is padded with one zero byte, to six bytes.
        Bytes chunky;
        for (int y = 0; y < 3; ++y) {
            chunky.insert(chunky.end(), idx.begin() + y * 5, idx.begin() + y * 5 + 5);
            chunky.push_back(0);
        }
        s.push_back(IffForm("PBM ", {IffChunk("BMHD", Bmhd(5, 3, 8, 0, 0)), IffChunk("CMAP", PaletteOf(256)),
                                      IffChunk("BODY", chunky)}));
    } else if (f == "sgi") {
        // The SGI header is passed as Capture's prefix, so the writer's output lands directly
        // after the 512 header bytes.
        s.push_back(Capture([&](FILE* fl) { return VEK_WriteSgiRgb(fl, rgb.px.data(), 5, 3, false); },
                            SgiHeader(0, 1, 5, 3, 3)));
        s.push_back(Capture([&](FILE* fl) { return VEK_WriteSgiRgba(fl, rgba.px.data(), 5, 3, true); },
                            SgiHeader(1, 1, 5, 3, 4)));
    }
    return s;
}

}  // namespace imgtest
