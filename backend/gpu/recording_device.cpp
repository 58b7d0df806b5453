/*
 * Records each call instead of drawing it. Every overridden call first lets DeviceBase check it
 * and update state, and records nothing when the base refuses. Accepted calls go through record(),
 * which stamps them with the identities and size of the current colour and depth targets. Clears
 * of a colour target are kept per storage in cleared_, and read_surface builds its image from
 * them. Programs compile nothing; the only failure is a name listed in the limits.
 */
#include "backend/gpu/recording_device.h"

#include <algorithm>

namespace gpu {

// Hardware vertex processing is used only when it is requested and the limits do not refuse it. A
// zero present width or height falls back to 640 or 480.
RecordingDevice::RecordingDevice(const DeviceOptions& options)
    : DeviceBase(options.limits, options.hardware_vertex_processing &&
                                     !options.limits.refuse_hardware_vertex_processing) {
  std::uint32_t w = options.present.width != 0 ? options.present.width : 640;
  std::uint32_t h = options.present.height != 0 ? options.present.height : 480;
  make_back_buffer(w, h);
}

RecordingDevice::~RecordingDevice() = default;

// Surfaces of one texture level and face map to the same address: the texture pointer offset by
// level*6+face. For example, level 2 face 3 gives texture+15. A standalone surface is its own
// identity. The pointer serves only for comparison.
const void* RecordingDevice::storage_of(const Surface* surface) {
  if (surface == nullptr) return nullptr;
  if (surface->texture() != nullptr)
    return reinterpret_cast<const char*>(surface->texture()) + surface->level() * 6 +
           surface->face();
  return surface;
}

// Target size stays 0 when no render target is bound.
void RecordingDevice::record(RecordedCall call) {
  call.target = storage_of(render_target());
  call.depth = storage_of(depth_surface());
  if (render_target() != nullptr) {
    call.target_width = render_target()->width();
    call.target_height = render_target()->height();
  }
  calls_.push_back(std::move(call));
}

void RecordingDevice::record(CallKind kind) {
  RecordedCall call;
  call.kind = kind;
  record(std::move(call));
}

// A zero width or height keeps the current back buffer size.
bool RecordingDevice::reset(const PresentParams& params) {
  PresentParams p = params;
  if (p.width == 0) p.width = back_width_;
  if (p.height == 0) p.height = back_height_;
  if (!DeviceBase::reset(p)) return false;
  record(CallKind::RESET);
  return true;
}

bool RecordingDevice::begin_scene() {
  if (!DeviceBase::begin_scene()) return false;
  record(CallKind::BEGIN_SCENE);
  return true;
}

bool RecordingDevice::end_scene() {
  if (!DeviceBase::end_scene()) return false;
  record(CallKind::END_SCENE);
  return true;
}

// Present has no base check and always succeeds.
bool RecordingDevice::present() {
  record(CallKind::PRESENT);
  return true;
}

// The stencil value is ignored. Only a clear with CLEAR_TARGET and a bound target changes what
// read_surface returns; a later clear of the same storage overwrites the colour.
void RecordingDevice::clear(std::uint32_t flags, Color color, float z, std::uint32_t) {
  RecordedCall c;
  c.kind = CallKind::CLEAR;
  c.clear_flags = flags;
  c.clear_color = color;
  c.clear_z = z;
  c.state = state_;
  if ((flags & CLEAR_TARGET) != 0 && render_target() != nullptr)
    cleared_[storage_of(render_target())] = color;
  record(std::move(c));
}

bool RecordingDevice::set_render_target(std::uint32_t index, Surface* surface) {
  if (!DeviceBase::set_render_target(index, surface)) return false;
  record(CallKind::SET_RENDER_TARGET);
  return true;
}

void RecordingDevice::set_depth_stencil_surface(Surface* surface) {
  DeviceBase::set_depth_stencil_surface(surface);
  record(CallKind::SET_DEPTH_STENCIL);
}

// A name in failing_programs fails with a compiler-style message. Otherwise the Program has no
// host, but its constructor still scans the uniforms of both sources.
Ref<Program> RecordingDevice::create_program(const std::string& name,
                                             const std::string& vertex_source,
                                             const std::string& fragment_source,
                                             std::string* errors) {
  const auto& failing = limits_.failing_programs;
  if (std::find(failing.begin(), failing.end(), name) != failing.end()) {
    if (errors != nullptr) *errors = "0:1(1): error: compile refused for " + name;
    return nullptr;
  }
  return Ref<Program>::adopt(new Program(nullptr, name, vertex_source, fragment_source));
}

bool RecordingDevice::submit_draw(const detail::DrawCall& call) {
  RecordedCall c;
  c.kind = CallKind::DRAW;
  c.primitive = call.type;
  c.primitive_count = call.primitive_count;
  // USER_INDEXED counts as both indexed and from user memory.
  c.indexed = call.kind == detail::DrawCall::Kind::INDEXED ||
              call.kind == detail::DrawCall::Kind::USER_INDEXED;
  c.from_user_memory = call.kind == detail::DrawCall::Kind::USER ||
                       call.kind == detail::DrawCall::Kind::USER_INDEXED;
  c.program = state_.program ? state_.program->name() : std::string();
  // Stride is 0 when the draw carries no declaration.
  c.declaration_stride = call.declaration != nullptr ? call.declaration->stride() : 0;
  c.state = state_;
  record(std::move(c));
  return true;
}

void RecordingDevice::mark(const std::string& text) {
  RecordedCall c;
  c.kind = CallKind::MARKER;
  c.text = text;
  record(std::move(c));
}

// The pointers refer into calls_ and stay valid only until calls_ grows or is cleared.
std::vector<const RecordedCall*> RecordingDevice::calls_of(CallKind kind) const {
  std::vector<const RecordedCall*> out;
  for (const auto& c : calls_)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

// Depth formats cannot be read. Every pixel gets the last clear colour of that storage, or 0 if it
// was never cleared.
bool RecordingDevice::read_surface(Surface& surface, Image& out) {
  if (is_depth_format(surface.format())) return false;
  out.width = surface.width();
  out.height = surface.height();
  auto it = cleared_.find(storage_of(&surface));
  out.pixels.assign(std::size_t(out.width) * out.height, it != cleared_.end() ? it->second : 0);
  return true;
}

bool RecordingDevice::read_surface_floats(Surface& surface, std::vector<float>& rgba) {
  Image img;
  if (!read_surface(surface, img)) return false;
  rgba.clear();
  rgba.reserve(img.pixels.size() * 4);
  for (Color c : img.pixels) {
    // The colour is unpacked as ARGB in 32 bits and written out as RGBA; for example, 0x80FF0000
    // gives 1, 0, 0, about 0.502.
    rgba.push_back(((c >> 16) & 0xFF) / 255.0f);
    rgba.push_back(((c >> 8) & 0xFF) / 255.0f);
    rgba.push_back((c & 0xFF) / 255.0f);
    rgba.push_back(((c >> 24) & 0xFF) / 255.0f);
  }
  return true;
}

}  // namespace gpu
