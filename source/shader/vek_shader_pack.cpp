/*
 * Packs the sources of one GLSL program into a gzip file and builds a program back from such a
 * file. Writing reads each stage's source, lays out a little-endian stream (count, then per source
 * a length, the geometry types for the third, and XORed 32-bit characters) and compresses it.
 * Loading decompresses the file with a size limit, parses and checks the stream into
 * VEK_PackedShaderSources, then compiles, attaches and links the stages in fragment, vertex,
 * geometry order. Parsing and decompression take no GL calls, so they can be used without a
 * context.
 */
#include "vek_shader_pack.h"

#include <GL/glew.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Every stored character is XORed with this; writer and reader share it.
static const uint32_t kCharKey = 0x2F6B1C93u;

// ---- Writing ---------------------------------------------------------------

static void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first, matching Reader::U16.
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)(v >> 8));
}

static void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

// The stored length counts the terminating zero: "ab" is stored as 3.
static void PutSourceLength(std::vector<uint8_t>& out, const char* text)
{
    PutU32(out, (uint32_t)(strlen(text) + 1));
}

static void PutSourceCharacters(std::vector<uint8_t>& out, const char* text)
{
    const size_t n = strlen(text) + 1;  // through the terminating zero
    for (size_t i = 0; i < n; ++i) {
        // Going through signed char makes bytes above 127 negative before widening, so each stored
        // value decodes to -128..127, the range the parser accepts.
        const int32_t c = (signed char)text[i];
        PutU32(out, (uint32_t)c ^ kCharKey);
    }
}

// All three files are read up front and freed on every path. Without a fragment source or an
// output path nothing is written and no message is sent.
static bool WritePacked(const char* fragPath, const char* vertPath, const char* geomPath, const char* outPath,
                        uint16_t inputType, uint16_t outputType)
{
    char* frag = VEK_ReadShaderSource(fragPath);
    char* vert = VEK_ReadShaderSource(vertPath);
    char* geom = VEK_ReadShaderSource(geomPath);
    bool ok = false;
    if (frag && outPath) {
        // The vertex source decides whether the geometry one counts: fragment and geometry without
        // vertex give count 1 and the geometry source is left out.
        const uint16_t count = !vert ? 1 : !geom ? 2 : 3;
        std::vector<uint8_t> bytes;
        PutU16(bytes, count);
        PutSourceLength(bytes, frag);
        PutSourceCharacters(bytes, frag);
        if (count >= 2) {
            PutSourceLength(bytes, vert);
            PutSourceCharacters(bytes, vert);
        }
        if (count == 3) {
            PutSourceLength(bytes, geom);
            // The geometry types sit between its length and its characters, the order the parser
            // reads them in.
            PutU16(bytes, inputType);
            PutU16(bytes, outputType);
            PutSourceCharacters(bytes, geom);
        }
        gzFile f = gzopen(outPath, "wb");
        if (f) {
            // gzwrite takes an unsigned count; a shader never comes near that.
            ok = bytes.size() < 0x7FFFFFFFu &&
                 gzwrite(f, bytes.data(), (unsigned)bytes.size()) == (int)bytes.size();
            // gzclose flushes the remaining compressed data, so a failure here also means the file
            // is incomplete.
            if (gzclose(f) != Z_OK)
                ok = false;
        }
        if (!ok)
            VEK_ShaderMessage(("packed shader file not written [" + std::string(outPath) + "]").c_str());
    }
    free(frag);
    free(vert);
    free(geom);
    return ok;
}

bool VEK_WritePackedShaders(const char* fragPath, const char* vertPath, const char* geomPath, const char* outPath,
                            uint16_t geometryInputType, uint16_t geometryOutputType)
{
    return WritePacked(fragPath, vertPath, geomPath, outPath, geometryInputType, geometryOutputType);
}

// Count 2 at most, with zero geometry types.
bool VEK_WritePackedShaderPair(const char* fragPath, const char* vertPath, const char* outPath)
{
    return WritePacked(fragPath, vertPath, nullptr, outPath, 0, 0);
}

bool VEK_WritePackedShaderProgram(const char* fragPath, const char* vertPath, const char* outPath)
{
    return VEK_WritePackedShaderPair(fragPath, vertPath, outPath);
}

