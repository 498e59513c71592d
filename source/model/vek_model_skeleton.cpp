// Skeleton set-up, keyframe interpolation and the 3x4 joint-matrix kit.
#include <cmath>
#include <cstring>

#include "vek_model_internal.h"
#include "vek_utils.h"

typedef float Mat34[3][4];

// Fills the 3x3 part with Rz(angles[2]) * Ry(angles[1]) * Rx(angles[0]) and zeroes the translation
// column. For example, angles {0, 0, pi/2} give column 0 = (0, 1, 0), so the x axis turns onto y.
// AnimateJoint's atan2 recovery assumes this same order.
void VEK_EulerToMatrix(const float angles[3], float out[3][4]) {
    const float sr = std::sin(angles[0]), cr = std::cos(angles[0]);
    const float sp = std::sin(angles[1]), cp = std::cos(angles[1]);
    const float sy = std::sin(angles[2]), cy = std::cos(angles[2]);
    out[0][0] = cp * cy;
    out[1][0] = cp * sy;
    out[2][0] = -sp;
    out[0][1] = sr * sp * cy - cr * sy;
    out[1][1] = sr * sp * sy + cr * cy;
    out[2][1] = sr * cp;
    out[0][2] = cr * sp * cy + sr * sy;
    out[1][2] = cr * sp * sy - sr * cy;
    out[2][2] = cr * cp;
    out[0][3] = out[1][3] = out[2][3] = 0.0f;
}

// Composes a then b as 4x4 matrices with a hidden bottom row (0, 0, 0, 1). The rotation is a times
// b, and the translation is a's rotation applied to b's translation plus a's own translation.
void VEK_ConcatJointTransform(const float a[3][4], const float b[3][4], float out[3][4]) {
    // The product goes into a local first, so out may be the same array as a or b.
    Mat34 r;
    for (int i = 0; i < 3; i++) {
        for (int c = 0; c < 3; c++) r[i][c] = a[i][0] * b[0][c] + a[i][1] * b[1][c] + a[i][2] * b[2][c];
        r[i][3] = a[i][0] * b[0][3] + a[i][1] * b[1][3] + a[i][2] * b[2][3] + a[i][3];
    }
    std::memcpy(out, r, sizeof(r));
}

void VEK_RotateByJoint(const float v[3], const float m[3][4], float out[3]) {
    float r[3];
    // Ignores the translation column, so this suits directions; building into r lets out alias v.
    for (int i = 0; i < 3; i++) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    std::memcpy(out, r, sizeof(r));
}

// Multiplies by the transpose of the 3x3 part, which undoes RotateByJoint only when that part is a
// pure rotation (orthonormal); a scaled matrix gives a different result.
void VEK_InverseRotateByJoint(const float v[3], const float m[3][4], float out[3]) {
    float r[3];
    for (int j = 0; j < 3; j++) r[j] = m[0][j] * v[0] + m[1][j] * v[1] + m[2][j] * v[2];
    std::memcpy(out, r, sizeof(r));
}

void VEK_TransformByJoint(const float v[3], const float m[3][4], float out[3]) {
    float r[3];
    VEK_RotateByJoint(v, m, r);
    // Translation is added after rotation, matching the column layout that ConcatJointTransform
    // builds.
    for (int i = 0; i < 3; i++) out[i] = r[i] + m[i][3];
}

void VEK_InverseTransformByJoint(const float v[3], const float m[3][4], float out[3]) {
    // Undoes TransformByJoint in reverse order: translation removed first, then the transposed
    // rotation. With identity rotation and translation (1, 2, 3), v = (1, 2, 3) maps to (0, 0, 0).
    const float d[3] = {v[0] - m[0][3], v[1] - m[1][3], v[2] - m[2][3]};
    VEK_InverseRotateByJoint(d, m, out);
}

// Builds the quaternion (x, y, z, w) of the same Z-Y-X rotation as EulerToMatrix from half angles;
// zero angles give (0, 0, 0, 1).
void VEK_EulerToQuaternion(const float angles[3], float out[4]) {
    const float hx = angles[0] * 0.5f, hy = angles[1] * 0.5f, hz = angles[2] * 0.5f;
    const float sr = std::sin(hx), cr = std::cos(hx);
    const float sp = std::sin(hy), cp = std::cos(hy);
    const float sy = std::sin(hz), cy = std::cos(hz);
    out[0] = sr * cp * cy - cr * sp * sy;
    out[1] = cr * sp * cy + sr * cp * sy;
    out[2] = cr * cp * sy - sr * sp * cy;
    out[3] = cr * cp * cy + sr * sp * sy;
}

