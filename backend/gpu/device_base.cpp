/*
 * Implements the device half that the concrete backends share: it keeps every piece of pipeline
 * state in one DeviceState, validates draws and resource requests, and passes only accepted work
 * to the concrete device's hooks (submit_draw, allocate_*, targets_changed, the sample counters).
 * Each draw entry point builds a DrawCall, and check_and_submit runs the frame-cut test, resolves
 * the vertex layout and bounds-checks every vertex and index read before submit_draw sees the
 * call. Back-buffer setup goes through make_back_buffer, both from the concrete device once its
 * GPU side exists and from reset. Event markers form a stack, and while a profiler is attached
 * each push or pop closes one profiled span and opens the next.
 */
#include "backend/gpu/device_base.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace gpu {

namespace {
// Process-wide sink shared by every device; when null, report_error writes to stderr instead.
ErrorSink g_sink = nullptr;
}

void set_error_sink(ErrorSink sink) { g_sink = sink; }

void report_error(const char* format, ...) {
  // vsnprintf truncates messages longer than 1023 characters and always terminates the buffer, so
  // an overlong message is cut short and never overruns it.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (g_sink != nullptr)
    g_sink(text);
  else
    std::fprintf(stderr, "gpu: %s\n", text);
}

DeviceState DeviceState::defaults() {
  DeviceState s;
  // Writes one render-state slot by its enum index; slots not set below keep whatever
  // DeviceState's own construction gave them.
  auto set = [&](RenderState r, std::uint32_t v) { s.render[static_cast<std::uint32_t>(r)] = v; };
  set(RenderState::ZENABLE, 1);
  set(RenderState::FILLMODE, FILL_SOLID);
  set(RenderState::SHADEMODE, 2);
  set(RenderState::ZWRITEENABLE, 1);
  set(RenderState::SRCBLEND, BLEND_ONE);
  set(RenderState::DESTBLEND, BLEND_ZERO);
  set(RenderState::CULLMODE, CULL_CCW);
  set(RenderState::ZFUNC, CMP_LESSEQUAL);
  set(RenderState::ALPHAFUNC, CMP_ALWAYS);
  set(RenderState::TEXTUREFACTOR, 0xFFFFFFFFu);
  set(RenderState::CLIPPING, 1);
  set(RenderState::LIGHTING, 1);
  set(RenderState::COLORVERTEX, 1);
  set(RenderState::LOCALVIEWER, 1);
  set(RenderState::DIFFUSEMATERIALSOURCE, MCS_COLOR1);
  set(RenderState::SPECULARMATERIALSOURCE, MCS_COLOR2);
  set(RenderState::AMBIENTMATERIALSOURCE, MCS_MATERIAL);
  set(RenderState::EMISSIVEMATERIALSOURCE, MCS_MATERIAL);
  set(RenderState::POINTSIZE, float_bits(1.0f));
  set(RenderState::POINTSIZE_MIN, float_bits(1.0f));
  set(RenderState::POINTSCALE_A, float_bits(1.0f));
  set(RenderState::POINTSIZE_MAX, float_bits(64.0f));
  set(RenderState::COLORWRITEENABLE, 0xF);
  set(RenderState::BLENDOP, BLENDOP_ADD);
  set(RenderState::SRCBLENDALPHA, BLEND_ONE);
  set(RenderState::DESTBLENDALPHA, BLEND_ZERO);
  set(RenderState::BLENDOPALPHA, BLENDOP_ADD);
  // Every stage gets wrap addressing, point filtering, no mip filtering and its own texture
  // coordinate set (stage i reads set i).
  for (std::uint32_t i = 0; i < MAX_STAGES; ++i) {
    auto& sm = s.sampler[i];
    sm[static_cast<std::uint32_t>(SamplerState::ADDRESSU)] = TADDRESS_WRAP;
    sm[static_cast<std::uint32_t>(SamplerState::ADDRESSV)] = TADDRESS_WRAP;
    sm[static_cast<std::uint32_t>(SamplerState::ADDRESSW)] = TADDRESS_WRAP;
    sm[static_cast<std::uint32_t>(SamplerState::MAGFILTER)] = TEXF_POINT;
    sm[static_cast<std::uint32_t>(SamplerState::MINFILTER)] = TEXF_POINT;
    sm[static_cast<std::uint32_t>(SamplerState::MIPFILTER)] = TEXF_NONE;
    sm[static_cast<std::uint32_t>(SamplerState::MAXANISOTROPY)] = 1;
    auto& st = s.stage[i];
    // Only stage 0 is enabled: colour is texture times current, alpha is the texture's. Later
    // stages start disabled, so the stage chain ends after stage 0.
    st[static_cast<std::uint32_t>(TextureStageState::COLOROP)] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
    st[static_cast<std::uint32_t>(TextureStageState::COLORARG1)] = TA_TEXTURE;
    st[static_cast<std::uint32_t>(TextureStageState::COLORARG2)] = TA_CURRENT;
    st[static_cast<std::uint32_t>(TextureStageState::ALPHAOP)] =
        i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    st[static_cast<std::uint32_t>(TextureStageState::ALPHAARG1)] = TA_TEXTURE;
    st[static_cast<std::uint32_t>(TextureStageState::ALPHAARG2)] = TA_CURRENT;
    st[static_cast<std::uint32_t>(TextureStageState::TEXCOORDINDEX)] = i;
  }
  return s;
}

