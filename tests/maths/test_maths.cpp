// Matrices, vectors and quaternions against hand-computed values and round trips.
#include <gtest/gtest.h>

#include <cmath>

#include "vek_math.h"

namespace {

// Quarter turns below use kPi / 2, so the cosines come out near zero rather than exactly zero; the
// 1e-6 tolerances absorb that.
const float kPi = 3.14159265f;

// Column-major layout: the translation sits in column 3, which is floats 12 to 14. All other
// floats keep their identity values.
VEK_Matrix Translation(float x, float y, float z) {
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// The scale factors sit on the diagonal, at floats 0, 5 and 10. Column c row r is float 4c + r.
VEK_Matrix Scale(float x, float y, float z) {
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// Floats 1..16 in memory order: shows where each element is read from.
VEK_Matrix Counting() {
    // The element at column c, row r holds 4c + r + 1. For example, column 3 row 1 holds 14, and
    // float 12 holds 13.
    VEK_Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = float(i + 1);
    return m;
}

// Rotations about the true axes (the makers are named apart from theirs).
VEK_Matrix AboutX(float a) { return VEK_MakeRotationZ(a); }
// The table test below shows MakeRotationY sends z to x at a quarter turn, so it turns about y as
// it stands.
VEK_Matrix AboutY(float a) { return VEK_MakeRotationY(a); }
// MakeRotationX sends (1, 0, 0) to (0, 1, 0) at a quarter turn, as the table test shows. That is a
// turn about z, so it serves as AboutZ here.
VEK_Matrix AboutZ(float a) { return VEK_MakeRotationX(a); }

// Rz(c) Ry(b) Rx(a): x applied first.
VEK_Matrix FromEuler(float a, float b, float c) {
    // MultiplyMatrices applies its first argument first. Chaining rx with ry, and then that result
    // with rz, therefore applies x, then y, then z. Reordering the two products changes the matrix
    // that MatrixToEuler sees.
    const VEK_Matrix rx = AboutX(a), ry = AboutY(b), rz = AboutZ(c);
    const VEK_Matrix yx = VEK_MultiplyMatrices(&rx, &ry);
    return VEK_MultiplyMatrices(&yx, &rz);
}

// A tolerance of 0 demands bit-equal floats. The streamed index names the first element that
// differs.
void ExpectMatrixNear(const VEK_Matrix& expected, const VEK_Matrix& actual, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "float " << i;
}

void ExpectVecNear(const VEK_Vec4& expected, const VEK_Vec4& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

void ExpectQuatNear(const VEK_Quat& expected, const VEK_Quat& actual, float tolerance) {
    EXPECT_NEAR(expected.w, actual.w, tolerance);
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// m starts uninitialised, so every float compared later comes from VEK_MatrixFromQuat. With
// nullptr for the translation, the tests expect floats 12 to 14 to be zero, matching the
// translation-free rotation makers.
VEK_Matrix QuatMatrix(const VEK_Quat& q) {
    VEK_Matrix m;
    VEK_MatrixFromQuat(&m, &q, nullptr);
    return m;
}

// Full 4 x 4 product with a column vector.
VEK_Vec4 Apply(const VEK_Matrix& m, const VEK_Vec4& v) {
    // Unlike VEK_TransformPoint, this helper weights column 3 by v.w and computes a real fourth
    // row. For Counting and (1, 2, 3, 10), row 0 is 1 + 10 + 27 + 130 = 168 here, where
    // TransformPoint gives 51. It is used to project with a hand-built matrix.
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = m.m[row] * v.x + m.m[4 + row] * v.y + m.m[8 + row] * v.z + m.m[12 + row] * v.w;
    return VEK_Vec4(r[0], r[1], r[2], r[3]);
}

}  // namespace

TEST(Matrix, ConstructorsAndLayout) {
    const float c0[4] = {1, 2, 3, 4}, c1[4] = {5, 6, 7, 8}, c2[4] = {9, 10, 11, 12}, c3[4] = {13, 14, 15, 16};
    // Each array becomes one column, at floats 4c to 4c + 3, so both forms equal Counting.
    const VEK_Matrix a(c0, c1, c2, c3);
    const VEK_Matrix b = VEK_MatrixFromColumns(c0, c1, c2, c3);
    ExpectMatrixNear(Counting(), a, 0.0f);
    ExpectMatrixNear(Counting(), b, 0.0f);

    VEK_Matrix m = Counting();
    // MatrixColumn returns a pointer into m's own storage, so column 2 starts at the address of
    // float 8.
    EXPECT_EQ(VEK_MatrixColumn(&m, 2), &m.m[8]);
    // Column 3 row 1 is float 13, which Counting fills with 14.
    EXPECT_EQ(VEK_MatrixColumn(&m, 3)[1], 14.0f);

    // The transpose moves old float 4c + r to float 4r + c.
    const VEK_Matrix t = VEK_TransposeMatrix(&m);
    EXPECT_EQ(t.m[1], 5.0f);   // row 1 column 0 = old row 0 column 1
    EXPECT_EQ(t.m[12], 4.0f);  // row 0 column 3 = old row 3 column 0
    EXPECT_EQ(t.m[15], 16.0f);

    // ExtractRotation keeps the upper-left 3 x 3 block. It zeroes floats 3, 7, 11 and 12 to 14,
    // and sets float 15 to 1.
    const VEK_Matrix r = VEK_ExtractRotation(&m);
    const float expected[16] = {1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], r.m[i]) << i;

    const VEK_Matrix zero = VEK_SetMatrixZero();
    for (float f : zero.m) EXPECT_EQ(0.0f, f);

    // A default quaternion is the identity. The constructor takes w first, since (1, 2, 3, 4)
    // conjugates to (1, -2, -3, -4).
    const VEK_Quat identity;
    ExpectQuatNear(VEK_Quat(1, 0, 0, 0), identity, 0.0f);
}

TEST(Matrix, ProductAppliesFirstArgumentFirst) {
    const VEK_Matrix id = VEK_SetMatrixIdentity();
    const VEK_Matrix m = Counting();
    // The identity on either side leaves the matrix bit-for-bit unchanged.
    ExpectMatrixNear(m, VEK_MultiplyMatrices(&id, &m), 0.0f);
    ExpectMatrixNear(m, VEK_MultiplyMatrices(&m, &id), 0.0f);

    // Translate by (1, 2, 3), then a quarter turn about z: the translation turns.
    const VEK_Matrix move = Translation(1, 2, 3);
    const VEK_Matrix turn = AboutZ(kPi / 2);
    // A quarter turn about z sends (x, y) to (-y, x). The translation (1, 2, 3) therefore becomes
    // (-2, 1, 3).
    const VEK_Matrix both = VEK_MultiplyMatrices(&move, &turn);
    EXPECT_NEAR(-2.0f, both.m[12], 1e-6f);
    EXPECT_NEAR(1.0f, both.m[13], 1e-6f);
    EXPECT_NEAR(3.0f, both.m[14], 1e-6f);

    // Translate then scale gives a scaled translation; the other order does not.
    const VEK_Matrix scale = Scale(2, 3, 4);
    // VEK_MulMatrices takes values and keeps the same order. Translating, then scaling by (2, 3,
    // 4), gives (2, 6, 12). Scaling first leaves the translation at (1, 2, 3) while the diagonal
    // keeps the scale.
    const VEK_Matrix ts = VEK_MulMatrices(move, scale);
    const VEK_Matrix st = VEK_MultiplyMatrices(&scale, &move);
    EXPECT_EQ(2.0f, ts.m[12]);
    EXPECT_EQ(6.0f, ts.m[13]);
    EXPECT_EQ(12.0f, ts.m[14]);
    EXPECT_EQ(1.0f, st.m[12]);
    EXPECT_EQ(2.0f, st.m[13]);
    EXPECT_EQ(3.0f, st.m[14]);
    EXPECT_EQ(3.0f, st.m[5]);

    // The result may be stored over an input.
    VEK_Matrix a = move;
    // The product is returned by value, so assigning it over an input leaves that input intact
    // until the call completes.
    a = VEK_MultiplyMatrices(&a, &scale);
    ExpectMatrixNear(ts, a, 0.0f);
}

TEST(Matrix, RigidInverseRoundTrip) {
    const VEK_Matrix rot = AboutY(0.5f);
    const VEK_Matrix move = Translation(4, -2, 7);
    // The rotation part stays orthonormal, which InvertRigidMatrix depends on. The next test shows
    // a scaled matrix is not counted as rigid.
    const VEK_Matrix m = VEK_MultiplyMatrices(&rot, &move);  // rotate, then translate
    const VEK_Matrix inv = VEK_InvertRigidMatrix(&m);
    const VEK_Matrix id = VEK_SetMatrixIdentity();
    // The inverse must cancel from both sides, each within 1e-5.
    ExpectMatrixNear(id, VEK_MultiplyMatrices(&m, &inv), 1e-5f);
    ExpectMatrixNear(id, VEK_MultiplyMatrices(&inv, &m), 1e-5f);

    const VEK_Vec4 p(3, -1, 2);
    const VEK_Vec4 world = VEK_TransformPoint(&m, &p);
    // InverseTransformPoint undoes TransformPoint. It also agrees with transforming by the
    // explicit inverse.
    ExpectVecNear(p, VEK_InverseTransformPoint(&m, &world), 1e-5f);
    ExpectVecNear(VEK_TransformPoint(&inv, &world), VEK_InverseTransformPoint(&m, &world), 1e-5f);

    const VEK_Vec4 v(1, 2, 3, 0);
    // RotateVector ignores translation and returns w = 1 even for a w = 0 input.
    // InverseRotateVector likewise returns the original xyz with w = 1.
    const VEK_Vec4 turned = VEK_RotateVector(&m, &v);
    EXPECT_EQ(1.0f, turned.w);
    ExpectVecNear(VEK_Vec4(1, 2, 3, 1), VEK_InverseRotateVector(&m, &turned), 1e-5f);

    VEK_Matrix same = m;
    // The in-place form gives the same bits as the separate inverse.
    same = VEK_InvertRigidMatrix(&same);
    ExpectMatrixNear(inv, same, 0.0f);
}

// Each row gives where a maker sends a unit vector at a quarter turn. The vector it leaves fixed
// is its axis: MakeRotationX keeps z, MakeRotationZ keeps x, and MakeRotationY keeps y.
TEST(Matrix, RotationMakersTurnAboutTheirTabledAxes) {
    struct Case {
        VEK_Matrix (*make)(float);
        VEK_Vec4 from, to;
    } cases[] = {
        {VEK_MakeRotationX, VEK_Vec4(1, 0, 0), VEK_Vec4(0, 1, 0)},
        {VEK_MakeRotationX, VEK_Vec4(0, 0, 1), VEK_Vec4(0, 0, 1)},
        {VEK_MakeRotationZ, VEK_Vec4(0, 1, 0), VEK_Vec4(0, 0, 1)},
        {VEK_MakeRotationZ, VEK_Vec4(1, 0, 0), VEK_Vec4(1, 0, 0)},
        {VEK_MakeRotationY, VEK_Vec4(0, 0, 1), VEK_Vec4(1, 0, 0)},
        {VEK_MakeRotationY, VEK_Vec4(0, 1, 0), VEK_Vec4(0, 1, 0)},
    };
    for (const Case& c : cases) {
        const VEK_Matrix m = c.make(kPi / 2);
        ExpectVecNear(c.to, VEK_TransformPoint(&m, &c.from), 1e-6f);
        EXPECT_TRUE(VEK_IsRigidMatrix(&m));
    }
    const VEK_Matrix x = VEK_MakeRotationX(0.3f);
    // For 0.3 rad, sin lands at column 0 row 1 and -sin at column 1 row 0. The z column is
    // untouched, so float 10 stays exactly 1.
    EXPECT_FLOAT_EQ(std::sin(0.3f), x.m[1]);
    EXPECT_FLOAT_EQ(-std::sin(0.3f), x.m[4]);
    EXPECT_EQ(1.0f, x.m[10]);
    EXPECT_EQ(0.0f, x.m[12]);
}

TEST(Matrix, PointAndVectorTransformsReadColumnMajor) {
    const VEK_Matrix m = Counting();
    const VEK_Vec4 p(1, 2, 3, 10);
    // Row 0 works out as 1·1 + 5·2 + 9·3 + 13 = 51. Translation is added once, whatever p.w is.
    ExpectVecNear(VEK_Vec4(51, 58, 65, 16), VEK_TransformPoint(&m, &p), 0.0f);
    ExpectVecNear(VEK_Vec4(51, 58, 65, 16), VEK_MulMatrixVector(m, p), 0.0f);
    // RotateVector uses only the 3 x 3 block: 1 + 10 + 27 = 38. InverseRotateVector dots p with
    // the columns: column 0 gives 1 + 4 + 9 = 14, and column 1 gives 5 + 12 + 21 = 38.
    ExpectVecNear(VEK_Vec4(38, 44, 50, 1), VEK_RotateVector(&m, &p), 0.0f);
    ExpectVecNear(VEK_Vec4(14, 38, 62, 1), VEK_InverseRotateVector(&m, &p), 0.0f);
    ExpectVecNear(VEK_Vec4(14, 38, 62, 96), VEK_TransposeTransformVector(&m, &p), 0.0f);
    // d = p - (13, 14, 15) = (-12, -12, -12)
    ExpectVecNear(VEK_Vec4(-72, -216, -360, 1), VEK_InverseTransformPoint(&m, &p), 0.0f);

    // Interleaved input of five floats per point, output of four.
    const float in[10] = {1, 2, 3, 99, 99, 0, 0, 0, 99, 99};
    float out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Both strides are in bytes. The input skips two padding floats per point, and the output
    // writes only xyz, so floats 3 and 7 keep their -1 markers. The second input point is the
    // origin, so it maps to column 3, (13, 14, 15).
    VEK_TransformPoints(&m, out, 4 * sizeof(float), in, 5 * sizeof(float), 2);
    const float expected[8] = {51, 58, 65, -1, 13, 14, 15, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], out[i]) << i;
}

TEST(Matrix, TransformPlaneKeepsPointsOnIt) {
    const VEK_Matrix rot = AboutX(0.7f);
    const VEK_Matrix move = Translation(3, -5, 2);
    const VEK_Matrix m = VEK_MultiplyMatrices(&rot, &move);
    const VEK_Vec4 plane(0, 1, 0, -2);  // y = 2
    // The transformed plane keeps each transformed point's signed distance. For example, local
    // (-3, 7, 4) is 7 - 2 = 5 above y = 2, before and after the move.
    const VEK_Vec4 world = VEK_TransformPlane(&m, &plane);
    for (const VEK_Vec4& local : {VEK_Vec4(5, 2, -1), VEK_Vec4(0, 2, 0), VEK_Vec4(-3, 7, 4)}) {
        const VEK_Vec4 p = VEK_TransformPoint(&m, &local);
        const float distance = world.x * p.x + world.y * p.y + world.z * p.z + world.w;
        EXPECT_NEAR(local.y - 2.0f, distance, 1e-5f);
    }
}

TEST(Matrix, RigidTest) {
    const VEK_Matrix rot = AboutY(1.1f);
    const VEK_Matrix move = Translation(1, 2, 3);
    const VEK_Matrix rigid = VEK_MultiplyMatrices(&rot, &move);
    EXPECT_TRUE(VEK_IsRigidMatrix(&rigid));

    VEK_Matrix mirrored = rigid;
    mirrored.m[0] = -mirrored.m[0], mirrored.m[1] = -mirrored.m[1], mirrored.m[2] = -mirrored.m[2];
    // Negating column 0 flips the determinant to -1, yet the matrix still counts as rigid.
    EXPECT_TRUE(VEK_IsRigidMatrix(&mirrored));  // |det| = 1
    VEK_Matrix m3 = rigid;
    m3.m[3] = 0.5f;
    EXPECT_TRUE(VEK_IsRigidMatrix(&m3));  // float 3 is not looked at

    // A 0.99 scale on one axis is rejected, and so is a zero scale.
    const VEK_Matrix shrunk = VEK_MulMatrices(rigid, Scale(1, 0.99f, 1));
    EXPECT_FALSE(VEK_IsRigidMatrix(&shrunk));
    const VEK_Matrix flat = VEK_MulMatrices(rigid, Scale(1, 0, 1));
    EXPECT_FALSE(VEK_IsRigidMatrix(&flat));
    VEK_Matrix m7 = rigid;
    m7.m[7] = 0.1f;
    // Nonzero floats 7 and 11 in the bottom row are rejected, although float 3 was ignored.
    EXPECT_FALSE(VEK_IsRigidMatrix(&m7));
    VEK_Matrix m11 = rigid;
    m11.m[11] = -0.1f;
    EXPECT_FALSE(VEK_IsRigidMatrix(&m11));
    VEK_Matrix m15 = rigid;
    m15.m[15] = 1.0001f;
    // 1.0001 in float 15 is rejected, but -1 is accepted.
    EXPECT_FALSE(VEK_IsRigidMatrix(&m15));
    m15.m[15] = -1.0f;
    EXPECT_TRUE(VEK_IsRigidMatrix(&m15));
}

TEST(Matrix, BasisFromDirection) {
    const VEK_Vec4 up(0, 0, 1, 7);
    // Column 0 is the direction made unit length, and the input's w of 7 plays no part. For +z,
    // the tabled result has column 1 = (0, 1, 0) and column 2 = (-1, 0, 0).
    const VEK_Matrix a = VEK_MakeBasisFromDirection(&up);
    const float expected[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], a.m[i], 1e-6f) << i;

    const VEK_Vec4 x(3, 0, 0, 0);
    // (3, 0, 0) normalises to x, and the basis built on x is exactly the identity.
    ExpectMatrixNear(VEK_SetMatrixIdentity(), VEK_MakeBasisFromDirection(&x), 1e-6f);

    const VEK_Vec4 d(1, -2, 0.5f);
    const VEK_Matrix b = VEK_MakeBasisFromDirection(&d);
    // The length is sqrt(5.25), about 2.291, so column 0 starts (0.436, -0.873).
    const float length = std::sqrt(1 + 4 + 0.25f);
    EXPECT_NEAR(1 / length, b.m[0], 1e-6f);
    EXPECT_NEAR(-2 / length, b.m[1], 1e-6f);
    EXPECT_TRUE(VEK_IsRigidMatrix(&b));
    const VEK_Matrix bt = VEK_TransposeMatrix(&b);
    // Orthonormal columns make the transpose the inverse, so b times its transpose is the
    // identity.
    ExpectMatrixNear(VEK_SetMatrixIdentity(), VEK_MultiplyMatrices(&b, &bt), 1e-5f);
    // Right-handed: column 0 x column 1 = column 2.
    EXPECT_NEAR(b.m[8], b.m[1] * b.m[6] - b.m[2] * b.m[5], 1e-5f);
    // This is the z part of column 0 x column 1. The x part is checked above.
    EXPECT_NEAR(b.m[10], b.m[0] * b.m[5] - b.m[1] * b.m[4], 1e-5f);
}

// Up to |z| = 0.577 the helper is the z axis, which makes column 1 level
// (z = 0); above it another helper tilts column 1.
TEST(Matrix, BasisHelperSwitchesAboveZ0577) {
    // Find an input whose normalised z is exactly 0.577 (column 0 is it).
    const float xy = 0.3f;
    // x makes (x, 0.3, 0.577) unit length, so normalising moves z by at most a few ulps.
    const float x = std::sqrt(1.0f - 0.577f * 0.577f - xy * xy);
    bool found = false;
    float z = 0.577f;
    // Odd k walks up and even k walks down, each by k / 2 + 1 ulps, so 400 tries span about 200
    // ulps on each side. The walk stops at the first z whose normalised value lands exactly on
    // 0.577f.
    for (int k = 0; k < 400 && !found; ++k) {
        const float candidate = std::nextafter(0.577f, k % 2 ? 1.0f : 0.0f);
        z = candidate;
        for (int s = 0; s < k / 2; ++s) z = std::nextafter(z, k % 2 ? 1.0f : 0.0f);
        const VEK_Vec4 d(x, xy, z);
        const VEK_Matrix b = VEK_MakeBasisFromDirection(&d);
        // The exact compare pins the boundary case: at |z| = 0.577 the helper is still the z axis,
        // so column 1 stays level.
        if (b.m[2] == 0.577f) {
            found = true;
            EXPECT_NEAR(0.0f, b.m[6], 1e-6f);
        }
    }
    // This stops the test if no candidate hit the boundary, since the check above would then never
    // have run.
    ASSERT_TRUE(found);

    for (float dz : {0.3f, 0.5f, 0.57f, -0.57f}) {
        const float h = std::sqrt(1 - dz * dz);
        const VEK_Vec4 d(h * 0.8f, h * 0.6f, dz);
        const VEK_Matrix b = VEK_MakeBasisFromDirection(&d);
        EXPECT_NEAR(0.0f, b.m[6], 1e-6f) << dz;
    }
    for (float dz : {0.6f, 0.9f, -0.6f}) {
        const float h = std::sqrt(1 - dz * dz);
        const VEK_Vec4 d(h * 0.8f, h * 0.6f, dz);
        const VEK_Matrix b = VEK_MakeBasisFromDirection(&d);
        // Above the switch, column 1 tilts by more than 0.01 and the basis still passes the rigid
        // test.
        EXPECT_GT(std::fabs(b.m[6]), 0.01f) << dz;
        EXPECT_TRUE(VEK_IsRigidMatrix(&b)) << dz;
    }
}

TEST(Matrix, PerspectiveValues) {
    // t = tan(30°) ≈ 0.5774 and the aspect is 800 / 600 = 4 / 3. Float 11 is -0.999, which for
    // these inputs equals (1 - 1000) / (1 · 1000).
    const VEK_Matrix m = VEK_MakePerspective(60, 800, 600, 1, 1000);
    const float t = std::tan(kPi / 6);
    EXPECT_NEAR(2 * t * 4 / 3, m.m[0], 1e-5f);
    EXPECT_NEAR(2 * t, m.m[5], 1e-5f);
    EXPECT_NEAR(-0.999f, m.m[11], 1e-6f);
    EXPECT_NEAR(-t * 4 / 3, m.m[12], 1e-5f);
    EXPECT_NEAR(-t, m.m[13], 1e-5f);
    EXPECT_EQ(-1.0f, m.m[14]);
    EXPECT_EQ(1.0f, m.m[15]);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(0.0f, m.m[i]) << i;

    // Height 0 (or less) counts as 1: the width alone is the aspect.
    for (float h : {0.0f, -5.0f}) {
        // The aspect becomes 3 / 1, so float 0 is 6t, about 3.46.
        const VEK_Matrix z = VEK_MakePerspective(60, 3, h, 1, 1000);
        EXPECT_NEAR(2 * 3 * t, z.m[0], 1e-5f);
        EXPECT_NEAR(-3 * t, z.m[12], 1e-5f);
    }
}

// A view-space point projected the OpenGL way and mapped to [0, 1] comes back.
TEST(Matrix, PerspectiveUndoesTheProjection) {
    const float fov = 50, width = 640, height = 480, n = 0.5f, f = 300;
    // The fov is in degrees, and halved: 50 gives cot(25°).
    const float cot = 1.0f / std::tan(fov * kPi / 360);
    const float aspect = width / height;
    VEK_Matrix p = VEK_SetMatrixZero();
    p.m[0] = cot / aspect;
    p.m[5] = cot;
    p.m[10] = (f + n) / (n - f);
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    const VEK_Matrix back = VEK_MakePerspective(fov, width, height, n, f);
    for (const VEK_Vec4& view : {VEK_Vec4(1.5f, -0.7f, -20), VEK_Vec4(0, 0, -1), VEK_Vec4(-30, 12, -250)}) {
        const VEK_Vec4 clip = Apply(p, view);
        // The x, y and z values after the w divide lie in [-1, 1]. This maps each to [0, 1].
        const VEK_Vec4 screen(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f,
                              clip.z / clip.w * 0.5f + 0.5f, 1);
        // The matrix from MakePerspective takes such a [0, 1] point back to view space, once
        // divided by its w.
        const VEK_Vec4 r = Apply(back, screen);
        // The tolerance grows with depth: 0.02 at z = -20 and 0.25 at z = -250.
        const float tolerance = 1e-3f * std::fabs(view.z);
        EXPECT_NEAR(view.x, r.x / r.w, tolerance);
        EXPECT_NEAR(view.y, r.y / r.w, tolerance);
        EXPECT_NEAR(view.z, r.z / r.w, tolerance);
    }
}

TEST(Matrix, Frames) {
    // A camera at z = 5 looking at the origin is the identity moved to the
    // eye; the last row is the eye's w throughout.
    const VEK_Matrix cam = VEK_MakeCameraFrame(VEK_Vec4(0, 0, 5, 1), VEK_Vec4(0, 0, 0, 1), VEK_Vec4(0, 1, 0, 0));
    // Floats 3, 7, 11 and 15 all take the eye's w, which is 1 here.
    VEK_Matrix expectedCam = Translation(0, 0, 5);
    expectedCam.m[3] = expectedCam.m[7] = expectedCam.m[11] = 1;
    ExpectMatrixNear(expectedCam, cam, 1e-6f);

    // Looking down -z with y up: x stays, y flips, z points at the target.
    const VEK_Matrix look =
        VEK_MakeFrameLookingAt(VEK_Vec4(1, 2, 3, 1), VEK_Vec4(1, 2, -7, 0.25f), VEK_Vec4(0, 3, 0, 0));
    // The direction to the target is (0, 0, -10). Column 2 is its negation, column 1 is the
    // flipped up, and column 3 is the eye. Floats 3, 7 and 11 take the target's w of 0.25, while
    // float 15 keeps 1.
    const float expected[16] = {1, 0, 0, 0.25f, 0, -1, 0, 0.25f, 0, 0, -1, 0.25f, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], look.m[i], 1e-6f) << i;

