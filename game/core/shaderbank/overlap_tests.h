#pragma once
// Proximity and hit tests of the game code: spheres, circles and points
// within a radius (all with FastSqrt, all strict), the side test with which
// the menus find the mouse inside a button's quad, rotated rectangles and an
// elastic bounce of two spheres. Angles are degrees.

bool SpheresOverlap(float x1, float y1, float z1, float r1, float x2, float y2, float z2, float r2);
bool CirclesOverlap2D(float x1, float y1, float r1, float x2, float y2, float r2);
bool PointWithinRadius3D(float x1, float y1, float z1, float x2, float y2, float z2, float radius);
bool PointWithinRadius2D(float x1, float y1, float x2, float y2, float radius);
// False only when P and Q lie strictly on opposite sides of the line A B.
bool RectsOverlap(float px, float py, float ax, float ay, float bx, float by, float qx, float qy);
bool PointInQuad(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);
// Half width w across u = (cos a, sin a); front length f along v = (-sin a,
// cos a), back length b against it.
bool PointInRotatedRect(float px, float py, float cx, float cy, float w, float f, float b, float angle);
bool PointInRotatedRectSym(float px, float py, float cx, float cy, float w, float h, float angle);
bool PointInRotatedBox(float px, float py, float cx, float cy, float w, float h, float angle);
// A corner or the centre of either lies in the other (crossings without such
// a point are not found).
bool RotatedRectsOverlap(float cx1, float cy1, float w1, float f1, float b1, float angle1, float cx2, float cy2,
                         float w2, float f2, float b2, float angle2);
bool RotatedRectsOverlapSym(float cx1, float cy1, float w1, float h1, float angle1, float cx2, float cy2, float w2,
                            float h2, float angle2);
// Corners only.
bool RotatedBoxesOverlap(float cx1, float cy1, float w1, float h1, float angle1, float cx2, float cy2, float w2,
                         float h2, float angle2);
bool RectCentreInside2D(float x, float y, float rx, float ry, float width, float height);
bool BoxCentreInside3D(float x, float y, float z, float rx, float ry, float rz, float width, float height,
                       float depth);
// Normal parts follow the one-dimensional elastic collision, tangential parts stay.
void BounceSpheres(float x1, float y1, float z1, float* vx1, float* vy1, float* vz1, float m1, float x2, float y2,
                   float z2, float* vx2, float* vy2, float* vz2, float m2);
