#pragma once
// The demo content generator's core: a registry of steps, each writing the
// files that one part of the game reads, and the writers they share.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "island_layout.h"

namespace contentgen {

// Where the content goes, and the writers every step uses. Paths are relative
// to the run folder and use '/'; folders are created as needed.
class Output {
public:
    explicit Output(std::string root);
    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const;

    // Text files are Windows-made content: every LF is written as CR LF
    // (a CR LF already in the text stays as it is).
    bool WriteText(const std::string& relative, const std::string& text);
    bool WriteBinary(const std::string& relative, const void* data, size_t size);
    bool WriteBinary(const std::string& relative, const std::vector<uint8_t>& bytes);
    bool MakeDir(const std::string& relative);

    int filesWritten() const { return filesWritten_; }
    // Whether an earlier step of this run wrote the file through this output,
    // so that a later step can leave a file another step owns as it is.
    bool Wrote(const std::string& relative) const { return written_.count(relative) != 0; }

private:
    bool PrepareFolder(const std::string& fullPath);
    std::string root_;
    int filesWritten_ = 0;
    std::set<std::string> written_;
};

std::string ToCrLf(const std::string& text);

// Fills one film frame: RGB24, rows top-down, width x 3 bytes each.
typedef std::function<void(int frame, int width, int height, uint8_t* rgb)> FilmFrameFunction;
// Encodes `frames` frames into an AVI file with the named FFmpeg encoder
// ("mjpeg", "mpeg4", ...), keyInterval frames apart for key frames. The
// tests use it for their own small films.
bool WriteFilm(const std::string& path, const char* encoderName, int width, int height, int fps, int frames,
               int keyInterval, const FilmFrameFunction& fill);

// Text in a bundled face (a file name of the font folders) rendered as
// coverage into a w x h grey picture, rows top-down, the pen starting at
// penX (-1 centres the line) on the given baseline. False without the face.
bool InkText(const char* faceFile, int pixelSize, const char* text, int w, int h, int penX, int baseline,
             std::vector<uint8_t>& ink);

typedef bool (*StepFunction)(Output& out);

// Steps run by order, then by name. A static Step object in a generator
// source file registers that file's step.
struct Step {
    Step(const char* name, int order, StepFunction run);
};

struct StepInfo {
    std::string name;
    int order;
    StepFunction run;
};
const std::vector<StepInfo>& Steps();

// Runs every step (or only the named ones) into the folder; false when any failed.
bool RunSteps(const std::string& root, const std::vector<std::string>& only);


// The pre-flight room's three "#b_model" lines (models 100 to 102) of the
// global model list.
std::string PreflightModelListLines();

// The levels whose missions the content holds, each in its "data/level%d"
// folders: 1, and 6, the add-on aircraft's level (its free flight flies the
// bush plane), with the same missions on the same island.
const std::vector<int>& MissionLevels();
// The character of a Windows-1252 byte, the code page of the game's texts and
// bitmap fonts; 0 for control bytes and bytes the code page leaves empty.
uint32_t Cp1252CodePoint(int byte);
// UTF-8 text in Windows-1252 bytes; a character the code page lacks becomes '?'.
std::string ToCp1252(const std::string& utf8);

}  // namespace contentgen
