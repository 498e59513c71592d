/*
 * Provides the game's hit and overlap tests. Distance tests compare a FastSqrt distance with a
 * radius or radius sum, using strict less-than. Containment in a quad is built from a single side
 * test: PointInQuad checks the point against each edge, using another vertex as the inner
 * reference. Rotated rectangles are turned into four perimeter-ordered corners and handed to
 * PointInQuad. Overlap of two rotated rectangles is judged by testing points of one inside the
 * other. BounceSpheres rewrites both velocity vectors in place.
 */
#include "overlap_tests.h"

#include <cmath>

#include "fast_math.h"

bool SpheresOverlap(float x1, float y1, float z1, float r1, float x2, float y2, float z2, float r2)
{
    const float dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
    return FastSqrt(dx * dx + dy * dy + dz * dz) < r1 + r2;
}

bool CirclesOverlap2D(float x1, float y1, float r1, float x2, float y2, float r2)
{
    const float dx = x1 - x2, dy = y1 - y2;
    return FastSqrt(dx * dx + dy * dy) < r1 + r2;
}

bool PointWithinRadius3D(float x1, float y1, float z1, float x2, float y2, float z2, float radius)
{
    const float dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
    return FastSqrt(dx * dx + dy * dy + dz * dz) < radius;
}

bool PointWithinRadius2D(float x1, float y1, float x2, float y2, float radius)
{
    const float dx = x1 - x2, dy = y1 - y2;
    return FastSqrt(dx * dx + dy * dy) < radius;
}

// Forms the line y = m x + k through A and B and asks whether P and Q lie on the same side or on
// the line. Example: A (0,0), B (2,2) gives m 1, k 0; P (1,0) has lp 1 and lies below, Q (0,1) has
// lq 0 and lies above, so the result is false.
bool RectsOverlap(float px, float py, float ax, float ay, float bx, float by, float qx, float qy)
{
    // A vertical line has no slope, so x is compared with ax instead, and points on the line count
    // as either side.
    if (ax == bx)
        return (px >= ax && qx >= ax) || (px <= ax && qx <= ax);
    const float m = (by - ay) / (bx - ax);
    const float k = ay - ax * m;
    const float lp = m * px + k, lq = m * qx + k;
    return (py >= lp && qy >= lq) || (py <= lp && qy <= lq);
}

// Each edge is tested with the vertex after it as the reference (AB with C, BC with D, CD with A,
// DA with B). For a convex quad listed around its perimeter, the point must therefore be inside or
// on all four edges.
bool PointInQuad(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    return RectsOverlap(px, py, ax, ay, bx, by, cx, cy) && RectsOverlap(px, py, bx, by, cx, cy, dx, dy) &&
           RectsOverlap(px, py, cx, cy, dx, dy, ax, ay) && RectsOverlap(px, py, dx, dy, ax, ay, bx, by);
}

static float Radians(float degrees)
{
    return (float)(degrees * 3.141592653589793 / 180.0);
}

struct Corners {
    float x[4], y[4];
};

// Corner 0 is +w across and f along v, 1 is -w and f, 2 is -w and back b, 3 is +w and back b. This
// order walks the perimeter, as PointInQuad needs. Example: origin, angle 0, w 1, f 2, b 3 gives
// (1,2), (-1,2), (-1,-3), (1,-3).
static Corners RectCorners(float cx, float cy, float w, float f, float b, float angle)
{
    const float a = Radians(angle);
    const float ux = std::cos(a), uy = std::sin(a);
    const float vx = -uy, vy = ux;
    Corners c;
    c.x[0] = cx + w * ux + f * vx;
    c.y[0] = cy + w * uy + f * vy;
    c.x[1] = cx - w * ux + f * vx;
    c.y[1] = cy - w * uy + f * vy;
    c.x[2] = cx - w * ux - b * vx;
    c.y[2] = cy - w * uy - b * vy;
    c.x[3] = cx + w * ux - b * vx;
    c.y[3] = cy + w * uy - b * vy;
    return c;
}

