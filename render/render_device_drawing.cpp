// The shared drawing jobs of the render device: fonts and the GUI sprite,
// the splash screen, the fixed-function sky box and the screen panels.

#include <string>

#include "backend/gpu/font.h"
#include "backend/gpu/sprite.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "kernel/text_panel.h"
#include "render/gpu_math.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/resource_loaders.h"
#include "scene/engine_object.h"

namespace {

constexpr std::uint32_t PANEL_FONT_HEIGHT = 9;
// Each character gets a fixed 14-pixel cell; the rectangle clips what overflows it.
constexpr std::int32_t PANEL_CELL = 14;
constexpr gpu::Color DEBUG_TEXT_COLOUR = 0x80000000;
constexpr gpu::Color CONSOLE_TEXT_COLOUR = 0xFF4080C0;

// The splash picture is laid out for a 1380-pixel-wide screen.
constexpr float SPLASH_LAYOUT_WIDTH = 1380.0f;
constexpr const char* SPLASH_FILE = "data/shaders/splashscreen.dds";

}  // namespace

void RenderDevice::create_fonts() {
    debug_font.reset();
    gui_font.reset();
    if (!device) return;
    debug_font = gpu::Font::create(*device, PANEL_FONT_HEIGHT, false, "Fixedsys");
    if (!debug_font) morvel::trace::error("Could NOT create debug font");
    gui_font = gpu::Font::create(*device, PANEL_FONT_HEIGHT, false, "Arial");
    if (!gui_font) morvel::trace::error("Could NOT create gui font");
    gui_sprite = std::make_unique<gpu::Sprite>(*device);
}

void RenderDevice::draw_splash_screen() {
    if (!device) return;
    gpu::Ref<gpu::Texture> splash;
    load_texture_file_ex(device.get(), SPLASH_FILE, gpu::DEFAULT_SIZE, gpu::DEFAULT_SIZE, 1, 0,
                         gpu::Format::UNKNOWN, gpu::Pool::MANAGED, &splash);

    device->set_transform(gpu::TransformType::VIEW, gpu::identity_matrix());
    device->set_transform(gpu::TransformType::WORLD, gpu::identity_matrix());
    Matrix4 projection;
    matrix4_perspective_fov_lh(&projection, 3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, 4096.0f);
    device->set_transform(gpu::TransformType::PROJECTION, to_gpu(projection));

    gpu::Material material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    device->set_material(material);
    gpu::Light light;
    light.type = gpu::LightType::DIRECTIONAL;
    light.diffuse = {0.5f, 0.48f, 0.46f, 1.0f};
    light.ambient = {0.4f, 0.3f, 0.15f, 1.0f};
    light.direction = gpu_normalised(0.7f, -0.5f, 1.0f);
    device->set_light(0, light);
    device->light_enable(0, true);
    device->set_texture_stage_state(0, gpu::TextureStageState::COLOROP, gpu::TOP_MODULATE);
    device->set_texture_stage_state(0, gpu::TextureStageState::COLORARG1, gpu::TA_TEXTURE);
    device->set_texture_stage_state(0, gpu::TextureStageState::COLORARG2, gpu::TA_DIFFUSE);
    device->set_texture_stage_state(1, gpu::TextureStageState::COLOROP, gpu::TOP_DISABLE);

    // Two frames, the second a little to the right, so the picture settles in.
    for (float x : {150.0f, 160.0f}) {
        device->begin_scene();
        device->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
        if (gui_sprite && splash && gui_sprite->begin(0)) {
            const float s = static_cast<float>(back_buffer_width) / SPLASH_LAYOUT_WIDTH;
            gui_sprite->set_transform(gpu_scaling(s, s, 0));
            const gpu::Vector3 position{x, 0, 0};
            gui_sprite->draw(splash.get(), nullptr, nullptr, &position, 0xFFFFFFFF);
            gui_sprite->end();
        }
        device->end_scene();
        device->present();
    }
}

std::uint32_t RenderDevice::draw_sky_box(SkyBoxHandle* sky_box, EngineObject* camera) {
    auto* sky = dynamic_cast<RenderSkyBoxHandle*>(sky_box);
    if (sky == nullptr || camera == nullptr || !device) return RESULT_FAIL;
    float x = 0, y = 0, z = 0;
    camera->get_position(&x, &y, &z, 0);
    device->set_transform(gpu::TransformType::WORLD, gpu_translation(x, y, z));
    device->set_render_state(gpu::RenderState::ZWRITEENABLE, 0);
    device->set_texture_stage_state(0, gpu::TextureStageState::COLOROP, gpu::TOP_SELECTARG1);
    device->set_sampler_state(0, gpu::SamplerState::ADDRESSU, gpu::TADDRESS_CLAMP);
    device->set_sampler_state(0, gpu::SamplerState::ADDRESSV, gpu::TADDRESS_CLAMP);
    if (!sky->cube) return RESULT_OK;
    for (std::uint32_t face = 0; face < RenderSkyBoxHandle::FACE_COUNT; ++face) {
        device->set_texture(0, sky->faces[face].get());
        sky->cube->draw_subset(*device, face);
    }
    return RESULT_OK;
}

