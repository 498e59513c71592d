/*
 * Implements the matrix, vector and quaternion operations declared in vek_math.h on column-major
 * float arrays, where float 4c + r holds row r of column c. Three private helpers do 3-vector work
 * on raw float pointers and serve the frame makers, the inverse transforms and the rigidity test.
 * Quaternion rotations go through matrices: VEK_RotateByQuat builds one with VEK_MatrixFromQuat,
 * and VEK_InterpolateMatrixRotation runs matrix to quaternion, slerp and back to matrix. No
 * function keeps state between calls; results are returned by value or written through the given
 * pointers.
 */
#include "vek_math.h"

#include <cmath>
#include <cstring>

namespace {

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// All three parts are taken into locals before any write, so out may be the same array as a or b.
inline void Cross3(const float* a, const float* b, float* out) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

inline void Normalize3(float* v) {
    const float length = std::sqrt(Dot3(v, v));
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

}  // namespace

// ---- Matrices ----

VEK_Matrix::VEK_Matrix(const float* column0, const float* column1, const float* column2, const float* column3) {
    // Column-major storage puts each column in four adjacent floats, so every pointer must reach
    // four floats.
    std::memcpy(m + 0, column0, 4 * sizeof(float));
    std::memcpy(m + 4, column1, 4 * sizeof(float));
    std::memcpy(m + 8, column2, 4 * sizeof(float));
    std::memcpy(m + 12, column3, 4 * sizeof(float));
}

VEK_Matrix VEK_MatrixFromColumns(const float* column0, const float* column1, const float* column2,
                                 const float* column3) {
    return VEK_Matrix(column0, column1, column2, column3);
}

VEK_Matrix VEK_SetMatrixIdentity() {
    VEK_Matrix r = VEK_SetMatrixZero();
    // Floats 0, 5, 10 and 15 are the diagonal, where 4c + r has r = c.
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

VEK_Matrix VEK_SetMatrixZero() {
    VEK_Matrix r;
    for (float& f : r.m) f = 0.0f;
    return r;
}

// No range check: i must be 0 to 3, and column 3 holds the translation in floats 12 to 14.
float* VEK_MatrixColumn(VEK_Matrix* m, int i) { return m->m + 4 * i; }
const float* VEK_MatrixColumn(const VEK_Matrix* m, int i) { return m->m + 4 * i; }

VEK_Matrix VEK_MultiplyMatrices(const VEK_Matrix* a, const VEK_Matrix* b) {
    VEK_Matrix r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            // Element (row, c) is b's row dotted with a's column c, which is (b a)(row, c); for
            // example a = translate by t and b = rotate by R gives R t as the new translation.
            r.m[4 * c + row] = a->m[4 * c + 0] * b->m[0 + row] + a->m[4 * c + 1] * b->m[4 + row] +
                               a->m[4 * c + 2] * b->m[8 + row] + a->m[4 * c + 3] * b->m[12 + row];
        }
    }
    return r;
}

VEK_Matrix VEK_MulMatrices(VEK_Matrix a, VEK_Matrix b) { return VEK_MultiplyMatrices(&a, &b); }

