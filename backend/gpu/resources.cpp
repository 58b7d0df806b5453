/*
 * Keeps CPU-side device resources. Textures hold a byte array per face and level; surfaces view
 * one texture level or stand alone; buffers are byte arrays. Vertex declarations come from element
 * lists or FVF bitmasks, and programs carry a uniform table scanned from their GLSL sources. Any
 * resource built with a ResourceHost tells that host when its contents change and when it is
 * destroyed, so a backend can mirror it; with no host it is plain memory. The format sizes and
 * primitive vertex counts are helpers for these types.
 */
#include "backend/gpu/resources.h"

#include <algorithm>
#include <cctype>

namespace gpu {

// Unknown formats give 0, which makes pitches and level storage zero.
std::uint32_t format_bytes_per_pixel(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
    case Format::R32F:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D32:
      return 4;
    case Format::R8G8B8:
      return 3;
    case Format::R5G6B5:
    case Format::R16F:
    case Format::D16:
      return 2;
    case Format::A8:
    case Format::L8:
      return 1;
    case Format::A16B16G16R16:
    case Format::A16B16G16R16F:
      return 8;
    case Format::A32B32G32R32F:
      return 16;
    default:
      return 0;
  }
}

bool is_depth_format(Format format) {
  return format == Format::D24S8 || format == Format::D24X8 || format == Format::D32 ||
         format == Format::D16;
}

// The count is in primitives. For example, 4 triangles need 12 vertices as a list but 6 as a strip
// or fan.
std::uint32_t vertex_count_for(PrimitiveType type, std::uint32_t count) {
  switch (type) {
    case PrimitiveType::POINTLIST: return count;
    case PrimitiveType::LINELIST: return count * 2;
    case PrimitiveType::LINESTRIP: return count + 1;
    case PrimitiveType::TRIANGLELIST: return count * 3;
    case PrimitiveType::TRIANGLESTRIP:
    case PrimitiveType::TRIANGLEFAN: return count + 2;
  }
  return 0;
}

// ---- Texture ---------------------------------------------------------------

Texture::Texture(std::shared_ptr<detail::ResourceHost> host, TextureKind kind, std::uint32_t width,
                 std::uint32_t height, std::uint32_t levels, std::uint32_t usage, Format format,
                 Pool pool)
    : host_(std::move(host)), kind_(kind), width_(width), height_(height), levels_(levels),
      usage_(usage), format_(format), pool_(pool) {
  // Render-target and depth-stencil textures keep no CPU copy. Their slots, indexed
  // face*levels+level, stay empty, so lock_rect returns an empty rect, update_level fails and
  // level_data returns null.
  bool cpu_copy = (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) == 0;
  data_.resize(static_cast<std::size_t>(face_count()) * levels_);
  if (cpu_copy) {
    for (std::uint32_t f = 0; f < face_count(); ++f)
      for (std::uint32_t l = 0; l < levels_; ++l)
        data_[f * levels_ + l].assign(
            static_cast<std::size_t>(level_pitch(l)) * level_height(l), 0);
  }
}

Texture::~Texture() {
  if (host_) host_->texture_destroyed(*this);
}

std::uint32_t Texture::level_width(std::uint32_t level) const {
  // Each level halves the size, never below 1; for example, width 100 at level 3 gives 12. Levels
  // of 32 and above would shift past the word size, so they return 1 directly.
  return level < 32 ? std::max(1u, width_ >> level) : 1;
}
std::uint32_t Texture::level_height(std::uint32_t level) const {
  return level < 32 ? std::max(1u, height_ >> level) : 1;
}
std::uint32_t Texture::level_pitch(std::uint32_t level) const {
  return level_width(level) * format_bytes_per_pixel(format_);
}

Ref<Surface> Texture::get_surface_level(std::uint32_t level, std::uint32_t face) {
  if (level >= levels_ || face >= face_count()) return nullptr;
  // Each call makes a new Surface that holds its own texture reference. Two such surfaces are told
  // apart or matched by same_storage, not by pointer.
  return Ref<Surface>::adopt(new Surface(*this, level, face));
}

// The flags are ignored and no lock state is kept. Pitch is the width times bytes per pixel, with
// no row padding.
LockedRect Texture::lock_rect(std::uint32_t level, std::uint32_t face, std::uint32_t) {
  if (level >= levels_ || face >= face_count()) return {};
  auto& d = data_[face * levels_ + level];
  if (d.empty()) return {};
  return LockedRect{d.data(), static_cast<std::int32_t>(level_pitch(level))};
}

