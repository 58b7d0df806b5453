#pragma once
// gpu::Device: the rendering device the render module draws through.
//
// What it offers (all with Direct3D 9's conventions and numbering, so the
// render code's matrices, states and formats read as they were written):
//  - capabilities (shader model numbers, texture limits, render-target and
//    texture format support) and test limits that lower or refuse them;
//  - frame: begin/end scene, clear (limited to the viewport, whatever the
//    write masks), present (the top-down back buffer shown upright), reset;
//  - state: render states, sampler states, texture-stage states, world/view/
//    projection transforms, lights and material, per-stage textures, all kept
//    in a DeviceState that can be captured and re-applied as a whole;
//  - input: vertex declarations or flexible vertex formats, vertex and index
//    buffers (static or dynamic, locked on the CPU), draws from buffers or
//    straight from user memory;
//  - the fixed-function pipeline (lighting, material, two texture stages,
//    alpha test, pre-transformed vertices, point sprites with Direct3D's size
//    rule) emulated by a built-in program, or a GLSL program of the caller's
//    (see create_program for what every program gets);
//  - resources: 2D and cube textures, render-target and depth textures
//    (depth textures sample as shadow-map comparisons), depth-stencil
//    surfaces, the back buffer; switching render target and depth surface
//    (which resets the viewport to the target);
//  - read-back of any colour surface, for screenshots and tests;
//  - named spans of work (Direct3D's performance events) and a profiler
//    that measures them (frame_profiler.h).
// Two devices implement it: the OpenGL device (create_device) and the
// recording device (recording_device.h), which draws nothing and keeps
// every call for tests of render logic.
// Texture/mesh/font/sprite helpers in this folder are built on this interface.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/gpu/frame_profiler.h"
#include "backend/gpu/image.h"
#include "backend/gpu/ref.h"
#include "backend/gpu/resources.h"
#include "backend/gpu/types.h"

namespace gpu {

// Every state the draws read, as one value: what state capture saves.
struct DeviceState {
  std::array<std::uint32_t, RENDER_STATE_COUNT> render{};
  std::array<std::array<std::uint32_t, SAMPLER_STATE_COUNT>, MAX_STAGES> sampler{};
  std::array<std::array<std::uint32_t, STAGE_STATE_COUNT>, MAX_STAGES> stage{};
  Matrix world = identity_matrix();
  Matrix view = identity_matrix();
  Matrix projection = identity_matrix();
  Material material;
  std::array<Light, MAX_LIGHTS> lights{};
  std::array<bool, MAX_LIGHTS> light_enabled{};
  std::array<Ref<Texture>, MAX_STAGES> textures;
  Ref<Program> program;
  Ref<VertexDeclaration> declaration;
  std::uint32_t fvf = 0;
  Ref<VertexBuffer> stream;
  std::uint32_t stream_offset = 0;
  std::uint32_t stream_stride = 0;
  Ref<IndexBuffer> indices;
  Viewport viewport;
  Rect scissor;

  std::uint32_t get(RenderState s) const { return render[static_cast<std::uint32_t>(s)]; }
  float get_float(RenderState s) const { return bits_float(get(s)); }

  // The state a freshly created or reset device starts with.
  static DeviceState defaults();
};

// Lower capabilities or refusals a device reports, for tests of fallbacks.
struct DeviceLimits {
  bool override_caps = false;
  Caps caps;                            // used when override_caps
  std::vector<Format> refused_formats;  // refused for every usage
  bool refuse_depth_textures = false;   // depth-stencil usage on textures
  bool refuse_hardware_vertex_processing = false;
  std::vector<std::string> failing_programs;  // programs by name that fail to compile
};

struct PresentParams {
  std::uint32_t width = 0;   // 0: the window's drawable size
  std::uint32_t height = 0;
  bool windowed = true;
  bool vsync = false;
};

struct DeviceOptions {
  void* window = nullptr;  // an SDL_Window*; null makes a hidden window of our own
  PresentParams present;
  bool hardware_vertex_processing = true;
  DeviceLimits limits;
  // The fixed-function pipeline runs a program made for the state of each
  // draw; false runs one general program for every state instead (tests show
  // the two draw alike).
  bool specialise_fixed_function = true;
  // The back buffer is the window's own framebuffer, so a frame is shown as
  // drawn; true draws it off screen and copies it to the window at present
  // instead (tests show the two alike).
  bool present_through_copy = false;
};

class Device : public RefCounted {
 public:
  // ---- capabilities
  virtual const Caps& caps() const = 0;
  // Can a texture (or render target / depth texture, by usage) use this format?
  virtual bool supports_format(Format format, std::uint32_t usage) const = 0;
  virtual bool is_software_vertex_processing() const = 0;

