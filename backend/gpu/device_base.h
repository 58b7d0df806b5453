#pragma once
// Internal to backend/gpu: the half of a device that both the OpenGL and the
// recording device share: state tracking, checks of draws against their
// buffers, format limits, render-target bookkeeping. The concrete device
// supplies the GPU work through the hooks at the bottom.

#include <memory>

#include "backend/gpu/device.h"

namespace gpu::detail {

struct DrawCall {
  enum class Kind { ARRAYS, INDEXED, USER, USER_INDEXED } kind = Kind::ARRAYS;
  PrimitiveType type = PrimitiveType::TRIANGLELIST;
  std::uint32_t primitive_count = 0;
  std::uint32_t vertex_count = 0;  // vertices drawn (arrays) or indices read (indexed)
  std::uint32_t start_vertex = 0;
  std::int32_t base_vertex = 0;
  std::uint32_t start_index = 0;
  std::uint32_t max_vertex = 0;  // one past the highest vertex the draw reads
  const void* user_vertices = nullptr;
  std::uint32_t user_stride = 0;
  const void* user_indices = nullptr;
  Format index_format = Format::INDEX16;
  const VertexDeclaration* declaration = nullptr;
};

class DeviceBase : public Device {
 public:
  DeviceBase(const DeviceLimits& limits, bool hardware_vp);

  const Caps& caps() const override { return caps_; }
  bool supports_format(Format format, std::uint32_t usage) const override;
  bool is_software_vertex_processing() const override { return !hardware_vp_; }

  bool begin_scene() override;
  bool end_scene() override;
  bool reset(const PresentParams& params) override;
  void set_viewport(const Viewport& viewport) override;
  Viewport get_viewport() const override { return state_.viewport; }
  void set_scissor_rect(const Rect& rect) override { state_.scissor = rect; }
  std::uint32_t back_buffer_width() const override { return back_width_; }
  std::uint32_t back_buffer_height() const override { return back_height_; }

  void set_render_state(RenderState s, std::uint32_t value) override;
  std::uint32_t get_render_state(RenderState s) const override;
  void set_sampler_state(std::uint32_t stage, SamplerState s, std::uint32_t value) override;
  std::uint32_t get_sampler_state(std::uint32_t stage, SamplerState s) const override;
  void set_texture_stage_state(std::uint32_t stage, TextureStageState s,
                               std::uint32_t value) override;
  std::uint32_t get_texture_stage_state(std::uint32_t stage, TextureStageState s) const override;
  void set_transform(TransformType type, const Matrix& m) override;
  Matrix get_transform(TransformType type) const override;
  void set_material(const Material& material) override { state_.material = material; }
  Material get_material() const override { return state_.material; }
  bool set_light(std::uint32_t index, const Light& light) override;
  bool light_enable(std::uint32_t index, bool enable) override;
  void set_texture(std::uint32_t stage, Texture* texture) override;
  Texture* get_texture(std::uint32_t stage) const override;
  void set_program(Program* program) override { state_.program = Ref<Program>::share(program); }
  Program* get_program() const override { return state_.program.get(); }
  const DeviceState& state() const override { return state_; }
  void apply_state(const DeviceState& state) override { state_ = state; }

  void set_vertex_declaration(VertexDeclaration* declaration) override;
  void set_fvf(std::uint32_t fvf) override;
  void set_stream_source(VertexBuffer* buffer, std::uint32_t offset,
                         std::uint32_t stride) override;
  void set_indices(IndexBuffer* buffer) override;

  bool draw_primitive(PrimitiveType type, std::uint32_t start_vertex,
                      std::uint32_t primitive_count) override;
  bool draw_indexed_primitive(PrimitiveType type, std::int32_t base_vertex,
                              std::uint32_t min_index, std::uint32_t vertex_count,
                              std::uint32_t start_index, std::uint32_t primitive_count) override;
  bool draw_primitive_up(PrimitiveType type, std::uint32_t primitive_count, const void* vertices,
                         std::uint32_t stride) override;
  bool draw_indexed_primitive_up(PrimitiveType type, std::uint32_t vertex_count,
                                 std::uint32_t primitive_count, const void* indices,
                                 Format index_format, const void* vertices,
                                 std::uint32_t stride) override;