namespace detail {

DeviceBase::DeviceBase(const DeviceLimits& limits, bool hardware_vp)
    : limits_(limits), hardware_vp_(hardware_vp), state_(DeviceState::defaults()) {
  // Caps are replaced only when the limits ask for it; the hardware-vertex-processing flag is then
  // set from the constructor argument either way.
  if (limits.override_caps) caps_ = limits.caps;
  caps_.hardware_vertex_processing = hardware_vp;
}

bool DeviceBase::supports_format(Format format, std::uint32_t usage) const {
  // The refused list is checked first, so it overrides every rule below, including depth formats.
  if (std::find(limits_.refused_formats.begin(), limits_.refused_formats.end(), format) !=
      limits_.refused_formats.end())
    return false;
  // With depth-stencil usage, any depth format is accepted and any other format is refused,
  // whatever else the usage holds.
  if ((usage & USAGE_DEPTHSTENCIL) != 0) {
    if (!is_depth_format(format)) return false;
    return true;
  }
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
    case Format::R5G6B5:
    case Format::A16B16G16R16:
    case Format::A16B16G16R16F:
    case Format::A32B32G32R32F:
    case Format::R16F:
    case Format::R32F:
      return true;
    case Format::A8:
    case Format::L8:
      // A8 and L8 can be sampled but cannot be rendered to.
      return (usage & USAGE_RENDERTARGET) == 0;
    default:
      return false;
  }
}

bool DeviceBase::begin_scene() {
  // A nested begin_scene is refused and leaves the scene as it was.
  if (in_scene_) return false;
  in_scene_ = true;
  // Starting a scene clears any earlier give-up, so a frame cut lasts only until the next scene.
  frame_given_up_ = false;
  return true;
}

void DeviceBase::set_frame_cut(std::function<bool()> cut) {
  frame_cut_ = std::move(cut);
  // A new callback starts its count from zero and lifts any give-up caused by the old one.
  draws_since_cut_check_ = 0;
  frame_given_up_ = false;
}

bool DeviceBase::end_scene() {
  if (!in_scene_) return false;
  in_scene_ = false;
  return true;
}

bool DeviceBase::resize_window_surface(std::uint32_t&, std::uint32_t&) { return true; }

