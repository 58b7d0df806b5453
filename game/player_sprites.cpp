/*
 * Adds the HUD, menu and tutorial images to the GUI panel at fixed positions and keeps each
 * returned index in PlayerSprites. Any image the panel did not take stays NO_SPRITE, and showing
 * it does nothing. The helper checks whether the element count grew, not just the returned index.
 */
#include "game/player_sprites.h"

#include <string>

#include "kernel/debug_gui.h"

namespace {

// A panel answers the index of its last element whether or not the image was
// added; only a grown panel means the sprite is there.
std::uint32_t add(GuiPanel* panel, const char* file, std::int32_t x, std::int32_t y, bool visible) {
    // With no panel, every sprite comes back as NO_SPRITE.
    if (panel == nullptr || panel->get_panel() == nullptr) return NO_SPRITE;
    const std::size_t before = panel->get_panel()->elements.size();
    const std::int32_t index = panel->add_image(std::string(MENU_TEXTURE_FOLDER) + file, x, y, 255,
                                                255, 255, 255, visible);
    // An unchanged element count or a negative index means the image was not added.
    if (panel->get_panel()->elements.size() == before || index < 0) return NO_SPRITE;
    return static_cast<std::uint32_t>(index);
}

}  // namespace

void add_player_sprites(GuiPanel* panel, PlayerSprites* s, std::int32_t cursor_x,
                        std::int32_t cursor_y) {
    // The lives label's index is not kept in PlayerSprites.
    add(panel, "lives_icon.dds", 1350, 20, true);
    s->life[0] = add(panel, "life.dds", 1361, 55, true);
    s->life[1] = add(panel, "life.dds", 1428, 55, true);
    s->life[2] = add(panel, "life.dds", 1495, 55, true);
    // Fire and boost share the spot (60,1100); both reset paths hide both.
    s->press_to_fire = add(panel, "press_to_fire.dds", 60, 1100, false);
    s->press_to_boost = add(panel, "press_to_boost.dds", 60, 1100, false);
    s->level_complete = add(panel, "level_complete.dds", 300, 500, false);
    // This order must follow the TUTORIAL_ numbers, since tutorial_page is indexed by them. For
    // example, page 3, TUTORIAL_MORPH, gets tutorial_morph.dds. Each page sits at (50,600), the
    // corner of TUTORIAL_PAGE_RECT.
    static const char* const PAGES[TUTORIAL_PAGE_COUNT] = {
        "tutorial_welcome.dds", "tutorial_switch.dds",    "tutorial_pump.dds",
        "tutorial_morph.dds",   "tutorial_generator.dds", "tutorial_checkpoint.dds",
        "tutorial_cannon.dds"};
    for (std::int32_t page = 0; page < TUTORIAL_PAGE_COUNT; ++page)
        s->tutorial_page[page] = add(panel, PAGES[page], 50, 600, false);
    // (103,1028) is the top-left corner of TUTORIAL_CHECKBOX_RECT.
    s->checkbox_marker = add(panel, "tutorial_checkbox_marker.dds", 103, 1028, false);
    // show_tutorial_page later swaps this for the page it opens.
    g_tutorial_sprite = s->tutorial_page[TUTORIAL_WELCOME];
    s->background = add(panel, "background.dds", 544, 0, false);
    // Each button has lit and unlit images at its rect's top-left: exit at MIDDLE_BUTTON, restart
    // at LOWER_BUTTON, resume and start both at UPPER_BUTTON.
    s->button_exit_lit = add(panel, "button_exit_lit.dds", 640, 500, false);
    s->button_exit = add(panel, "button_exit.dds", 640, 500, false);
    s->button_restart_lit = add(panel, "button_restart_lit.dds", 640, 685, false);
    s->button_restart = add(panel, "button_restart.dds", 640, 685, false);
    s->button_resume_lit = add(panel, "button_resume_lit.dds", 640, 315, false);
    s->button_resume = add(panel, "button_resume.dds", 640, 315, false);
    s->button_start_lit = add(panel, "button_start_lit.dds", 640, 315, false);
    s->button_start = add(panel, "button_start.dds", 640, 315, false);
    s->features = add(panel, "features.dds", 540, 688, false);
    s->logo = add(panel, "logo.dds", 290, 0, false);
    s->cursor = add(panel, "cursor.dds", cursor_x, cursor_y, false);
}