bool VEK_WritePackedFragmentShader(const char* fragPath, const char* outPath)
{
    return WritePacked(fragPath, nullptr, nullptr, outPath, 0, 0);
}

// ---- Reading ---------------------------------------------------------------

namespace {

// Bounds-checked little-endian cursor over the decompressed stream; each read checks Left() first,
// so pos never passes size.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    size_t Left() const { return size - pos; }
    bool U16(uint16_t* v)
    {
        if (Left() < 2)
            return false;
        *v = (uint16_t)(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool U32(uint32_t* v)
    {
        if (Left() < 4)
            return false;
        *v = (uint32_t)data[pos] | ((uint32_t)data[pos + 1] << 8) | ((uint32_t)data[pos + 2] << 16) |
             ((uint32_t)data[pos + 3] << 24);
        pos += 4;
        return true;
    }
};

// Indexed by source position, only for failure texts.
const char* const kSourceNames[3] = {"fragment", "vertex", "geometry"};

}  // namespace

// Everything is decoded into a local record, so *out stays as it was unless the whole stream
// parses.
VEK_PackedShaderResult VEK_ParsePackedShaders(const uint8_t* data, size_t size, VEK_PackedShaderSources* out,
                                              std::string* error)
{
    VEK_PackedShaderSources result;
    std::string why;
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return VEK_PACKED_DAMAGED;
    };
    // A null data pointer is treated as an empty stream and fails at the count.
    Reader r = {data, data ? size : 0, 0};
    uint16_t count = 0;
    if (!r.U16(&count))
        return fail("no source count");
    // Count 0 is reported apart from damage; the loader returns 0 for it without a message.
    if (count == 0) {
        if (error)
            *error = "no source";
        return VEK_PACKED_NO_SOURCE;
    }
    if (count > 3)
        return fail("source count " + std::to_string(count) + " above 3");

    for (int s = 0; s < count; ++s) {
        uint32_t rawLength = 0;
        if (!r.U32(&rawLength))
            return fail(std::string(kSourceNames[s]) + " length missing");
        // Read as signed so that a length with the top bit set becomes negative and fails the
        // check below.
        const int32_t length = (int32_t)rawLength;
        if (s == 2 && !(r.U16(&result.geometryInputType) && r.U16(&result.geometryOutputType)))
            return fail("geometry types missing");
        // At least the terminating zero, and no more characters than the data holds.
        if (length < 1 || (size_t)length > r.Left() / 4)
            return fail(std::string(kSourceNames[s]) + " length " + std::to_string(length) + " does not fit the data");
        std::string& text = result.sources[s];
        text.resize((size_t)length - 1);
        for (int32_t i = 0; i < length; ++i) {
            uint32_t v = 0;
            // The length check already guaranteed four bytes for every character, so this read
            // cannot fail.
            r.U32(&v);
            const int32_t c = (int32_t)(v ^ kCharKey);
            if (c < -128 || c > 127)
                return fail(std::string(kSourceNames[s]) + " character out of range");
            // The last character must be the zero terminator and is not stored; text was sized one
            // short for it.
            if (i + 1 < length)
                text[(size_t)i] = (char)c;
            else if (c != 0)
                return fail(std::string(kSourceNames[s]) + " source not terminated");
        }
    }
    result.count = count;
    if (out)
        *out = result;
    return VEK_PACKED_OK;
}

// The in-memory counterpart of VEK_ReadPackedShaderFile; output grows in 64 KiB steps and is
// cleared on any failure.
bool VEK_InflatePackedShaders(const uint8_t* data, size_t size, size_t maxSize, std::string* out)
{
    out->clear();
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)  // gzip wrapper only
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = (uInt)(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    std::vector<uint8_t> chunk(65536);
    int rc = Z_OK;
    bool ok = true;
    while (rc != Z_STREAM_END) {
        z.next_out = chunk.data();
        z.avail_out = (uInt)chunk.size();
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            ok = false;  // damaged, or cut short (Z_BUF_ERROR with no input left)
            break;
        }
        const size_t got = chunk.size() - z.avail_out;
        // Checked before appending, so out never holds more than maxSize bytes.
        if (out->size() + got > maxSize) {
            ok = false;
            break;
        }
        out->append((const char*)chunk.data(), got);
    }
    inflateEnd(&z);
    if (!ok)
        out->clear();
    return ok;
}

