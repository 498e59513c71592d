// The cockpit radar of the rope guide: a ring low on the screen with a dot
// for the target's direction and distance from the rope, turned with the
// helicopter, and an arrow that says climb or sink.
#include "hoist_guides.h"

#include <GL/glew.h>

#include <cmath>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "bucket_rope.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "fast_math.h"
#include "mission_block.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

namespace {

// Phase of the radar's climb or sink arrow, kept across frames; StepGuideRing advances it and
// restarts it at 0 once it leaves its range, and the arrow's vertical offset is drawn from it.
float sArrowPhase = 0.0f;

// Identity with the offset written into elements 12 to 14, the translation slots of the matrices
// used here.
VEK_Matrix Translation(float x, float y, float z)
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Every exit of DrawDirectionIndicators calls this, so the radar draws nothing next frame unless
// the 3D pass hands a guide over again.
void ClearHandOver()
{
    gGuideShown = 0;
    gGuideAlpha = 0.0f;
}

}  // namespace

// Full 3D distance. Example: 20 units gives 3 - 1 = 2; with fade 0 and guide alpha 0.5 the result
// is 1.0. From 60 units on it is 0.
float RadarOpacity(const VEK_Vec4& rope, const VEK_Vec4& target, float fadeLevel, float guideAlpha)
{
    const float dx = target.x - rope.x, dy = target.y - rope.y, dz = target.z - rope.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return (3.0f - std::fmin(0.05f * d, 3.0f)) * (1.0f - fadeLevel) * guideAlpha;
}

bool RadarShowsReach(int32_t guideReach, int32_t ropeReachTarget)
{
    // A reach of 1 or more is a marked person. -1 is a load, which shows green only while some
    // target is in rope reach this frame.
    return guideReach >= 1 || (guideReach == -1 && ropeReachTarget >= 0);
}

void RadarDot(const VEK_Vec4& rope, const VEK_Vec4& target, float width, float* x, float* y)
{
    const float dx = target.x - rope.x, dz = target.z - rope.z;
    // Horizontal distance times 0.001 of the window width. Example: 100 units in a 1000-wide
    // window puts the dot 100 pixels from the centre. Adding pi to the angle points the dot the
    // opposite way from the raw atan2 result.
    const float q = 0.001f * std::sqrt(dx * dx + dz * dz) * width;
    const float angle = FastAtan2(dx, dz) + 3.14159265f;
    *x = q * std::sin(angle);
    *y = q * std::cos(angle);
}

void DrawDirectionIndicators()
{
    const VehicleInstance* heli = gActiveHeli;
    if (!gMission.active || !heli || !heli->hullBody || !heli->hullBody->body) {
        ClearHandOver();
        return;
    }
    const VEK_Vec4 A = gGuideRopePoint, B = gGuideTargetPoint;
    const float a = RadarOpacity(A, B, gScreenFade.level, gGuideAlpha);
    // The negated test also turns away a NaN opacity. Pausing hides the radar but still clears the
    // hand-over.
    if (!(a > 0.0f) || gPaused) {
        ClearHandOver();
        return;
    }
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    DrawOpEnable(GL_CULL_FACE, false);
    if (RadarShowsReach(gGuideReach, gRopeReachTarget))
        DrawOpColour(0.4f, 1.0f, 0.25f, a);
    else
        DrawOpColour(1.0f, 0.4f, 0.25f, a);
    // The disk radius is 0.0128 of the width, e.g. 12.8 pixels at 1000; the ring spans r to 2r.
    const float r = 0.8f * 2.0f * 0.008f * W;
    DrawOpPush();
    DrawOpMultiply(Translation(0.3f * W, 0.15f * H, 0.0f));
    DrawOpPush();
    // Mirrors the y axis for the ring and the dot.
    VEK_Matrix flip = VEK_SetMatrixIdentity();
    flip.m[5] = -1.0f;
    DrawOpMultiply(flip);
    DrawOpTexture(0, gMapMarkerTextures[1]);
    DrawOpRing(r, 2.0f * r);
    float x = 0.0f, y = 0.0f;
    RadarDot(A, B, W, &x, &y);
    btVector3 euler;
    VEK_GetBodyEuler(&euler, heli->hullBody->body);
    DrawOpPush();
    // The hull's heading (euler x, in degrees) is turned to radians, so the dot turns with the
    // helicopter.
    DrawOpMultiply(VEK_MakeRotationZ((float)euler.x() * 0.017453292f));
    DrawOpMultiply(Translation(x, y, 0.0f));
    DrawOpDisk(r);
    DrawOpPop();
    DrawOpPop();
    // The arrow appears only while no load is in rope reach.
    if (gRopeReachTarget == -1) {
        const float L = gRopeLength;
        // Compares the rope's lower end with the target raised by half the rope. Example: rope
        // length 9, rope point at 30, target at 10 gives 25.5 against 14.5, so the arrow says
        // sink.
        const float y1 = A.y - 0.5f * L, y2 = B.y + 0.5f * L;
        const GuideRing arrow = StepGuideRing(&sArrowPhase, y1, y2, a, gFrameFactor);
        if (arrow.shown) {
            DrawOpColour(1.0f, 0.4f, 0.25f, arrow.alpha);
            DrawOpPush();
            // The arrow slides with the phase by 2% of the screen height per unit of phase.
            DrawOpMultiply(Translation(0.03f * W, sArrowPhase * 0.02f * H, 0.0f));
            const float s = 0.025f * W;
            // Climbing the image stands as drawn; sinking its rows are flipped.
            const bool climb = y2 > y1;
            DrawOpQuad2D(gMapMarkerTextures[0], 0.0f, 1.0f, climb ? 1.0f : 0.0f, climb ? 0.0f : 1.0f, 0.0f, s, s,
                         0.0f);
            DrawOpPop();
        }
    }
    DrawOpPop();
    DrawOpEnable(GL_CULL_FACE, true);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    ClearHandOver();
}
