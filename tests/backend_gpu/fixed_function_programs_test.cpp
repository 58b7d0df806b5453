// The fixed-function pipeline draws each state with a program made for that
// state; one general program takes every state as uniforms instead. The two
// must draw the same pixels: a table of states (lighting, lights, material
// sources, texture stage operations and arguments, the alpha test, vertex
// colours, pre-transformed quads, point sprites) is drawn on a device of each
// kind and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "backend/gpu/device.h"

using namespace gpu;

namespace {

// Each case is drawn to a 64 x 64 back buffer.
constexpr std::uint32_t SIZE = 64;
// The clear colour. Any pixel left at exactly this value counts as not drawn.
constexpr Color BACKGROUND = 0xFF203040;

// The field order must match LIT_FVF. It has two coordinate sets, so a stage can read the second
// through TEXCOORDINDEX.
struct LitVertex {  // XYZ | NORMAL | DIFFUSE | SPECULAR | TEX2
    float x, y, z;
    float nx, ny, nz;
    Color diffuse, specular;
    float u0, v0, u1, v1;
};
constexpr std::uint32_t LIT_FVF = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX2;

// Screen-space positions with reciprocal W, drawn without the vertex transform.
struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    Color diffuse;
    float u, v;
};

// Carries a size per point, which the point-sprite case reads through FVF_PSIZE.
struct PointVertex {  // XYZ | PSIZE | DIFFUSE
    float x, y, z, size;
    Color diffuse;
};

// An 8 x 8 grid over most of the view, its normals turned about the middle,
// its colours, alphas and coordinates varying over it.
std::vector<LitVertex> grid_triangles() {
    // Positions run from -0.9 to 0.9 in steps of 0.225 over 9 x 9 corners. For example, i = 4
    // gives x = 0.
    const int n = 8;
    auto vertex = [&](int i, int j) {
        const float x = -0.9f + 1.8f * float(i) / n, y = -0.9f + 1.8f * float(j) / n;
        // The normal is (x, y, -1) made unit length, so it faces the viewer at the centre and
        // leans outward towards the edges. At (0.9, 0.9), l is about 1.62.
        const float l = std::sqrt(x * x + y * y + 1.0f);
        // Maps 0..1 to a byte, rounding to nearest. For example, t = 0.5 gives 128.
        const auto c = [](float t) { return std::uint32_t(std::lround(255 * t)) & 0xFF; };
        const float s = float(i) / n, t = float(j) / n;
        // Depth rises from 0.3 to 0.7 across i. Diffuse alpha falls from 255 to 51 across j. The
        // first coordinate set spans 0..2 on both axes, and the second swaps s and t.
        return LitVertex{x,
                         y,
                         0.3f + 0.4f * s,
                         x / l,
                         y / l,
                         -1.0f / l,
                         make_argb(c(1 - 0.8f * t), c(s), c(t), c(0.5f + 0.5f * s * t)),
                         make_argb(0, c(0.2f * t), c(0.4f * s), c(0.3f)),
                         2 * s,
                         2 * t,
                         t,
                         s};
    };
    std::vector<LitVertex> out;
    // 64 cells with two triangles each give 384 vertices, or 128 triangles.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Clockwise on screen: front faces.
            for (auto [a, b] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 0},
                                std::pair{1, 1}, std::pair{1, 0}})
                out.push_back(vertex(i + a, j + b));
        }
    return out;
}