    // The camera frame's last row all comes from the eye's w.
    const VEK_Matrix w = VEK_MakeCameraFrame(VEK_Vec4(4, 1, -2, 0.5f), VEK_Vec4(0, 0, 0, 9), VEK_Vec4(0, 1, 0, 9));
    EXPECT_EQ(0.5f, w.m[3]);
    EXPECT_EQ(0.5f, w.m[7]);
    EXPECT_EQ(0.5f, w.m[11]);
    EXPECT_EQ(0.5f, w.m[15]);
    // Its -z axis points from the eye at the target.
    const float len = std::sqrt(16.0f + 1 + 4);
    // With the target at the origin, column 2 is the eye over sqrt(21), about 4.583.
    EXPECT_NEAR(4 / len, w.m[8], 1e-6f);
    EXPECT_NEAR(1 / len, w.m[9], 1e-6f);
    EXPECT_NEAR(-2 / len, w.m[10], 1e-6f);
    EXPECT_NEAR(0.0f, w.m[1], 1e-6f);  // x axis level with y up
}

TEST(Euler, MatrixRoundTrip) {
    const VEK_Vec4 angles[] = {VEK_Vec4(0.3f, -0.4f, 1.1f), VEK_Vec4(-2.0f, 0.2f, 3.0f), VEK_Vec4(0, 0, 0),
                               VEK_Vec4(1.0f, 1.2f, -0.5f), VEK_Vec4(2.5f, -1.3f, -2.9f)};
    for (const VEK_Vec4& e : angles) {
        const VEK_Matrix m = FromEuler(e.x, e.y, e.z);
        // MatrixToEuler returns the angles with w = 0. All listed sets keep |b| below pi / 2,
        // where the angles are unique.
        const VEK_Vec4 r = VEK_MatrixToEuler(&m);
        ExpectVecNear(VEK_Vec4(e.x, e.y, e.z, 0), r, 1e-5f);
        // The quaternion form gives the same angles, with w = 1.
        const VEK_Quat q = VEK_QuatFromMatrix(&m);
        // The quaternion route is compared at 1e-4, a looser tolerance than the matrix route's
        // 1e-5.
        ExpectVecNear(VEK_Vec4(e.x, e.y, e.z, 1), VEK_QuatToEuler(q), 1e-4f);
    }
}