// Expects a unit quaternion and writes only the 3x3 part. Column 3 is left as it was, so callers
// set the translation themselves, as AnimateJoint does.
void VEK_QuaternionToMatrix(const float q[4], float m[3][4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1 - 2 * y * y - 2 * z * z;
    m[0][1] = 2 * x * y - 2 * w * z;
    m[0][2] = 2 * x * z + 2 * w * y;
    m[1][0] = 2 * x * y + 2 * w * z;
    m[1][1] = 1 - 2 * x * x - 2 * z * z;
    m[1][2] = 2 * y * z - 2 * w * x;
    m[2][0] = 2 * x * z - 2 * w * y;
    m[2][1] = 2 * y * z + 2 * w * x;
    m[2][2] = 1 - 2 * x * x - 2 * y * y;
}

// q1 is not const: when q0 and q1 lie in opposite hemispheres, the caller's q1 is negated in
// place.
void VEK_SlerpQuaternion(const float q0[4], float q1[4], float t, float out[4]) {
    float a = 0.0f, b = 0.0f;
    // a and b are the squared distances from q0 to q1 and to -q1. Since a - b = -4 times the dot
    // product, a > b means a negative dot. Negating q1 keeps the same rotation but takes the
    // shorter arc, and it leaves c at least 0, so omega is at most pi/2.
    for (int i = 0; i < 4; i++) {
        a += (q0[i] - q1[i]) * (q0[i] - q1[i]);
        b += (q0[i] + q1[i]) * (q0[i] + q1[i]);
    }
    if (a > b)
        for (int i = 0; i < 4; i++) q1[i] = -q1[i];
    const float c = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    double sp, sq;
    // When c is within 1e-8 of 1, the angle is so small that dividing by sin(omega) would blow up,
    // so plain linear weights are used instead.
    if (1.0 - (double)c > 1e-8) {
        // c can exceed 1 by rounding only when the test above fails, so acos stays defined.
        const double omega = std::acos((double)c);
        const double so = std::sin(omega);
        // At t = 0 these give sp = 1 and sq = 0, so the result is q0; at t = 1 they give q1.
        sp = std::sin((1.0 - t) * omega) / so;
        sq = std::sin(t * omega) / so;
    } else {
        sp = 1.0 - t;
        sq = t;
    }
    float r[4];
    // The weights are computed in double and the sum is cast back to float; building into r lets
    // out alias q0 or q1.
    for (int i = 0; i < 4; i++) r[i] = (float)(sp * q0[i] + sq * q1[i]);
    std::memcpy(out, r, sizeof(r));
}

void VEK_ClearBounds(float min[3], float max[3]) {
    for (int i = 0; i < 3; i++) {
        // Min starts above max so that the first AddPointToBounds call sets both; if no point is
        // ever added, min stays greater than max.
        min[i] = 99999.0f;
        max[i] = -99999.0f;
    }
}

void VEK_AddPointToBounds(const float point[3], float min[3], float max[3]) {
    for (int i = 0; i < 3; i++) {
        if (point[i] < min[i]) min[i] = point[i];
        if (point[i] > max[i]) max[i] = point[i];
    }
}

namespace vekmodel {

// Gives each position key six floats: three for the incoming tangent and three for the outgoing
// one, each a share of the slope between the key's neighbours. For times 0, 1, 2 with x values 0,
// 10, 40, key 1 has dt1 = dt2 = 1, total 2 and d = 40, so both of its x tangents are 20.
void BuildTrackTangents(VEK_JointKeyTrack* track) {
    const int n = track->positionKeyCount;
    // Any earlier tangent array is freed first, so the function can run again on the same track;
    // an empty track ends with a null array.
    delete[] track->trackTangents;
    track->trackTangents = n ? new float[(size_t)n * 6]() : nullptr;
    // With one or two keys, every tangent stays at the zero the value-initialised array holds, so
    // AnimateJoint's Hermite curve eases in and out of each key.
    if (n <= 2) return;
    const VEK_JointKey* keys = track->positionKeys;
    for (int k = 0; k < n; k++) {
        // Neighbours wrap around: the first key uses the last as its predecessor, and the last
        // uses the first as its successor. For these end keys dt1 or dt2 spans the wrap and is
        // zero or negative.
        const int k0 = k == 0 ? n - 1 : k - 1;
        const int k2 = k == n - 1 ? 0 : k + 1;
        const float dt1 = keys[k].time - keys[k0].time;
        const float dt2 = keys[k2].time - keys[k].time;
        const float total = dt1 + dt2;
        // Keys at one time give no usable slope: keep the tangent zero.
        if (total == 0.0f || !std::isfinite(total)) continue;
        for (int a = 0; a < 3; a++) {
            const float d = keys[k2].value[a] - keys[k0].value[a];
            // The incoming tangent scales the slope by the previous gap and the outgoing one by
            // the next gap, so a key beside a short interval gets a short tangent on that side.
            track->trackTangents[k * 6 + a] = d * dt1 / total;
            track->trackTangents[k * 6 + 3 + a] = d * dt2 / total;
        }
    }
}

}  // namespace vekmodel

void VEK_SetupKeyTangents(VEK_Ms3d_model* m) {
    // Once the flag is set, later calls return at once, so tangents are built one time per model;
    // the flag is set only when the model has joints.
    if (m->ownsKeyTracks) return;
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++)
        if (m->joints[j].keyTrack) vekmodel::BuildTrackTangents(m->joints[j].keyTrack);
    if (m->joints) m->ownsKeyTracks = 1;
}

