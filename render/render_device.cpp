#include "render/render_device.h"

#include "backend/gpu/font.h"
#include "backend/gpu/image_io.h"
#include "backend/gpu/sprite.h"
#include "backend/window/window_system.h"
#include "kernel/core_interface.h"
#include "kernel/file_write.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "platform/platform_interface.h"
#include "render/vertex_declaration_cache.h"

namespace {

RenderDevice::DeviceMaker g_device_maker = &gpu::create_device;

std::uint32_t repository_number(const char* name, std::uint32_t fallback) {
    std::uint32_t value = fallback;
    if (g_repository != nullptr) g_repository->get_number(name, &value);
    return value;
}

// The game window's record, or null without a platform or a window.
WindowRecord* current_window_record() {
    if (g_platform == nullptr) return nullptr;
    WindowRecord* record = nullptr;
    if (g_platform->get_window(0, &record) != RESULT_OK) return nullptr;
    return record;
}

}  // namespace

void RenderDevice::set_device_maker(DeviceMaker maker) {
    g_device_maker = maker != nullptr ? maker : &gpu::create_device;
}

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice() { release(); }

gpu::Ref<gpu::Device> RenderDevice::make_device(const gpu::PresentParams& present,
                                                bool hardware_vp) {
    gpu::DeviceOptions options;
    options.window = window;
    options.present = present;
    options.hardware_vertex_processing = hardware_vp;
    gpu::Ref<gpu::Device> made = g_device_maker(options);
    // A close asked for while a frame of many objects is drawn ends the
    // drawing there.
    if (made) made->set_frame_cut([] { return g_core != nullptr && g_core->quit_requested(); });
    return made;
}

std::uint32_t RenderDevice::create(Kernel* /*kernel*/) {
    const bool fullscreen = g_platform != nullptr && g_platform->is_fullscreen();
    const bool made = fullscreen ? create_fullscreen(true, true) : create_windowed(true, true);
    if (!made) {
        morvel::trace::error(fullscreen ? "Could NOT create a Fullscreen Direct3D Device"
                                        : "Could NOT create a Windowed Direct3D Device");
        return RESULT_FAIL;
    }
    VertexDeclarationCache::instance()->set_device(device.get());
    return RESULT_OK;
}

bool RenderDevice::create_windowed(bool create, bool show_window) {
    release_debug_font();
    WindowRecord* record = current_window_record();
    // Without a platform module (a test of the render module alone) the
    // device makes a hidden surface of its own; with one, a window is needed.
    if (record == nullptr && (g_platform != nullptr || !create)) {
        if (!create) {
            create_fonts();
            return true;
        }
        return false;
    }
    if (create) window = record != nullptr ? window::native_handle(record->hwnd) : nullptr;

    present_parameters = gpu::PresentParams{};
    present_parameters.width = 0;  // the window's drawable size
    present_parameters.height = 0;
    present_parameters.windowed = true;

    if (create) {
        device = make_device(present_parameters, true);
        if (!device) device = make_device(present_parameters, false);
        if (!device) return false;
        software_vertex_processing = device->is_software_vertex_processing();
    } else if (device) {
        switch_window_mode(*record, WINDOW_MODE_WINDOWED, show_window);
    }
    finish_mode_change(true);
    return true;
}

bool RenderDevice::create_fullscreen(bool create, bool show_window) {
    release_debug_font();
    WindowRecord* record = current_window_record();
    if (record == nullptr || record->id != WINDOW_ID_GAME) {
        if (!create) {
            create_fonts();
            if (g_platform != nullptr) g_platform->show_cursor(false);
            return true;
        }
        return false;
    }
    if (create) window = window::native_handle(record->hwnd);

    present_parameters = gpu::PresentParams{};
    present_parameters.windowed = false;
    // The chosen resolution, whether or not a display mode was requested: a
    // full-screen back buffer of 0 x 0 draws nothing.
    back_buffer_width = repository_number("Render - Resolution X", 1024);
    back_buffer_height = repository_number("Render - Resolution Y", 768);
    present_parameters.width = back_buffer_width;
    present_parameters.height = back_buffer_height;

    if (create) {
        device = make_device(present_parameters, true);
        if (!device || device->is_software_vertex_processing()) {
            if (!device) device = make_device(present_parameters, false);
            // The slower path skips normal maps in the model loader and the engine.
            if (g_repository != nullptr) g_repository->set_number("Render - Renderpath", 0);
            software_vertex_processing = true;
            if (!device) return false;
        }
    } else if (device) {
        switch_window_mode(*record, WINDOW_MODE_FULLSCREEN, show_window);
    }
    finish_mode_change(false);
    return true;
}

