#pragma once
// The engine's three-component float vector and its free helpers. Every
// position, velocity and offset that crosses between modules is a Vector3, so
// it stays a plain value type: three packed floats and nothing else.

#include <bit>
#include <cstdint>

// Constants fixed by bit pattern so every build sees the same float. RAD2DEG
// is one unit in the last place below the float nearest to 180/pi, as the
// engine has always used it.
inline constexpr float MATH_E = std::bit_cast<float>(0x402DF854u);
inline constexpr float HALF_PI = std::bit_cast<float>(0x3FC90FDBu);
inline constexpr float DEG2RAD = std::bit_cast<float>(0x3C8EFA35u);
inline constexpr float RAD2DEG = std::bit_cast<float>(0x42652EE0u);

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(const Vector3&) = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3& operator=(const Vector3&) = default;

    void set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    Vector3& add_assign(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& subtract_assign(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& scale_assign(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

static_assert(sizeof(Vector3) == 12, "Vector3 arrays are packed at three floats");

// Square root of the squares, summed and rooted in double so tiny vectors do
// not underflow to zero.
float vector3_length(const Vector3& v);
float vector3_dot(const Vector3& a, const Vector3& b);
Vector3 vector3_cross(const Vector3& a, const Vector3& b);
// t * a + (1 - t) * b: t = 1 gives a, t = 0 gives b (note the order).
Vector3 vector3_lerp(const Vector3& a, const Vector3& b, float t);
Vector3 vector3_negate(const Vector3& v);
Vector3 vector3_add(const Vector3& a, const Vector3& b);
Vector3 vector3_sub(const Vector3& a, const Vector3& b);
Vector3 scalar_mul_vector3(float s, const Vector3& v);
Vector3 vector3_mul_scalar(const Vector3& v, float s);
// v * (1 / s), the reciprocal rounded to float once; s = 0 gives infinities.
Vector3 vector3_div_scalar(const Vector3& v, float s);
// The zero vector for a zero-length input.
Vector3 vector3_normalize(const Vector3& v);
