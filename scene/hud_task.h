#pragma once
// The in-game console: shows the line being typed after its prompt and runs
// each finished line as a console command.

#include <cstdint>
#include <memory>
#include <string>

#include "scene/task.h"

class TextBox;

class HudTask : public Task {
public:
    HudTask();
    ~HudTask() override;

    void start() override {}
    void stop() override {}
    void update(float dt) override;
    void set_active(bool value) override;

    std::uint32_t line = 0;              // the text-box line that takes the prompt
    const std::string* typed = nullptr;  // the input module's line being typed
    std::string empty;
    // Rendering draws the box's panel; rendering is torn down before the
    // engine, so the box may go with the task.
    std::unique_ptr<TextBox> text_box;
};
