/*
 * Keeps a mesh wholly in CPU arrays: vertex bytes laid out by a declaration, three 16-bit indices
 * per face and one attribute per face. These are copied to device buffers only when a subset is
 * drawn. Writers lock an array, fill it and unlock, which sets a dirty flag for vertices and
 * indices. draw_subset calls upload, which makes buffers for a new device and copies whatever is
 * dirty. optimize_inplace reorders faces and rebuilds the attribute table, and draw_subset prefers
 * that table over the attribute buffer.
 */
#include "backend/gpu/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace gpu {

// The offsets follow from 12 bytes per FLOAT3 and 8 per FLOAT2, giving a 56-byte stride, all in
// stream 0.
std::vector<VertexElement> model_vertex_layout() {
  return {{0, 0, DeclType::FLOAT3, DeclUsage::POSITION, 0},
          {0, 12, DeclType::FLOAT3, DeclUsage::NORMAL, 0},
          {0, 24, DeclType::FLOAT2, DeclUsage::TEXCOORD, 0},
          {0, 32, DeclType::FLOAT3, DeclUsage::TANGENT, 0},
          {0, 44, DeclType::FLOAT3, DeclUsage::BINORMAL, 0}};
}

Ref<Mesh> Mesh::create(std::uint32_t faces, std::uint32_t vertices,
                       std::vector<VertexElement> declaration) {
  // 65536 vertices is the most 16-bit indices can address (0..65535). The face cap bounds the size
  // of the index array.
  if (declaration.empty() || vertices > 65536 || faces > (1u << 24)) return nullptr;
  auto m = Ref<Mesh>::adopt(new Mesh());
  m->declaration_ = Ref<VertexDeclaration>::adopt(new VertexDeclaration(std::move(declaration)));
  // A declaration with a zero stride is refused too, since every vertex offset multiplies by the
  // stride.
  if (m->declaration_->stride() == 0) return nullptr;
  m->vertices_count_ = vertices;
  // All arrays start zeroed, so every face begins in subset 0 and the attribute table starts
  // empty.
  m->vertices_.assign(std::size_t(vertices) * m->declaration_->stride(), 0);
  m->indices_.assign(std::size_t(faces) * 3, 0);
  m->attributes_.assign(faces, 0);
  return m;
}

void Mesh::rebuild_table() {
  table_.clear();
  std::uint32_t faces = face_count();
  // Each maximal run of consecutive faces with the same attribute becomes one range. Attributes
  // 0,0,1,0 give three ranges, two of them for subset 0. A run always holds at least one face, so
  // lo and hi always get set.
  for (std::uint32_t f = 0; f < faces;) {
    std::uint32_t id = attributes_[f], start = f;
    while (f < faces && attributes_[f] == id) ++f;
    AttributeRange r;
    r.attribute_id = id;
    r.face_start = start;
    r.face_count = f - start;
    std::uint32_t lo = 0xFFFFFFFF, hi = 0;
    for (std::uint32_t i = start * 3; i < f * 3; ++i) {
      lo = std::min<std::uint32_t>(lo, indices_[i]);
      hi = std::max<std::uint32_t>(hi, indices_[i]);
    }
    // The vertex range spans the lowest to highest index the run uses; indices 4, 7, 5 give start
    // 4 and count 4.
    r.vertex_start = lo;
    r.vertex_count = hi - lo + 1;
    table_.push_back(r);
  }
}

void Mesh::optimize_inplace(std::uint32_t flags) {
  std::uint32_t faces = face_count();
  if ((flags & OPTIMIZE_ATTRSORT) != 0) {
    std::vector<std::uint32_t> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    // The sort is stable, so faces keep their relative order within a subset. Attributes 1,0,1,0
    // give the order 1,3,0,2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return attributes_[a] < attributes_[b]; });
    std::vector<std::uint16_t> idx(indices_.size());
    std::vector<std::uint32_t> attr(faces);
    for (std::uint32_t i = 0; i < faces; ++i) {
      std::copy_n(&indices_[order[i] * 3], 3, &idx[i * 3]);
      attr[i] = attributes_[order[i]];
    }
    indices_ = std::move(idx);
    attributes_ = std::move(attr);
    indices_dirty_ = true;
  }
  if ((flags & OPTIMIZE_COMPACT) != 0) {
    // Vertices are renumbered in order of first use by the index array. Indices at or past the
    // vertex count are left untouched and keep no vertex alive.
    std::vector<std::int32_t> remap(vertices_count_, -1);
    std::uint32_t next = 0;
    for (auto& i : indices_) {
      if (i >= vertices_count_) continue;
      if (remap[i] < 0) remap[i] = std::int32_t(next++);
      i = std::uint16_t(remap[i]);
    }
    std::uint32_t stride = bytes_per_vertex();
    std::vector<std::uint8_t> v(std::size_t(next) * stride);
    for (std::uint32_t old = 0; old < vertices_count_; ++old)
      if (remap[old] >= 0)
        std::memcpy(&v[std::size_t(remap[old]) * stride], &vertices_[std::size_t(old) * stride], stride);
    vertices_ = std::move(v);
    vertices_count_ = next;
    vertices_dirty_ = indices_dirty_ = true;
  }
  // The table is rebuilt after compaction, so with both flags set its vertex ranges use the new
  // numbering.
  if ((flags & OPTIMIZE_ATTRSORT) != 0) rebuild_table();
}

