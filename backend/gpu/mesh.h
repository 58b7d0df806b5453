#pragma once
// Meshes as the render code uses them: one vertex array in a declared layout,
// 16-bit indices, one attribute (subset id) per face and an attribute table of
// ranges that subset draws use. Everything lives on the CPU (so physics can
// read a locked mesh without a GPU); the GPU copy is made on the first draw
// and refreshed after an unlock.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/gpu/device.h"

namespace gpu {

struct AttributeRange {
  std::uint32_t attribute_id = 0;
  std::uint32_t face_start = 0;
  std::uint32_t face_count = 0;
  std::uint32_t vertex_start = 0;
  std::uint32_t vertex_count = 0;
};

struct MeshMaterial {
  ColorValue diffuse{1, 1, 1, 1};
  ColorValue specular;
  ColorValue emissive;
  float power = 0;
  std::string texture_file;  // empty when the material has no texture
};

constexpr std::uint32_t OPTIMIZE_COMPACT = 0x01000000;
constexpr std::uint32_t OPTIMIZE_ATTRSORT = 0x02000000;
constexpr std::uint32_t OPTIMIZE_VERTEXCACHE = 0x04000000;

class Mesh : public RefCounted {
 public:
  // Null for an empty declaration or more than 65536 vertices (16-bit indices).
  static Ref<Mesh> create(std::uint32_t faces, std::uint32_t vertices,
                          std::vector<VertexElement> declaration);

  std::uint32_t face_count() const { return std::uint32_t(indices_.size() / 3); }
  std::uint32_t vertex_count() const { return vertices_count_; }
  std::uint32_t bytes_per_vertex() const { return declaration_->stride(); }
  const VertexDeclaration& declaration() const { return *declaration_; }

  void* lock_vertex_buffer() { return vertices_.data(); }
  void unlock_vertex_buffer() { vertices_dirty_ = true; }
  std::uint16_t* lock_index_buffer() { return indices_.data(); }
  void unlock_index_buffer() { indices_dirty_ = true; }
  std::uint32_t* lock_attribute_buffer() { return attributes_.data(); }
  void unlock_attribute_buffer() {}
  const std::uint8_t* vertex_data() const { return vertices_.data(); }
  const std::uint16_t* index_data() const { return indices_.data(); }

  const std::vector<AttributeRange>& attribute_table() const { return table_; }
  // The table decides what draw_subset draws, even where the attribute buffer differs.
  void set_attribute_table(std::vector<AttributeRange> table) { table_ = std::move(table); }

  // ATTRSORT: faces stably sorted by attribute and the table rebuilt;
  // COMPACT: vertices no face uses are dropped.
  void optimize_inplace(std::uint32_t flags);

  // A copy in another layout; elements of the new layout that this mesh lacks are zero.
  Ref<Mesh> clone(const std::vector<VertexElement>& declaration) const;

  // Draws the faces of one subset (by the table, else by the attribute buffer).
  bool draw_subset(Device& device, std::uint32_t attribute_id);

 protected:
  ~Mesh() override = default;

 private:
  Mesh() = default;
  void rebuild_table();
  bool upload(Device& device);

  Ref<VertexDeclaration> declaration_;
  std::uint32_t vertices_count_ = 0;
  std::vector<std::uint8_t> vertices_;
  std::vector<std::uint16_t> indices_;
  std::vector<std::uint32_t> attributes_;
  std::vector<AttributeRange> table_;
  Ref<VertexBuffer> vb_;
  Ref<IndexBuffer> ib_;
  Device* uploaded_to_ = nullptr;
  bool vertices_dirty_ = true, indices_dirty_ = true;
};

// The layout of loaded models: position, normal, texcoord, tangent, binormal (56 bytes).
std::vector<VertexElement> model_vertex_layout();

// Reads a text .X model: all meshes of the file merged into one, node
// transforms applied, faces tagged with their material's index (so subset i
// is material i, in file order). Null, with `error` set, on bad input.
Ref<Mesh> load_mesh_x(const void* data, std::size_t size, std::vector<MeshMaterial>& materials,
                      std::string* error = nullptr);
Ref<Mesh> load_mesh_x_file(const std::string& path, std::vector<MeshMaterial>& materials,
                           std::string* error = nullptr);

// A sphere of positions and normals, one subset.
Ref<Mesh> create_sphere(float radius, std::uint32_t slices, std::uint32_t stacks);

// Bounds over positions given as float triples `stride` bytes apart.
bool compute_bounding_box(const void* positions, std::uint32_t count, std::uint32_t stride,
                          Vector3& min, Vector3& max);
// Centre = the average of the positions; radius = the largest distance from it.
bool compute_bounding_sphere(const void* positions, std::uint32_t count, std::uint32_t stride,
                             Vector3& centre, float& radius);

}  // namespace gpu
