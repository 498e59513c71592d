#pragma once
// The engine's small linear-algebra module: 4 x 4 matrices in OpenGL memory
// order, four-float vectors and quaternions.
//
// Conventions every caller relies on:
// - VEK_Matrix is column-major: the element of row r and column c is float
//   4c + r; the translation is floats 12, 13, 14. It can go straight to
//   glLoadMatrixf / glMultMatrixf.
// - Vectors are column vectors: M maps v to M v.
// - Angles are radians (degrees times 0.017453292). Positive angles turn
//   counter-clockwise in a right-handed frame.
// - VEK_MultiplyMatrices (a, b) gives b x a: a is applied first.
// - The rotation makers are named apart from their axes; see below.
// - Nothing is tested: a zero direction, a zero-length quaternion or a zero
//   time step give non-finite values. Nothing allocates.
#include <cstdint>

struct VEK_Matrix {
    float m[16];

    // Does no work, so matrices can be declared in bulk for free; every
    // matrix is filled by one of the operations below before it is read.
    VEK_Matrix() = default;
    // Copies four 4-float columns in order.
    VEK_Matrix(const float* column0, const float* column1, const float* column2, const float* column3);

    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }
};

struct VEK_Vec4 {
    float x, y, z, w;  // w = 1 for points

    VEK_Vec4() = default;  // does no work
    VEK_Vec4(float x_, float y_, float z_, float w_ = 1.0f) : x(x_), y(y_), z(z_), w(w_) {}

    void set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    // x, y, z, w for 0..3 (anything above 2 is w).
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    const float& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    // w stays as it is in both: points keep w = 1.
    VEK_Vec4& operator+=(const VEK_Vec4& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    VEK_Vec4 operator*(float s) const { return VEK_Vec4(x * s, y * s, z * s, w); }
};

struct VEK_Quat {
    float w, x, y, z;  // w first

