#pragma once
// A device that draws nothing: it keeps every state and call so that render
// logic can be tested without a GPU. Clears are remembered per target, so a
// read-back returns the last clear colour of that target.

#include <map>
#include <string>
#include <vector>

#include "backend/gpu/device_base.h"

namespace gpu {

enum class CallKind {
  CLEAR,
  BEGIN_SCENE,
  END_SCENE,
  PRESENT,
  RESET,
  SET_RENDER_TARGET,
  SET_DEPTH_STENCIL,
  DRAW,
  MARKER,
};

struct RecordedCall {
  CallKind kind = CallKind::DRAW;
  // CLEAR
  std::uint32_t clear_flags = 0;
  Color clear_color = 0;
  float clear_z = 0;
  // DRAW
  PrimitiveType primitive = PrimitiveType::TRIANGLELIST;
  std::uint32_t primitive_count = 0;
  bool indexed = false;
  bool from_user_memory = false;
  std::string program;  // the program's name; empty for the fixed-function pipeline
  std::uint32_t declaration_stride = 0;
  // DRAW and CLEAR: the device state at the call (shared objects stay alive
  // while the record does).
  DeviceState state;
  // The targets at the call, for identity only (they may be gone since).
  const void* target = nullptr;  // storage of the colour target
  const void* depth = nullptr;
  std::uint32_t target_width = 0, target_height = 0;
  // MARKER
  std::string text;
};

class RecordingDevice : public detail::DeviceBase {
 public:
  explicit RecordingDevice(const DeviceOptions& options = {});
  ~RecordingDevice() override;

  bool reset(const PresentParams& params) override;
  bool begin_scene() override;
  bool end_scene() override;
  bool present() override;
  void clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
  bool set_render_target(std::uint32_t index, Surface* surface) override;
  void set_depth_stencil_surface(Surface* surface) override;
  Ref<Program> create_program(const std::string& name, const std::string& vertex_source,
                              const std::string& fragment_source, std::string* errors) override;
  bool read_surface(Surface& surface, Image& out) override;
  bool read_surface_floats(Surface& surface, std::vector<float>& rgba) override;

  // A note in the call list (the effect layer marks techniques and passes).
  void mark(const std::string& text);

  const std::vector<RecordedCall>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  std::vector<const RecordedCall*> calls_of(CallKind kind) const;
  std::size_t count(CallKind kind) const { return calls_of(kind).size(); }
  // Storage identity of a surface, comparable with RecordedCall::target.
  static const void* storage_of(const Surface* surface);

  // Changing limits after creation, for tests that switch them between frames.
  DeviceLimits& limits() { return limits_; }
  Caps& mutable_caps() { return caps_; }

 protected:
  std::shared_ptr<detail::ResourceHost> host() override { return nullptr; }
  bool submit_draw(const detail::DrawCall& call) override;

 private:
  void record(RecordedCall call);
  void record(CallKind kind);  // a call that carries nothing but its kind
  std::vector<RecordedCall> calls_;
  std::map<const void*, Color> cleared_;  // last clear colour per target storage
};

}  // namespace gpu
