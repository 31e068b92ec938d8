// kazmath subset: scalars, 3-vectors and 4x4 column-major matrices.
#include <cmath>
#include <cstring>

#include "kazmath/kazmath.h"

kmScalar kmSQR(kmScalar s) {
    return s * s;
}

kmScalar kmDegreesToRadians(kmScalar degrees) {
    return degrees * kmPIOver180;
}

kmScalar kmRadiansToDegrees(kmScalar radians) {
    return radians * kmPIUnder180;
}

// With a NaN on either side the comparison is false and rhs is returned; kmMax behaves the same
// way.
kmScalar kmMin(kmScalar lhs, kmScalar rhs) {
    return lhs < rhs ? lhs : rhs;
}

kmScalar kmMax(kmScalar lhs, kmScalar rhs) {
    return lhs > rhs ? lhs : rhs;
}

// The tolerance is absolute and does not grow with the operands, so large values must match more
// closely in relative terms. A NaN compares unequal to everything, itself included.
kmBool kmAlmostEqual(kmScalar lhs, kmScalar rhs) {
    return std::fabs(lhs - rhs) <= kmEpsilon ? 1 : 0;
}

// ---- kmVec3 ----

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z) {
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

kmScalar kmVec3LengthSq(const kmVec3* pIn) {
    return pIn->x * pIn->x + pIn->y * pIn->y + pIn->z * pIn->z;
}

kmScalar kmVec3Length(const kmVec3* pIn) {
    return std::sqrt(kmVec3LengthSq(pIn));
}

kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn) {
    kmScalar len = kmVec3Length(pIn);
    // A zero vector has no direction; it comes back as zero instead of as the NaNs that dividing
    // by its length would give.
    if (len == 0.0f) return kmVec3Fill(pOut, 0.0f, 0.0f, 0.0f);
    return kmVec3Fill(pOut, pIn->x / len, pIn->y / len, pIn->z / len);
}

// Operand order sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them gives
// (0,0,-1).
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    kmVec3 v1 = *pV1, v2 = *pV2;
    return kmVec3Fill(pOut, v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x);
}

kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2) {
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    return kmVec3Fill(pOut, pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
}

kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    return kmVec3Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
}

kmVec3* kmVec3Scale(kmVec3* pOut, const kmVec3* pIn, kmScalar s) {
    return kmVec3Fill(pOut, pIn->x * s, pIn->y * s, pIn->z * s);
}

// Treats the vector as a point with w = 1, so the translation in m[12] to m[14] applies: a
// translation of (5,0,0) takes (1,2,3) to (6,2,3). The resulting w is dropped;
// kmVec3TransformCoord is the variant that divides by it.
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    kmVec3 v = *pV;
    return kmVec3Fill(pOut, v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12],
                      v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13], v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]);
}

kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    // Taken before the transform because pOut may be the same vector as pV, whose coordinates
    // would then already be overwritten.
    kmScalar w = pV->x * m[3] + pV->y * m[7] + pV->z * m[11] + m[15];
    kmVec3Transform(pOut, pV, pM);
    // For w = 0 there is no finite point to divide down to, so the undivided result is kept.
    if (w != 0.0f) kmVec3Scale(pOut, pOut, 1.0f / w);
    return pOut;
}

kmVec3* kmVec3Assign(kmVec3* pOut, const kmVec3* pIn) {
    if (pOut != pIn) *pOut = *pIn;
    return pOut;
}

int kmVec3AreEqual(const kmVec3* p1, const kmVec3* p2) {
    return kmAlmostEqual(p1->x, p2->x) && kmAlmostEqual(p1->y, p2->y) && kmAlmostEqual(p1->z, p2->z);
}

// ---- kmMat4 ----

kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat) {
    // pMat must supply 16 scalars in column-major order; memmove allows it to overlap the
    // destination.
    std::memmove(pOut->mat, pMat, sizeof(kmScalar) * 16);
    return pOut;
}

kmMat4* kmMat4Identity(kmMat4* pOut) {
    std::memset(pOut->mat, 0, sizeof(pOut->mat));
    pOut->mat[0] = pOut->mat[5] = pOut->mat[10] = pOut->mat[15] = 1.0f;
    return pOut;
}

