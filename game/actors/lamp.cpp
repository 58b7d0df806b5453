/*
 * Tints the lamp's light material in init, warm for the quad lamp and blue for the small one, then
 * from the first update pulses it pale blue on a cosine.
 */
#include "game/actors/lamp.h"

#include <cmath>

#include "game/mesh_subset_tint.h"

std::optional<Lamp::Light> Lamp::light() {
    if (const auto part = find_part(ACTOR_LAMP_QUAD)) return Light{*part, 3};
    if (const auto part = find_part(ACTOR_LAMP_SMALL)) return Light{*part, 0};
    return std::nullopt;
}

void Lamp::init(std::uint32_t phase) {
    if (phase != 1) return;
    if (const auto quad = find_part(ACTOR_LAMP_QUAD)) {
        set_subset_colour(mesh(), 15.0f, 15.0f, 5.0f, 1.0f, *quad, 3);
    } else if (const auto small = find_part(ACTOR_LAMP_SMALL)) {
        set_subset_colour(mesh(), 2.5f, 2.5f, 10.0f, 1.0f, *small, 0);
    }
}

void Lamp::update(float dt) {
    glow_time += dt;
    const auto lit = light();
    if (!lit) return;
    // Lamps whose light sits at different parts glow out of step.
    const float c = std::cos(glow_time + static_cast<float>(lit->model)) * 0.3f + 1.3f;
    set_subset_colour(mesh(), 0.7f * c, 0.8f * c, c, 1.0f, lit->model, lit->material);
}
