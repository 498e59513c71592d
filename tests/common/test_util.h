#pragma once
// Shared helpers of the test binaries: scratch folders, whole-file reads and
// writes, and where the sources and the run folder are.
#include <cstdint>
#include <string>
#include <vector>

namespace vektest {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Sets an environment variable for the life of the object, restoring it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteBytes(const std::string& path, const std::string& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);  // bytes as they are on disk
bool MakeDirs(const std::string& path);
// The first log line that holds a byte outside printable ASCII or is longer
// than maxLine; empty when every line is fine.
std::string FirstUnprintableLine(const std::string& log, size_t maxLine);
// How often the whole line appears in the log text.
int CountLines(const std::string& log, const std::string& line);

// The turn from one heading to another in degrees, the short way: -180..180.
float HeadingChange(float from, float to);

std::string SourceDir();  // the repository
std::string RunDir();     // the run folder with the generated content

// Little-endian builders for binary fixtures.
void PutU16(std::vector<uint8_t>& out, uint16_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);
void PutI32(std::vector<uint8_t>& out, int32_t v);
void PutF32(std::vector<uint8_t>& out, float v);
void PutBytes(std::vector<uint8_t>& out, const void* data, size_t n);

}  // namespace vektest