bool DeviceBase::reset(const PresentParams& params) {
  std::uint32_t w = params.width, h = params.height;
  // The hook may change w and h to the size the window surface actually got; the back buffer is
  // then built at that size. If the hook fails, nothing is reset.
  if (!resize_window_surface(w, h)) return false;
  // The device's state starts over, as after creation; resources stay.
  state_ = DeviceState::defaults();
  // Dropping the FVF-built layout means current_declaration yields none for an FVF until set_fvf
  // is called again.
  fvf_declaration_.reset();
  in_scene_ = false;
  return make_back_buffer(w, h);
}

bool DeviceBase::make_back_buffer(std::uint32_t width, std::uint32_t height) {
  // Zero sizes are raised to 1, so a minimised window still gets a 1x1 back buffer.
  width = std::max(1u, width);
  height = std::max(1u, height);
  Ref<Surface> colour, depth;
  // On failure the previous back buffer, depth surface and bindings stay in place.
  if (!create_back_buffer(width, height, colour, depth)) {
    report_error("cannot make a %ux%u back buffer", width, height);
    return false;
  }
  back_width_ = width;
  back_height_ = height;
  back_buffer_ = colour;
  auto_depth_ = depth;
  // The new back buffer and depth surface become the current target and depth, and the viewport
  // covers the whole buffer.
  target_ = back_buffer_;
  depth_ = auto_depth_;
  state_.viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
  targets_changed();
  return true;
}

bool DeviceBase::create_back_buffer(std::uint32_t width, std::uint32_t height, Ref<Surface>& colour,
                                    Ref<Surface>& depth) {
  // The default back buffer is level 0 of a one-level A8R8G8B8 render-target texture, paired with
  // a D24S8 depth surface. Both go through the same checks as user resources, so caps or refused
  // formats can make this fail.
  Ref<Texture> target =
      create_texture(width, height, 1, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::DEFAULT);
  depth = create_depth_stencil_surface(width, height, Format::D24S8);
  if (!target || !depth) return false;
  colour = target->get_surface_level(0);
  return true;
}

void DeviceBase::set_viewport(const Viewport& v) { state_.viewport = v; }

void DeviceBase::set_render_state(RenderState s, std::uint32_t value) {
  auto i = static_cast<std::uint32_t>(s);
  // Indices outside the state table are ignored on set and read back as 0.
  if (i < RENDER_STATE_COUNT) state_.render[i] = value;
}
std::uint32_t DeviceBase::get_render_state(RenderState s) const {
  auto i = static_cast<std::uint32_t>(s);
  return i < RENDER_STATE_COUNT ? state_.render[i] : 0;
}
void DeviceBase::set_sampler_state(std::uint32_t stage, SamplerState s, std::uint32_t value) {
  auto i = static_cast<std::uint32_t>(s);
  if (stage < MAX_STAGES && i < SAMPLER_STATE_COUNT) state_.sampler[stage][i] = value;
}
std::uint32_t DeviceBase::get_sampler_state(std::uint32_t stage, SamplerState s) const {
  auto i = static_cast<std::uint32_t>(s);
  return stage < MAX_STAGES && i < SAMPLER_STATE_COUNT ? state_.sampler[stage][i] : 0;
}
void DeviceBase::set_texture_stage_state(std::uint32_t stage, TextureStageState s,
                                         std::uint32_t value) {
  auto i = static_cast<std::uint32_t>(s);
  if (stage < MAX_STAGES && i < STAGE_STATE_COUNT) state_.stage[stage][i] = value;
}
std::uint32_t DeviceBase::get_texture_stage_state(std::uint32_t stage,
                                                  TextureStageState s) const {
  auto i = static_cast<std::uint32_t>(s);
  return stage < MAX_STAGES && i < STAGE_STATE_COUNT ? state_.stage[stage][i] : 0;
}

void DeviceBase::set_transform(TransformType type, const Matrix& m) {
  switch (type) {
    case TransformType::WORLD: state_.world = m; break;
    case TransformType::VIEW: state_.view = m; break;
    case TransformType::PROJECTION: state_.projection = m; break;
  }
}
Matrix DeviceBase::get_transform(TransformType type) const {
  switch (type) {
    case TransformType::WORLD: return state_.world;
    case TransformType::VIEW: return state_.view;
    case TransformType::PROJECTION: return state_.projection;
  }
  // Reached only for a type outside the three handled, which reads as identity.
  return identity_matrix();
}