TEST(Euler, GimbalLockStillRebuildsTheMatrix) {
    for (float b : {kPi / 2, -kPi / 2}) {
        // At b = ±pi / 2 the x and z turns act about one line, so only their combination is fixed.
        // Both converters report z = 0, and the rebuilt matrix is compared with a loose tolerance.
        const VEK_Matrix m = FromEuler(0.4f, b, 0.9f);
        const VEK_Vec4 r = VEK_MatrixToEuler(&m);
        EXPECT_EQ(0.0f, r.z);
        ExpectMatrixNear(m, FromEuler(r.x, r.y, r.z), 3e-3f);

        const VEK_Quat q = VEK_QuatFromMatrix(&m);
        const VEK_Vec4 qe = VEK_QuatToEuler(q);
        EXPECT_EQ(0.0f, qe.z);
        // The quaternion path clamps y to ±1.570796.
        EXPECT_NEAR(b > 0 ? 1.570796f : -1.570796f, qe.y, 1e-6f);
        ExpectMatrixNear(m, FromEuler(qe.x, qe.y, qe.z), 1e-3f);
    }
}

TEST(Quat, AxisAngleMatchesTheRotationMakers) {
    struct Case {
        VEK_Vec4 axis;
        VEK_Matrix (*make)(float);
    } cases[] = {{VEK_Vec4(1, 0, 0), AboutX}, {VEK_Vec4(0, 1, 0), AboutY}, {VEK_Vec4(0, 0, 1), AboutZ}};
    for (const Case& c : cases) {
        for (float angle : {0.7f, -2.2f}) {
            const VEK_Quat q = VEK_QuatFromAxisAngle(c.axis, angle);
            ExpectMatrixNear(c.make(angle), QuatMatrix(q), 1e-6f);
            // The axis-angle constructor gives bit-identical results to VEK_QuatFromAxisAngle.
            ExpectQuatNear(q, VEK_Quat(c.axis, angle), 0.0f);
        }
    }
    // The axis is not normalised.
    const VEK_Quat q = VEK_QuatFromAxisAngle(VEK_Vec4(0, 2, 0), kPi);
    // cos(pi / 2) is about 0 and sin(pi / 2) is 1, so y comes out as the axis length, 2.
    EXPECT_NEAR(0.0f, q.w, 1e-6f);
    EXPECT_NEAR(2.0f, q.y, 1e-6f);

    float t[3] = {7, 8, 9};
    VEK_Matrix m;
    const VEK_Quat r = VEK_QuatFromAxisAngle(VEK_Vec4(0, 0, 1), 1.0f);
    // With a translation array, floats 12 to 14 come from it, float 15 is 1 and float 3 is 0.
    VEK_MatrixFromQuat(&m, &r, t);
    EXPECT_EQ(7.0f, m.m[12]);
    EXPECT_EQ(9.0f, m.m[14]);
    EXPECT_EQ(1.0f, m.m[15]);
    EXPECT_EQ(0.0f, m.m[3]);
}

