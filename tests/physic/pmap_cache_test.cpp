/*
 * Checks that building a mesh shape caches its edge data in a file on disk, and that the build's
 * counter only moves when that data is really computed. The first build computes and writes the
 * file. The second build reads the file back. A build after one byte of the file is damaged
 * computes and writes it again, and a fourth build reads the new file. A second test checks how
 * platform model names are read into slab sizes, and that other convex models still get their own
 * hull.
 */
#include "physic/pmap_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "backend/physics/cooking.h"
#include "kernel/data_file.h"
#include "kernel/results.h"
#include "physic/collision_geometry.h"
#include "physic/physic_desc.h"
#include "scene/mesh_part.h"
#include "tests/fixtures/null_parts.h"

namespace {

// A model of a small bumpy grid, as the render side would give it.
class GridMesh : public fixtures::NullMeshPart {
public:
    // With n = 4 the grid has 5 x 5 = 25 points; a point is raised by 0.1 only where x * z is odd,
    // which makes the surface bumpy.
    GridMesh() {
        const int n = 4;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                points.insert(points.end(), {float(x), float((x * z) % 2) * 0.1f, float(z)});
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // For each cell, a is its corner, b the next point along x, c the point one row on
                // and d the point diagonal to a. That gives two triangles per cell, 32 triangles
                // in all, and the largest index is 24, which fits in 16 bits.
                const std::uint16_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    // Hands out raw pointers into the vectors, so they stay valid only while the mesh lives and
    // the vectors are not resized; the counts come to 25 vertices and 32 faces.
    std::uint32_t get_geometry(void** i, void** v, std::uint32_t* vc, std::uint32_t* fc) override {
        *i = indices.data();
        *v = points.data();
        *vc = static_cast<std::uint32_t>(points.size() / 3);
        *fc = static_cast<std::uint32_t>(indices.size() / 3);
        return RESULT_OK;
    }
    // A centre of (2,0,2) and radius 3 enclose every corner, since the farthest corner lies
    // sqrt(8), about 2.83, away.
    std::uint32_t get_bounding_sphere(Vector3* c, float* r) override {
        *c = Vector3(2, 0, 2);
        *r = 3;
        return RESULT_OK;
    }
    std::vector<float> points;
    std::vector<std::uint16_t> indices;
};

TEST(PmapCache, WrittenOnFirstBuildReadBackAfterAndRebuiltWhenCorrupt) {
    std::filesystem::create_directories("pmap_test");
    const std::string model = "pmap_test/grid";
    const std::string path = data_loose_path(pmap_file_name(model));
    // Removing any file left by an earlier run makes sure the first build has to compute the data.
    std::remove(path.c_str());
    GridMesh mesh;
    PhysicActorDesc desc;
    desc.model = model;

    // The count is taken relative to its current value, so edge builds made earlier in the process
    // do not matter.
    const std::uint64_t before = physics::edge_info_build_count();
    build_pmap_mesh_shape(&desc, &mesh);
    ASSERT_TRUE(desc.actor_desc);
    EXPECT_EQ(physics::edge_info_build_count(), before + 1);
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto size = std::filesystem::file_size(path);

    PhysicActorDesc again;
    again.model = model;
    build_pmap_mesh_shape(&again, &mesh);
    EXPECT_EQ(physics::edge_info_build_count(), before + 1);  // read from the cache

    {  // damage one byte in the middle
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size / 2));
        f.put('\x5a');
    }
    PhysicActorDesc third;
    third.model = model;
    build_pmap_mesh_shape(&third, &mesh);
    EXPECT_TRUE(third.actor_desc);
    EXPECT_EQ(physics::edge_info_build_count(), before + 2);  // recomputed and rewritten

    PhysicActorDesc fourth;
    fourth.model = model;
    build_pmap_mesh_shape(&fourth, &mesh);
    EXPECT_EQ(physics::edge_info_build_count(), before + 2);
}

TEST(ConvexSlab, PlatformNamesFoldAndOthersFallBackToTheModelHull) {
    float hx = 0, hz = 0, oy = 0;
    // The 8 in the name gives hx = 4 and the 6 gives hz = 3, each half of its number.
    EXPECT_TRUE(platform_slab("data/models/platform_6x8", &hx, &hz, &oy));
    EXPECT_FLOAT_EQ(hx, 4.0f);
    EXPECT_FLOAT_EQ(hz, 3.0f);
    EXPECT_FLOAT_EQ(oy, 1.025f);
    // A mixed-case path with backslashes and a trailing suffix still matches; its 4 is halved to
    // 2.
    EXPECT_TRUE(platform_slab("Data\\Models\\Platform_4x4_s", &hx, &hz, &oy));
    EXPECT_FLOAT_EQ(hx, 2.0f);
    EXPECT_FALSE(platform_slab("data/models/bridge", &hx, &hz, &oy));

    GridMesh mesh;
    PhysicActorDesc desc;
    desc.model = "data/models/bump";
    build_convex_shape(&desc, &mesh);
    EXPECT_TRUE(desc.actor_desc);  // the model's own hull, not no collision
}

}  // namespace
