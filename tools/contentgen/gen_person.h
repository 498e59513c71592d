#pragma once
// The person's skeleton in poses of its own, for the vehicles' boarding and
// seat animations.
#include <string>

#include "contentgen.h"
#include <vector>

namespace contentgen {

// The stretcher bearer's hold joint, a root turned half about z: the actor
// drawer moves it by (2.15, 1.15, -76.22) along its own axes, which puts the
// carried person's model origin at (0, 0.85, 1.2), on the stretcher in
// front of the bearer's hands.
constexpr float kStretcherHold[3] = {2.15f, 0.85f + 1.15f, 1.2f + 76.22f};

// One key of a pose animation: where the pelvis is (in the frame the model
// is drawn in), the heading in radians about y, and how far the person sits
// (0 standing, 1 seated with the legs forward and the hands on the knees).
struct PersonKey {
    float frame;
    float at[3];
    float heading;
    float sit;
};

// The person model with those keys (frames from 1); false when not written.
bool WritePersonAnimation(const std::string& path, const std::vector<PersonKey>& keys);

// "models/people/<name>.ms3d": the person in a jacket and trousers of the
// colours given, with textures beside it; a carrier also has its mate and
// the stretcher between them on a "wieloryb" joint, where the actor drawer
// puts the carried person.
bool WritePersonVariant(Output& out, const std::string& name, const float jacket[3], const float trousers[3],
                        bool carrier);

}  // namespace contentgen
