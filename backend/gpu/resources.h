#pragma once
// Objects the device creates: textures and their surfaces, depth surfaces,
// vertex and index buffers, vertex declarations and GLSL programs. Each keeps
// a CPU-side description (and, where the render code locks it, a CPU copy of
// its contents) plus a link to the device half that mirrors it on the GPU.
// The link outlives the device, so releasing an object after the device and
// its context are gone is harmless.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/gpu/ref.h"
#include "backend/gpu/types.h"

namespace gpu {

class Texture;
class Surface;
class Buffer;
class Program;

namespace detail {
// The device side of resources; implemented by each device.
class ResourceHost {
 public:
  virtual ~ResourceHost() = default;
  virtual void texture_changed(Texture&, std::uint32_t /*face*/, std::uint32_t /*level*/) {}
  virtual void texture_destroyed(Texture&) {}
  virtual void surface_destroyed(Surface&) {}
  virtual void buffer_changed(Buffer&) {}
  virtual void buffer_destroyed(Buffer&) {}
  virtual void program_destroyed(Program&) {}
};
}  // namespace detail

struct LockedRect {
  void* bits = nullptr;
  std::int32_t pitch = 0;
};

enum class TextureKind { PLANE, CUBE };

class Texture : public RefCounted {
 public:
  Texture(std::shared_ptr<detail::ResourceHost> host, TextureKind kind, std::uint32_t width,
          std::uint32_t height, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool);

  TextureKind kind() const { return kind_; }
  Format format() const { return format_; }
  std::uint32_t usage() const { return usage_; }
  Pool pool() const { return pool_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t level_count() const { return levels_; }
  std::uint32_t face_count() const { return kind_ == TextureKind::CUBE ? 6 : 1; }
  std::uint32_t level_width(std::uint32_t level) const;
  std::uint32_t level_height(std::uint32_t level) const;
  bool is_render_target() const { return (usage_ & USAGE_RENDERTARGET) != 0; }
  bool is_depth_stencil() const { return (usage_ & USAGE_DEPTHSTENCIL) != 0; }

  // A view of one level (and cube face); null when out of range.
  Ref<Surface> get_surface_level(std::uint32_t level, std::uint32_t face = 0);

  // The CPU copy of a level, rows top first with `pitch` bytes. Render
  // targets and depth textures have none (read them back through the device).
  LockedRect lock_rect(std::uint32_t level, std::uint32_t face = 0, std::uint32_t flags = 0);
  void unlock_rect(std::uint32_t level, std::uint32_t face = 0);
  // Replaces a whole level from tightly packed texels of the texture's format.
  bool update_level(std::uint32_t level, const void* texels, std::size_t bytes,
                    std::uint32_t face = 0);
  const std::vector<std::uint8_t>* level_data(std::uint32_t level, std::uint32_t face = 0) const;
  std::uint32_t level_pitch(std::uint32_t level) const;

  std::uint32_t native = 0;  // the device's name for it

 protected:
  ~Texture() override;

 private:
  std::shared_ptr<detail::ResourceHost> host_;
  TextureKind kind_;
  std::uint32_t width_, height_, levels_, usage_;
  Format format_;
  Pool pool_;
  std::vector<std::vector<std::uint8_t>> data_;  // [face * levels + level]
};

class Surface : public RefCounted {
 public:
  // A level of a texture.
  Surface(Texture& texture, std::uint32_t level, std::uint32_t face);
  // A stand-alone surface (depth-stencil).
  Surface(std::shared_ptr<detail::ResourceHost> host, std::uint32_t width, std::uint32_t height,
          Format format, std::uint32_t usage);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  Format format() const { return format_; }
  std::uint32_t usage() const { return usage_; }
  Texture* texture() const { return texture_.get(); }
  std::uint32_t level() const { return level_; }
  std::uint32_t face() const { return face_; }
  // Identity of the storage, equal for two views of the same level.
  bool same_storage(const Surface& other) const;

  std::uint32_t native = 0;  // stand-alone surfaces only

 protected:
  ~Surface() override;

 private:
  std::shared_ptr<detail::ResourceHost> host_;
  Ref<Texture> texture_;
  std::uint32_t level_ = 0, face_ = 0;
  std::uint32_t width_, height_;
  Format format_;
  std::uint32_t usage_;
};

class Buffer : public RefCounted {
 public:
  Buffer(std::shared_ptr<detail::ResourceHost> host, std::uint32_t length, std::uint32_t usage,
         Pool pool);

  std::uint32_t length() const { return static_cast<std::uint32_t>(data_.size()); }
  std::uint32_t usage() const { return usage_; }
  Pool pool() const { return pool_; }
  // A pointer into the CPU copy; size 0 means to the end. Null when out of range.
  void* lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags = 0);
  void unlock();
  bool is_locked() const { return locked_; }
  const std::uint8_t* data() const { return data_.data(); }

  std::uint32_t native = 0;

