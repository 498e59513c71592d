#pragma once
// Packed shader file: the sources of one program (fragment, optionally
// vertex, optionally geometry) in one gzip file. Decompressed, little-endian:
//   u16 count (1 fragment, 2 + vertex, 3 + geometry)
//   per source: i32 length (characters counting the terminating zero),
//     for the geometry source then u16 input type and u16 output type,
//     then length x i32, each character altered by a fixed constant.
// The reader checks every count and length against the data it has.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vek_glsl.h"

bool VEK_WritePackedShaders(const char* fragPath, const char* vertPath, const char* geomPath, const char* outPath,
                            uint16_t geometryInputType, uint16_t geometryOutputType);
bool VEK_WritePackedShaderPair(const char* fragPath, const char* vertPath, const char* outPath);
bool VEK_WritePackedShaderProgram(const char* fragPath, const char* vertPath, const char* outPath);
bool VEK_WritePackedFragmentShader(const char* fragPath, const char* outPath);

// Builds the program of a packed file; 0 when the file does not open, holds
// no source or is damaged (a line then goes to the shader message callback).
// The log callback gets each shader right after its compile, with the packed
// file's path.
VEK_GLName VEK_LoadPackedShaders(const char* path, VEK_ShaderLogCallback log);

// The decoded content of a packed file.
struct VEK_PackedShaderSources {
    int count = 0;              // 0..3
    std::string sources[3];     // fragment, vertex, geometry; without the terminating zero
    uint16_t geometryInputType = 0;
    uint16_t geometryOutputType = 0;
};

enum VEK_PackedShaderResult {
    VEK_PACKED_OK = 0,
    VEK_PACKED_NO_SOURCE = 1,  // count 0
    VEK_PACKED_DAMAGED = 2,    // a count, length or character the data cannot hold
};

// The decompressed stream into sources. On failure *error (when given) tells why.
VEK_PackedShaderResult VEK_ParsePackedShaders(const uint8_t* data, size_t size, VEK_PackedShaderSources* out,
                                              std::string* error);
// Decompresses a gzip image held in memory (at most maxSize bytes of output);
// false on a damaged stream or one larger than the limit.
bool VEK_InflatePackedShaders(const uint8_t* data, size_t size, size_t maxSize, std::string* out);
// The whole decompressed stream of a packed file; false when the file does not
// open, its compressed data is damaged or it is larger than the limit.
bool VEK_ReadPackedShaderFile(const char* path, std::string* out);

// Most decompressed bytes a packed file may hold.
const size_t VEK_PACKED_SHADER_MAX_BYTES = 64u << 20;
