#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

// Values between the engine and the physics library, by plain copies. A vector gets a fourth component of 0; a
// quaternion keeps its four numbers. The engine's matrices are stored column by column (element c * 4 + r is row
// r, column c), so the rows of Bullet's basis are the engine's storage read across: the 3x3 part transposed when
// read as rows. The origin is the matrix's translation; a scale in the matrix stays in the basis.
inline btVector3 ToBullet(const vantor::core::vector3df& v) {
    return {v.X, v.Y, v.Z};
}

inline vantor::core::vector3df FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

inline btQuaternion ToBullet(const vantor::core::quaternion& q) {
    return {q.X, q.Y, q.Z, q.W};
}

inline vantor::core::quaternion FromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline btTransform ToBullet(const vantor::core::matrix4& m) {
    const btMatrix3x3 basis(m.M[0], m.M[4], m.M[8], m.M[1], m.M[5], m.M[9], m.M[2], m.M[6], m.M[10]);
    return btTransform(basis, btVector3(m.M[12], m.M[13], m.M[14]));
}

inline vantor::core::matrix4 FromBullet(const btTransform& t) {
    vantor::core::matrix4 m;
    const btMatrix3x3& basis = t.getBasis();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m.M[column * 4 + row] = basis[row][column];
        }
        m.M[row + 12] = t.getOrigin()[row];
        m.M[row * 4 + 3] = 0.0f;
    }
    m.M[15] = 1.0f;
    return m;
}