// Copies every rest matrix into the animated pair, clears endState and stamps animStartMs with the
// current animation clock.
void VEK_ResetToRestPose(VEK_Ms3d_model* m) {
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
        std::memcpy(m->joints[j].localAnimated, m->joints[j].localRest, sizeof(Mat34));
        std::memcpy(m->joints[j].absoluteAnimated, m->joints[j].absoluteRest, sizeof(Mat34));
    }
    m->endState = 0;
    m->animStartMs = VEK_GetAnimationClockMs();
}

void VEK_SetupJoints(VEK_Ms3d_model* m) {
    // A model without joints still goes through the tangent and rest-pose
    // steps: playback needs the start time and end state they set.
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++)
        m->joints[j].parentIndex = VEK_FindJoint(m, m->joints[j].parentName);
    // Parents are resolved for every joint before any matrix is built. Each absoluteRest reads its
    // parent's absoluteRest, which is ready only when the parent comes earlier in the array.
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
        VEK_ModelJoint& joint = m->joints[j];
        VEK_EulerToMatrix(joint.rotation, joint.localRest);
        // The joint's position becomes the translation column of its rest matrix, relative to its
        // parent.
        for (int i = 0; i < 3; i++) joint.localRest[i][3] = joint.position[i];
        if (joint.parentIndex >= 0)
            VEK_ConcatJointTransform(m->joints[joint.parentIndex].absoluteRest, joint.localRest, joint.absoluteRest);
        else
            std::memcpy(joint.absoluteRest, joint.localRest, sizeof(Mat34));
    }
    // Tangents come before the reset, and the reset copies the rest matrices just built into the
    // animated ones.
    VEK_SetupKeyTangents(m);
    VEK_ResetToRestPose(m);
}

// Index of the first key interval [i, i+1) holding the frame, or -1.
static int FindInterval(const VEK_JointKey* keys, int n, float f) {
    // A frame equal to the last key time gives -1, and so does any frame with fewer than two keys.
    // Intervals whose times do not increase also give -1, since no f can pass both tests.
    for (int i = 0; i + 1 < n; i++)
        if (keys[i].time <= f && f < keys[i + 1].time) return i;
    return -1;
}