TEST(Quat, MatrixRoundTripOnEveryBranch) {
    // Positive trace, then each of the three largest-diagonal branches.
    const VEK_Matrix rotations[] = {FromEuler(0.3f, 0.2f, 0.1f), AboutX(3.0f), AboutY(3.0f), AboutZ(3.0f),
                                    AboutX(kPi), AboutY(kPi), AboutZ(kPi), FromEuler(2.8f, 0.3f, -2.9f),
                                    VEK_SetMatrixIdentity()};
    for (const VEK_Matrix& m : rotations) {
        const VEK_Quat q = VEK_QuatFromMatrix(&m);
        // Every branch returns a unit quaternion.
        EXPECT_NEAR(1.0f, VEK_DotQuat(q, q), 1e-5f);
        ExpectMatrixNear(m, QuatMatrix(q), 1e-5f);
        // The matrix constructor gives the same bits as VEK_QuatFromMatrix.
        ExpectQuatNear(q, VEK_Quat(m), 0.0f);
    }
}

TEST(Quat, ProductOrderMatchesMatrices) {
    const VEK_Quat a = VEK_QuatFromAxisAngle(VEK_Vec4(1, 0, 0), 0.5f);
    const VEK_Quat b = VEK_QuatFromAxisAngle(VEK_Vec4(0, 0, 1), 0.9f);
    const VEK_Matrix ma = QuatMatrix(a), mb = QuatMatrix(b);
    // The quaternion product follows the matrix product order, with a applied first.
    ExpectMatrixNear(VEK_MultiplyMatrices(&ma, &mb), QuatMatrix(VEK_MultiplyQuats(a, b)), 1e-6f);

    const VEK_Vec4 v(1, 2, 3, 0);
    // Rotating by a equals rotating by its matrix. InverseRotateByQuat restores xyz and sets w to
    // 1.
    const VEK_Vec4 r = VEK_RotateByQuat(a, v);
    ExpectVecNear(VEK_RotateVector(&ma, &v), r, 1e-6f);
    ExpectVecNear(VEK_Vec4(1, 2, 3, 1), VEK_InverseRotateByQuat(a, r), 1e-5f);
    // The conjugate undoes the rotation.
    ExpectQuatNear(VEK_Quat(), VEK_MultiplyQuats(a, VEK_ConjugateQuat(a)), 1e-6f);
}