 protected:
  ~Buffer() override;

 private:
  std::shared_ptr<detail::ResourceHost> host_;
  std::vector<std::uint8_t> data_;
  std::uint32_t usage_;
  Pool pool_;
  bool locked_ = false;
};

class VertexBuffer : public Buffer {
 public:
  VertexBuffer(std::shared_ptr<detail::ResourceHost> host, std::uint32_t length,
               std::uint32_t usage, std::uint32_t fvf, Pool pool)
      : Buffer(std::move(host), length, usage, pool), fvf_(fvf) {}
  std::uint32_t fvf() const { return fvf_; }

 private:
  std::uint32_t fvf_;
};

class IndexBuffer : public Buffer {
 public:
  IndexBuffer(std::shared_ptr<detail::ResourceHost> host, std::uint32_t length,
              std::uint32_t usage, Format format, Pool pool)
      : Buffer(std::move(host), length, usage, pool), format_(format) {}
  Format format() const { return format_; }
  std::uint32_t index_size() const { return format_ == Format::INDEX32 ? 4 : 2; }

 private:
  Format format_;
};

enum class DeclType : std::uint8_t {
  FLOAT1 = 0, FLOAT2 = 1, FLOAT3 = 2, FLOAT4 = 3, COLOR = 4, UBYTE4 = 5, UNUSED = 17
};
enum class DeclUsage : std::uint8_t {
  POSITION = 0, NORMAL = 3, PSIZE = 4, TEXCOORD = 5, TANGENT = 6, BINORMAL = 7,
  POSITIONT = 9, COLOR = 10
};

struct VertexElement {
  std::uint16_t stream = 0;
  std::uint16_t offset = 0;
  DeclType type = DeclType::FLOAT3;
  DeclUsage usage = DeclUsage::POSITION;
  std::uint8_t usage_index = 0;
};

std::uint32_t decl_type_size(DeclType type);

// Attribute slot every GLSL program of ours reads a usage from.
// Returns -1 for usages without a slot.
int attribute_location(DeclUsage usage, std::uint8_t usage_index);

class VertexDeclaration : public RefCounted {
 public:
  explicit VertexDeclaration(std::vector<VertexElement> elements);
  const std::vector<VertexElement>& elements() const { return elements_; }
  // Bytes from the start of one vertex to the next in stream 0 (packed layout).
  std::uint32_t stride() const { return stride_; }
  const VertexElement* find(DeclUsage usage, std::uint8_t index = 0) const;
  bool has(DeclUsage usage, std::uint8_t index = 0) const { return find(usage, index) != nullptr; }
  bool pretransformed() const { return has(DeclUsage::POSITIONT); }

 private:
  std::vector<VertexElement> elements_;
  std::uint32_t stride_ = 0;
};

// The elements of a flexible vertex format, empty when the bits make none.
std::vector<VertexElement> elements_from_fvf(std::uint32_t fvf);
std::uint32_t fvf_vertex_size(std::uint32_t fvf);

enum class UniformType : std::uint8_t { FLOAT, VEC2, VEC3, VEC4, MAT4, INT, SAMPLER };

struct Uniform {
  std::string name;
  UniformType type = UniformType::FLOAT;
  std::uint32_t array_size = 1;
  std::vector<float> values;  // floats of every element; ints and samplers stored as floats
  bool dirty = true;
};

// A GLSL program linked by the device. Its uniforms are kept here and sent to
// the GPU before each draw that uses it. Sampler uniforms name a stage: the
// device binds its stage textures and sampler states to that unit.
class Program : public RefCounted {
 public:
  Program(std::shared_ptr<detail::ResourceHost> host, std::string name, std::string vertex,
          std::string fragment);

  const std::string& name() const { return name_; }
  const std::string& vertex_source() const { return vertex_; }
  const std::string& fragment_source() const { return fragment_; }
  // Empty vertex source: the program runs behind the built-in fixed-function vertex stage.
  bool uses_fixed_vertex_stage() const { return vertex_.empty(); }

  // Handle of a declared uniform, -1 when the sources declare none by that name.
  int uniform_handle(std::string_view name) const;
  // Copies up to the uniform's size in floats; false for a bad handle.
  bool set_floats(int handle, const float* values, std::uint32_t count);
  bool set_matrix(int handle, const Matrix& m) { return set_floats(handle, m.data(), 16); }
  bool set_int(int handle, std::int32_t value);
  const std::vector<Uniform>& uniforms() const { return uniforms_; }
  std::vector<Uniform>& mutable_uniforms() { return uniforms_; }

  std::uint32_t native = 0;

 protected:
  ~Program() override;

 private:
  std::shared_ptr<detail::ResourceHost> host_;
  std::string name_, vertex_, fragment_;
  std::vector<Uniform> uniforms_;
};

// The uniforms declared by GLSL sources ("uniform vec4 name[4];" forms).
std::vector<Uniform> scan_uniforms(std::string_view source);

}  // namespace gpu
