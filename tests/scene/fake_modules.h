/*
 * Provides a render module that keeps each screen mode and text panel it is given. It also
 * provides a platform whose fullscreen answer is a public field tests set directly.
 */
#pragma once
// Recording stand-ins for the render, platform and input modules.

#include <string>
#include <vector>

#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "tests/fixtures/scripted_input.h"

namespace fakes {

class RecordingRender : public RenderInterface {
public:
    std::uint32_t set_screen_mode(int mode, bool) override {
        modes.push_back(mode);
        return RESULT_OK;
    }
    std::uint32_t add_text_panel(TextPanel* panel) override {
        panels.push_back(panel);
        return RESULT_OK;
    }
    void set_sky_box(SkyBoxHandle*) override {}
    std::vector<int> modes;
    // Panels are stored as raw pointers, so the test must keep each panel alive while they are
    // read.
    std::vector<TextPanel*> panels;
};

class FixedPlatform : public PlatformInterface {
public:
    bool is_fullscreen() override { return fullscreen; }
    bool fullscreen = false;
};

using fixtures::ScriptedInput;

}  // namespace fakes
