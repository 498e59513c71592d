#include "demo_flight.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera_state.h"
#include "day_lighting.h"
#include "effect_textures.h"
#include "fast_math.h"
#include "flares.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "game_loop.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "map_description.h"
#include "log.h"
#include "profiler.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "sound_list.h"
#include "vek_shadow_cascades.h"
#include "vek_sound.h"

// The generated island: the harbour town near (7900, 10600) at the head of
// the south-western bay, the farm near (6700, 14300), the ridge from
// (9800, 8600) to (16200, 17200), the lighthouse near (10200, 4100).
const DemoFlightPoint kDemoFlightPath[] = {
    {3600.0f, 8800.0f, 140.0f},    // at sea, west of the harbour bay
    {6000.0f, 9900.0f, 90.0f},     // into the bay
    {7800.0f, 10450.0f, 110.0f},   // over the town and its quays
    {7300.0f, 12400.0f, 140.0f},   // up the coastal plain
    {6900.0f, 14400.0f, 120.0f},   // over the farm
    {9000.0f, 15600.0f, 150.0f},   // the forest below the hills
    {11600.0f, 14600.0f, 260.0f},  // climbing towards the ridge
    {13600.0f, 13200.0f, 300.0f},  // across the ridge
    {16600.0f, 12000.0f, 260.0f},  // down the eastern slopes
    {19800.0f, 10600.0f, 180.0f},  // out over the eastern sea
    {17200.0f, 5800.0f, 160.0f},   // round to the south
    {11400.0f, 3200.0f, 120.0f},   // past the lighthouse point
    {7200.0f, 4600.0f, 150.0f},    // along the southern coast
    {3800.0f, 6300.0f, 150.0f},    // back out to the west
};
const int32_t kDemoFlightPathCount = (int32_t)(sizeof kDemoFlightPath / sizeof kDemoFlightPath[0]);
const float kDemoFlightSpeed = 55.0f;

namespace {

const int kSamplesPerSegment = 64;  // arc-length table resolution
double sDistance = 0.0;

struct ArcTable {
    std::vector<double> at;  // distance at sample i
    std::vector<float> x, z, clearance;
    double length = 0.0;
};

float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

const ArcTable& Table()
{
    static ArcTable table;
    if (!table.at.empty())
        return table;
    const int n = kDemoFlightPathCount;
    for (int s = 0; s < n; ++s) {
        const DemoFlightPoint& p0 = kDemoFlightPath[(s + n - 1) % n];
        const DemoFlightPoint& p1 = kDemoFlightPath[s];
        const DemoFlightPoint& p2 = kDemoFlightPath[(s + 1) % n];
        const DemoFlightPoint& p3 = kDemoFlightPath[(s + 2) % n];
        for (int i = 0; i < kSamplesPerSegment; ++i) {
            const float t = (float)i / kSamplesPerSegment;
            const float x = CatmullRom(p0.x, p1.x, p2.x, p3.x, t);
            const float z = CatmullRom(p0.z, p1.z, p2.z, p3.z, t);
            if (!table.x.empty())
                table.length += std::hypot(x - table.x.back(), z - table.z.back());
            table.at.push_back(table.length);
            table.x.push_back(x);
            table.z.push_back(z);
            table.clearance.push_back(p1.clearance + (p2.clearance - p1.clearance) * (t * t * (3.0f - 2.0f * t)));
        }
    }
    // Close the loop back to the first sample.
    table.length += std::hypot(table.x.front() - table.x.back(), table.z.front() - table.z.back());
    return table;
}

// Position and clearance at a distance along the loop.
void Sample(double distance, float* x, float* z, float* clearance)
{
    const ArcTable& t = Table();
    double d = std::fmod(distance, t.length);
    if (d < 0.0)
        d += t.length;
    const size_t count = t.at.size();
    const size_t i = (size_t)(std::upper_bound(t.at.begin(), t.at.end(), d) - t.at.begin()) - 1;
    const size_t j = (i + 1) % count;
    const double end = j == 0 ? t.length : t.at[j];
    const float f = end > t.at[i] ? (float)((d - t.at[i]) / (end - t.at[i])) : 0.0f;
    *x = t.x[i] + (t.x[j] - t.x[i]) * f;
    *z = t.z[i] + (t.z[j] - t.z[i]) * f;
    *clearance = t.clearance[i] + (t.clearance[j] - t.clearance[i]) * f;
}

float SurfaceHeight(float x, float z)
{
    return std::max(GetGroundHeight(x, z), 0.0f);
}

}  // namespace

void ApplyDemoFlightPose(const DemoFlightPose& pose)
{
    gCamera.x = pose.x;
    gCamera.y = pose.y;
    gCamera.z = pose.z;
    gCamera.heading = pose.heading;
    gCamera.pitch = pose.pitch;
    gCamera.roll = 0.0f;
}


double DemoFlightLength()
{
    return Table().length;
}

DemoFlightPose DemoFlightPoseAt(double distance)
{
    float x, z, clearance;
    Sample(distance, &x, &z, &clearance);
    // Height: clear of the ground below and of what rises ahead, so the
    // camera climbs before a slope rather than into it.
    float ground = SurfaceHeight(x, z);
    for (double ahead : {150.0, 300.0, 600.0}) {
        float ax, az, ac;
        Sample(distance + ahead, &ax, &az, &ac);
        ground = std::max(ground, SurfaceHeight(ax, az) - (float)ahead * 0.15f);
    }
    // Heading towards a point further along, which smooths the turns.
    float lx, lz, lc;
    Sample(distance + 400.0, &lx, &lz, &lc);
    DemoFlightPose pose;
    pose.x = x;
    pose.z = z;
    pose.y = ground + clearance;
    // Heading 0 looks along -z; the heading grows turning towards +x.
    pose.heading = std::atan2(lx - x, -(lz - z)) * 57.2957795f;
    if (pose.heading < 0.0f)
        pose.heading += 360.0f;
    pose.pitch = 9.0f;
    return pose;
}

void ApplyCameraStateView()
{
    glRotatef(gCamera.roll, 0, 0, 1);
    glRotatef(gCamera.pitch, 1, 0, 0);
    glRotatef(gCamera.heading, 0, 1, 0);
    glTranslatef(-gCamera.x, -gCamera.y, -gCamera.z);
    RebuildCameraMatrix();
}

void PlaceDemoFlightCamera(double distance)
{
    sDistance = distance;
    ApplyDemoFlightPose(DemoFlightPoseAt(distance));
}