  // ---- frame
  virtual bool reset(const PresentParams& params) = 0;  // keeps resources, restores states
  virtual bool begin_scene() = 0;
  virtual bool end_scene() = 0;
  virtual bool present() = 0;
  virtual void clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) = 0;
  virtual void set_viewport(const Viewport& viewport) = 0;
  virtual Viewport get_viewport() const = 0;
  virtual void set_scissor_rect(const Rect& rect) = 0;
  virtual std::uint32_t back_buffer_width() const = 0;
  virtual std::uint32_t back_buffer_height() const = 0;

  // ---- state
  virtual void set_render_state(RenderState state, std::uint32_t value) = 0;
  virtual std::uint32_t get_render_state(RenderState state) const = 0;
  virtual void set_sampler_state(std::uint32_t stage, SamplerState state, std::uint32_t value) = 0;
  virtual std::uint32_t get_sampler_state(std::uint32_t stage, SamplerState state) const = 0;
  virtual void set_texture_stage_state(std::uint32_t stage, TextureStageState state,
                                       std::uint32_t value) = 0;
  virtual std::uint32_t get_texture_stage_state(std::uint32_t stage,
                                                TextureStageState state) const = 0;
  virtual void set_transform(TransformType type, const Matrix& m) = 0;
  virtual Matrix get_transform(TransformType type) const = 0;
  virtual void set_material(const Material& material) = 0;
  virtual Material get_material() const = 0;
  virtual bool set_light(std::uint32_t index, const Light& light) = 0;
  virtual bool light_enable(std::uint32_t index, bool enable) = 0;
  virtual void set_texture(std::uint32_t stage, Texture* texture) = 0;
  virtual Texture* get_texture(std::uint32_t stage) const = 0;
  // Null returns to the fixed-function pipeline.
  virtual void set_program(Program* program) = 0;
  virtual Program* get_program() const = 0;
  virtual const DeviceState& state() const = 0;
  virtual void apply_state(const DeviceState& state) = 0;

  // ---- input
  virtual void set_vertex_declaration(VertexDeclaration* declaration) = 0;
  virtual void set_fvf(std::uint32_t fvf) = 0;
  virtual void set_stream_source(VertexBuffer* buffer, std::uint32_t offset,
                                 std::uint32_t stride) = 0;
  virtual void set_indices(IndexBuffer* buffer) = 0;

  // ---- draws (false when nothing valid is bound or the counts overrun the buffers)
  virtual bool draw_primitive(PrimitiveType type, std::uint32_t start_vertex,
                              std::uint32_t primitive_count) = 0;
  virtual bool draw_indexed_primitive(PrimitiveType type, std::int32_t base_vertex,
                                      std::uint32_t min_index, std::uint32_t vertex_count,
                                      std::uint32_t start_index,
                                      std::uint32_t primitive_count) = 0;
  virtual bool draw_primitive_up(PrimitiveType type, std::uint32_t primitive_count,
                                 const void* vertices, std::uint32_t stride) = 0;
  virtual bool draw_indexed_primitive_up(PrimitiveType type, std::uint32_t vertex_count,
                                         std::uint32_t primitive_count, const void* indices,
                                         Format index_format, const void* vertices,
                                         std::uint32_t stride) = 0;