void Texture::unlock_rect(std::uint32_t level, std::uint32_t face) {
  // The host is told of a change for any valid level and face, whether or not lock_rect returned
  // data.
  if (level >= levels_ || face >= face_count()) return;
  if (host_) host_->texture_changed(*this, face, level);
}

bool Texture::update_level(std::uint32_t level, const void* texels, std::size_t bytes,
                           std::uint32_t face) {
  if (level >= levels_ || face >= face_count()) return false;
  auto& d = data_[face * levels_ + level];
  // The byte count must equal the level's size exactly. For example, a 64x64 A8R8G8B8 level 0
  // needs 16384 bytes.
  if (d.empty() || bytes != d.size()) return false;
  std::copy_n(static_cast<const std::uint8_t*>(texels), bytes, d.data());
  if (host_) host_->texture_changed(*this, face, level);
  return true;
}

const std::vector<std::uint8_t>* Texture::level_data(std::uint32_t level, std::uint32_t face) const {
  if (level >= levels_ || face >= face_count()) return nullptr;
  const auto& d = data_[face * levels_ + level];
  return d.empty() ? nullptr : &d;
}

// ---- Surface ---------------------------------------------------------------

Surface::Surface(Texture& texture, std::uint32_t level, std::uint32_t face)
    : texture_(Ref<Texture>::share(&texture)), level_(level), face_(face),
      width_(texture.level_width(level)), height_(texture.level_height(level)),
      format_(texture.format()), usage_(texture.usage()) {}

Surface::Surface(std::shared_ptr<detail::ResourceHost> host, std::uint32_t width,
                 std::uint32_t height, Format format, std::uint32_t usage)
    : host_(std::move(host)), width_(width), height_(height), format_(format), usage_(usage) {}

Surface::~Surface() {
  if (host_) host_->surface_destroyed(*this);
}

// Standalone surfaces match only themselves. Texture surfaces match when texture, level and face
// are all equal.
bool Surface::same_storage(const Surface& other) const {
  if (this == &other) return true;
  if (texture_ && other.texture_)
    return texture_.get() == other.texture_.get() && level_ == other.level_ &&
           face_ == other.face_;
  return false;
}

// ---- Buffer ----------------------------------------------------------------

Buffer::Buffer(std::shared_ptr<detail::ResourceHost> host, std::uint32_t length,
               std::uint32_t usage, Pool pool)
    : host_(std::move(host)), data_(length, 0), usage_(usage), pool_(pool) {}

Buffer::~Buffer() {
  if (host_) host_->buffer_destroyed(*this);
}

void* Buffer::lock(std::uint32_t offset, std::uint32_t size, std::uint32_t) {
  // Offset equal to the length is allowed and returns the end pointer. Size 0 means up to the end.
  // The size is compared against the remaining length, so offset+size is never formed and cannot
  // overflow.
  if (offset > data_.size()) return nullptr;
  if (size != 0 && size > data_.size() - offset) return nullptr;
  locked_ = true;
  return data_.data() + offset;
}

void Buffer::unlock() {
  // An unlock without a successful lock does nothing and tells no host.
  if (!locked_) return;
  locked_ = false;
  if (host_) host_->buffer_changed(*this);
}

// ---- Declarations ----------------------------------------------------------

std::uint32_t decl_type_size(DeclType type) {
  switch (type) {
    case DeclType::FLOAT1: return 4;
    case DeclType::FLOAT2: return 8;
    case DeclType::FLOAT3: return 12;
    case DeclType::FLOAT4: return 16;
    case DeclType::COLOR:
    case DeclType::UBYTE4: return 4;
    case DeclType::UNUSED: return 0;
  }
  return 0;
}

// Each usage and index has a fixed attribute slot; any index without a slot gives -1.
int attribute_location(DeclUsage usage, std::uint8_t index) {
  switch (usage) {
    case DeclUsage::POSITION:
    case DeclUsage::POSITIONT: return index == 0 ? 0 : -1;
    case DeclUsage::NORMAL: return index == 0 ? 1 : -1;
    case DeclUsage::TEXCOORD:
      if (index == 0) return 2;
      if (index == 1) return 7;
      if (index == 2) return 9;
      if (index == 3) return 10;
      return -1;
    case DeclUsage::COLOR: return index == 0 ? 3 : (index == 1 ? 8 : -1);
    case DeclUsage::PSIZE: return index == 0 ? 4 : -1;
    case DeclUsage::TANGENT: return index == 0 ? 5 : -1;
    case DeclUsage::BINORMAL: return index == 0 ? 6 : -1;
  }
  return -1;
}

