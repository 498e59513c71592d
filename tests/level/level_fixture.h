#pragma once
// A scratch run folder for the level tests: the working directory and the
// log go there for the life of the object.
#include "test_util.h"

#include <string>

namespace leveltest {

class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }
    bool Write(const std::string& relative, const std::string& text) const;  // makes the folders
    std::string Log() const;

private:
    vektest::TempDir dir_;
    std::string oldCwd_;
    std::string oldUserFolder_;
};

// The sample model of the model tests with building comments: model comment
// `modelComment`, groups "#alpha_zero" and "#nodetail", joint 2 named "#smoke"
// with comment `smokeComment`; saved to path.
bool WriteBuildingModel(const std::string& path, const char* modelComment, const char* smokeComment);

}  // namespace leveltest
