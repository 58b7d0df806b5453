#include "scene/hud_task.h"

#include "input/input_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "render/render_interface.h"
#include "scene/engine_interface.h"

namespace {
const char* const PROMPT = "zorel> ";

const std::string* typed_string() {
    void* address = nullptr;
    if (g_repository != nullptr)
        g_repository->get_pointer("Input - Keyboard Typed String", &address);
    return static_cast<const std::string*>(address);
}
}  // namespace

HudTask::HudTask() : text_box(std::make_unique<TextBox>()) {
    if (g_render != nullptr) g_render->add_text_panel(text_box->get_panel());
    typed = typed_string();
}

HudTask::~HudTask() = default;

void HudTask::update(float) {
    // The input module may publish its line after the console was made.
    typed = typed_string();
    const std::string& text = typed != nullptr ? *typed : empty;
    if (text == "\n") {
        ++line;
        std::string finished;
        if (g_input != nullptr) g_input->get_typed_line(&finished);
        if (g_engine != nullptr) g_engine->execute_command(finished);
        return;
    }
    // Lines past the box show nothing; the typed text is data, never a format.
    const std::string shown = PROMPT + text;
    text_box->print(static_cast<int>(line), "%s", shown.c_str());
}

void HudTask::set_active(bool value) {
    Task::set_active(value);
    if (value)
        text_box->show();
    else
        text_box->hide();
}