VertexDeclaration::VertexDeclaration(std::vector<VertexElement> elements)
    : elements_(std::move(elements)) {
  // The stride is the furthest end of any stream-0 element, so elements of other streams, gaps and
  // overlaps do not change it.
  for (const auto& e : elements_)
    if (e.stream == 0)
      stride_ = std::max<std::uint32_t>(stride_, e.offset + decl_type_size(e.type));
}

// Returns the first element with that usage and index.
const VertexElement* VertexDeclaration::find(DeclUsage usage, std::uint8_t index) const {
  for (const auto& e : elements_)
    if (e.usage == usage && e.usage_index == index) return &e;
  return nullptr;
}

// Elements are packed in a fixed order: position, normal, point size, diffuse, specular, then
// texture sets. Without a position bit the list is empty, so fvf_vertex_size gives 0. For example,
// XYZ, NORMAL and one texture set with code 0 give offsets 0, 12 and 24, and stride 32.
std::vector<VertexElement> elements_from_fvf(std::uint32_t fvf) {
  std::vector<VertexElement> out;
  std::uint16_t offset = 0;
  auto add = [&](DeclType t, DeclUsage u, std::uint8_t i) {
    out.push_back(VertexElement{0, offset, t, u, i});
    offset = static_cast<std::uint16_t>(offset + decl_type_size(t));
  };
  if ((fvf & FVF_XYZRHW) != 0)
    add(DeclType::FLOAT4, DeclUsage::POSITIONT, 0);
  else if ((fvf & FVF_XYZ) != 0)
    add(DeclType::FLOAT3, DeclUsage::POSITION, 0);
  else
    return {};
  if ((fvf & FVF_NORMAL) != 0) add(DeclType::FLOAT3, DeclUsage::NORMAL, 0);
  if ((fvf & FVF_PSIZE) != 0) add(DeclType::FLOAT1, DeclUsage::PSIZE, 0);
  if ((fvf & FVF_DIFFUSE) != 0) add(DeclType::COLOR, DeclUsage::COLOR, 0);
  if ((fvf & FVF_SPECULAR) != 0) add(DeclType::COLOR, DeclUsage::COLOR, 1);
  std::uint32_t tex = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
  // At most 8 texture coordinate sets are read, whatever the count field says.
  for (std::uint32_t i = 0; i < tex && i < 8; ++i) {
    // Coordinate sizes live in two bits per set from bit 16: 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
    std::uint32_t code = (fvf >> (16 + 2 * i)) & 3;
    DeclType t = code == 0 ? DeclType::FLOAT2
                 : code == 1 ? DeclType::FLOAT3
                 : code == 2 ? DeclType::FLOAT4
                             : DeclType::FLOAT1;
    add(t, DeclUsage::TEXCOORD, static_cast<std::uint8_t>(i));
  }
  return out;
}

std::uint32_t fvf_vertex_size(std::uint32_t fvf) {
  // Builds a declaration so the size follows the same stride rule as real declarations.
  VertexDeclaration d(elements_from_fvf(fvf));
  return d.stride();
}

// ---- Program ---------------------------------------------------------------

Program::Program(std::shared_ptr<detail::ResourceHost> host, std::string name, std::string vertex,
                 std::string fragment)
    : host_(std::move(host)), name_(std::move(name)), vertex_(std::move(vertex)),
      fragment_(std::move(fragment)) {
  uniforms_ = scan_uniforms(vertex_);
  // The vertex uniforms come first. The fragment source adds only names not already present, so a
  // shared name keeps the vertex declaration's type and size.
  for (auto& u : scan_uniforms(fragment_)) {
    bool seen = std::any_of(uniforms_.begin(), uniforms_.end(),
                            [&](const Uniform& o) { return o.name == u.name; });
    if (!seen) uniforms_.push_back(std::move(u));
  }
}

Program::~Program() {
  if (host_) host_->program_destroyed(*this);
}