// Levels 0 asks for the full chain, which is five levels for 16 x 16. Each level is filled from
// its own x and y, so the levels differ and the mip filter shows. The seed makes the two textures
// differ.
Ref<Texture> pattern(Device& d, std::uint32_t seed) {
    Ref<Texture> t = d.create_texture(16, 16, 0, 0, Format::A8R8G8B8, Pool::MANAGED);
    for (std::uint32_t level = 0; level < t->level_count(); ++level) {
        const std::uint32_t w = t->level_width(level), h = t->level_height(level);
        std::vector<Color> texels(w * h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                texels[y * w + x] = make_argb((x * 16 + seed * 40) & 0xFF, (y * 17 + seed) & 0xFF,
                                              ((x ^ y) * 23) & 0xFF, (x * y * 5 + seed * 7) & 0xFF);
        t->update_level(level, texels.data(), texels.size() * sizeof(Color));
    }
    return t;
}

// Binds the device and the two textures so each case's lambda can set states and draw.
struct Scene {
    Device& d;
    Ref<Texture> first, second;

    // Sets a material whose components are all distinct, plus a global ambient. It then enables
    // the first count of three lights: directional, point and spot. count must stay at or below 3.
    void lights(int count) {
        Material m;
        m.diffuse = {0.9f, 0.8f, 0.7f, 0.6f};
        m.ambient = {0.3f, 0.2f, 0.1f, 1};
        m.specular = {1, 1, 1, 1};
        m.emissive = {0.05f, 0.1f, 0, 0};
        m.power = 8;
        d.set_material(m);
        d.set_render_state(RenderState::AMBIENT, 0xFF102030);
        const Light all[3] = {
            {LightType::DIRECTIONAL,
             {0.7f, 0.7f, 0.6f, 1},
             {0.5f, 0.5f, 0.5f, 1},
             {0.1f, 0.1f, 0.1f, 1},
             {},
             {0.3f, -0.4f, 1}},
            {LightType::POINT,
             {0.4f, 0.2f, 0.9f, 1},
             {0.3f, 0.3f, 0.8f, 1},
             {},
             {0.5f, 0.5f, -0.5f},
             {0, 0, 1},
             10,
             0,
             1,
             0.2f,
             0},
            {LightType::SPOT,
             {0.9f, 0.3f, 0.1f, 1},
             {0.2f, 0.2f, 0.2f, 1},
             {},
             {-0.3f, 0.2f, -1},
             {0.2f, -0.1f, 1},
             10,
             1.5f,
             1,
             0,
             0,
             0.4f,
             1.2f},
        };
        for (int i = 0; i < count; ++i) {
            d.set_light(static_cast<std::uint32_t>(i), all[i]);
            d.light_enable(static_cast<std::uint32_t>(i), true);
        }
    }
    // Sets the colour operation and its two arguments, then the alpha operation and its two, for
    // stage s.
    void stage(std::uint32_t s, std::uint32_t op, std::uint32_t a1, std::uint32_t a2,
               std::uint32_t alpha_op, std::uint32_t b1, std::uint32_t b2) {
        d.set_texture_stage_state(s, TextureStageState::COLOROP, op);
        d.set_texture_stage_state(s, TextureStageState::COLORARG1, a1);
        d.set_texture_stage_state(s, TextureStageState::COLORARG2, a2);
        d.set_texture_stage_state(s, TextureStageState::ALPHAOP, alpha_op);
        d.set_texture_stage_state(s, TextureStageState::ALPHAARG1, b1);
        d.set_texture_stage_state(s, TextureStageState::ALPHAARG2, b2);
    }
    void grid() {
        // Rebuilt on every call and drawn from user memory. size / 3 is the triangle count, 128.
        const auto v = grid_triangles();
        d.set_fvf(LIT_FVF);
        d.draw_primitive_up(PrimitiveType::TRIANGLELIST, std::uint32_t(v.size() / 3), v.data(),
                            sizeof v[0]);
    }
};

// The name is printed with any failure. draw sets the case's states and issues its draws.
struct Case {
    const char* name;
    std::function<void(Scene&)> draw;
};

const Case CASES[] = {
    {"unlit vertex colour, no texture",
     [](Scene& s) {
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.grid();
     }},
    {"unlit, texture modulated",
     [](Scene& s) {
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.d.set_texture(0, s.first.get());
         s.grid();
     }},
    {"one directional light, diffuse from the vertex, modulate 2x",
     [](Scene& s) {
         s.lights(1);
         s.d.set_texture(0, s.first.get());
         // The colour is texture x vertex diffuse x 2. The alpha is a plain product.
         s.stage(0, TOP_MODULATE2X, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
         s.grid();
     }},
    {"three lights, specular, material colours",
     [](Scene& s) {
         s.lights(3);
         s.d.set_render_state(RenderState::SPECULARENABLE, 1);
         // The diffuse now comes from the material instead of the vertex colour, so the material's
         // own diffuse decides it.
         s.d.set_render_state(RenderState::DIFFUSEMATERIALSOURCE, MCS_MATERIAL);
         s.d.set_texture(0, s.first.get());
         s.grid();
     }},
    {"vertex colours as ambient and specular material",
     [](Scene& s) {
         s.lights(2);
         s.d.set_render_state(RenderState::SPECULARENABLE, 1);
         // COLOR1 is the vertex diffuse and COLOR2 is the vertex specular. Ambient, specular and
         // emissive come from the vertex, and diffuse keeps its default source.
         s.d.set_render_state(RenderState::AMBIENTMATERIALSOURCE, MCS_COLOR1);
         s.d.set_render_state(RenderState::SPECULARMATERIALSOURCE, MCS_COLOR2);
         s.d.set_render_state(RenderState::EMISSIVEMATERIALSOURCE, MCS_COLOR2);
         s.grid();
     }},
    {"two stages: select, then add the texture factor; second coordinate set",
     [](Scene& s) {
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.d.set_render_state(RenderState::TEXTUREFACTOR, 0x80402010);
         s.d.set_texture(0, s.first.get());
         s.d.set_texture(1, s.second.get());
         // Stage 1 samples the second texture with the second coordinate set, (t, s).
         s.d.set_texture_stage_state(1, TextureStageState::TEXCOORDINDEX, 1);
         s.stage(0, TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE);
         // The colour adds the texture factor to stage 0's result. The alpha blends the second
         // texture over the current value by that texture's alpha.
         s.stage(1, TOP_ADD, TA_CURRENT, TA_TFACTOR, TOP_BLENDTEXTUREALPHA, TA_TEXTURE, TA_CURRENT);
         s.grid();
     }},
    {"argument modifiers and the signed, subtract and blend operations",
     [](Scene& s) {
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.d.set_texture(0, s.first.get());
         s.d.set_texture(1, s.second.get());
         // Tests COMPLEMENT (1 - x) on one argument and ALPHAREPLICATE on the other. The alpha
         // subtracts the complemented vertex alpha from the texture alpha.
         s.stage(0, TOP_ADDSIGNED2X, TA_TEXTURE | TA_COMPLEMENT, TA_DIFFUSE | TA_ALPHAREPLICATE,
                 TOP_SUBTRACT, TA_TEXTURE, TA_DIFFUSE | TA_COMPLEMENT);
         s.stage(1, TOP_BLENDCURRENTALPHA, TA_TEXTURE, TA_CURRENT, TOP_BLENDDIFFUSEALPHA,
                 TA_TEXTURE, TA_CURRENT);
         s.grid();
     }},
    {"modulate 4x, add signed, smooth add",
     [](Scene& s) {
         s.lights(1);
         s.d.set_texture(0, s.first.get());
         s.stage(0, TOP_MODULATE4X, TA_TEXTURE, TA_DIFFUSE, TOP_ADDSIGNED, TA_TEXTURE, TA_DIFFUSE);
         s.stage(1, TOP_SELECTARG1, TA_CURRENT, TA_CURRENT, TOP_ADDSMOOTH, TA_CURRENT, TA_CURRENT);
         s.grid();
     }},
    {"alpha test and blending",
     [](Scene& s) {
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.d.set_texture(0, s.first.get());
         s.d.set_render_state(RenderState::ALPHATESTENABLE, 1);
         s.d.set_render_state(RenderState::ALPHAFUNC, CMP_GREATER);
         // Only fragments whose alpha is above 0x60 survive. Those are then blended over the
         // background by their alpha.
         s.d.set_render_state(RenderState::ALPHAREF, 0x60);
         s.d.set_render_state(RenderState::ALPHABLENDENABLE, 1);
         s.d.set_render_state(RenderState::SRCBLEND, BLEND_SRCALPHA);
         s.d.set_render_state(RenderState::DESTBLEND, BLEND_INVSRCALPHA);
         s.stage(0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
         s.grid();
     }},
    {"unlit with the vertex's specular colour added",
     [](Scene& s) {
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.d.set_render_state(RenderState::SPECULARENABLE, 1);
         s.d.set_texture(0, s.second.get());
         s.grid();
     }},
    {"pre-transformed quad with the sprite's blend",
     [](Scene& s) {
         // The corners are off the pixel grid and not axis-aligned, with a different alpha at
         // each. As a strip, triangles 0-1-2 and 1-2-3 cover the quad.
         const ScreenVertex quad[4] = {{3.5f, 5.5f, 0.5f, 1, 0xC0FFE0C0, 0, 0},
                                       {59.5f, 2.5f, 0.5f, 1, 0x80FF8040, 1, 0},
                                       {6.5f, 60.5f, 0.5f, 1, 0xFF4080FF, 0, 1},
                                       {61.5f, 57.5f, 0.5f, 1, 0x40FFFFFF, 1, 1}};
         s.d.set_render_state(RenderState::ALPHABLENDENABLE, 1);
         s.d.set_render_state(RenderState::SRCBLEND, BLEND_SRCALPHA);
         s.d.set_render_state(RenderState::DESTBLEND, BLEND_INVSRCALPHA);
         s.d.set_texture(0, s.first.get());
         s.stage(0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
         // Stage 1 has no texture bound and only passes colour through while it changes alpha.
         s.stage(1, TOP_SELECTARG1, TA_CURRENT, TA_CURRENT, TOP_ADDSMOOTH, TA_CURRENT, TA_CURRENT);
         s.d.set_fvf(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
         s.d.draw_primitive_up(PrimitiveType::TRIANGLESTRIP, 2, quad, sizeof quad[0]);
     }},
    {"scaled point sprites",
     [](Scene& s) {
         // Each point has its own size: 9, 14 and 6.
         const PointVertex points[3] = {{-0.5f, -0.4f, 0.4f, 9, 0xFFFF8040},
                                        {0.1f, 0.3f, 0.5f, 14, 0x80FFFFFF},
                                        {0.6f, -0.2f, 0.6f, 6, 0xFF40C0FF}};
         s.d.set_render_state(RenderState::LIGHTING, 0);
         s.d.set_render_state(RenderState::POINTSPRITEENABLE, 1);
         s.d.set_render_state(RenderState::POINTSCALEENABLE, 1);
         // float_bits passes the float's bit pattern as the state's integer value. POINTSCALE_B is
         // left at the value from the reset.
         s.d.set_render_state(RenderState::POINTSCALE_A, float_bits(0.0f));
         s.d.set_render_state(RenderState::POINTSCALE_C, float_bits(1.0f));
         s.d.set_texture(0, s.first.get());
         s.d.set_fvf(FVF_XYZ | FVF_PSIZE | FVF_DIFFUSE);
         s.d.draw_primitive_up(PrimitiveType::POINTLIST, 3, points, sizeof points[0]);
     }},
};

// Every case drawn on a fresh device of one kind, read back.
std::vector<Image> draw_all(bool specialise) {
    DeviceOptions options;
    options.present.width = options.present.height = SIZE;
    options.specialise_fixed_function = specialise;
    Ref<Device> device = create_device(options);
    std::vector<Image> images;
    if (!device) return images;
    // The textures are made once per device, with seeds 1 and 2, and shared by all cases.
    Scene scene{*device, pattern(*device, 1), pattern(*device, 2)};
    for (const Case& c : CASES) {
        // Every case starts from a reset and a cleared target and depth buffer, with linear
        // filtering on stage 0.
        device->reset(PresentParams{SIZE, SIZE, true, false});
        device->clear(CLEAR_TARGET | CLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
        device->set_sampler_state(0, SamplerState::MINFILTER, TEXF_LINEAR);
        device->set_sampler_state(0, SamplerState::MAGFILTER, TEXF_LINEAR);
        device->set_sampler_state(0, SamplerState::MIPFILTER, TEXF_LINEAR);
        c.draw(scene);
        Image image;
        device->read_surface(*device->get_back_buffer(), image);
        images.push_back(std::move(image));
    }
    return images;
}

// The general device is drawn first, so its size check is the one that reports a missing OpenGL
// 3.3 core device.
TEST(FixedFunctionPrograms, ProgramsMadeForEachStateDrawWhatTheGeneralProgramDraws) {
    const std::vector<Image> general = draw_all(false);
    ASSERT_EQ(general.size(), std::size(CASES)) << "no OpenGL 3.3 core device";
    const std::vector<Image> specialised = draw_all(true);
    ASSERT_EQ(specialised.size(), std::size(CASES));
    for (std::size_t i = 0; i < std::size(CASES); ++i) {
        int drawn = 0, differing = 0;
        // drawn is counted on the general image only. differing needs bit-exact equality and has
        // no tolerance.
        for (std::size_t p = 0; p < general[i].pixels.size(); ++p) {
            drawn += general[i].pixels[p] != BACKGROUND;
            differing += general[i].pixels[p] != specialised[i].pixels[p];
        }
        // Guards against a case passing because both kinds drew nothing.
        EXPECT_GT(drawn, 0) << CASES[i].name << ": the case draws nothing";
        EXPECT_EQ(differing, 0) << CASES[i].name;
    }
}

}  // namespace