// Returns null for a matrix it treats as singular and leaves pOut untouched, so callers must check
// the result. All of inv is computed before pOut is written, which lets pOut and pM be the same
// matrix.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM) {
    // Cofactor expansion (adjugate over determinant), in double for accuracy.
    const kmScalar* m = pM->mat;
    double inv[16];
    // Each entry is a signed 3x3 cofactor stored at its already transposed position, so only the
    // division by the determinant remains. For a diagonal of 2, 4, 5, 1 this entry is 4 * 5 * 1 =
    // 20, the determinant is 2 * 20 = 40, and the result is 20 / 40 = 0.5.
    inv[0] = (double)m[5] * m[10] * m[15] - (double)m[5] * m[11] * m[14] - (double)m[9] * m[6] * m[15] +
             (double)m[9] * m[7] * m[14] + (double)m[13] * m[6] * m[11] - (double)m[13] * m[7] * m[10];
    inv[4] = -(double)m[4] * m[10] * m[15] + (double)m[4] * m[11] * m[14] + (double)m[8] * m[6] * m[15] -
             (double)m[8] * m[7] * m[14] - (double)m[12] * m[6] * m[11] + (double)m[12] * m[7] * m[10];
    inv[8] = (double)m[4] * m[9] * m[15] - (double)m[4] * m[11] * m[13] - (double)m[8] * m[5] * m[15] +
             (double)m[8] * m[7] * m[13] + (double)m[12] * m[5] * m[11] - (double)m[12] * m[7] * m[9];
    inv[12] = -(double)m[4] * m[9] * m[14] + (double)m[4] * m[10] * m[13] + (double)m[8] * m[5] * m[14] -
              (double)m[8] * m[6] * m[13] - (double)m[12] * m[5] * m[10] + (double)m[12] * m[6] * m[9];
    inv[1] = -(double)m[1] * m[10] * m[15] + (double)m[1] * m[11] * m[14] + (double)m[9] * m[2] * m[15] -
             (double)m[9] * m[3] * m[14] - (double)m[13] * m[2] * m[11] + (double)m[13] * m[3] * m[10];
    inv[5] = (double)m[0] * m[10] * m[15] - (double)m[0] * m[11] * m[14] - (double)m[8] * m[2] * m[15] +
             (double)m[8] * m[3] * m[14] + (double)m[12] * m[2] * m[11] - (double)m[12] * m[3] * m[10];
    inv[9] = -(double)m[0] * m[9] * m[15] + (double)m[0] * m[11] * m[13] + (double)m[8] * m[1] * m[15] -
             (double)m[8] * m[3] * m[13] - (double)m[12] * m[1] * m[11] + (double)m[12] * m[3] * m[9];
    inv[13] = (double)m[0] * m[9] * m[14] - (double)m[0] * m[10] * m[13] - (double)m[8] * m[1] * m[14] +
              (double)m[8] * m[2] * m[13] + (double)m[12] * m[1] * m[10] - (double)m[12] * m[2] * m[9];
    inv[2] = (double)m[1] * m[6] * m[15] - (double)m[1] * m[7] * m[14] - (double)m[5] * m[2] * m[15] +
             (double)m[5] * m[3] * m[14] + (double)m[13] * m[2] * m[7] - (double)m[13] * m[3] * m[6];
    inv[6] = -(double)m[0] * m[6] * m[15] + (double)m[0] * m[7] * m[14] + (double)m[4] * m[2] * m[15] -
             (double)m[4] * m[3] * m[14] - (double)m[12] * m[2] * m[7] + (double)m[12] * m[3] * m[6];
    inv[10] = (double)m[0] * m[5] * m[15] - (double)m[0] * m[7] * m[13] - (double)m[4] * m[1] * m[15] +
              (double)m[4] * m[3] * m[13] + (double)m[12] * m[1] * m[7] - (double)m[12] * m[3] * m[5];
    inv[14] = -(double)m[0] * m[5] * m[14] + (double)m[0] * m[6] * m[13] + (double)m[4] * m[1] * m[14] -
              (double)m[4] * m[2] * m[13] - (double)m[12] * m[1] * m[6] + (double)m[12] * m[2] * m[5];
    inv[3] = -(double)m[1] * m[6] * m[11] + (double)m[1] * m[7] * m[10] + (double)m[5] * m[2] * m[11] -
             (double)m[5] * m[3] * m[10] - (double)m[9] * m[2] * m[7] + (double)m[9] * m[3] * m[6];
    inv[7] = (double)m[0] * m[6] * m[11] - (double)m[0] * m[7] * m[10] - (double)m[4] * m[2] * m[11] +
             (double)m[4] * m[3] * m[10] + (double)m[8] * m[2] * m[7] - (double)m[8] * m[3] * m[6];
    inv[11] = -(double)m[0] * m[5] * m[11] + (double)m[0] * m[7] * m[9] + (double)m[4] * m[1] * m[11] -
              (double)m[4] * m[3] * m[9] - (double)m[8] * m[1] * m[7] + (double)m[8] * m[3] * m[5];
    inv[15] = (double)m[0] * m[5] * m[10] - (double)m[0] * m[6] * m[9] - (double)m[4] * m[1] * m[10] +
              (double)m[4] * m[2] * m[9] + (double)m[8] * m[1] * m[6] - (double)m[8] * m[2] * m[5];

    // Expands along the first column of the matrix, reusing the four cofactors that belong to it.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // The limit is absolute, so very small scales count as singular too: 0.00001 on all three axes
    // gives a determinant of about 1e-15 and is rejected.
    if (std::fabs(det) < 1e-12) return nullptr;
    for (int i = 0; i < 16; ++i) pOut->mat[i] = static_cast<kmScalar>(inv[i] / det);
    return pOut;
}

