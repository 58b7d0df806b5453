/*
 * Runs the render module's life. init reads and publishes the settings, creates the device, shows
 * the splash screen, takes the lower of the device's capability and the configured path, starts
 * that path's renderer and makes the resource factory. Each render call then has the renderer draw
 * the scene, draws the text panels and the physics debug lines, saves a screenshot while the key
 * is held and presents. Screenshot names come from a file-scope counter that skips past files
 * already on disk the first time it is used. The destructor takes things down in the reverse
 * order: debug lines, renderer, factory, device.
 */
#include "render/render_interface.h"

#include <cstdio>
#include <filesystem>

#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "physic/contact.h"
#include "platform/platform_interface.h"
#include "render/render_device.h"
#include "render/render_resource_factory.h"
#include "render/render_settings.h"
#include "scene/engine_interface.h"

namespace {

std::string g_settings_path = "settings.cfg";

constexpr std::uint32_t KEY_PRINT_SCREEN = 0xB7;
constexpr std::uint32_t KEY_STATE_HELD = 2;
// One picture per 200 ms while the key is held, rather than one per frame.
constexpr std::uint32_t SCREENSHOT_PAUSE_MS = 200;

// The two are reset together; while the counter is not known, the next name scans the folder again
// from 0.
std::uint32_t g_screenshot_counter = 0;
bool g_screenshot_counter_known = false;

std::string screenshot_name(std::uint32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, "kelvane_screenshot%u.bmp", n);
    return name;
}

}  // namespace

void RenderInterface::set_settings_path(const std::string& path) { g_settings_path = path; }

std::string next_screenshot_name() {
    // Example: with pictures 0 and 1 already on disk, the scan stops at 2, returns that name and
    // leaves the counter at 3, so later calls never look at the disk.
    if (!g_screenshot_counter_known) {
        // With an error code, exists reports false on failure, so an unreadable entry ends the
        // scan as if the name were free.
        std::error_code ignored;
        while (std::filesystem::exists(screenshot_name(g_screenshot_counter), ignored)) {
            ++g_screenshot_counter;
        }
        g_screenshot_counter_known = true;
    }
    return screenshot_name(g_screenshot_counter++);
}

void reset_screenshot_numbering() {
    g_screenshot_counter = 0;
    g_screenshot_counter_known = false;
}

RenderInterface::RenderInterface() = default;

RenderInterface::~RenderInterface() {
    // The debug-line buffers go before the renderer and the device that drew them.
    if (context && context->device != nullptr) context->device->release_debug_lines();
    renderer.reset();
    if (context) {
        delete context->factory;  // with it every handle it made, the sky box among them
        context->factory = nullptr;
        context->sky_box = nullptr;
        if (context->device != nullptr) {
            context->device->release();
            delete context->device;
            context->device = nullptr;
        }
        context.reset();
    }
}

std::uint32_t RenderInterface::init(Kernel* kernel) {
    bind_interfaces(kernel);

    const RenderSettings settings = read_render_settings(g_settings_path);
    // Published before the device exists: full-screen creation reads the resolution.
    if (g_repository != nullptr) publish_render_settings(settings, *g_repository);

    context = std::make_unique<RenderContext>();
    context->device = new RenderDevice();
    // After this failure no renderer or factory exists, so get_resource_factory returns null and
    // render returns at once.
    if (context->device->create(kernel) != RESULT_OK) return RESULT_FAIL;

    context->device->draw_splash_screen();

    const std::int32_t capability =
        static_cast<std::int32_t>(context->device->get_render_path_capability());
    // Compared as signed values, so the setting can lower the path but never raise it above the
    // device's; capability 1 with setting 2 gives path 1.
    render_path = static_cast<std::uint32_t>(std::min(capability, settings.render_path));

    std::unique_ptr<Renderer> chosen = make_renderer(render_path);
    // No factory is made when the chosen path has no renderer.
    if (!chosen) return RESULT_FAIL;
    start_renderer(std::move(chosen), render_path);

    context->factory = new RenderResourceFactory();
    context->factory->init(kernel);

    if (g_repository != nullptr) {
        void* address = nullptr;
        g_repository->get_ref("Debug - Physic", &address);
        // The flag is read through this address every frame, so changing the setting turns the
        // lines on or off without another init; without a repository it stays null and the lines
        // are never drawn.
        debug_physic = static_cast<const bool*>(address);
    }
    // The device buffer holds one chunk; draw_debug_lines sends longer lists through it piece by
    // piece.
    context->device->create_debug_lines(DEBUG_LINE_CHUNK);
    return RESULT_OK;
}

std::uint32_t RenderInterface::use_render_path(std::uint32_t path) {
    std::unique_ptr<Renderer> next = make_renderer(path);
    // The renderer is made before the checks and is simply destroyed when they fail.
    if (!context || context->device == nullptr || !next) return RESULT_FAIL;
    start_renderer(std::move(next), path);
    // The new renderer starts with its own particle library, so the effects are defined again for
    // it.
    renderer->define_particle_effects();
    return RESULT_OK;
}

