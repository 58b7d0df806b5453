#pragma once
// The render module as the rest of the program sees it: init once (the
// launcher's settings, the device, the splash screen, the render path and its
// renderer, the resource factory), one frame per game frame, screen panels,
// the physics debug lines, the sky box and the switch between full-screen and
// windowed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/module_interface.h"
#include "render/renderer.h"

struct DebugLineList;
class ResourceFactory;
class SkyBoxHandle;
class TextPanel;

class RenderInterface : public ModuleInterface {
public:
    RenderInterface();
    ~RenderInterface() override;

    virtual std::uint32_t init(Kernel* kernel);
    virtual std::uint32_t define_particle_effects();
    virtual void render(float dt);
    // Mode 1 full-screen, 2 windowed; others do nothing.
    virtual std::uint32_t set_screen_mode(int mode, bool show_window);
    // Null when init failed: the caller makes no render resources then.
    virtual ResourceFactory* get_resource_factory();
    // Panels stay owned by their holders and are drawn every frame in the
    // order they were added (a panel added twice is drawn twice).
    virtual std::uint32_t add_text_panel(TextPanel* panel);
    virtual std::uint32_t set_debug_lines(DebugLineList* lines);
    virtual void set_sky_box(SkyBoxHandle* sky_box);
    virtual void reserved_a() {}
    virtual void reserved_b() {}

    const std::vector<TextPanel*>& get_panels() const { return panels; }
    std::uint32_t get_render_path() const { return render_path; }
    RenderContext* get_context() const { return context.get(); }
    Renderer* get_renderer() const { return renderer.get(); }
    std::uint32_t frames_rendered() const { return frame_count; }

    // Where "settings.cfg" is read; the working folder unless a test moves it.
    static void set_settings_path(const std::string& path);
    // After init, draws with the renderer of `path` as if init had chosen it
    // (benchmarks measure the high-end path, which the device check never
    // chooses). Before a level loads: the particle effects go with the
    // renderer they were made for. RESULT_FAIL without a device or for a path
    // without a renderer.
    std::uint32_t use_render_path(std::uint32_t path);

private:
    // Makes `next` the renderer of `path` and inits it; a shader path whose
    // effects lack what its frame needs is replaced by the fixed-function one.
    void start_renderer(std::unique_ptr<Renderer> next, std::uint32_t path);
    void draw_debug_lines();
    // Saves the frame while Print Screen is held; true when it did.
    bool take_screenshot();

    std::uint32_t render_path = RENDER_PATH_NONE;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderContext> context;
    std::vector<TextPanel*> panels;  // not owned
    const bool* debug_physic = nullptr;
    DebugLineList* debug_lines = nullptr;  // not owned
    std::uint32_t frame_count = 0;
};

// The renderer of a render path; null for a path without one.
std::unique_ptr<Renderer> make_renderer(std::uint32_t render_path);

// The next "kelvane_screenshot%d.bmp" name to write: numbering goes on past
// the files already in the working folder, so earlier runs' pictures stay.
std::string next_screenshot_name();
void reset_screenshot_numbering();
