/*
 * Gives level tests a scratch folder that stands in as both working directory and user folder, so
 * relative level paths and the log under "RFL" land there; the destructor puts both back. Also
 * writes a sample building model carrying given comments.
 */
#include "level_fixture.h"

#include "log.h"
#include "model_fixture.h"
#include "vek_model.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace leveltest {

RunFolder::RunFolder()
{
    // Both old values are taken before anything changes, so the destructor can restore them.
    oldCwd_ = std::filesystem::current_path().string();
    oldUserFolder_ = gUserFolder;
    std::filesystem::create_directories(dir_.file("RFL"));
    gUserFolder = dir_.path();
    std::filesystem::current_path(dir_.path());
}

// The body runs before the members are destroyed, so the working directory leaves the folder
// before dir_ goes.
RunFolder::~RunFolder()
{
    std::filesystem::current_path(oldCwd_);
    gUserFolder = oldUserFolder_;
}

bool RunFolder::Write(const std::string& relative, const std::string& text) const
{
    const std::filesystem::path p(dir_.file(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    // False when the file could not be opened or written.
    return (bool)out;
}

std::string RunFolder::Log() const { return vektest::ReadText(dir_.file("RFL/debug.txt")); }

bool WriteBuildingModel(const std::string& path, const char* modelComment, const char* smokeComment)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    VEK_SetModelComment(&m, modelComment);
    VEK_SetGroupComment(&m, 0, "roof #alpha_zero");
    VEK_SetGroupComment(&m, 1, "walls #nodetail");
    VEK_SetJointNames(&m, 2, "#smoke", "arm");
    VEK_SetJointComment(&m, 2, smokeComment);
    return VEK_SaveMs3dFile(&m, path.c_str());
}

}  // namespace leveltest
