/*
 * Checks the scene maths helpers against fixed results. Vector cases are normalise, lerp, scalar
 * divide, cross product and chained in-place operators. Matrix cases are per-axis rotation
 * direction, multiply into an input, inversion and row access, alongside exact constant bit
 * patterns. expect_near compares each component with an absolute tolerance of 1e-6 unless a test
 * passes another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "scene/matrix4.h"

namespace {

void expect_near(const Vector3& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(Vector3Maths, NormalizeTable) {
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // The tiny vector underflows a float-only length; it must still normalise.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{0, 3, 4}, {0, 0.6f, 0.8f}}, {{1e-30f, 0, 0}, {1, 0, 0}}};
    // The zero vector stays zero, and (0,3,4) has length 5 and gives (0,0.6,0.8).
    for (const Case& c : cases) expect_near(vector3_normalize(c.in), c.out.x, c.out.y, c.out.z);
}

TEST(Vector3Maths, LerpWeightsTheFirstArgumentByT) {
    const Vector3 a(4, 8, 12), b(0, 0, 0);
    // t=0.25 gives a*0.25 + b*0.75, which is (1,2,3) with b zero, and t=1 gives a itself.
    expect_near(vector3_lerp(a, b, 0.25f), 1, 2, 3);
    expect_near(vector3_lerp(a, b, 1.0f), 4, 8, 12);
}

// Results are compared as integer bits, so even a one-ulp difference between dividing by 2 and
// multiplying by 0.5 fails.
TEST(Vector3Maths, DivideEqualsMultiplyByReciprocalExactly) {
    const Vector3 v(1.1f, -7.3f, 1e10f);
    const Vector3 d = vector3_div_scalar(v, 2.0f), m = vector3_mul_scalar(v, 0.5f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(d.x), std::bit_cast<std::uint32_t>(m.x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(d.y), std::bit_cast<std::uint32_t>(m.y));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(d.z), std::bit_cast<std::uint32_t>(m.z));
}

TEST(Vector3Maths, CrossAndMembers) {
    expect_near(vector3_cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
    Vector3 v(1, 2, 3);
    // (1,2,3)+(1,1,1)=(2,3,4), scaled by 2 gives (4,6,8), and subtracting (4,6,8) leaves zero.
    // This holds only if add_assign returns v itself, so the chained scale acts on v.
    v.add_assign({1, 1, 1}).scale_assign(2.0f);
    v.subtract_assign({4, 6, 8});
    expect_near(v, 0, 0, 0);
}

// The constants are compared bit for bit, so any change in how they round fails. MATH_E must equal
// exp(1) computed in long double and rounded to float.
TEST(MathConstants, BitPatterns) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(HALF_PI), 0x3FC90FDBu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(DEG2RAD), 0x3C8EFA35u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RAD2DEG), 0x42652EE0u);
    EXPECT_EQ(MATH_E, static_cast<float>(std::exp(1.0L)));
}

// A quarter turn about y takes +x to -z, about x takes +y to +z, and about z takes +x to +y.
TEST(Matrix4Maths, RotationsHaveTheDirect3DLayout) {
    struct Case {
        void (*make)(Matrix4*, float);
        Vector3 in;
        Vector3 out;
    };
    const float quarter = static_cast<float>(M_PI / 2);
    const Case cases[] = {{matrix4_rotation_y, {1, 0, 0}, {0, 0, -1}},
                          {matrix4_rotation_x, {0, 1, 0}, {0, 0, 1}},
                          {matrix4_rotation_z, {1, 0, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        Matrix4 r;
        c.make(&r, quarter);
        expect_near(vector3_transform_coord(c.in, &r), c.out.x, c.out.y, c.out.z);
    }
}

// The product written into m, one of its own inputs, must match the product into a separate matrix
// exactly.
TEST(Matrix4Maths, MultiplyMayWriteIntoAnInput) {
    Matrix4 m, t, separate;
    matrix4_rotation_yaw_pitch_roll(&m, 0.3f, -0.7f, 1.1f);
    matrix4_translation(&t, 1, 2, 3);
    matrix4_multiply(&separate, &m, &t);
    matrix4_multiply(&m, &m, &t);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], separate.m[i]) << i;
    // The rotation is kept and the translation added.
    EXPECT_FLOAT_EQ(m.m[12], 1.0f);
    EXPECT_FLOAT_EQ(m.m[13], 2.0f);
    EXPECT_FLOAT_EQ(m.m[14], 3.0f);
}

TEST(Matrix4Maths, InverseUndoesATransform) {
    Matrix4 m, t, inverse, product;
    matrix4_rotation_yaw_pitch_roll(&m, 0.3f, -0.7f, 1.1f);
    matrix4_translation(&t, 5, -2, 9);
    matrix4_multiply(&m, &m, &t);
    ASSERT_TRUE(matrix4_inverse(&inverse, &m));
    matrix4_multiply(&product, &m, &inverse);
    // i % 5 == 0 selects 0, 5, 10 and 15, the diagonal of the 16-element array, so the product
    // must be the identity within 1e-5. matrix4_inverse must report false for the
    // default-constructed matrix.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
    Matrix4 zero;
    EXPECT_FALSE(matrix4_inverse(&inverse, &zero));
}

TEST(Matrix4Maths, RowsAreTheUpAndForwardAxes) {
    Matrix4 m;
    // set fills m[0..15] in order, so row 1 is elements 4 to 6 and row 2 is elements 8 to 10; the
    // fourth element of each row is not returned.
    m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    expect_near(matrix4_row1(&m), 5, 6, 7);
    expect_near(matrix4_row2(&m), 9, 10, 11);
}

}  // namespace