bool DeviceBase::set_light(std::uint32_t index, const Light& light) {
  if (index >= MAX_LIGHTS) return false;
  state_.lights[index] = light;
  return true;
}
bool DeviceBase::light_enable(std::uint32_t index, bool enable) {
  if (index >= MAX_LIGHTS) return false;
  state_.light_enabled[index] = enable;
  return true;
}

void DeviceBase::set_texture(std::uint32_t stage, Texture* texture) {
  if (stage < MAX_STAGES) state_.textures[stage] = Ref<Texture>::share(texture);
}
Texture* DeviceBase::get_texture(std::uint32_t stage) const {
  return stage < MAX_STAGES ? state_.textures[stage].get() : nullptr;
}

void DeviceBase::set_vertex_declaration(VertexDeclaration* declaration) {
  state_.declaration = Ref<VertexDeclaration>::share(declaration);
  // Clearing the FVF makes the explicit declaration the layout; passing null leaves the draw with
  // no layout at all.
  state_.fvf = 0;
}

void DeviceBase::set_fvf(std::uint32_t fvf) {
  state_.fvf = fvf;
  // set_fvf and set_vertex_declaration each cancel the other, so the most recent call decides the
  // layout.
  state_.declaration.reset();
  auto elements = elements_from_fvf(fvf);
  // An FVF that yields no elements, such as 0, leaves no FVF layout, and draws are refused until
  // another one is set.
  fvf_declaration_ = elements.empty() ? nullptr
                                      : Ref<VertexDeclaration>::adopt(
                                            new VertexDeclaration(std::move(elements)));
}

const VertexDeclaration* DeviceBase::current_declaration() const {
  if (state_.declaration) return state_.declaration.get();
  if (state_.fvf != 0) return fvf_declaration_.get();
  return nullptr;
}

void DeviceBase::set_stream_source(VertexBuffer* buffer, std::uint32_t offset,
                                   std::uint32_t stride) {
  state_.stream = Ref<VertexBuffer>::share(buffer);
  state_.stream_offset = offset;
  state_.stream_stride = stride;
}

void DeviceBase::set_indices(IndexBuffer* buffer) {
  state_.indices = Ref<IndexBuffer>::share(buffer);
}

namespace {

// Returns the largest of `count` indices starting at `first`; any format other than INDEX32 is
// read as 16-bit. A count of 0 gives 0.
std::uint32_t max_index(const void* data, Format format, std::uint32_t first, std::uint32_t count) {
  std::uint32_t m = 0;
  if (format == Format::INDEX32) {
    const auto* p = static_cast<const std::uint32_t*>(data) + first;
    for (std::uint32_t i = 0; i < count; ++i) m = std::max(m, p[i]);
  } else {
    const auto* p = static_cast<const std::uint16_t*>(data) + first;
    for (std::uint32_t i = 0; i < count; ++i) m = std::max<std::uint32_t>(m, p[i]);
  }
  return m;
}

DrawCall new_draw_call(DrawCall::Kind kind, PrimitiveType type, std::uint32_t primitive_count) {
  DrawCall call;
  call.kind = kind;
  call.type = type;
  call.primitive_count = primitive_count;
  // vertex_count comes from the primitive type and count. For indexed draws it is the number of
  // indices read.
  call.vertex_count = vertex_count_for(type, primitive_count);
  return call;
}

// A request of 0 or DEFAULT_SIZE levels, or of more than the chain holds,
// gets the whole chain down to 1x1.
std::uint32_t chain_level_count(std::uint32_t largest_edge, std::uint32_t levels) {
  // full counts levels from largest_edge halving down to 1. For example, 256 gives 9 (256, 128,
  // ..., 2, 1), and so does 300, because odd halves round down. A request of 3 then stays 3.
  std::uint32_t full = 1;
  for (std::uint32_t e = largest_edge; e > 1; e >>= 1) ++full;
  return levels == 0 || levels == DEFAULT_SIZE || levels > full ? full : levels;
}

}  // namespace