// Compares bytes, not values within a tolerance as kmMat4AreEqual does: a tiny rounding error or a
// negative zero is enough to return 0.
int kmMat4IsIdentity(const kmMat4* pIn) {
    kmMat4 id;
    kmMat4Identity(&id);
    return std::memcmp(pIn->mat, id.mat, sizeof(id.mat)) == 0;
}

kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn) {
    // Built in a local so that pOut may be pIn; writing in place would overwrite elements still to
    // be read.
    kmMat4 t;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t.mat[c * 4 + r] = pIn->mat[r * 4 + c];
    *pOut = t;
    return pOut;
}

// Computes pM1 * pM2 for column vectors, so pM2 is applied to a point first and pM1 second.
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2) {
    const kmScalar* a = pM1->mat;
    const kmScalar* b = pM2->mat;
    // The local result allows pOut to be either operand, which kmGLMultMatrix relies on when it
    // multiplies the stack top into itself.
    kmMat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            // Row of a times column of b. For c = 3 and row = 0, the x translation, this is a[0] *
            // b[12] + a[4] * b[13] + a[8] * b[14] + a[12] * b[15].
            r.mat[c * 4 + row] = a[row] * b[c * 4] + a[4 + row] * b[c * 4 + 1] + a[8 + row] * b[c * 4 + 2] +
                                 a[12 + row] * b[c * 4 + 3];
        }
    }
    *pOut = r;
    return pOut;
}

kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn) {
    if (pOut != pIn) *pOut = *pIn;
    return pOut;
}

int kmMat4AreEqual(const kmMat4* pM1, const kmMat4* pM2) {
    for (int i = 0; i < 16; ++i)
        if (!kmAlmostEqual(pM1->mat[i], pM2->mat[i])) return 0;
    return 1;
}

// A positive angle turns +y towards +z: at 90 degrees the second column becomes (0,0,1).
kmMat4* kmMat4RotationX(kmMat4* pOut, kmScalar radians) {
    kmMat4Identity(pOut);
    kmScalar c = std::cos(radians), s = std::sin(radians);
    pOut->mat[5] = c;
    pOut->mat[6] = s;
    pOut->mat[9] = -s;
    pOut->mat[10] = c;
    return pOut;
}

// The minus sign sits below the diagonal here, unlike in the X and Z versions, because a positive
// angle turns +z towards +x.
kmMat4* kmMat4RotationY(kmMat4* pOut, kmScalar radians) {
    kmMat4Identity(pOut);
    kmScalar c = std::cos(radians), s = std::sin(radians);
    pOut->mat[0] = c;
    pOut->mat[2] = -s;
    pOut->mat[8] = s;
    pOut->mat[10] = c;
    return pOut;
}

// A positive angle turns +x towards +y.
kmMat4* kmMat4RotationZ(kmMat4* pOut, kmScalar radians) {
    kmMat4Identity(pOut);
    kmScalar c = std::cos(radians), s = std::sin(radians);
    pOut->mat[0] = c;
    pOut->mat[1] = s;
    pOut->mat[4] = -s;
    pOut->mat[5] = c;
    return pOut;
}