// The handle is the uniform's index in uniforms_, found by linear search; a missing name gives -1.
int Program::uniform_handle(std::string_view name) const {
  for (std::size_t i = 0; i < uniforms_.size(); ++i)
    if (uniforms_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Program::set_floats(int handle, const float* values, std::uint32_t count) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= uniforms_.size() || values == nullptr)
    return false;
  auto& u = uniforms_[handle];
  // A count beyond the uniform's storage is cut to fit, and a shorter count writes only a prefix
  // of the values.
  std::uint32_t n = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(u.values.size()));
  // The GPU keeps what it was sent last; only a change needs sending again.
  if (std::equal(values, values + n, u.values.begin())) return true;
  std::copy_n(values, n, u.values.begin());
  u.dirty = true;
  return true;
}

bool Program::set_int(int handle, std::int32_t value) {
  // Ints and bools are stored as floats in the same value array.
  float f = static_cast<float>(value);
  return set_floats(handle, &f, 1);
}

namespace {

std::uint32_t type_floats(UniformType t) {
  switch (t) {
    case UniformType::VEC2: return 2;
    case UniformType::VEC3: return 3;
    case UniformType::VEC4: return 4;
    case UniformType::MAT4: return 16;
    // FLOAT, INT and SAMPLER each take one float.
    default: return 1;
  }
}

bool parse_type(std::string_view word, UniformType& out) {
  if (word == "float") out = UniformType::FLOAT;
  else if (word == "vec2") out = UniformType::VEC2;
  else if (word == "vec3") out = UniformType::VEC3;
  else if (word == "vec4") out = UniformType::VEC4;
  else if (word == "mat4") out = UniformType::MAT4;
  else if (word == "int" || word == "bool") out = UniformType::INT;
  else if (word.substr(0, 7) == "sampler") out = UniformType::SAMPLER;
  else return false;
  return true;
}

bool is_ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

// Finds each whole word "uniform", skips precision qualifiers, then reads a type and a
// comma-separated list of names with optional array sizes. Declarations whose type is not
// recognised are skipped whole.
std::vector<Uniform> scan_uniforms(std::string_view src) {
  std::vector<Uniform> out;
  std::size_t pos = 0;
  auto skip_space = [&] {
    while (pos < src.size() && std::isspace(static_cast<unsigned char>(src[pos])) != 0) ++pos;
  };
  auto word = [&]() -> std::string_view {
    skip_space();
    std::size_t start = pos;
    while (pos < src.size() && is_ident(src[pos])) ++pos;
    return src.substr(start, pos - start);
  };
  while ((pos = src.find("uniform", pos)) != std::string_view::npos) {
    // The match must be a whole word on both sides, so "my_uniforms" is skipped.
    bool starts_word = pos == 0 || !is_ident(src[pos - 1]);
    pos += 7;
    if (!starts_word || (pos < src.size() && is_ident(src[pos]))) continue;
    std::string_view w = word();
    while (w == "highp" || w == "mediump" || w == "lowp") w = word();
    UniformType type;
    if (!parse_type(w, type)) continue;
    // One declaration may name several uniforms: "uniform vec4 a, b[2];".
    for (;;) {
      std::string_view name = word();
      // An empty name, such as at the end of the text, ends the declaration.
      if (name.empty()) break;
      std::uint32_t count = 1;
      skip_space();
      if (pos < src.size() && src[pos] == '[') {
        ++pos;
        std::uint32_t n = 0;
        // Digits stop being read once n reaches 100000, so the value cannot overflow. A missing or
        // zero size, such as a macro name, counts as 1, and the scan then skips to the closing
        // bracket.
        while (pos < src.size() && std::isdigit(static_cast<unsigned char>(src[pos])) != 0 &&
               n < 100000)
          n = n * 10 + static_cast<std::uint32_t>(src[pos++] - '0');
        count = std::max(1u, n);
        while (pos < src.size() && src[pos] != ']') ++pos;
        if (pos < src.size()) ++pos;
      }
      Uniform u;
      u.name = std::string(name);
      u.type = type;
      u.array_size = count;
      // The storage is the type's float count times the array size; for example, vec4 b[2] takes 8
      // floats.
      u.values.assign(static_cast<std::size_t>(type_floats(type)) * count, 0.0f);
      out.push_back(std::move(u));
      skip_space();
      if (pos < src.size() && src[pos] == ',') {
        ++pos;
        continue;
      }
      break;
    }
  }
  return out;
}

}  // namespace gpu