bool DeviceBase::check_and_submit(DrawCall& call, bool indexed) {
  // Once the frame is given up, every draw fails at once until begin_scene or set_frame_cut clears
  // the flag.
  if (frame_given_up_) return false;
  // The callback is consulted only on every FRAME_CUT_DRAWS-th draw, which keeps its cost off most
  // draws.
  if (frame_cut_ && ++draws_since_cut_check_ >= FRAME_CUT_DRAWS) {
    draws_since_cut_check_ = 0;
    if (frame_cut_()) {
      frame_given_up_ = true;
      return false;
    }
  }
  call.declaration = current_declaration();
  // A draw with no vertex layout, or with zero primitives, is refused before any buffer is
  // touched.
  if (call.declaration == nullptr || call.primitive_count == 0) return false;
  // Draws are checked against their buffers here, once, so no draw ever
  // reads past the end of what it was given.
  if (call.kind == DrawCall::Kind::ARRAYS || call.kind == DrawCall::Kind::INDEXED) {
    const VertexBuffer* vb = state_.stream.get();
    // A locked buffer is refused, so a draw never reads memory the caller is still writing.
    if (vb == nullptr || state_.stream_stride == 0 || vb->is_locked()) return false;
    std::uint64_t stride = state_.stream_stride;
    if (state_.stream_offset > vb->length()) return false;
    // Whole vertices after the offset. For example, a 1000-byte buffer with offset 100 and stride
    // 32 holds 900 / 32 = 28 vertices. The 64-bit arithmetic keeps these sums from wrapping.
    std::uint64_t available = (vb->length() - state_.stream_offset) / stride;
    // Each layout element must fit inside one stream stride.
    if (call.declaration->stride() > stride) return false;
    if (indexed) {
      const IndexBuffer* ib = state_.indices.get();
      if (ib == nullptr || ib->is_locked()) return false;
      std::uint64_t indices = ib->length() / ib->index_size();
      // The index range must lie entirely inside the index buffer before it is scanned.
      if (std::uint64_t(call.start_index) + call.vertex_count > indices) return false;
      std::int64_t top = std::int64_t(max_index(ib->data(), ib->format(), call.start_index,
                                                call.vertex_count)) +
                         call.base_vertex;
      // With 28 vertices available, a largest index of 27 and base 0 gives top 27, which passes
      // with max_vertex 28. Base 1 gives top 28, which is refused. A negative base is always
      // refused.
      if (call.base_vertex < 0 || top < 0 || std::uint64_t(top) >= available) return false;
      call.max_vertex = static_cast<std::uint32_t>(top + 1);
    } else {
      if (std::uint64_t(call.start_vertex) + call.vertex_count > available) return false;
      call.max_vertex = call.start_vertex + call.vertex_count;
    }
  } else {
    // User pointers are not length-checked here. The stride only has to cover the layout, and the
    // vertex range comes from max_vertex.
    if (call.user_vertices == nullptr || call.user_stride < call.declaration->stride())
      return false;
    if (indexed && call.user_indices == nullptr) return false;
  }
  if (!submit_draw(call)) return false;
  // The profiler counts only draws that submit_draw accepted.
  if (profiler_ != nullptr) profiler_->count_draw(call.primitive_count);
  return true;
}

bool DeviceBase::draw_primitive(PrimitiveType type, std::uint32_t start_vertex,
                                std::uint32_t primitive_count) {
  DrawCall call = new_draw_call(DrawCall::Kind::ARRAYS, type, primitive_count);
  call.start_vertex = start_vertex;
  return check_and_submit(call, false);
}