  // ---- resources (null on failure or a refused format)
  virtual Ref<Texture> create_texture(std::uint32_t width, std::uint32_t height,
                                      std::uint32_t levels, std::uint32_t usage, Format format,
                                      Pool pool) = 0;
  virtual Ref<Texture> create_cube_texture(std::uint32_t edge, std::uint32_t levels,
                                           std::uint32_t usage, Format format, Pool pool) = 0;
  virtual Ref<Surface> create_depth_stencil_surface(std::uint32_t width, std::uint32_t height,
                                                    Format format) = 0;
  virtual Ref<VertexBuffer> create_vertex_buffer(std::uint32_t length, std::uint32_t usage,
                                                 std::uint32_t fvf, Pool pool) = 0;
  virtual Ref<IndexBuffer> create_index_buffer(std::uint32_t length, std::uint32_t usage,
                                               Format format, Pool pool) = 0;
  virtual Ref<VertexDeclaration> create_vertex_declaration(
      const std::vector<VertexElement>& elements) = 0;
  // Compiles and links GLSL bodies behind a prelude of ours ("#version 330
  // core" first). Vertex bodies get the inputs a_position, a_normal,
  // a_texcoord0, a_color0 (BGRA colours arrive as RGBA), a_psize, a_tangent,
  // a_binormal, a_texcoord1, a_color1, and must end with
  // `gl_Position = zorels_position(clip)` on Direct3D-style clip coordinates
  // (matrices arrive as uploaded, so `M * v` computes the row-vector `v x M`).
  // Fragment bodies write `o_color`. An empty vertex source runs the body
  // behind the fixed-function vertex stage, whose outputs v_color0, v_color1,
  // v_tex0 and v_tex1 it reads (pre-transformed quads use this). Sampler
  // uniforms take a stage number: they read that stage's texture with that
  // stage's sampler states; depth textures sample as comparisons
  // (sampler2DShadow). On failure `errors` gets the compiler's text.
  virtual Ref<Program> create_program(const std::string& name, const std::string& vertex_source,
                                      const std::string& fragment_source,
                                      std::string* errors) = 0;

  // ---- targets
  // Binding a colour target also sets the viewport to its full size.
  virtual bool set_render_target(std::uint32_t index, Surface* surface) = 0;
  virtual Ref<Surface> get_render_target(std::uint32_t index) const = 0;
  virtual void set_depth_stencil_surface(Surface* surface) = 0;
  virtual Ref<Surface> get_depth_stencil_surface() const = 0;
  virtual Ref<Surface> get_back_buffer() const = 0;

  // ---- read-back: texels of a colour surface, top row first. The recording
  // device returns what its clears left there.
  virtual bool read_surface(Surface& surface, Image& out) = 0;
  // Float read-back (r, g, b, a per texel) for float targets.
  virtual bool read_surface_floats(Surface& surface, std::vector<float>& rgba) = 0;

  // ---- spans of work, named for profilers; they nest, and the innermost
  // open span owns the work. Without a profiler they cost next to nothing.
  virtual void begin_event(const char* name) = 0;
  virtual void end_event() = 0;
  // Measures every span from now on (null stops); the profiler must outlive
  // its use here.
  virtual void set_profiler(FrameProfiler* profiler) = 0;

  // ---- a frame given up part-way: `cut` is asked every FRAME_CUT_DRAWS
  // draws; once it answers true, the draws up to the next begin_scene are
  // not made. A frame of tens of thousands of draws takes seconds on a
  // software rasteriser, and a program asked to close must not wait for it.
  static constexpr std::uint32_t FRAME_CUT_DRAWS = 64;
  virtual void set_frame_cut(std::function<bool()> cut) = 0;
};

// Opens a span for the life of the scope.
class EventScope {
 public:
  EventScope(Device& device, const char* name) : device_(device) { device_.begin_event(name); }
  ~EventScope() { device_.end_event(); }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  Device& device_;
};

// The OpenGL device; null (with a message on standard error) when no
// OpenGL 3.3 core context can be made.
Ref<Device> create_device(const DeviceOptions& options);

// Directs the backend's error messages; by default they go to standard error.
using ErrorSink = void (*)(const char* message);
void set_error_sink(ErrorSink sink);
void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gpu
