#pragma once
// The demo flight's loop over the island: out at sea towards the harbour
// town, over the farm and the forest, up across the ridge, out over the
// eastern sea and back round the lighthouse point. The frame benchmark flies
// its stretches and takes its screenshots along it.
#include <cstdint>

struct DemoFlightPoint {
    float x, z;        // world position
    float clearance;   // height above the ground or the sea
};

// The loop's control points, in flying order (the last joins the first).
extern const DemoFlightPoint kDemoFlightPath[];
extern const int32_t kDemoFlightPathCount;
// The camera's speed along the loop, metres a second.
extern const float kDemoFlightSpeed;

struct DemoFlightPose {
    float x, y, z, heading, pitch;
};

// The camera on the loop at `distance` metres from its first point (wrapped
// round the loop): position on a closed spline through the points, height
// from the ground below and ahead, heading along the path.
DemoFlightPose DemoFlightPoseAt(double distance);
// The loop's length in metres.
double DemoFlightLength();
// Puts gCamera at the pose, level (no roll).
void ApplyDemoFlightPose(const DemoFlightPose& pose);

// gCamera's position and angles as the model-view (roll, pitch, heading, then
// the translation), and gCameraMatrix to match; the camera's own update
// replaces it.
void ApplyCameraStateView();

// The camera at a given distance along the loop (benchmarks fly it by frame).
void PlaceDemoFlightCamera(double distance);