TEST(Quat, SmallOperations) {
    VEK_Quat q(1, 2, 3, 4);
    // ScaleQuat multiplies all four parts, w included.
    VEK_ScaleQuat(&q, 0.5f);
    ExpectQuatNear(VEK_Quat(0.5f, 1, 1.5f, 2), q, 0.0f);
    // The dot of (1, 2, 3, 4) with itself is 1 + 4 + 9 + 16 = 30.
    EXPECT_EQ(30.0f, VEK_DotQuat(VEK_Quat(1, 2, 3, 4), VEK_Quat(1, 2, 3, 4)));
    ExpectQuatNear(VEK_Quat(1, -2, -3, -4), VEK_ConjugateQuat(VEK_Quat(1, 2, 3, 4)), 0.0f);
    ExpectQuatNear(VEK_Quat(5, 5, 5, 5), VEK_AddQuat(VEK_Quat(1, 2, 3, 4), VEK_Quat(4, 3, 2, 1)), 0.0f);
    ExpectQuatNear(VEK_Quat(-3, -1, 1, 3), VEK_SubtractQuat(VEK_Quat(1, 2, 3, 4), VEK_Quat(4, 3, 2, 1)), 0.0f);
    VEK_Quat n(0, 3, 0, 4);
    // (0, 3, 0, 4) has length 5, so it becomes (0, 0.6, 0, 0.8).
    VEK_NormalizeQuat(&n);
    ExpectQuatNear(VEK_Quat(0, 0.6f, 0, 0.8f), n, 1e-6f);
}

