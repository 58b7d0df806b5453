/*
 * Free functions on Vector3 that return new vectors. The length and normalize functions work in
 * double and round to float once. Every other function works in float.
 */
#include "scene/vector3.h"

#include <cmath>

float vector3_length(const Vector3& v) {
    const double x = v.x, y = v.y, z = v.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

float vector3_dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
Vector3 vector3_cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// For example, a = (4, 0, 0), b = (0, 0, 0) and t = 0.25 give (1, 0, 0).
Vector3 vector3_lerp(const Vector3& a, const Vector3& b, float t) {
    const float u = 1.0f - t;
    return {t * a.x + u * b.x, t * a.y + u * b.y, t * a.z + u * b.z};
}

Vector3 vector3_negate(const Vector3& v) { return {-v.x, -v.y, -v.z}; }

Vector3 vector3_add(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 vector3_sub(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 scalar_mul_vector3(float s, const Vector3& v) { return {s * v.x, s * v.y, s * v.z}; }

Vector3 vector3_mul_scalar(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

Vector3 vector3_div_scalar(const Vector3& v, float s) {
    const float r = 1.0f / s;
    return {v.x * r, v.y * r, v.z * r};
}

Vector3 vector3_normalize(const Vector3& v) {
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // The negated test also sends a NaN length to the zero vector.
    if (!(length > 0.0)) return {};
    const double r = 1.0 / length;
    return {static_cast<float>(x * r), static_cast<float>(y * r), static_cast<float>(z * r)};
}