bool PointInRotatedRect(float px, float py, float cx, float cy, float w, float f, float b, float angle)
{
    const Corners c = RectCorners(cx, cy, w, f, b, angle);
    return PointInQuad(px, py, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
}

bool PointInRotatedRectSym(float px, float py, float cx, float cy, float w, float h, float angle)
{
    return PointInRotatedRect(px, py, cx, cy, w, h, h, angle);
}

// The four corners are +w u + h v, -w u + h v, -w u - h v and +w u - h v with v = (-sin, cos).
// These are the corners RectCorners makes with f = b = h.
bool PointInRotatedBox(float px, float py, float cx, float cy, float w, float h, float angle)
{
    const float a = Radians(angle);
    const float ux = std::cos(a), uy = std::sin(a);
    const float x1 = cx + w * ux - h * uy, y1 = cy + w * uy + h * ux;
    const float x2 = cx - w * ux - h * uy, y2 = cy - w * uy + h * ux;
    const float x3 = cx - w * ux + h * uy, y3 = cy - w * uy - h * ux;
    const float x4 = cx + w * ux + h * uy, y4 = cy + w * uy - h * ux;
    return PointInQuad(px, py, x1, y1, x2, y2, x3, y3, x4, y4);
}

// Returns at the first hit, so at most ten quad tests are run, each made of four side tests.
bool RotatedRectsOverlap(float cx1, float cy1, float w1, float f1, float b1, float angle1, float cx2, float cy2,
                         float w2, float f2, float b2, float angle2)
{
    const Corners c2 = RectCorners(cx2, cy2, w2, f2, b2, angle2);
    for (int i = 0; i < 4; i++)
        if (PointInRotatedRect(c2.x[i], c2.y[i], cx1, cy1, w1, f1, b1, angle1))
            return true;
    if (PointInRotatedRect(cx2, cy2, cx1, cy1, w1, f1, b1, angle1))
        return true;
    const Corners c1 = RectCorners(cx1, cy1, w1, f1, b1, angle1);
    for (int i = 0; i < 4; i++)
        if (PointInRotatedRect(c1.x[i], c1.y[i], cx2, cy2, w2, f2, b2, angle2))
            return true;
    return PointInRotatedRect(cx1, cy1, cx2, cy2, w2, f2, b2, angle2);
}

bool RotatedRectsOverlapSym(float cx1, float cy1, float w1, float h1, float angle1, float cx2, float cy2, float w2,
                            float h2, float angle2)
{
    return RotatedRectsOverlap(cx1, cy1, w1, h1, h1, angle1, cx2, cy2, w2, h2, h2, angle2);
}

// Neither centre is tested, only the eight corners.
bool RotatedBoxesOverlap(float cx1, float cy1, float w1, float h1, float angle1, float cx2, float cy2, float w2,
                         float h2, float angle2)
{
    const Corners c2 = RectCorners(cx2, cy2, w2, h2, h2, angle2);
    for (int i = 0; i < 4; i++)
        if (PointInRotatedBox(c2.x[i], c2.y[i], cx1, cy1, w1, h1, angle1))
            return true;
    const Corners c1 = RectCorners(cx1, cy1, w1, h1, h1, angle1);
    for (int i = 0; i < 4; i++)
        if (PointInRotatedBox(c1.x[i], c1.y[i], cx2, cy2, w2, h2, angle2))
            return true;
    return false;
}

// The tested centre is (x + width/2, y + height/2), and the same width and height bound the
// region. The bounds are strict, so a centre on an edge is outside. Example: x 0, width 10 gives
// mx 5, which is inside rx 0 but not rx 5.
bool RectCentreInside2D(float x, float y, float rx, float ry, float width, float height)
{
    const float mx = x + width / 2, my = y + height / 2;
    return rx < mx && mx < rx + width && ry < my && my < ry + height;
}

bool BoxCentreInside3D(float x, float y, float z, float rx, float ry, float rz, float width, float height,
                       float depth)
{
    const float mx = x + width / 2, my = y + height / 2, mz = z + depth / 2;
    return rx < mx && mx < rx + width && ry < my && my < ry + height && rz < mz && mz < rz + depth;
}

// n is the unit vector from sphere 2 to sphere 1. Coincident centres make len zero and n not
// finite. With equal masses n1 becomes a2 and n2 becomes a1, so the normal parts are exchanged.
void BounceSpheres(float x1, float y1, float z1, float* vx1, float* vy1, float* vz1, float m1, float x2, float y2,
                   float z2, float* vx2, float* vy2, float* vz2, float m2)
{
    const float dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
    const float len = FastSqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx / len, ny = dy / len, nz = dz / len;
    // a1 = (V1 . n) n; a2 = (V2 . -n)(-n), the same as (V2 . n) n.
    const float d1 = *vx1 * nx + *vy1 * ny + *vz1 * nz;
    const float d2 = *vx2 * nx + *vy2 * ny + *vz2 * nz;
    const float a1x = d1 * nx, a1y = d1 * ny, a1z = d1 * nz;
    const float a2x = d2 * nx, a2y = d2 * ny, a2z = d2 * nz;
    const float sum = m1 + m2;
    const float n1x = ((m1 - m2) * a1x + 2 * m2 * a2x) / sum, n1y = ((m1 - m2) * a1y + 2 * m2 * a2y) / sum,
                n1z = ((m1 - m2) * a1z + 2 * m2 * a2z) / sum;
    const float n2x = (2 * m1 * a1x + (m2 - m1) * a2x) / sum, n2y = (2 * m1 * a1y + (m2 - m1) * a2y) / sum,
                n2z = (2 * m1 * a1z + (m2 - m1) * a2z) / sum;
    *vx1 = n1x + (*vx1 - a1x);
    *vy1 = n1y + (*vy1 - a1y);
    *vz1 = n1z + (*vz1 - a1z);
    *vx2 = n2x + (*vx2 - a2x);
    *vy2 = n2y + (*vy2 - a2y);
    *vz2 = n2z + (*vz2 - a2z);
}
