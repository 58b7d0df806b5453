#pragma once
// The render module's one device: made for the game window (windowed or
// full-screen), reset when the screen mode changes, asked which render path
// it can run, and owner of the small drawing jobs every render path shares:
// splash screen, fixed-function sky box, text and image panels, physics
// debug lines and screenshots.

#include <cstdint>
#include <memory>

#include "backend/gpu/device.h"

class EngineObject;
class Kernel;
class SkyBoxHandle;
class TextPanel;
struct DebugLineList;
struct WindowRecord;

namespace gpu {
class Font;
class Sprite;
}  // namespace gpu

// Debug-line vertex: a position and a packed colour, 16 bytes.
struct DebugLineVertex {
    float x, y, z;
    std::uint32_t colour;
};
static_assert(sizeof(DebugLineVertex) == 16, "debug lines are uploaded as packed vertices");

// Lines drawn per chunk; the buffer is made once at this size.
constexpr std::uint32_t DEBUG_LINE_CHUNK = 32000;
constexpr std::uint32_t DEBUG_LINE_FVF = gpu::FVF_XYZ | gpu::FVF_DIFFUSE;

class RenderDevice {
public:
    // How the device itself is made; tests swap in the recording device or
    // lowered limits. Null from the maker counts as a refused creation.
    using DeviceMaker = gpu::Ref<gpu::Device> (*)(const gpu::DeviceOptions& options);
    static void set_device_maker(DeviceMaker maker);

    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    std::uint32_t create(Kernel* kernel);
    // create true: make the device; false: switch the existing one.
    bool create_windowed(bool create, bool show_window);
    bool create_fullscreen(bool create, bool show_window);
    void reset();
    void create_fonts();
    void release();

    // 1 with pixel shader 2.0 or better, else 0.
    std::uint32_t get_render_path_capability();
    bool is_software_vertex_processing() const { return software_vertex_processing; }
    gpu::Device* get_device() const { return device.get(); }
    std::uint32_t get_back_buffer_width() const { return back_buffer_width; }
    std::uint32_t get_back_buffer_height() const { return back_buffer_height; }
    bool supports_render_target_format(gpu::Format adapter_format, gpu::Format format) const;
    void clear_texture(gpu::Texture* texture, gpu::Color colour);

    void begin_frame(float dt);
    void end_frame();

    void draw_splash_screen();
    std::uint32_t draw_sky_box(SkyBoxHandle* sky_box, EngineObject* camera);

    std::uint32_t draw_text_panel(TextPanel* panel);
    void draw_debug_text(TextPanel* panel);
    void draw_console_text(TextPanel* panel);
    // `layers` 2 shows the images as two blended draws of them would, in one draw.
    void draw_panel_images(TextPanel* panel, std::uint32_t layers = 1);

    std::uint32_t create_debug_lines(std::uint32_t lines);
    std::uint32_t fill_debug_lines(const DebugLineList* list, std::uint32_t first,
                                   std::uint32_t count);
    std::uint32_t draw_debug_lines();
    void release_debug_lines();
    std::uint32_t get_debug_line_count() const { return debug_line_count; }
    gpu::VertexBuffer* get_debug_line_buffer() const { return debug_line_buffer.get(); }

    // Writes the frame last presented as a BMP file; false when it cannot.
    bool save_screenshot(const char* file);

    gpu::Font* get_debug_font() const { return debug_font.get(); }
    gpu::Sprite* get_gui_sprite() const { return gui_sprite.get(); }

private:
    gpu::Ref<gpu::Device> make_device(const gpu::PresentParams& present, bool hardware_vp);
    // Puts the game window into `mode` and resets the device for it.
    void switch_window_mode(WindowRecord& record, std::uint32_t mode, bool show_window);
    // Takes the back buffer's new size, remakes the fonts and shows or hides the cursor.
    void finish_mode_change(bool cursor_shown);
    void release_debug_font();
    void draw_panel_text(TextPanel* panel, gpu::Color colour);

    gpu::PresentParams present_parameters;
    gpu::Ref<gpu::Device> device;
    void* window = nullptr;  // the SDL window of the game window, when there is one
    gpu::Caps caps;
    std::unique_ptr<gpu::Font> debug_font;
    std::uint32_t render_path_capability = 3;
    std::uint32_t back_buffer_width = 0;
    std::uint32_t back_buffer_height = 0;
    gpu::Ref<gpu::VertexBuffer> debug_line_buffer;
    std::uint32_t debug_line_capacity = 0;
    std::uint32_t debug_line_count = 0;
    std::unique_ptr<gpu::Font> gui_font;
    bool software_vertex_processing = false;
    std::unique_ptr<gpu::Sprite> gui_sprite;
};