    VEK_Quat() : w(1.0f), x(0.0f), y(0.0f), z(0.0f) {}  // the identity
    VEK_Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
    VEK_Quat(const VEK_Vec4& axis, float angle);  // as VEK_QuatFromAxisAngle
    explicit VEK_Quat(const VEK_Matrix& matrix);  // as VEK_QuatFromMatrix
};

static_assert(sizeof(VEK_Matrix) == 64, "VEK_Matrix is 16 floats");
static_assert(sizeof(VEK_Vec4) == 16, "VEK_Vec4 is 4 floats");
static_assert(sizeof(VEK_Quat) == 16, "VEK_Quat is 4 floats");

// ---- Matrices ----

VEK_Matrix VEK_MatrixFromColumns(const float* column0, const float* column1, const float* column2,
                                 const float* column3);
VEK_Matrix VEK_SetMatrixIdentity();
VEK_Matrix VEK_SetMatrixZero();
// Pointer to float 4i (column i).
float* VEK_MatrixColumn(VEK_Matrix* m, int i);
const float* VEK_MatrixColumn(const VEK_Matrix* m, int i);

// b x a: applies a first, then b. Inputs are read before the result is made,
// so the result may be stored over an input.
VEK_Matrix VEK_MultiplyMatrices(const VEK_Matrix* a, const VEK_Matrix* b);
VEK_Matrix VEK_MulMatrices(VEK_Matrix a, VEK_Matrix b);
// The inverse of a rotation-and-translation matrix (the input is not tested).
VEK_Matrix VEK_InvertRigidMatrix(const VEK_Matrix* m);
VEK_Matrix VEK_TransposeMatrix(const VEK_Matrix* m);
// The 3 x 3 part with no translation.
VEK_Matrix VEK_ExtractRotation(const VEK_Matrix* m);

// The names do not follow the axes, and callers rely on that:
// VEK_MakeRotationX turns about the z axis (a quarter turn takes x to y),
// VEK_MakeRotationY about the y axis (a quarter turn takes z to x),
// VEK_MakeRotationZ about the x axis (a quarter turn takes y to z).
VEK_Matrix VEK_MakeRotationX(float angle);
VEK_Matrix VEK_MakeRotationY(float angle);
VEK_Matrix VEK_MakeRotationZ(float angle);

// Right-handed orthonormal frame whose x axis is the (normalised) direction;
// w of the input is ignored. The direction must not be zero.
VEK_Matrix VEK_MakeBasisFromDirection(const VEK_Vec4* direction);
// Inverse perspective projection premultiplied by the [0,1] -> [-1,1] map:
// takes a screen texture coordinate and depth in [0, 1] back to view space
// (divide by w). fov in degrees; a height of 0 or less counts as 1.
VEK_Matrix VEK_MakePerspective(float fovDegrees, float width, float height, float zNear, float zFar);
// Frame at eye whose z axis points at the target.
VEK_Matrix VEK_MakeFrameLookingAt(VEK_Vec4 eye, VEK_Vec4 target, VEK_Vec4 up);
// Camera-to-world frame at eye looking along -z at the target.
VEK_Matrix VEK_MakeCameraFrame(VEK_Vec4 eye, VEK_Vec4 target, VEK_Vec4 up);

// Rotation of q (not normalised here) with translation t (3 floats; null for none).
void VEK_MatrixFromQuat(VEK_Matrix* out, const VEK_Quat* q, const float* translation);

// M (x, y, z, 1); w of the result is float 15.
VEK_Vec4 VEK_TransformPoint(const VEK_Matrix* m, const VEK_Vec4* p);
VEK_Vec4 VEK_MulMatrixVector(VEK_Matrix m, VEK_Vec4 p);
// The 3 x 3 part times (x, y, z); w = 1.
VEK_Vec4 VEK_RotateVector(const VEK_Matrix* m, const VEK_Vec4* v);
// The transposed 3 x 3 part times (x, y, z); w = 1.
VEK_Vec4 VEK_InverseRotateVector(const VEK_Matrix* m, const VEK_Vec4* v);
// The rigid inverse applied to a point; w = 1.
VEK_Vec4 VEK_InverseTransformPoint(const VEK_Matrix* m, const VEK_Vec4* p);
// Dot products with columns 0-2; w = x m12 + y m13 + z m14 + w.
VEK_Vec4 VEK_TransposeTransformVector(const VEK_Matrix* m, const VEK_Vec4* v);
// Plane (normal x, y, z; distance w, with n.p + w = 0) carried by the rigid m.
VEK_Vec4 VEK_TransformPlane(const VEK_Matrix* m, const VEK_Vec4* plane);
// count points of three floats; strides are in bytes.
void VEK_TransformPoints(const VEK_Matrix* m, float* out, int outStride, const float* in, int inStride, int count);

// |det of the 3 x 3 part| >= 0.9999, floats 7 and 11 zero, |float 15| = 1.
bool VEK_IsRigidMatrix(const VEK_Matrix* m);
// (a, b, c, 0) for a rotation Rz(c) Ry(b) Rx(a) about the true axes.
VEK_Vec4 VEK_MatrixToEuler(const VEK_Matrix* m);
// Slerp of the rotations (shorter way) with the translation of m1.
VEK_Matrix VEK_InterpolateMatrixRotation(VEK_Matrix m1, VEK_Matrix m2, float t);

// ---- Quaternions (w, x, y, z) ----

void VEK_ScaleQuat(VEK_Quat* q, float s);
float VEK_DotQuat(VEK_Quat a, VEK_Quat b);
VEK_Quat VEK_ConjugateQuat(VEK_Quat q);
VEK_Quat VEK_AddQuat(VEK_Quat a, VEK_Quat b);
VEK_Quat VEK_SubtractQuat(VEK_Quat a, VEK_Quat b);
// The Hamilton product b a: a is applied first, as with the matrices.
VEK_Quat VEK_MultiplyQuats(VEK_Quat a, VEK_Quat b);
VEK_Vec4 VEK_RotateByQuat(VEK_Quat q, VEK_Vec4 v);
VEK_Vec4 VEK_InverseRotateByQuat(VEK_Quat q, VEK_Vec4 v);
void VEK_NormalizeQuat(VEK_Quat* q);
// (cos(angle/2), axis sin(angle/2)); the axis is not normalised.
VEK_Quat VEK_QuatFromAxisAngle(VEK_Vec4 axis, float angle);
VEK_Quat VEK_QuatFromMatrix(const VEK_Matrix* m);
// Does not take the shorter way; see VEK_InterpolateMatrixRotation.
VEK_Quat VEK_SlerpQuat(VEK_Quat q1, VEK_Quat q2, float t);
// (a, b, c, 1): the angles of VEK_MatrixToEuler for the matrix of q.
VEK_Vec4 VEK_QuatToEuler(VEK_Quat q);
// Angular velocity (radians per unit of dt) that turns q1 into q2 in dt; w = 1
// (all zero when the two are the same rotation).
VEK_Vec4 VEK_AngularVelocityBetween(VEK_Quat q1, VEK_Quat q2, float dt);
