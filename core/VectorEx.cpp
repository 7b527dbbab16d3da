/*
 * Holds the out-of-line vector helpers.
 */
#include "core/VectorEx.h"

namespace zentu
{

float VectorEx::PlanarDistance(const engine::Vector3& lhs, const engine::Vector3& vec)
{
    return engine::PlanarDistance(lhs, vec);
}

engine::Vector3 VectorEx::ClampMagnitude(const engine::Vector3& vector, float minLength, float maxLength)
{
    // Squared lengths spare an in-range vector the square root and return it unchanged; (3, 0, 4)
    // with limits 1 and 2 becomes (1.2, 0, 1.6).
    const float sqrLength = engine::SqrMagnitude(vector);
    if (sqrLength > maxLength * maxLength)
        return engine::Normalize(vector) * maxLength;
    if (sqrLength < minLength * minLength)
        return engine::Normalize(vector) * minLength;
    return vector;
}

} // namespace zentu