VEK_Matrix VEK_InvertRigidMatrix(const VEK_Matrix* m) {
    const float* s = m->m;
    VEK_Matrix r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r.m[4 * c + row] = s[4 * row + c];
    const float t0 = s[12], t1 = s[13], t2 = s[14];
    // The new translation is minus Rᵀ t, each part being minus a column of the input dotted with
    // t; an identity rotation with t = (1, 2, 3) gives (-1, -2, -3).
    r.m[12] = -(s[0] * t0 + s[1] * t1 + s[2] * t2);
    r.m[13] = -(s[4] * t0 + s[5] * t1 + s[6] * t2);
    r.m[14] = -(s[8] * t0 + s[9] * t1 + s[10] * t2);
    // The bottom row is set to 0 0 0 1 whatever the input held.
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

VEK_Matrix VEK_TransposeMatrix(const VEK_Matrix* m) {
    VEK_Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[4 * c + row] = m->m[4 * row + c];
    return r;
}

VEK_Matrix VEK_ExtractRotation(const VEK_Matrix* m) {
    VEK_Matrix r = *m;
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[12] = r.m[13] = r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

VEK_Matrix VEK_MakeRotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    VEK_Matrix r = VEK_SetMatrixIdentity();
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

VEK_Matrix VEK_MakeRotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    VEK_Matrix r = VEK_SetMatrixIdentity();
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

VEK_Matrix VEK_MakeRotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    VEK_Matrix r = VEK_SetMatrixIdentity();
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

VEK_Matrix VEK_MakeBasisFromDirection(const VEK_Vec4* direction) {
    float d[3] = {direction->x, direction->y, direction->z};
    Normalize3(d);
    // Near the z axis the z axis itself is no use as the helper.
    float u[3];
    // When |d.z| is at most 0.577 the helper (-d.y, d.x, 0) is at right angles to d; for example d
    // = (1, 0, 0) gives u = (0, 1, 0), c2 = (0, 0, 1) and c1 = (0, 1, 0), the identity frame.
    if (std::fabs(d[2]) <= 0.577f) {
        u[0] = -d[1];
        u[1] = d[0];
        u[2] = 0.0f;
    } else {
        u[0] = -d[1];
        u[1] = d[2];
        u[2] = 0.0f;
    }
    float c2[3], c1[3];
    Cross3(d, u, c2);
    Normalize3(c2);
    // c2 is unit and at right angles to d, so c1 = c2 x d is unit without normalising, and d x c1
    // = c2 keeps the columns right-handed.
    Cross3(c2, d, c1);
    VEK_Matrix r = VEK_SetMatrixZero();
    for (int i = 0; i < 3; ++i) {
        r.m[i] = d[i];
        r.m[4 + i] = c1[i];
        r.m[8 + i] = c2[i];
    }
    r.m[15] = 1.0f;
    return r;
}

VEK_Matrix VEK_MakePerspective(float fovDegrees, float width, float height, float zNear, float zFar) {
    // fov times pi over 360 is half the field of view in radians, so t is the half-height of the
    // view at unit distance; a 90 degree fov gives t = 1.
    const float t = std::tan(fovDegrees * 3.1415927f / 360.0f);
    if (height <= 0.0f) height = 1.0f;
    const float a = (width / height) * t;
    VEK_Matrix r = VEK_SetMatrixZero();
    // x = 2a u - a maps a coordinate u in [0, 1] to [-a, a], and y works the same way with t; u =
    // 0.5 gives 0, the view centre.
    r.m[0] = 2.0f * a;
    r.m[5] = 2.0f * t;
    // With z fixed at -1 by float 14, w = d (zNear - zFar) / (zNear zFar) + 1/zNear: depth 0 gives
    // w = 1/zNear and z/w = -zNear, and depth 1 gives w = 1/zFar and z/w = -zFar.
    r.m[11] = (zNear - zFar) / (zNear * zFar);
    r.m[12] = -a;
    r.m[13] = -t;
    r.m[14] = -1.0f;
    r.m[15] = 1.0f / zNear;
    return r;
}

namespace {

// Fills the three axis columns and the translation but leaves floats 3, 7, 11 and 15 unset, so
// each caller must write them before the matrix is used.
VEK_Matrix FrameFromAxes(const float* c0, const float* c1, const float* c2, const VEK_Vec4& eye) {
    VEK_Matrix r;
    for (int i = 0; i < 3; ++i) {
        r.m[i] = c0[i];
        r.m[4 + i] = c1[i];
        r.m[8 + i] = c2[i];
    }
    r.m[12] = eye.x;
    r.m[13] = eye.y;
    r.m[14] = eye.z;
    return r;
}

}  // namespace

VEK_Matrix VEK_MakeFrameLookingAt(VEK_Vec4 eye, VEK_Vec4 target, VEK_Vec4 up) {
    float f[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    Normalize3(f);
    const float u[3] = {up.x, up.y, up.z};
    float c0[3], c1[3];
    // c0 = f x up is normalised, then c1 = f x c0 is unit and c0 x c1 = f keeps the frame
    // right-handed; an up parallel to f makes c0 zero and the frame non-finite.
    Cross3(f, u, c0);
    Normalize3(c0);
    Cross3(f, c0, c1);
    VEK_Matrix r = FrameFromAxes(c0, c1, f, eye);
    // These four floats come from the w of target and eye, because FrameFromAxes left them unset.
    r.m[3] = r.m[7] = r.m[11] = target.w;
    r.m[15] = eye.w;
    return r;
}

VEK_Matrix VEK_MakeCameraFrame(VEK_Vec4 eye, VEK_Vec4 target, VEK_Vec4 up) {
    // f runs from target to eye, so the frame's z axis points away from the target and the camera
    // looks along -z.
    float f[3] = {eye.x - target.x, eye.y - target.y, eye.z - target.z};
    Normalize3(f);
    const float u[3] = {up.x, up.y, up.z};
    float c0[3], c1[3];
    // For example eye (0, 0, 5), target at the origin and up (0, 1, 0) give f = (0, 0, 1), c0 =
    // (1, 0, 0) and c1 = (0, 1, 0): no rotation, translation (0, 0, 5).
    Cross3(u, f, c0);
    Normalize3(c0);
    Cross3(f, c0, c1);
    VEK_Matrix r = FrameFromAxes(c0, c1, f, eye);
    r.m[3] = r.m[7] = r.m[11] = r.m[15] = eye.w;
    return r;
}

void VEK_MatrixFromQuat(VEK_Matrix* out, const VEK_Quat* q, const float* translation) {
    const float w = q->w, x = q->x, y = q->y, z = q->z;
    float* m = out->m;
    // The unit-quaternion rotation written column by column; the identity quaternion (1, 0, 0, 0)
    // gives the identity.
    m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m[1] = 2.0f * x * y + 2.0f * w * z;
    m[2] = 2.0f * x * z - 2.0f * w * y;
    m[3] = 0.0f;
    m[4] = 2.0f * x * y - 2.0f * w * z;
    m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m[6] = 2.0f * y * z + 2.0f * w * x;
    m[7] = 0.0f;
    m[8] = 2.0f * x * z + 2.0f * w * y;
    m[9] = 2.0f * y * z - 2.0f * w * x;
    m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    m[11] = 0.0f;
    m[12] = translation ? translation[0] : 0.0f;
    m[13] = translation ? translation[1] : 0.0f;
    m[14] = translation ? translation[2] : 0.0f;
    m[15] = 1.0f;
}

VEK_Vec4 VEK_TransformPoint(const VEK_Matrix* m, const VEK_Vec4* p) {
    const float* a = m->m;
    // p->w is never read: the point is taken with w = 1, and floats 3, 7 and 11 do not enter the
    // result.
    return VEK_Vec4(a[0] * p->x + a[4] * p->y + a[8] * p->z + a[12], a[1] * p->x + a[5] * p->y + a[9] * p->z + a[13],
                    a[2] * p->x + a[6] * p->y + a[10] * p->z + a[14], a[15]);
}

VEK_Vec4 VEK_MulMatrixVector(VEK_Matrix m, VEK_Vec4 p) { return VEK_TransformPoint(&m, &p); }

VEK_Vec4 VEK_RotateVector(const VEK_Matrix* m, const VEK_Vec4* v) {
    const float* a = m->m;
    // Translation and v->w are ignored, so directions and normals pass through unshifted.
    return VEK_Vec4(a[0] * v->x + a[4] * v->y + a[8] * v->z, a[1] * v->x + a[5] * v->y + a[9] * v->z,
                    a[2] * v->x + a[6] * v->y + a[10] * v->z, 1.0f);
}

VEK_Vec4 VEK_InverseRotateVector(const VEK_Matrix* m, const VEK_Vec4* v) {
    const float p[3] = {v->x, v->y, v->z};
    // Dotting with each column gives Rᵀ v, which undoes the rotation only when the 3 x 3 part is
    // orthonormal.
    return VEK_Vec4(Dot3(p, m->m), Dot3(p, m->m + 4), Dot3(p, m->m + 8), 1.0f);
}

VEK_Vec4 VEK_InverseTransformPoint(const VEK_Matrix* m, const VEK_Vec4* p) {
    // Removing the translation before applying Rᵀ inverts p = R x + t; an identity rotation with
    // translation (1, 2, 3) takes p = (1, 2, 3) to the origin.
    const float d[3] = {p->x - m->m[12], p->y - m->m[13], p->z - m->m[14]};
    return VEK_Vec4(Dot3(d, m->m), Dot3(d, m->m + 4), Dot3(d, m->m + 8), 1.0f);
}

VEK_Vec4 VEK_TransposeTransformVector(const VEK_Matrix* m, const VEK_Vec4* v) {
    const float p[3] = {v->x, v->y, v->z};
    return VEK_Vec4(Dot3(p, m->m), Dot3(p, m->m + 4), Dot3(p, m->m + 8), Dot3(p, m->m + 12) + v->w);
}

VEK_Vec4 VEK_TransformPlane(const VEK_Matrix* m, const VEK_Vec4* plane) {
    const float* t = m->m + 12;
    const VEK_Vec4 n = VEK_RotateVector(m, plane);
    // n · (Rᵀ t) equals (R n) · t, the turned normal's projection on the translation; identity
    // rotation, t = (0, 0, 5) and plane (0, 0, 1, 0) give w = -5, the plane z = 5.
    const float w =
        plane->w - (plane->x * Dot3(t, m->m) + plane->y * Dot3(t, m->m + 4) + plane->z * Dot3(t, m->m + 8));
    return VEK_Vec4(n.x, n.y, n.z, w);
}

void VEK_TransformPoints(const VEK_Matrix* m, float* out, int outStride, const float* in, int inStride, int count) {
    const float* a = m->m;
    for (int i = 0; i < count; ++i) {
        // All three inputs are read before any output is written, so in and out may be the same
        // array with the same stride.
        const float x = in[0], y = in[1], z = in[2];
        out[0] = a[0] * x + a[4] * y + a[8] * z + a[12];
        out[1] = a[1] * x + a[5] * y + a[9] * z + a[13];
        out[2] = a[2] * x + a[6] * y + a[10] * z + a[14];
        // Byte strides let points sit inside larger interleaved records; only the first three
        // floats of each output record are written.
        out = reinterpret_cast<float*>(reinterpret_cast<char*>(out) + outStride);
        in = reinterpret_cast<const float*>(reinterpret_cast<const char*>(in) + inStride);
    }
}

bool VEK_IsRigidMatrix(const VEK_Matrix* m) {
    float c[3];
    // The triple product (c0 x c1) · c2 is the determinant of the 3 x 3 part; fabs lets -1 pass as
    // well as 1.
    Cross3(m->m, m->m + 4, c);
    const float det = Dot3(c, m->m + 8);
    return std::fabs(det) >= 0.9999f && m->m[11] == 0.0f && m->m[7] == 0.0f && std::fabs(m->m[15]) == 1.0f;
}

VEK_Vec4 VEK_MatrixToEuler(const VEK_Matrix* m) {
    const float* r = m->m;
    float m2 = r[2];
    // Clamping keeps asin inside its domain when rounding pushes float 2 past 1.
    if (m2 > 0.999999f) m2 = 0.999999f;
    if (m2 < -0.999999f) m2 = -0.999999f;
    const float b = std::asin(-m2);
    float a, c;
    // Near a quarter turn of b the other two angles act about one axis, so c is fixed at 0 and a
    // comes from floats 4 and 5 alone.
    if (m2 >= 0.99995f) {
        a = -std::atan2(r[4], r[5]);
        c = 0.0f;
    } else if (m2 <= -0.99995f) {
        a = std::atan2(r[4], r[5]);
        c = 0.0f;
    } else {
        a = std::atan2(r[6], r[10]);
        c = std::atan2(r[1], r[0]);
    }
    return VEK_Vec4(a, b, c, 0.0f);
}

VEK_Matrix VEK_InterpolateMatrixRotation(VEK_Matrix m1, VEK_Matrix m2, float t) {
    const VEK_Quat q1 = VEK_QuatFromMatrix(&m1);
    VEK_Quat q2 = VEK_QuatFromMatrix(&m2);
    // q and -q are the same rotation; flipping q2 when the dot is negative makes the slerp take
    // the shorter arc.
    if (VEK_DotQuat(q1, q2) < 0.0f) VEK_ScaleQuat(&q2, -1.0f);
    const VEK_Quat q = VEK_SlerpQuat(q1, q2, t);
    VEK_Matrix r;
    // The translation is copied from m1 only; that of m2 is not used.
    VEK_MatrixFromQuat(&r, &q, m1.m + 12);
    return r;
}

// ---- Quaternions ----

VEK_Quat::VEK_Quat(const VEK_Vec4& axis, float angle) { *this = VEK_QuatFromAxisAngle(axis, angle); }

VEK_Quat::VEK_Quat(const VEK_Matrix& matrix) { *this = VEK_QuatFromMatrix(&matrix); }

void VEK_ScaleQuat(VEK_Quat* q, float s) {
    q->w *= s;
    q->x *= s;
    q->y *= s;
    q->z *= s;
}

float VEK_DotQuat(VEK_Quat a, VEK_Quat b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

VEK_Quat VEK_ConjugateQuat(VEK_Quat q) { return VEK_Quat(q.w, -q.x, -q.y, -q.z); }

VEK_Quat VEK_AddQuat(VEK_Quat a, VEK_Quat b) { return VEK_Quat(a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z); }

VEK_Quat VEK_SubtractQuat(VEK_Quat a, VEK_Quat b) { return VEK_Quat(a.w - b.w, a.x - b.x, a.y - b.y, a.z - b.z); }

VEK_Quat VEK_MultiplyQuats(VEK_Quat a, VEK_Quat b) {
    // The cross terms come out as b x a, which is what makes the product b a rather than a b.
    return VEK_Quat(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.z * b.y - a.y * b.z,
                    a.w * b.y + a.y * b.w + a.x * b.z - a.z * b.x, a.w * b.z + a.z * b.w + a.y * b.x - a.x * b.y);
}

VEK_Vec4 VEK_RotateByQuat(VEK_Quat q, VEK_Vec4 v) {
    VEK_Matrix m;
    VEK_MatrixFromQuat(&m, &q, nullptr);
    return VEK_RotateVector(&m, &v);
}

VEK_Vec4 VEK_InverseRotateByQuat(VEK_Quat q, VEK_Vec4 v) {
    VEK_Matrix m;
    VEK_MatrixFromQuat(&m, &q, nullptr);
    // The inverse uses the matrix transpose, which matches the conjugate rotation only when q has
    // unit length.
    return VEK_InverseRotateVector(&m, &v);
}

void VEK_NormalizeQuat(VEK_Quat* q) {
    const float length = std::sqrt(VEK_DotQuat(*q, *q));
    q->w /= length;
    q->x /= length;
    q->y /= length;
    q->z /= length;
}

VEK_Quat VEK_QuatFromAxisAngle(VEK_Vec4 axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return VEK_Quat(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

VEK_Quat VEK_QuatFromMatrix(const VEK_Matrix* matrix) {
    const float* m = matrix->m;
    // at(r, c) reads row r, column c of the column-major array.
    auto at = [m](int r, int c) { return m[4 * c + r]; };
    VEK_Quat q;
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    // A positive trace keeps trace + 1 above 1, so s stays well away from zero before dividing by
    // it.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float h = 0.5f / s;
        q.w = s * 0.5f;
        q.x = (at(2, 1) - at(1, 2)) * h;
        q.y = (at(0, 2) - at(2, 0)) * h;
        q.z = (at(1, 0) - at(0, 1)) * h;
        return q;
    }
    int i = 0;
    if (at(1, 1) > at(0, 0)) i = 1;
    // Otherwise the largest diagonal entry picks the part taken from a square root, which keeps s
    // from being small; ties keep the earlier index.
    if (at(2, 2) > at(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // A half turn about x has diagonal (1, -1, -1): trace -1, i = 0, s = 2, giving q = (0, 1, 0,
    // 0).
    const float s = std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1.0f);
    const float h = 0.5f / s;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = (at(j, i) + at(i, j)) * h;
    v[k] = (at(k, i) + at(i, k)) * h;
    q.w = (at(k, j) - at(j, k)) * h;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
    return q;
}

VEK_Quat VEK_SlerpQuat(VEK_Quat q1, VEK_Quat q2, float t) {
    const float d = VEK_DotQuat(q1, q2);
    float s0, s1;
    VEK_Quat other = q2;
    if (d + 1.0f <= 1e-5f) {
        // Opposite ends: go through a quaternion at right angles to q1. The
        // sign of its w keeps it perpendicular whatever q1 is, so the
        // result stays a unit quaternion.
        other = VEK_Quat(-q1.z, -q1.y, q1.x, q1.w);
        // The angle to other is a quarter turn, so sin theta is 1 and the weights need no
        // division; t = 1 gives other itself.
        s0 = std::sin((1.0f - t) * 1.570796f);
        s1 = std::sin(t * 1.570796f);
    } else if (d < 0.995f) {
        const float theta = std::acos(d);
        const float st = std::sin(theta);
        s0 = std::sin((1.0f - t) * theta) / st;
        s1 = std::sin(t * theta) / st;
    } else {
        // Above 0.995 sin theta is near zero, so linear weights replace the division and the
        // result is renormalised below.
        s0 = 1.0f - t;
        s1 = t;
    }
    VEK_Quat r(s0 * q1.w + s1 * other.w, s0 * q1.x + s1 * other.x, s0 * q1.y + s1 * other.y,
               s0 * q1.z + s1 * other.z);
    // Only results shorter than unit length are renormalised; linear weights at t = 0.5 between
    // two close unit quaternions give a length a little under 1.
    if (VEK_DotQuat(r, r) < 0.9999f) VEK_NormalizeQuat(&r);
    return r;
}

VEK_Vec4 VEK_QuatToEuler(VEK_Quat q) {
    // f is the sine of the middle angle b, read straight from q.
    const float f = 2.0f * (q.y * q.w - q.z * q.x);
    float a, b, c;
    // Past 0.99995 b is a quarter turn and a and c act about one axis, so c is set to 0 and a
    // takes the whole turn from x and w.
    if (f >= 0.99995f) {
        a = 2.0f * std::atan2(q.x, q.w);
        b = 1.570796f;
        c = 0.0f;
    } else if (f <= -0.99995f) {
        a = 2.0f * std::atan2(q.x, q.w);
        b = -1.570796f;
        c = 0.0f;
    } else {
        b = std::asin(f);
        a = std::atan2(2.0f * (q.y * q.z + q.w * q.x), 1.0f - 2.0f * (q.y * q.y + q.x * q.x));
        c = std::atan2(2.0f * (q.y * q.x + q.w * q.z), 1.0f - 2.0f * (q.z * q.z + q.y * q.y));
    }
    return VEK_Vec4(a, b, c, 1.0f);
}

VEK_Vec4 VEK_AngularVelocityBetween(VEK_Quat q1, VEK_Quat q2, float dt) {
    // q2 conj(q1): the Hamilton product with conj(q1) applied first.
    const VEK_Quat p = VEK_MultiplyQuats(VEK_ConjugateQuat(q1), q2);
    const float lengthSq = p.x * p.x + p.y * p.y + p.z * p.z;
    // A vector part this small means no turn, and dividing by its length below would overflow, so
    // zero is returned; w is 0 here and 1 otherwise.
    if (lengthSq < 1e-10f) return VEK_Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    const float length = std::sqrt(lengthSq);
    const float angle = std::atan2(length, p.w);
    // atan2 gives the half angle, so 2 angle / dt is the rate and dividing by length makes the
    // axis unit; q1 the identity and q2 a quarter turn about z give (0, 0, pi/2 / dt).
    const float k = (2.0f * angle / dt) / length;
    return VEK_Vec4(p.x * k, p.y * k, p.z * k, 1.0f);
}