TEST(Quat, SlerpEndsAndMiddle) {
    const VEK_Vec4 axis(0, 1, 0);
    const VEK_Quat q1 = VEK_QuatFromAxisAngle(axis, 0.2f), q2 = VEK_QuatFromAxisAngle(axis, 1.4f);
    // The ends must differ enough to take the spherical path.
    ASSERT_LT(VEK_DotQuat(q1, q2), 0.995f);
    ExpectQuatNear(q1, VEK_SlerpQuat(q1, q2, 0), 1e-6f);
    ExpectQuatNear(q2, VEK_SlerpQuat(q1, q2, 1), 1e-6f);
    // The angle runs 0.2 + 0.25 · (1.4 - 0.2) = 0.5.
    ExpectQuatNear(VEK_QuatFromAxisAngle(axis, 0.5f), VEK_SlerpQuat(q1, q2, 0.25f), 1e-6f);

    // Nearly equal ends blend linearly and come out of unit length.
    const VEK_Quat q3 = VEK_QuatFromAxisAngle(axis, 0.25f);
    // A dot of 0.995 or more selects the linear blend. Halfway between 0.2 and 0.25 is 0.225.
    ASSERT_GE(VEK_DotQuat(q1, q3), 0.995f);
    const VEK_Quat mid = VEK_SlerpQuat(q1, q3, 0.5f);
    EXPECT_NEAR(1.0f, VEK_DotQuat(mid, mid), 1e-5f);
    ExpectQuatNear(VEK_QuatFromAxisAngle(axis, 0.225f), mid, 1e-4f);

    // No shorter-way flip: towards -q2 the path goes the long way round.
    VEK_Quat far = q2;
    // -q2 is the same rotation with a negative dot. Slerp does not flip it, so the midpoint's w
    // falls below 0.5. The w runs from cos 0.1 ≈ 0.995 to -cos 0.7 ≈ -0.765.
    VEK_ScaleQuat(&far, -1);
    const VEK_Quat longWay = VEK_SlerpQuat(q1, far, 0.5f);
    EXPECT_LT(longWay.w, 0.5f);
}