void VEK_AnimateJoint(VEK_Ms3d_model* m, int32_t index, float f) {
    if (!m->joints || index < 0 || index >= m->jointCount) return;
    VEK_ModelJoint& joint = m->joints[index];
    const VEK_JointKeyTrack* track = joint.keyTrack;
    // Without keys, the offset stays zero and the quaternion stays identity, so the joint's
    // animated local matrix equals its rest one.
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const int np = track ? track->positionKeyCount : 0;
    const int nr = track ? track->rotationKeyCount : 0;
    if (np > 0) {
        const VEK_JointKey* keys = track->positionKeys;
        // Positions use cubic Hermite interpolation between key i and key i+1.
        const int i = FindInterval(keys, np, f);
        if (i >= 0) {
            // The interval test guarantees time[i] < time[i+1], so this never divides by zero.
            const float s = (f - keys[i].time) / (keys[i + 1].time - keys[i].time);
            const float s2 = s * s, s3 = s2 * s;
            // In this Hermite basis h1 + h2 is always 1. At s = 0.5 the values are 0.5, 0.5, 0.125
            // and -0.125, so keys at 0 and 10 with zero tangents give 5.
            const float h1 = 2 * s3 - 3 * s2 + 1, h2 = -2 * s3 + 3 * s2, h3 = s3 - 2 * s2 + s, h4 = s3 - s2;
            const float* tangents = track->trackTangents;
            for (int a = 0; a < 3; a++) {
                // Key i's outgoing tangent sits at offset 3 of its six floats, and key i+1's
                // incoming tangent sits at offset 0; a missing tangent array counts as zero.
                const float out = tangents ? tangents[i * 6 + 3 + a] : 0.0f;
                const float in = tangents ? tangents[(i + 1) * 6 + a] : 0.0f;
                position[a] = h1 * keys[i].value[a] + h2 * keys[i + 1].value[a] + h3 * out + h4 * in;
            }
        } else if (f < keys[0].time) {
            std::memcpy(position, keys[0].value, sizeof(position));
        } else if (f >= keys[np - 1].time) {
            std::memcpy(position, keys[np - 1].value, sizeof(position));
        }
    }
    if (nr > 0) {
        const VEK_JointKey* keys = track->rotationKeys;
        const int i = FindInterval(keys, nr, f);
        if (i >= 0) {
            float q0[4], q1[4];
            // Rotation keys hold Euler angles. Each pair becomes two quaternions, slerped with the
            // linear fraction s, so rotations use no tangents.
            VEK_EulerToQuaternion(keys[i].value, q0);
            VEK_EulerToQuaternion(keys[i + 1].value, q1);
            const float s = (f - keys[i].time) / (keys[i + 1].time - keys[i].time);
            VEK_SlerpQuaternion(q0, q1, s, rotation);
        } else if (f < keys[0].time) {
            VEK_EulerToQuaternion(keys[0].value, rotation);
        } else if (f >= keys[nr - 1].time) {
            VEK_EulerToQuaternion(keys[nr - 1].value, rotation);
        }
    }
    Mat34 key;
    VEK_QuaternionToMatrix(rotation, key);
    for (int a = 0; a < 3; a++) key[a][3] = position[a];
    if (m->transitionsEnabled) {
        std::memcpy(joint.posePosition, position, sizeof(position));
        // The pose is stored as Euler angles recovered from key, inverting EulerToMatrix. Roll
        // comes from row 2's y and z terms; pitch from -key[2][0] over |cos pitch|, so it lies in
        // [-pi/2, pi/2]; yaw comes from column 0.
        joint.poseRotation[0] = std::atan2(key[2][1], key[2][2]);
        joint.poseRotation[1] = std::atan2(-key[2][0], std::sqrt(key[2][1] * key[2][1] + key[2][2] * key[2][2]));
        joint.poseRotation[2] = std::atan2(key[1][0], key[0][0]);
    }
    // Key values are offsets applied in the joint's rest frame: localAnimated is localRest
    // followed by key.
    VEK_ConcatJointTransform(joint.localRest, key, joint.localAnimated);
    // The parent's absoluteAnimated must already hold this frame's value. SetAnimationFrame
    // animates in index order, so this holds when parents come before children. An out-of-range
    // parent makes the joint act as a root.
    if (joint.parentIndex >= 0 && joint.parentIndex < m->jointCount)
        VEK_ConcatJointTransform(m->joints[joint.parentIndex].absoluteAnimated, joint.localAnimated,
                                 joint.absoluteAnimated);
    else
        std::memcpy(joint.absoluteAnimated, joint.localAnimated, sizeof(Mat34));
}

void VEK_SetAnimationFrame(VEK_Ms3d_model* m, float frame) {
    // A negative frame selects the rest pose. It is still stored in currentFrame, and the skinning
    // functions treat a negative currentFrame as a request to return the rest data unchanged.
    if (frame < 0.0f) {
        for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
            std::memcpy(m->joints[j].localAnimated, m->joints[j].localRest, sizeof(Mat34));
            std::memcpy(m->joints[j].absoluteAnimated, m->joints[j].absoluteRest, sizeof(Mat34));
        }
    } else {
        // Joints are animated in array order, so each parent is updated before its children read
        // it.
        for (uint16_t j = 0; m->joints && j < m->jointCount; j++) VEK_AnimateJoint(m, j, frame);
    }
    m->currentFrame = frame;
}