Ref<Mesh> Mesh::clone(const std::vector<VertexElement>& declaration) const {
  // create zero-fills the new vertices, so elements with no source of the same usage and type stay
  // zero. A declaration that create refuses gives null.
  auto m = create(face_count(), vertices_count_, declaration);
  if (!m) return nullptr;
  m->indices_ = indices_;
  m->attributes_ = attributes_;
  m->table_ = table_;
  std::uint32_t src_stride = bytes_per_vertex(), dst_stride = m->bytes_per_vertex();
  for (const auto& e : m->declaration_->elements()) {
    const VertexElement* s = declaration_->find(e.usage, e.usage_index);
    // Elements are matched by usage and usage index. A type mismatch skips the element rather than
    // converting it.
    if (s == nullptr || s->type != e.type) continue;
    std::uint32_t n = decl_type_size(e.type);
    for (std::uint32_t v = 0; v < vertices_count_; ++v)
      std::memcpy(&m->vertices_[std::size_t(v) * dst_stride + e.offset],
                  &vertices_[std::size_t(v) * src_stride + s->offset], n);
  }
  return m;
}

bool Mesh::upload(Device& device) {
  // The buffers belong to one device. A first or different device gets fresh managed buffers and a
  // full copy. Sizes are clamped to at least one byte and one index, so an empty mesh still gets
  // buffers.
  if (uploaded_to_ != &device) {
    vb_ = device.create_vertex_buffer(std::uint32_t(std::max<std::size_t>(vertices_.size(), 1)),
                                      USAGE_WRITEONLY, 0, Pool::MANAGED);
    ib_ = device.create_index_buffer(
        std::uint32_t(std::max<std::size_t>(indices_.size() * 2, 2)), USAGE_WRITEONLY,
        Format::INDEX16, Pool::MANAGED);
    if (!vb_ || !ib_) return false;
    uploaded_to_ = &device;
    vertices_dirty_ = indices_dirty_ = true;
  }
  if (vertices_dirty_) {
    // If the vertex array has outgrown the buffer, forgetting the device makes the first branch
    // create buffers of the current size.
    if (vb_->length() < vertices_.size()) {
      uploaded_to_ = nullptr;
      return upload(device);
    }
    if (void* p = vb_->lock(0, 0)) std::memcpy(p, vertices_.data(), vertices_.size());
    vb_->unlock();
    // Clearing the flag means unchanged data is not copied again on later draws.
    vertices_dirty_ = false;
  }
  if (indices_dirty_) {
    // Each 16-bit index takes two bytes.
    if (void* p = ib_->lock(0, 0)) std::memcpy(p, indices_.data(), indices_.size() * 2);
    ib_->unlock();
    indices_dirty_ = false;
  }
  return true;
}

bool Mesh::draw_subset(Device& device, std::uint32_t attribute_id) {
  // Upload happens here, so the first draw on a device, and the first draw after an unlock, pay
  // for the copy.
  if (indices_.empty() || !upload(device)) return false;
  device.set_vertex_declaration(declaration_.get());
  device.set_stream_source(vb_.get(), 0, bytes_per_vertex());
  device.set_indices(ib_.get());
  bool drew = false;
  // Each run is drawn as a triangle list over the whole vertex range, starting at its first face's
  // first index. Empty runs are skipped.
  auto draw = [&](std::uint32_t first_face, std::uint32_t faces) {
    if (faces == 0) return;
    drew |= device.draw_indexed_primitive(PrimitiveType::TRIANGLELIST, 0, 0, vertices_count_,
                                          first_face * 3, faces);
  };
  // A non-empty table wins. Ranges that reach past the current face count are skipped.
  if (!table_.empty()) {
    for (const auto& r : table_)
      if (r.attribute_id == attribute_id && r.face_start + r.face_count <= face_count())
        draw(r.face_start, r.face_count);
  } else {
    std::uint32_t faces = face_count();
    // Without a table, maximal runs of faces with the matching attribute are found in the
    // attribute buffer.
    for (std::uint32_t f = 0; f < faces;) {
      if (attributes_[f] != attribute_id) {
        ++f;
        continue;
      }
      std::uint32_t start = f;
      while (f < faces && attributes_[f] == attribute_id) ++f;
      draw(start, f - start);
    }
  }
  // True when at least one draw call reported success. A subset with no faces gives false.
  return drew;
}

