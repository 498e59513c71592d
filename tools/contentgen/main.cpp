// vek_contentgen RUN_FOLDER [STEP ...]
// Writes the demo content into the run folder; with step names, only those.
#include "contentgen.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s RUN_FOLDER [STEP ...]\n", argv[0]);
        for (const contentgen::StepInfo& s : contentgen::Steps())
            fprintf(stderr, "  step %s\n", s.name.c_str());
        return 2;
    }
    std::vector<std::string> only(argv + 2, argv + argc);
    return contentgen::RunSteps(argv[1], only) ? 0 : 1;
}