void RenderDevice::switch_window_mode(WindowRecord& record, std::uint32_t mode, bool show_window) {
    record.mode = mode;
    record.mode_dirty = true;
    g_platform->apply_window_changes(0, &record, 1);
    reset();
    if (show_window) {
        g_platform->show_window(0);
    } else {
        g_platform->hide_window(0);
    }
}

void RenderDevice::finish_mode_change(bool cursor_shown) {
    // The size the back buffer really has (the drawable area, after any
    // window change), not the outer window with its borders.
    if (device) {
        back_buffer_width = device->back_buffer_width();
        back_buffer_height = device->back_buffer_height();
    }
    create_fonts();
    if (g_platform != nullptr) g_platform->show_cursor(cursor_shown);
}

void RenderDevice::reset() {
    release_debug_font();
    if (device) device->reset(present_parameters);
    create_fonts();
}

void RenderDevice::release_debug_font() { debug_font.reset(); }

void RenderDevice::release() {
    gui_sprite.reset();
    debug_line_buffer.reset();
    debug_font.reset();
    gui_font.reset();
    if (device) {
        VertexDeclarationCache::instance()->forget_device(device.get());
        device.reset();
    }
    window = nullptr;
}

std::uint32_t RenderDevice::get_render_path_capability() {
    if (device) caps = device->caps();
    render_path_capability = (caps.pixel_shader_version & 0xFFFF) >= 0x0200 ? 1 : 0;
    return render_path_capability;
}

bool RenderDevice::supports_render_target_format(gpu::Format /*adapter_format*/,
                                                 gpu::Format format) const {
    return device && device->supports_format(format, gpu::USAGE_RENDERTARGET);
}

void RenderDevice::clear_texture(gpu::Texture* texture, gpu::Color colour) {
    if (!device || texture == nullptr) return;
    gpu::Ref<gpu::Surface> kept = device->get_render_target(0);
    gpu::Ref<gpu::Surface> level = texture->get_surface_level(0);
    if (!level) return;
    device->set_render_target(0, level.get());
    device->clear(gpu::CLEAR_TARGET, colour, 0.0f, 0);
    device->set_render_target(0, kept.get());
}

void RenderDevice::begin_frame(float /*dt*/) {
    if (!device) return;
    // Full-screen, the platform keeps the cursor parked out of the picture.
    if (g_platform != nullptr && g_platform->is_fullscreen()) {
        g_platform->set_cursor_position(static_cast<int>(back_buffer_width),
                                        static_cast<int>(back_buffer_height));
    }
    device->begin_scene();
}

void RenderDevice::end_frame() {
    if (!device) return;
    device->end_scene();
    device->present();
}

bool RenderDevice::save_screenshot(const char* file) {
    if (!device || file == nullptr) return false;
    // The back buffer holds the finished frame; render target 0 may be an
    // off-screen target of a shader path at this point.
    gpu::Ref<gpu::Surface> back = device->get_back_buffer();
    if (!back) return false;
    gpu::Image image;
    if (!device->read_surface(*back, image)) {
        morvel::trace::error("Could not read the frame for screenshot \"%s\"", file);
        return false;
    }
    // Through a temporary file, so a full disk or a folder that cannot be
    // written leaves no broken picture behind.
    const std::string bytes = gpu::encode_bmp(image);
    if (!write_whole_file(file, bytes.data(), bytes.size())) {
        morvel::trace::error("Could not write screenshot \"%s\"", file);
        return false;
    }
    return true;
}
