#pragma once
// Little-endian byte streams for the engine's gzip files (model files and
// animation clips): a bounds-checked reader over decompressed bytes, a writer
// into a string, and whole-file gzip reads and writes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vekmodel {

struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    ByteReader(const uint8_t* d, size_t n) : data(d), size(d ? n : 0), pos(0) {}
    size_t remaining() const { return size - pos; }
    // True when count items of each bytes remain (no overflow for any count).
    bool has(size_t count, size_t each) const { return each == 0 || count <= remaining() / each; }
    bool bytes(void* out, size_t n) {
        if (n > remaining()) return false;
        if (n) std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    template <typename T>
    bool get(T& v) {
        static_assert(sizeof(T) <= 8, "scalar fields only");
        return bytes(&v, sizeof(T));  // the file and the machine are both little-endian
    }
    template <typename T>
    bool get(T* v, int n) {
        return bytes(v, sizeof(T) * (size_t)n);
    }
};

struct ByteWriter {
    std::string& out;
    explicit ByteWriter(std::string& o) : out(o) {}
    void bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
    template <typename T>
    void put(T v) {
        bytes(&v, sizeof(T));
    }
    template <typename T>
    void put(const T* v, int n) {
        bytes(v, sizeof(T) * (size_t)n);
    }
};

struct GzipBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

// The decompressed bytes of a gzip file (a plain file is read as it is).
// False when it cannot be opened, a read fails, or it holds more than limit
// bytes; opened tells the first case apart. Only a regular file is opened: a
// folder, pipe or device at the path gets one line naming what it is.
bool ReadGzipFile(const char* path, GzipBytes& out, size_t limit, bool* opened);
// False when the file cannot be created; later write errors are not reported.
bool WriteGzipFile(const char* path, const std::string& bytes);

}  // namespace vekmodel