void RenderInterface::start_renderer(std::unique_ptr<Renderer> next, std::uint32_t path) {
    // The old renderer goes first: its particle library lets go of the effects.
    renderer.reset();
    renderer = std::move(next);
    render_path = path;
    renderer->init(context.get());
    // The fallback path is never tested for shaders, so at most one replacement happens.
    if (path == RENDER_PATH_FALLBACK || !renderer->lacks_shaders()) return;
    // As on a device without pixel shaders: the fixed-function path draws
    // the scene that this path's effects could not.
    morvel::trace::error(
        "Render path %u cannot draw with its effect files; the fixed-function path is used", path);
    renderer.reset();
    renderer = make_renderer(RENDER_PATH_FALLBACK);
    render_path = RENDER_PATH_FALLBACK;
    renderer->init(context.get());
}

std::uint32_t RenderInterface::define_particle_effects() {
    if (renderer) renderer->define_particle_effects();
    return RESULT_OK;
}

void RenderInterface::render(float dt) {
    // After a failed init there is nothing to draw with; the frame is skipped
    // rather than run against a missing device or renderer.
    if (!context || context->device == nullptr || context->device->get_device() == nullptr ||
        !renderer) {
        return;
    }
    RenderDevice& device = *context->device;
    device.begin_frame(dt);
    renderer->render(dt);
    gpu::Device& d = *device.get_device();
    {
        // Each scope labels the GPU work inside its braces; the last one lasts to the end of the
        // function, sleep included.
        const gpu::EventScope span(d, "panels");
        for (TextPanel* panel : panels) device.draw_text_panel(panel);
    }
    {
        const gpu::EventScope span(d, "debug lines");
        draw_debug_lines();
    }
    // The picture is read before the present: after a swap the window's
    // frame is only in its front buffer, which GL may not keep or give back.
    const bool screenshot = take_screenshot();
    const gpu::EventScope span(d, "present");
    device.end_frame();
    ++frame_count;
    // Sleeping after the present holds the whole loop, so a held key gives at most about five
    // pictures a second.
    if (screenshot && g_platform != nullptr) g_platform->sleep_ms(SCREENSHOT_PAUSE_MS);
}

void RenderInterface::draw_debug_lines() {
    if (debug_physic == nullptr || !*debug_physic || debug_lines == nullptr) return;
    RenderDevice& device = *context->device;
    // The count is clamped to the list's capacity. Example: with a chunk of 100, 250 lines are
    // filled and drawn as 100, 100, then 50.
    const std::uint32_t count = std::min(debug_lines->count, debug_lines->capacity());
    const std::uint32_t full_chunks = count / DEBUG_LINE_CHUNK;
    for (std::uint32_t k = 0; k < full_chunks; ++k) {
        device.fill_debug_lines(debug_lines, k * DEBUG_LINE_CHUNK, DEBUG_LINE_CHUNK);
        device.draw_debug_lines();
    }
    device.fill_debug_lines(debug_lines, full_chunks * DEBUG_LINE_CHUNK, count % DEBUG_LINE_CHUNK);
    device.draw_debug_lines();
}

bool RenderInterface::take_screenshot() {
    if (g_engine == nullptr || !g_engine->get_key_state(KEY_PRINT_SCREEN, KEY_STATE_HELD, true)) {
        return false;
    }
    const std::string name = next_screenshot_name();
    // The context is not checked here; render calls this only after it has checked the device.
    context->device->save_screenshot(name.c_str());
    return true;
}

std::uint32_t RenderInterface::set_screen_mode(int mode, bool show_window) {
    // Any other mode leaves the screen as it is and still reports success.
    if (mode != 1 && mode != 2) return RESULT_OK;
    RenderDevice* device = context ? context->device : nullptr;
    if (mode == 1) {
        if (device == nullptr || !device->create_fullscreen(false, show_window)) {
            morvel::trace::error("Faild changing Screen Mode to Full");
            return RESULT_FAIL;
        }
    } else {
        if (device == nullptr || !device->create_windowed(false, show_window)) {
            morvel::trace::error("Faild changing Screen Mode to Windowed");
            return RESULT_FAIL;
        }
    }
    return RESULT_OK;
}

ResourceFactory* RenderInterface::get_resource_factory() {
    // Null before init, and after an init that failed before the factory was made.
    return context ? context->factory : nullptr;
}

std::uint32_t RenderInterface::add_text_panel(TextPanel* panel) {
    // Nothing is checked here: draw_text_panel turns away a null panel each frame.
    panels.push_back(panel);
    return RESULT_OK;
}

std::uint32_t RenderInterface::set_debug_lines(DebugLineList* lines) {
    // Passing null turns the debug lines off, since each frame checks the pointer.
    debug_lines = lines;
    return RESULT_OK;
}

void RenderInterface::set_sky_box(SkyBoxHandle* handle) {
    // Before init the handle is dropped. The factory owns every sky box, so the destructor only
    // clears this pointer.
    if (context) context->sky_box = handle;
}