// The axis may have any length, since a normalized copy is used and the caller's vector stays
// unchanged. Axis (0,0,2) at 90 degrees gives n = (0,0,1), c = 0, s = 1 and t = 1, so m[1] = 1,
// m[4] = -1 and m[10] = 1, the same as kmMat4RotationZ.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians) {
    kmVec3 n;
    // Without this exit a zero axis would leave n at zero and the formula would produce a scale by
    // the cosine, not a rotation.
    if (kmVec3Length(axis) == 0.0f) return kmMat4Identity(pOut);
    kmVec3Normalize(&n, axis);
    kmScalar c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    kmScalar* m = pOut->mat;
    m[0] = t * n.x * n.x + c;
    m[1] = t * n.x * n.y + s * n.z;
    m[2] = t * n.x * n.z - s * n.y;
    m[3] = 0.0f;
    m[4] = t * n.x * n.y - s * n.z;
    m[5] = t * n.y * n.y + c;
    m[6] = t * n.y * n.z + s * n.x;
    m[7] = 0.0f;
    m[8] = t * n.x * n.z + s * n.y;
    m[9] = t * n.y * n.z - s * n.x;
    m[10] = t * n.z * n.z + c;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return pOut;
}

// A zero factor flattens that axis, and kmMat4Inverse then returns null for the matrix.
kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z) {
    std::memset(pOut->mat, 0, sizeof(pOut->mat));
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z) {
    kmMat4Identity(pOut);
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

// fovY is the full vertical angle in degrees, whereas the rotation builders take radians. zNear
// and zFar are distances along -z, mapped to depths -1 and 1. With near 1 and far 3, mat[10] is -2
// and mat[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar) {
    kmScalar r = kmDegreesToRadians(fovY / 2);
    kmScalar deltaZ = zFar - zNear;
    kmScalar s = std::sin(r);
    // Degenerate input: leave an identity rather than dividing by zero.
    if (deltaZ == 0.0f || s == 0.0f || aspect == 0.0f) return kmMat4Identity(pOut);
    // A 90 degree field of view gives a half angle of 45 and a cotangent of 1; narrower angles
    // give larger values and so magnify more.
    kmScalar cotangent = std::cos(r) / s;
    kmMat4Identity(pOut);
    pOut->mat[0] = cotangent / aspect;
    pOut->mat[5] = cotangent;
    pOut->mat[10] = -(zFar + zNear) / deltaZ;
    // Puts -z into w, so the later divide by w shrinks things with distance.
    pOut->mat[11] = -1.0f;
    pOut->mat[14] = -2.0f * zNear * zFar / deltaZ;
    // Clears the 1 left by the identity; otherwise w would be 1 - z.
    pOut->mat[15] = 0.0f;
    return pOut;
}

// Maps the given box to -1..1 on each axis. With left 0 and right 800, mat[0] is 0.0025 and
// mat[12] is -1, so x = 0 lands on -1 and x = 800 on 1. Depth is negated, so z = -nearVal maps to
// -1.
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal) {
    // An empty extent on any axis would divide by zero below.
    if (right == left || top == bottom || farVal == nearVal) return kmMat4Identity(pOut);
    kmMat4Identity(pOut);
    pOut->mat[0] = 2.0f / (right - left);
    pOut->mat[5] = 2.0f / (top - bottom);
    pOut->mat[10] = -2.0f / (farVal - nearVal);
    pOut->mat[12] = -((right + left) / (right - left));
    pOut->mat[13] = -((top + bottom) / (top - bottom));
    pOut->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
    return pOut;
}

// Builds a view matrix from an orthonormal basis: f forward, s to the right, u the corrected up.
// pUp need not be perpendicular to the view direction, but it must not be parallel to it, and pEye
// must differ from pCenter; otherwise s and u collapse to zero.
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp) {
    kmVec3 f, up, s, u;
    kmVec3Subtract(&f, pCenter, pEye);
    kmVec3Normalize(&f, &f);
    kmVec3Normalize(&up, pUp);
    kmVec3Cross(&s, &f, &up);
    // Two unit vectors that are not perpendicular have a cross product shorter than 1, hence this
    // step. s and f are then perpendicular unit vectors, so u needs no normalizing.
    kmVec3Normalize(&s, &s);
    kmVec3Cross(&u, &s, &f);

    kmMat4 m;
    kmMat4Identity(&m);
    // The basis goes into the rows, which is the inverse of the camera's own rotation. Forward is
    // negated because the camera looks down -z.
    m.mat[0] = s.x;
    m.mat[4] = s.y;
    m.mat[8] = s.z;
    m.mat[1] = u.x;
    m.mat[5] = u.y;
    m.mat[9] = u.z;
    m.mat[2] = -f.x;
    m.mat[6] = -f.y;
    m.mat[10] = -f.z;

    kmMat4 translate;
    kmMat4Translation(&translate, -pEye->x, -pEye->y, -pEye->z);
    // The translation is on the right so that the eye moves to the origin before the rotation.
    // With the eye at (0,0,5) looking at the origin, the origin ends up at z = -5, in front of the
    // camera.
    return kmMat4Multiply(pOut, &m, &translate);
}
