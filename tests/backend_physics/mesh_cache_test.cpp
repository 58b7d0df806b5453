/*
 * Checks that a cooked grid mesh's cache loads into a fresh mesh of the same geometry without
 * rebuilding edge info, that empty, cut, bit-flipped, lengthened or foreign caches are refused and
 * leave no edge info, and that cooking rejects bad index lists.
 */
#include <gtest/gtest.h>

#include "backend/physics/cooking.h"

namespace physics {
namespace {

// Builds a 7 by 7 grid of points one unit apart with two triangles per cell, 72 in all; bump lifts
// the x == 3 column, so grid_mesh(0.5f) has other geometry.
std::shared_ptr<TriangleMesh> grid_mesh(float bump = 0.0f) {
    std::vector<Vec3> pts;
    std::vector<std::uint32_t> idx;
    const int n = 6;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) pts.push_back({float(x), (x == 3 ? bump : 0.0f), float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Corner indices of one cell in rows of n + 1 = 7 points: at z = 1, x = 2 they are a =
            // 9, b = 10, c = 16, d = 17.
            const std::uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    return cook_triangle_mesh(pts, idx);
}

TEST(MeshCache, RoundTripsWithoutRecomputing) {
    auto mesh = grid_mesh();
    ASSERT_NE(mesh, nullptr);
    const std::vector<std::uint8_t> bytes = mesh->save_cache();
    ASSERT_FALSE(bytes.empty());
    auto again = grid_mesh();
    // Read after again was cooked, so an unchanged count shows load_cache did not rebuild.
    const std::uint64_t builds = edge_info_build_count();
    EXPECT_TRUE(again->load_cache(bytes));
    EXPECT_TRUE(again->has_edge_info());
    EXPECT_EQ(edge_info_build_count(), builds);
    EXPECT_EQ(again->save_cache(), bytes);
}

TEST(MeshCache, RefusesEverythingThatDoesNotCheck) {
    auto mesh = grid_mesh();
    const std::vector<std::uint8_t> good = mesh->save_cache();
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2));
    for (std::size_t at : {std::size_t(0), std::size_t(5), std::size_t(30), good.size() - 1}) {
        auto flipped = good;
        flipped[at] ^= 0x40;
        bad.push_back(flipped);
    }
    auto longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    for (const auto& bytes : bad) {
        auto target = grid_mesh();
        EXPECT_FALSE(target->load_cache(bytes));
        EXPECT_FALSE(target->has_edge_info());
    }
    // A cache of other geometry does not fit.
    EXPECT_FALSE(grid_mesh(0.5f)->load_cache(good));
}

TEST(Cooking, BadMeshesAreRefused) {
    std::vector<Vec3> pts{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 3 is past the three points, and the next list is not a whole triangle.
    EXPECT_EQ(cook_triangle_mesh(pts, std::vector<std::uint32_t>{0, 1, 3}), nullptr);
    EXPECT_EQ(cook_triangle_mesh(pts, std::vector<std::uint32_t>{0, 1}), nullptr);
    EXPECT_NE(cook_triangle_mesh(pts, std::vector<std::uint32_t>{0, 2, 1}), nullptr);
}

}  // namespace
}  // namespace physics