// Reads in 64 KiB chunks up to VEK_PACKED_SHADER_MAX_BYTES; zlib's gzread also passes a file
// without a gzip header through unchanged.
bool VEK_ReadPackedShaderFile(const char* path, std::string* out)
{
    out->clear();
    if (!path)
        return false;
    gzFile f = gzopen(path, "rb");
    if (!f)
        return false;
    std::vector<char> chunk(65536);
    bool ok = true;
    for (;;) {
        const int n = gzread(f, chunk.data(), (unsigned)chunk.size());
        if (n < 0) {
            ok = false;  // damaged or cut-short compressed data
            break;
        }
        if (n == 0)
            break;
        if (out->size() + (size_t)n > VEK_PACKED_SHADER_MAX_BYTES) {
            ok = false;
            break;
        }
        out->append(chunk.data(), (size_t)n);
    }
    // A cut-short gzip stream may only show as an error at the end.
    int errnum = Z_OK;
    // gzerror yields the stream's error state after the last read.
    gzerror(f, &errnum);
    if (errnum != Z_OK && errnum != Z_STREAM_END)
        ok = false;
    gzclose(f);
    if (!ok)
        out->clear();
    return ok;
}

// Returns 0 only when glCreateShader gives no shader, as for an unsupported stage type; compile
// status is left to the log callback.
static GLuint CompilePacked(GLenum type, const std::string& text, const char* path, VEK_ShaderLogCallback log)
{
    const GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    const GLchar* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    if (log)
        log(shader, path);
    return shader;
}

VEK_GLName VEK_LoadPackedShaders(const char* path, VEK_ShaderLogCallback log)
{
    std::string bytes;
    if (!path)
        return 0;
    if (!VEK_ReadPackedShaderFile(path, &bytes)) {
        // A file that does not open fails quietly; one that opens but cannot be decompressed is damaged.
        FILE* probe = fopen(path, "rb");
        if (probe) {
            fclose(probe);
            VEK_ShaderMessage(("packed shader file damaged [" + std::string(path) + "]: bad compressed data").c_str());
        }
        return 0;
    }
    VEK_PackedShaderSources sources;
    std::string why;
    const VEK_PackedShaderResult rc =
        VEK_ParsePackedShaders((const uint8_t*)bytes.data(), bytes.size(), &sources, &why);
    if (rc == VEK_PACKED_NO_SOURCE)
        return 0;
    if (rc != VEK_PACKED_OK) {
        VEK_ShaderMessage(("packed shader file damaged [" + std::string(path) + "]: " + why).c_str());
        return 0;
    }

    // The same order as the sources in the file.
    static const GLenum types[3] = {GL_FRAGMENT_SHADER, GL_VERTEX_SHADER, GL_GEOMETRY_SHADER};
    GLuint shaders[3] = {0, 0, 0};
    GLuint program = 0;
    // On a failing stage, every shader made so far and the program are deleted before returning.
    for (int s = 0; s < sources.count; ++s) {
        shaders[s] = CompilePacked(types[s], sources.sources[s], path, log);
        if (!shaders[s]) {
            VEK_ShaderMessage(("shader stage not supported [" + std::string(path) + "]: program not built").c_str());
            for (int j = 0; j < s; ++j)
                glDeleteShader(shaders[j]);
            if (program)
                glDeleteProgram(program);
            return 0;
        }
        // The program is created once the first shader exists, so a failure at stage 0 has no
        // program to delete.
        if (s == 0)
            program = glCreateProgram();
        glAttachShader(program, shaders[s]);
    }
    // The output vertex count is the driver's maximum; without the parameter extensions the call
    // does nothing and the geometry source's layout decides.
    if (sources.count == 3)
        VEK_SetGeometryProgramParameters(program, sources.geometryInputType, sources.geometryOutputType,
                                         VEK_GetMaxGeometryOutputVertices());
    glLinkProgram(program);
    // After linking the shaders are detached and deleted; the linked program does not need them.
    for (int s = 0; s < sources.count; ++s)
        glDetachShader(program, shaders[s]);
    for (int s = 0; s < sources.count; ++s)
        glDeleteShader(shaders[s]);
    return program;
}