// Opposite ends pass through a quaternion at right angles to q1, so every
// step stays a unit quaternion (a rotation) whatever q1 is.
TEST(Quat, SlerpOfOppositeEndsStaysUnit) {
    const VEK_Quat starts[] = {VEK_Quat(), VEK_Quat(0.5f, 0.5f, 0.5f, 0.5f),
                               VEK_QuatFromAxisAngle(VEK_Vec4(0.6f, 0, 0.8f), 1.0f)};
    for (const VEK_Quat& q1 : starts) {
        VEK_Quat q2 = q1;
        // q2 = -q1 gives a dot of exactly -1.
        VEK_ScaleQuat(&q2, -1);
        ExpectQuatNear(q1, VEK_SlerpQuat(q1, q2, 0), 1e-6f);
        for (float t : {0.25f, 0.5f, 1.0f}) {
            const VEK_Quat r = VEK_SlerpQuat(q1, q2, t);
            EXPECT_NEAR(1.0f, VEK_DotQuat(r, r), 1e-5f) << t;
        }
        const VEK_Quat end = VEK_SlerpQuat(q1, q2, 1);
        // The t = 1 end is at right angles to q1, not equal to q2.
        EXPECT_NEAR(0.0f, VEK_DotQuat(q1, end), 1e-6f);
    }
    // From the identity the far end is (0, 0, 0, 1).
    ExpectQuatNear(VEK_Quat(0, 0, 0, 1), VEK_SlerpQuat(VEK_Quat(), VEK_Quat(-1, 0, 0, 0), 1), 1e-6f);
}