std::uint32_t RenderDevice::draw_text_panel(TextPanel* panel) {
    if (panel == nullptr) return RESULT_FAIL;
    // A visible sprite panel shows its images twice over: one draw with the
    // alpha of two blended draws shows the same at half the cost, and the
    // menus' images cover most of the screen.
    const bool twice = panel->visible && panel->kind == TEXT_PANEL_SPRITE;
    draw_panel_images(panel, twice ? 2 : 1);
    if (!panel->visible) return RESULT_OK;
    switch (panel->kind) {
        case TEXT_PANEL_DEBUG:
            draw_debug_text(panel);
            break;
        case TEXT_PANEL_CONSOLE:
            draw_console_text(panel);
            break;
        default:
            break;
    }
    return RESULT_OK;
}

void RenderDevice::draw_debug_text(TextPanel* panel) { draw_panel_text(panel, DEBUG_TEXT_COLOUR); }

void RenderDevice::draw_console_text(TextPanel* panel) {
    draw_panel_text(panel, CONSOLE_TEXT_COLOUR);
}

void RenderDevice::draw_panel_text(TextPanel* panel, gpu::Color colour) {
    if (!debug_font || panel == nullptr) return;
    for (const TextElement* element : panel->elements) {
        if (element == nullptr || element->text.empty()) continue;
        const auto length = static_cast<std::int32_t>(element->text.size());
        gpu::Rect rect{element->x, element->y, element->x + PANEL_CELL * length,
                       element->y + PANEL_CELL};
        debug_font->draw_text(element->text, rect, 0, colour);
    }
}

void RenderDevice::draw_panel_images(TextPanel* panel, std::uint32_t layers) {
    if (!gui_sprite || panel == nullptr || !device) return;
    if (!gui_sprite->begin(gpu::SPRITE_ALPHABLEND)) return;
    device->set_render_state(gpu::RenderState::ALPHABLENDENABLE, 1);
    device->set_render_state(gpu::RenderState::SRCBLEND, gpu::BLEND_SRCALPHA);
    device->set_render_state(gpu::RenderState::DESTBLEND, gpu::BLEND_INVSRCALPHA);
    if (layers == 2) {
        // Two blends of colour c at alpha a leave c.a(2 - a) + d(1 - a)^2 over
        // d: one blend at alpha a + a - a.a, the smooth add of a to itself.
        device->set_texture_stage_state(1, gpu::TextureStageState::COLOROP, gpu::TOP_SELECTARG1);
        device->set_texture_stage_state(1, gpu::TextureStageState::COLORARG1, gpu::TA_CURRENT);
        device->set_texture_stage_state(1, gpu::TextureStageState::ALPHAOP, gpu::TOP_ADDSMOOTH);
        device->set_texture_stage_state(1, gpu::TextureStageState::ALPHAARG1, gpu::TA_CURRENT);
        device->set_texture_stage_state(1, gpu::TextureStageState::ALPHAARG2, gpu::TA_CURRENT);
    }
    // Panel images are laid out on a 1600 x 1200 screen and scaled to the back buffer.
    gui_sprite->set_transform(
        gpu_scaling(static_cast<float>(back_buffer_width) / TEXT_PANEL_IMAGE_SPACE_WIDTH,
                    static_cast<float>(back_buffer_height) / TEXT_PANEL_IMAGE_SPACE_HEIGHT, 0));
    for (const TextElement* element : panel->elements) {
        if (element == nullptr || !element->visible || element->kind != TEXT_ELEMENT_IMAGE) {
            continue;
        }
        // An image whose texture did not load is left out rather than drawn blank.
        gpu::Texture* texture = handle_texture(element->image);
        if (texture == nullptr) continue;
        const gpu::Vector3 position{static_cast<float>(element->x), static_cast<float>(element->y),
                                    0};
        gui_sprite->draw(
            texture, nullptr, nullptr, &position,
            gpu::make_argb(element->alpha, element->red, element->green, element->blue));
    }
    gui_sprite->end();
    device->set_render_state(gpu::RenderState::ALPHABLENDENABLE, 0);
}