  Ref<Texture> create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                              std::uint32_t usage, Format format, Pool pool) override;
  Ref<Texture> create_cube_texture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                   Format format, Pool pool) override;
  Ref<Surface> create_depth_stencil_surface(std::uint32_t width, std::uint32_t height,
                                            Format format) override;
  Ref<VertexBuffer> create_vertex_buffer(std::uint32_t length, std::uint32_t usage,
                                         std::uint32_t fvf, Pool pool) override;
  Ref<IndexBuffer> create_index_buffer(std::uint32_t length, std::uint32_t usage, Format format,
                                       Pool pool) override;
  Ref<VertexDeclaration> create_vertex_declaration(
      const std::vector<VertexElement>& elements) override;

  bool set_render_target(std::uint32_t index, Surface* surface) override;
  Ref<Surface> get_render_target(std::uint32_t index) const override;
  void set_depth_stencil_surface(Surface* surface) override;
  Ref<Surface> get_depth_stencil_surface() const override { return depth_; }
  Ref<Surface> get_back_buffer() const override { return back_buffer_; }

  void begin_event(const char* name) override;
  void end_event() override;
  void set_profiler(FrameProfiler* profiler) override;
  void set_frame_cut(std::function<bool()> cut) override;

 protected:
  // The draw's vertex layout: the declaration, else the one made from the FVF.
  const VertexDeclaration* current_declaration() const;
  Surface* render_target() const { return target_.get(); }
  Surface* depth_surface() const { return depth_.get(); }
  bool in_scene() const { return in_scene_; }

  // Sets up the back buffer and its depth surface at the given size; called by
  // the concrete device once its GPU half exists, and by reset.
  bool make_back_buffer(std::uint32_t width, std::uint32_t height);

  // Hooks for the concrete device.
  virtual std::shared_ptr<ResourceHost> host() = 0;
  virtual bool allocate_texture(Texture&) { return true; }
  virtual bool allocate_surface(Surface&) { return true; }
  virtual bool allocate_buffer(Buffer&) { return true; }
  virtual bool submit_draw(const DrawCall& call) = 0;
  virtual void targets_changed() {}
  virtual bool resize_window_surface(std::uint32_t& width, std::uint32_t& height);
  // The back buffer and its depth surface; by default an off-screen target and
  // a depth surface like any other.
  virtual bool create_back_buffer(std::uint32_t width, std::uint32_t height, Ref<Surface>& colour,
                                  Ref<Surface>& depth);
  // Profiling: a span starts counting samples; its end waits for the GPU to
  // finish what the span asked of it and answers the samples that passed.
  virtual void begin_sample_count() {}
  virtual std::uint64_t end_sample_count() { return 0; }

  Caps caps_;
  DeviceLimits limits_;
  bool hardware_vp_;
  DeviceState state_;
  std::uint32_t back_width_ = 0, back_height_ = 0;
  Ref<Surface> back_buffer_;
  Ref<Surface> auto_depth_;

 private:
  bool check_and_submit(DrawCall& call, bool indexed);
  // Closes the profiler's open span and opens one for the innermost event.
  void switch_profiled_span();
  std::vector<const char*> events_;
  FrameProfiler* profiler_ = nullptr;
  Ref<VertexDeclaration> fvf_declaration_;
  Ref<Surface> target_;
  Ref<Surface> depth_;
  bool in_scene_ = false;
  std::function<bool()> frame_cut_;
  std::uint32_t draws_since_cut_check_ = 0;
  bool frame_given_up_ = false;
};

}  // namespace gpu::detail