Ref<Mesh> create_sphere(float radius, std::uint32_t slices, std::uint32_t stacks) {
  if (slices < 3 || stacks < 2 || radius <= 0) return nullptr;
  // The grid has stacks+1 rings by slices+1 columns. The seam column is repeated so each ring
  // closes, and each pole is repeated once per column. For example, slices 3 and stacks 2 give 12
  // vertices and 12 faces.
  std::uint32_t verts = (stacks + 1) * (slices + 1);
  std::uint32_t faces = stacks * slices * 2;
  // create refuses more than 65536 vertices, which also keeps the 16-bit casts below exact.
  auto m = Mesh::create(faces, verts,
                        {{0, 0, DeclType::FLOAT3, DeclUsage::POSITION, 0},
                         {0, 12, DeclType::FLOAT3, DeclUsage::NORMAL, 0}});
  if (!m) return nullptr;
  auto* v = static_cast<float*>(m->lock_vertex_buffer());
  const float pi = 3.14159265358979f;
  for (std::uint32_t i = 0; i <= stacks; ++i) {
    // phi runs from 0 at +y to pi at -y. The unit direction serves as the normal and, scaled by
    // radius, as the position.
    float phi = pi * float(i) / float(stacks);
    for (std::uint32_t j = 0; j <= slices; ++j) {
      float theta = 2 * pi * float(j) / float(slices);
      float nx = std::sin(phi) * std::cos(theta), ny = std::cos(phi),
            nz = std::sin(phi) * std::sin(theta);
      *v++ = nx * radius; *v++ = ny * radius; *v++ = nz * radius;
      *v++ = nx; *v++ = ny; *v++ = nz;
    }
  }
  m->unlock_vertex_buffer();
  std::uint16_t* idx = m->lock_index_buffer();
  for (std::uint32_t i = 0; i < stacks; ++i)
    for (std::uint32_t j = 0; j < slices; ++j) {
      // a is column j of ring i, and b is the same column one ring down. Each grid cell becomes
      // two triangles.
      std::uint16_t a = std::uint16_t(i * (slices + 1) + j), b = std::uint16_t(a + slices + 1);
      // Clockwise seen from outside.
      *idx++ = a; *idx++ = std::uint16_t(a + 1); *idx++ = b;
      *idx++ = std::uint16_t(a + 1); *idx++ = std::uint16_t(b + 1); *idx++ = b;
    }
  m->unlock_index_buffer();
  // One range covers every face and vertex, matching the zeroed attribute buffer.
  m->set_attribute_table({{0, 0, faces, 0, verts}});
  return m;
}

bool compute_bounding_box(const void* positions, std::uint32_t count, std::uint32_t stride,
                          Vector3& min, Vector3& max) {
  if (positions == nullptr || count == 0 || stride < 12) return false;
  const auto* base = static_cast<const std::uint8_t*>(positions);
  // memcpy reads each float triple regardless of alignment; a stride of at least 12 bytes leaves
  // room for it.
  for (std::uint32_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, base + std::size_t(i) * stride, sizeof p);
    // The first position seeds both corners, so no sentinel values are needed.
    if (i == 0) {
      min = max = Vector3{p[0], p[1], p[2]};
      continue;
    }
    min = Vector3{std::min(min.x, p[0]), std::min(min.y, p[1]), std::min(min.z, p[2])};
    max = Vector3{std::max(max.x, p[0]), std::max(max.y, p[1]), std::max(max.z, p[2])};
  }
  return true;
}

bool compute_bounding_sphere(const void* positions, std::uint32_t count, std::uint32_t stride,
                             Vector3& centre, float& radius) {
  if (positions == nullptr || count == 0 || stride < 12) return false;
  const auto* base = static_cast<const std::uint8_t*>(positions);
  // Sums in double to keep rounding small over many positions.
  double sx = 0, sy = 0, sz = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, base + std::size_t(i) * stride, sizeof p);
    sx += p[0]; sy += p[1]; sz += p[2];
  }
  // This is the centroid, not the smallest enclosing sphere. Points at 0, 0 and 3 on the x axis
  // give centre 1 and radius 2, where a radius of 1.5 would be enough.
  centre = Vector3{float(sx / count), float(sy / count), float(sz / count)};
  float r2 = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, base + std::size_t(i) * stride, sizeof p);
    float dx = p[0] - centre.x, dy = p[1] - centre.y, dz = p[2] - centre.z;
    // Compares squared distances and takes one square root at the end.
    r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
  }
  radius = std::sqrt(r2);
  return true;
}

}  // namespace gpu