// Rebuilds localRest from the stored Euler angles plus delta. joint.rotation itself is not
// changed, so each call replaces the previous offset instead of adding to it. Only localRest
// changes; absoluteRest keeps its old value.
void VEK_OffsetJointRestRotation(VEK_Ms3d_model* m, int32_t j, const float delta[3]) {
    if (!m->joints || j < 0 || j >= m->jointCount) return;
    VEK_ModelJoint& joint = m->joints[j];
    const float angles[3] = {joint.rotation[0] + delta[0], joint.rotation[1] + delta[1], joint.rotation[2] + delta[2]};
    VEK_EulerToMatrix(angles, joint.localRest);
    for (int i = 0; i < 3; i++) joint.localRest[i][3] = joint.position[i];
}

// ---- Joint matrices as GL 4x4 ----------------------------------------------------

static bool ValidJoint(const VEK_Ms3d_model* m, int32_t j) { return m->joints && j >= 0 && j < m->jointCount; }

// Writes the 3x4 matrix as a column-major 4x4, the layout OpenGL uses. Element (r, c) goes to
// index 4c + r and the bottom row becomes (0, 0, 0, 1), so the translation lands at indices 12 to
// 14.
static void ToGl(const float src[3][4], float out[16]) {
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 3; r++) out[4 * c + r] = src[r][c];
        out[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

// Reads a column-major 4x4 back into 3x4, dropping the bottom row.
static void FromGl(const float in[16], float dst[3][4]) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) dst[r][c] = in[4 * c + r];
}

// Each getter leaves out untouched when the joint index is invalid.
void VEK_GetJointMatrix(const VEK_Ms3d_model* m, int32_t j, float out[16]) {
    if (ValidJoint(m, j)) ToGl(m->joints[j].absoluteAnimated, out);
}
void VEK_GetRestJointMatrix(const VEK_Ms3d_model* m, int32_t j, float out[16]) {
    if (ValidJoint(m, j)) ToGl(m->joints[j].absoluteRest, out);
}
void VEK_GetLocalRestJointMatrix(const VEK_Ms3d_model* m, int32_t j, float out[16]) {
    if (ValidJoint(m, j)) ToGl(m->joints[j].localRest, out);
}
void VEK_GetLocalJointMatrix(const VEK_Ms3d_model* m, int32_t j, float out[16]) {
    if (ValidJoint(m, j)) ToGl(m->joints[j].localAnimated, out);
}
// The setters write the animated matrices directly; the next AnimateJoint call for that joint
// overwrites them.
void VEK_SetAnimatedJointMatrix(VEK_Ms3d_model* m, int32_t j, const float in[16]) {
    if (ValidJoint(m, j)) FromGl(in, m->joints[j].absoluteAnimated);
}
void VEK_SetLocalJointMatrix(VEK_Ms3d_model* m, int32_t j, const float in[16]) {
    if (ValidJoint(m, j)) FromGl(in, m->joints[j].localAnimated);
}

// ---- Joints in world space ------------------------------------------------------

bool VEK_GetJointPositionWorld(const VEK_Ms3d_model* m, int32_t joint, VEK_Matrix objectMatrix, VEK_Vec4* out) {
    float p[3];
    if (!VEK_GetJointPosition(m, joint, p)) return false;
    // w = 1 so that the object matrix's translation applies to the joint point; on failure, out is
    // left untouched.
    const VEK_Vec4 point(p[0], p[1], p[2], 1.0f);
    *out = VEK_TransformPoint(&objectMatrix, &point);
    return true;
}

bool VEK_GetJointRestPositionWorld(const VEK_Ms3d_model* m, int32_t joint, VEK_Matrix objectMatrix, VEK_Vec4* out) {
    float p[3];
    if (!VEK_GetJointRestPosition(m, joint, p)) return false;
    const VEK_Vec4 point(p[0], p[1], p[2], 1.0f);
    *out = VEK_TransformPoint(&objectMatrix, &point);
    return true;
}

VEK_Matrix VEK_GetJointSkinMatrix(const VEK_Ms3d_model* m, int32_t joint) {
    // Both matrices start as identity, so an invalid joint, for which the getters write nothing,
    // yields the identity product.
    VEK_Matrix animated = VEK_SetMatrixIdentity(), rest = VEK_SetMatrixIdentity();
    VEK_GetJointMatrix(m, joint, VEK_MatrixColumn(&animated, 0));
    VEK_GetRestJointMatrix(m, joint, VEK_MatrixColumn(&rest, 0));
    const VEK_Matrix restInverse = VEK_InvertRigidMatrix(&rest);
    return VEK_MultiplyMatrices(&restInverse, &animated);
}