bool DeviceBase::draw_indexed_primitive(PrimitiveType type, std::int32_t base_vertex,
                                        std::uint32_t, std::uint32_t, std::uint32_t start_index,
                                        std::uint32_t primitive_count) {
  DrawCall call = new_draw_call(DrawCall::Kind::INDEXED, type, primitive_count);
  call.base_vertex = base_vertex;
  call.start_index = start_index;
  return check_and_submit(call, true);
}

bool DeviceBase::draw_primitive_up(PrimitiveType type, std::uint32_t primitive_count,
                                   const void* vertices, std::uint32_t stride) {
  DrawCall call = new_draw_call(DrawCall::Kind::USER, type, primitive_count);
  // A non-indexed user draw reads exactly vertex_count vertices from the pointer.
  call.max_vertex = call.vertex_count;
  call.user_vertices = vertices;
  call.user_stride = stride;
  return check_and_submit(call, false);
}

bool DeviceBase::draw_indexed_primitive_up(PrimitiveType type, std::uint32_t vertex_count,
                                           std::uint32_t primitive_count, const void* indices,
                                           Format index_format, const void* vertices,
                                           std::uint32_t stride) {
  DrawCall call = new_draw_call(DrawCall::Kind::USER_INDEXED, type, primitive_count);
  call.user_indices = indices;
  call.index_format = index_format;
  call.user_vertices = vertices;
  call.user_stride = stride;
  // The null check must come before max_index, which reads through the pointer.
  if (indices == nullptr) return false;
  // The caller vouches for `vertex_count` vertices; an index beyond them is refused.
  if (max_index(indices, index_format, 0, call.vertex_count) >= vertex_count) return false;
  call.max_vertex = vertex_count;
  return check_and_submit(call, true);
}

Ref<Texture> DeviceBase::create_texture(std::uint32_t width, std::uint32_t height,
                                        std::uint32_t levels, std::uint32_t usage, Format format,
                                        Pool pool) {
  // Dimensions must be between 1 and the caps' maximums, inclusive.
  if (width == 0 || height == 0 || width > caps_.max_texture_width ||
      height > caps_.max_texture_height)
    return nullptr;
  if ((usage & USAGE_DEPTHSTENCIL) != 0 && limits_.refuse_depth_textures) return nullptr;
  if (!supports_format(format, usage)) return nullptr;
  // The requested level count is clamped to the full mip chain of the larger edge.
  levels = chain_level_count(std::max(width, height), levels);
  auto texture = Ref<Texture>::adopt(
      new Texture(host(), TextureKind::PLANE, width, height, levels, usage, format, pool));
  // If the concrete device cannot back the texture, nullptr is returned and the new texture goes
  // out of scope.
  if (!allocate_texture(*texture)) return nullptr;
  return texture;
}

Ref<Texture> DeviceBase::create_cube_texture(std::uint32_t edge, std::uint32_t levels,
                                             std::uint32_t usage, Format format, Pool pool) {
  // Depth-stencil cube textures are always refused, and only the width cap limits the edge.
  if (edge == 0 || edge > caps_.max_texture_width || (usage & USAGE_DEPTHSTENCIL) != 0)
    return nullptr;
  if (!supports_format(format, usage)) return nullptr;
  levels = chain_level_count(edge, levels);
  auto texture = Ref<Texture>::adopt(
      new Texture(host(), TextureKind::CUBE, edge, edge, levels, usage, format, pool));
  if (!allocate_texture(*texture)) return nullptr;
  return texture;
}

Ref<Surface> DeviceBase::create_depth_stencil_surface(std::uint32_t width, std::uint32_t height,
                                                      Format format) {
  if (width == 0 || height == 0 || width > caps_.max_texture_width ||
      height > caps_.max_texture_height)
    return nullptr;
  if (!supports_format(format, USAGE_DEPTHSTENCIL)) return nullptr;
  auto surface =
      Ref<Surface>::adopt(new Surface(host(), width, height, format, USAGE_DEPTHSTENCIL));
  if (!allocate_surface(*surface)) return nullptr;
  return surface;
}

