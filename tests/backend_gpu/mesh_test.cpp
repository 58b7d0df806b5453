/*
 * Exercises the mesh code without a GPU: a small text .x file is loaded through load_mesh_x and
 * checked for materials, subsets, vertex layout and winding, then drawn through a RecordingDevice
 * so the issued draw calls can be inspected. Further tests cover truncated or lying files, the
 * bounding-sphere helper, and in-place attribute sorting, compaction and cloning of a hand-built
 * mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "backend/gpu/mesh.h"
#include "backend/gpu/recording_device.h"

using namespace gpu;

namespace {

// Two faces, one per material; the first material is referenced by name.
const char* QUAD_X = R"(xof 0303txt 0032
Material Red {
 1.000000;0.000000;0.000000;1.000000;;
 0.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
}
Mesh quad {
 4;
 0.0;0.0;2.0;,
 1.0;0.0;2.0;,
 0.0;1.0;2.0;,
 1.0;1.0;2.0;;
 2;
 3;0,2,1;,
 3;1,2,3;;
 MeshMaterialList {
  2;
  2;
  1,
  0;;
  {Red}
  Material {
   0.000000;0.000000;1.000000;0.500000;;
   8.000000;
   1.000000;1.000000;1.000000;;
   0.000000;0.000000;0.000000;;
   TextureFilename { "blue.dds"; }
  }
 }
 MeshTextureCoords {
  4;
  0.0;1.0;,
  1.0;1.0;,
  0.0;0.0;,
  1.0;0.0;;
 }
}
)";

// The layout a loaded .x mesh uses, 14 floats or 56 bytes per vertex; the test checks
// bytes_per_vertex against it before reading vertices through it.
struct ModelVertex {
  float pos[3], normal[3], uv[2], tangent[3], binormal[3];
};

TEST(MeshX, LoadsSubsetsMaterialsAndFileCoordinates) {
  std::vector<MeshMaterial> materials;
  std::string error;
  auto mesh = load_mesh_x(QUAD_X, std::strlen(QUAD_X), materials, &error);
  ASSERT_TRUE(mesh) << error;
  // QUAD_X gives two faces: face 0 uses material 1 and face 1 uses material 0, so the named Red
  // lands at index 0 and the inline blue one at index 1.
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_FLOAT_EQ(materials[0].diffuse.r, 1.0f);
  EXPECT_TRUE(materials[0].texture_file.empty());
  EXPECT_FLOAT_EQ(materials[1].diffuse.b, 1.0f);
  EXPECT_FLOAT_EQ(materials[1].diffuse.a, 0.5f);
  EXPECT_EQ(materials[1].texture_file, "blue.dds");
  EXPECT_EQ(mesh->face_count(), 2u);
  EXPECT_EQ(mesh->bytes_per_vertex(), sizeof(ModelVertex));
  ASSERT_EQ(mesh->attribute_table().size(), 2u);
  EXPECT_EQ(mesh->attribute_table()[0].attribute_id, 0u);
  EXPECT_EQ(mesh->attribute_table()[1].attribute_id, 1u);

  // Positions and texture coordinates as written (no handedness flip).
  Vector3 lo, hi;
  ASSERT_TRUE(compute_bounding_box(mesh->vertex_data(), mesh->vertex_count(), sizeof(ModelVertex), lo, hi));
  EXPECT_FLOAT_EQ(lo.z, 2.0f);
  EXPECT_FLOAT_EQ(hi.z, 2.0f);
  EXPECT_FLOAT_EQ(hi.x, 1.0f);
  const auto* v = reinterpret_cast<const ModelVertex*>(mesh->vertex_data());
  for (std::uint32_t i = 0; i < mesh->vertex_count(); ++i) {
    // File vertex 2 sits at (0, 1) with uv (0, 0); a flipped v would read 1 - 0 = 1 here instead
    // of 0.
    if (v[i].pos[0] == 0.0f && v[i].pos[1] == 1.0f) {
      EXPECT_FLOAT_EQ(v[i].uv[1], 0.0f);
    }
    // The face winds clockwise seen from -z, so its normal faces the viewer at -z.
    EXPECT_NEAR(v[i].normal[2], -1.0f, 1e-4f);
  }

  // Subset 1 (the first face in the file) draws one triangle.
  RecordingDevice device;
  ASSERT_TRUE(mesh->draw_subset(device, 1));
  auto draws = device.calls_of(CallKind::DRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->primitive_count, 1u);
  // Asking for an attribute id that no face carries draws nothing and returns false.
  EXPECT_FALSE(mesh->draw_subset(device, 7));
}

TEST(MeshX, BadInputFailsCleanly) {
  std::string file = QUAD_X;
  // Cuts at 0, 10, half and 40 bytes short of the end; the last one stops partway through the
  // texture coordinates and closing braces.
  for (std::size_t n : {std::size_t(0), std::size_t(10), file.size() / 2, file.size() - 40}) {
    std::vector<MeshMaterial> materials;
    std::string error;
    auto mesh = load_mesh_x(file.data(), n, materials, &error);
    EXPECT_FALSE(mesh) << n;
    // A failed load must also leave the caller's material list untouched, not partly filled.
    EXPECT_TRUE(materials.empty());
  }
  std::string lying = file;
  lying.replace(lying.find(" 4;"), 3, " 9;");  // more vertices declared than given
  std::vector<MeshMaterial> materials;
  EXPECT_FALSE(load_mesh_x(lying.data(), lying.size(), materials, nullptr));
}

TEST(MeshBounds, SphereCentreIsTheAverage) {
  const float points[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
  Vector3 c;
  float r = 0;
  // Stride 12 is three packed floats; the centre (1, 1, 0) is the mean of the corners, and each
  // corner lies sqrt(1 + 1) away from it.
  ASSERT_TRUE(compute_bounding_sphere(points, 4, 12, c, r));
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 1.0f);
  EXPECT_FLOAT_EQ(r, std::sqrt(2.0f));
  EXPECT_FALSE(compute_bounding_sphere(points, 0, 12, c, r));
}

TEST(Mesh, AttributeSortCompactAndClone) {
  // Two faces over five float3 positions, so the 15 floats written below fill the buffer exactly.
  auto mesh = Mesh::create(2, 5, {{0, 0, DeclType::FLOAT3, DeclUsage::POSITION, 0}});
  ASSERT_TRUE(mesh);
  auto* p = static_cast<float*>(mesh->lock_vertex_buffer());
  for (int i = 0; i < 15; ++i) p[i] = float(i);
  mesh->unlock_vertex_buffer();
  std::uint16_t idx[6] = {3, 4, 0, 0, 1, 4};  // vertex 2 unused
  std::memcpy(mesh->lock_index_buffer(), idx, sizeof idx);
  mesh->lock_attribute_buffer()[0] = 5;
  mesh->lock_attribute_buffer()[1] = 2;
  // Compaction drops the unreferenced vertex 2, leaving 4, and sorting puts the face with
  // attribute 2 ahead of the one with 5.
  mesh->optimize_inplace(OPTIMIZE_ATTRSORT | OPTIMIZE_COMPACT);
  EXPECT_EQ(mesh->vertex_count(), 4u);
  ASSERT_EQ(mesh->attribute_table().size(), 2u);
  EXPECT_EQ(mesh->attribute_table()[0].attribute_id, 2u);
  auto clone = mesh->clone({{0, 0, DeclType::FLOAT3, DeclUsage::POSITION, 0},
                            {0, 12, DeclType::FLOAT3, DeclUsage::NORMAL, 0}});
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->bytes_per_vertex(), 24u);
  const auto* cv = reinterpret_cast<const float*>(clone->vertex_data());
  const auto* mv = reinterpret_cast<const float*>(mesh->vertex_data());
  // The clone holds 6 floats per vertex and the source 3, so index 6 and index 3 are both the x of
  // vertex 1.
  EXPECT_EQ(cv[6], mv[3]);  // second vertex's x carried over
  EXPECT_EQ(cv[9], 0.0f);   // normals the source lacks are zero
  // A generated sphere comes back as a single subset.
  auto sphere = create_sphere(1.0f, 15, 15);
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->attribute_table().size(), 1u);
}

}  // namespace