TEST(Quat, InterpolateMatrixRotationTakesTheShorterWay) {
    VEK_Matrix m1 = AboutY(0.2f);
    m1.m[12] = 1, m1.m[13] = 2, m1.m[14] = 3;
    VEK_Matrix m2 = AboutY(1.0f);
    m2.m[12] = 9, m2.m[13] = 9, m2.m[14] = 9;
    VEK_Matrix expected = AboutY(0.6f);
    expected.m[12] = 1, expected.m[13] = 2, expected.m[14] = 3;
    // The translation comes from m1, and m2's 9s are ignored. The angle 0.2 to 1.0 at t = 0.5
    // gives 0.6.
    ExpectMatrixNear(expected, VEK_InterpolateMatrixRotation(m1, m2, 0.5f), 1e-5f);

    // From 3 to -3 radians the short way passes through pi, not 0.
    ExpectMatrixNear(AboutY(kPi), VEK_InterpolateMatrixRotation(AboutY(3.0f), AboutY(-3.0f), 0.5f), 1e-4f);
}

TEST(Quat, AngularVelocity) {
    const VEK_Vec4 z(0, 0, 1);
    ExpectVecNear(VEK_Vec4(0, 0, 2, 1),
                  VEK_AngularVelocityBetween(VEK_QuatFromAxisAngle(z, 0.3f), VEK_QuatFromAxisAngle(z, 0.8f), 0.25f),
                  1e-4f);
    // The turn is the one applied after q1 (in world terms).
    const VEK_Quat q1 = VEK_QuatFromAxisAngle(VEK_Vec4(1, 0, 0), 0.7f);
    const VEK_Quat turn = VEK_QuatFromAxisAngle(VEK_Vec4(0, 1, 0), 0.5f);
    // A turn of 0.5 rad over 0.1 s is 5 rad/s about y. A nonzero result carries w = 1, while no
    // turn gives w = 0.
    ExpectVecNear(VEK_Vec4(0, 5, 0, 1), VEK_AngularVelocityBetween(q1, VEK_MultiplyQuats(q1, turn), 0.1f), 1e-3f);
    // No turn at all: all zero, w included.
    ExpectVecNear(VEK_Vec4(0, 0, 0, 0), VEK_AngularVelocityBetween(q1, q1, 0.1f), 0.0f);
}