Ref<VertexBuffer> DeviceBase::create_vertex_buffer(std::uint32_t length, std::uint32_t usage,
                                                   std::uint32_t fvf, Pool pool) {
  // Buffer lengths must be between 1 byte and 2^30 bytes.
  if (length == 0 || length > (1u << 30)) return nullptr;
  auto b = Ref<VertexBuffer>::adopt(new VertexBuffer(host(), length, usage, fvf, pool));
  if (!allocate_buffer(*b)) return nullptr;
  return b;
}

Ref<IndexBuffer> DeviceBase::create_index_buffer(std::uint32_t length, std::uint32_t usage,
                                                 Format format, Pool pool) {
  if (length == 0 || length > (1u << 30)) return nullptr;
  // Only 16-bit and 32-bit index formats are accepted.
  if (format != Format::INDEX16 && format != Format::INDEX32) return nullptr;
  auto b = Ref<IndexBuffer>::adopt(new IndexBuffer(host(), length, usage, format, pool));
  if (!allocate_buffer(*b)) return nullptr;
  return b;
}

Ref<VertexDeclaration> DeviceBase::create_vertex_declaration(
    const std::vector<VertexElement>& elements) {
  if (elements.empty()) return nullptr;
  // UNUSED elements are allowed; any other element whose type has no size rejects the whole
  // declaration.
  for (const auto& e : elements)
    if (e.type != DeclType::UNUSED && decl_type_size(e.type) == 0) return nullptr;
  return Ref<VertexDeclaration>::adopt(new VertexDeclaration(elements));
}

bool DeviceBase::set_render_target(std::uint32_t index, Surface* surface) {
  // Only slot 0 exists. Another slot "succeeds" only when it is being cleared with null.
  if (index != 0) return surface == nullptr;  // one target only
  // Slot 0 cannot be unbound, and only surfaces made with render-target usage can be bound.
  if (surface == nullptr || (surface->usage() & USAGE_RENDERTARGET) == 0) return false;
  // Rebinding the current target is not counted as a switch.
  if (profiler_ != nullptr && surface != target_.get()) profiler_->count_target_switch();
  target_ = Ref<Surface>::share(surface);
  // Binding a target shows all of it, as the render code expects.
  state_.viewport = Viewport{0, 0, surface->width(), surface->height(), 0.0f, 1.0f};
  targets_changed();
  return true;
}

Ref<Surface> DeviceBase::get_render_target(std::uint32_t index) const {
  return index == 0 ? target_ : nullptr;
}

// Null is accepted here and leaves the device with no depth surface.
void DeviceBase::set_depth_stencil_surface(Surface* surface) {
  depth_ = Ref<Surface>::share(surface);
  targets_changed();
}

void DeviceBase::begin_event(const char* name) {
  // Only the pointer is stored, so the name must stay valid while the event is open; the profiler
  // is handed it when a span opens.
  events_.push_back(name);
  if (profiler_ != nullptr) switch_profiled_span();
}

void DeviceBase::end_event() {
  // An unmatched end_event is ignored.
  if (events_.empty()) return;
  events_.pop_back();
  if (profiler_ != nullptr) switch_profiled_span();
}

void DeviceBase::set_profiler(FrameProfiler* profiler) {
  // The outgoing profiler's span is closed with the samples counted so far before the new profiler
  // is attached; null simply detaches.
  if (profiler_ != nullptr) profiler_->close(end_sample_count());
  profiler_ = profiler;
  if (profiler_ == nullptr) return;
  // The new span is named after the innermost open event, or UNMARKED_SPAN when none is open.
  profiler_->open(events_.empty() ? UNMARKED_SPAN : events_.back());
  begin_sample_count();
}

void DeviceBase::switch_profiled_span() {
  // Must only run with a profiler attached, since it dereferences profiler_; both callers check
  // this first.
  profiler_->close(end_sample_count());
  profiler_->open(events_.empty() ? UNMARKED_SPAN : events_.back());
  begin_sample_count();
}

}  // namespace detail
}  // namespace gpu
