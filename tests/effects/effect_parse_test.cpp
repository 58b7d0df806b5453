/*
 * Checks the effect parser and the Effect built from its description. A well-formed source that
 * uses every kind of declaration must yield the expected parameters, samplers, techniques and pass
 * states. Malformed sources must fail with a message that carries the file and line, and must
 * leave the description empty. Names must resolve to handles that each setter accepts only for the
 * right kind. A program the device refuses to compile, or a file that cannot be opened, must yield
 * no effect. Effects are built on a RecordingDevice, so no GPU is needed.
 */
#include <gtest/gtest.h>

#include "backend/gpu/effect.h"
#include "backend/gpu/recording_device.h"

using namespace gpu;

namespace {

// Seven parameters in declaration order, textures included: g_wvp_mtx 0, g_colour 1, g_offsets 2,
// g_factor 3, g_flag 4, and the two textures 5 and 6. The brace inside the fragment comment must
// not count towards the block's nesting, or the block would be unterminated.
constexpr const char* GOOD = R"(
# a small effect of every kind of declaration
mat4 g_wvp_mtx;
vec4 g_colour = 0.25, 0.5, 0.75, 1.0;
vec2 g_offsets[4] = 1, 2, 3;
float g_factor = 2.5;
bool g_flag = true;
texture g_diffuse_tex;
texture g_shadow_tex;
sampler g_diff_samp = g_diffuse_tex { minfilter = linear; addressu = clamp; }
shadow_sampler g_shadow_samp = g_shadow_tex;
sampler g_face_samp = stage 0 { addressv = clamp; }
varying vec2 v_uv;
common { vec4 tint(vec4 c) { return c * g_colour; } }
vertex {
  void vs_main() { v_uv = a_texcoord0.xy; gl_Position = zorels_position(g_wvp_mtx * a_position); }
}
fragment {
  // a brace in a comment: {
  void fs_main() { o_color = tint(texture(g_diff_samp, v_uv)); }
  void fs_quad() { o_color = texture(g_face_samp, v_tex0); }
}
technique lit {
  pass p0 { vertex_shader = vs_main; fragment_shader = fs_main; cullmode = none; zwriteenable = false; }
  pass p1 { vertex_shader = vs_main; fragment_shader = fs_main; srcblend = srcalpha; depthbias = 0.5; }
}
technique quad { pass p0 { fragment_shader = fs_quad; zenable = false; } }
)";

TEST(EffectParse, GoodFileGivesParametersSamplersAndTechniques) {
    EffectDesc d;
    std::string errors;
    ASSERT_TRUE(parse_effect(GOOD, "good.fx", d, &errors)) << errors;
    ASSERT_EQ(d.params.size(), 7u);
    EXPECT_EQ(d.params[1].initial, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(d.params[2].array_size, 4u);
    // Three initial values for vec2[4] fill the first three of its 8 floats, and the other five
    // are zero.
    EXPECT_EQ(d.params[2].initial, (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0}));
    // A bool initial value is stored as one float, with true as 1.
    EXPECT_EQ(d.params[4].initial, (std::vector<float>{1}));
    ASSERT_EQ(d.samplers.size(), 3u);
    // Texture samplers take the stages that no device-stage sampler claims.
    EXPECT_EQ(d.samplers[0].stage, 1u);
    EXPECT_EQ(d.samplers[1].stage, 2u);
    EXPECT_TRUE(d.samplers[1].shadow);
    EXPECT_EQ(d.samplers[2].stage, 0u);
    ASSERT_EQ(d.techniques.size(), 2u);
    ASSERT_EQ(d.techniques[0].passes.size(), 2u);
    const auto& p1 = d.techniques[0].passes[1];
    // vertex_shader and fragment_shader are not counted as states, which leaves srcblend and
    // depthbias in source order.
    ASSERT_EQ(p1.states.size(), 2u);
    EXPECT_EQ(p1.states[1].first, RenderState::DEPTHBIAS);
    // A float-valued state is stored as the bit pattern of the float, not as a converted integer.
    EXPECT_EQ(p1.states[1].second, float_bits(0.5f));
    // The quad pass names no vertex shader, so its vertex entry stays empty.
    EXPECT_TRUE(d.techniques[1].passes[0].vertex_entry.empty());
}

TEST(EffectParse, BadFilesGiveErrorTextWithTheLine) {
    struct Case {
        const char* text;
        const char* expect;  // part of the error
    } cases[] = {
        {"vec4 a;\nvec4 a;", "good.fx(2): error: 'a' is declared twice"},
        {"mat5 m;", "unknown declaration 'mat5'"},
        {"vec4 c = 1, 2, 3, 4, 5;", "too many initial values"},
        {"float f[0];", "bad array size"},
        {"sampler s = g_missing;", "names no texture parameter"},
        {"technique t { pass p { vertex_shader = vs; } }", "pass without a fragment_shader"},
        {"technique t { pass p { fragment_shader = f; cullmode = sideways; } }",
         "unknown value 'sideways'"},
        {"technique t { pass p { fragment_shader = f; glow = 1; } }", "unknown pass state 'glow'"},
        {"fragment { void f() { ", "unterminated block"},
        {"technique t { }", "has no pass"},
        {"vec4 c", "expected ';'"},
    };
    // The first case shows the full message form: file name, the line in parentheses, then the
    // error text.
    for (const auto& c : cases) {
        EffectDesc d;
        std::string errors;
        EXPECT_FALSE(parse_effect(c.text, "good.fx", d, &errors)) << c.text;
        EXPECT_NE(errors.find(c.expect), std::string::npos) << c.text << " gave: " << errors;
        // The description comes back with no parameters even when a declaration parsed before the
        // error, as with the first 'a' in the first case.
        EXPECT_TRUE(d.params.empty());
    }
}

TEST(EffectParse, OversizedSourceIsRefused) {
    std::string big(EFFECT_SOURCE_MAX + 1, ' ');
    EffectDesc d;
    std::string errors;
    EXPECT_FALSE(parse_effect(big, "big.fx", d, &errors));
    EXPECT_NE(errors.find("too large"), std::string::npos);
}

TEST(EffectParse, NamesAreFoundAndAbsentNamesGiveNull) {
    auto device = Ref<RecordingDevice>::adopt(new RecordingDevice());
    std::string errors;
    auto effect = Effect::create(*device, GOOD, "good.fx", &errors);
    ASSERT_TRUE(effect) << errors;
    EXPECT_NE(effect->get_parameter_by_name("g_wvp_mtx"), nullptr);
    EXPECT_NE(effect->get_parameter_by_name("g_diffuse_tex"), nullptr);
    // No declaration in GOOD is named g_light_dir2, and 'lit' is a technique, so parameter lookup
    // finds neither.
    EXPECT_EQ(effect->get_parameter_by_name("g_light_dir2"), nullptr);
    EXPECT_EQ(effect->get_parameter_by_name("lit"), nullptr);
    // Samplers are found like parameters but hold no value.
    EffectHandle sampler = effect->get_parameter_by_name("g_diff_samp");
    EXPECT_NE(sampler, nullptr);
    // A sampler handle is refused both by a value setter and by set_texture.
    EXPECT_FALSE(effect->set_float(sampler, 1.0f));
    EXPECT_FALSE(effect->set_texture(sampler, nullptr));
    EffectHandle lit = effect->get_technique_by_name("lit");
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(effect->pass_count(lit), 2u);
    EXPECT_EQ(effect->get_technique_by_name("g_wvp_mtx"), nullptr);
    EXPECT_EQ(effect->get_technique_by_name("missing"), nullptr);
    // A null or foreign handle is refused everywhere.
    EXPECT_FALSE(effect->set_float(nullptr, 1.0f));
    // A technique handle passed where a parameter is wanted is refused, as is set_texture on a
    // vec4 parameter.
    EXPECT_FALSE(effect->set_float(lit, 1.0f));
    EXPECT_FALSE(effect->set_technique(nullptr));
    EXPECT_FALSE(effect->set_texture(effect->get_parameter_by_name("g_colour"), nullptr));

    float colour[4] = {};
    // Reads back the declared initial value of g_colour, so the third float is 0.75.
    ASSERT_TRUE(effect->get_floats(effect->get_parameter_by_name("g_colour"), colour, 4));
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    const float offsets[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // More bytes than the parameter holds are cut at its size.
    EXPECT_TRUE(effect->set_value(effect->get_parameter_by_name("g_offsets"), offsets, 64));
    float back[8] = {};
    effect->get_floats(effect->get_parameter_by_name("g_offsets"), back, 8);
    EXPECT_FLOAT_EQ(back[7], 2.0f);
}

TEST(EffectParse, CompileFailureGivesTheCompilerTextAndNoEffect) {
    DeviceOptions options;
    // Programs are named file:technique:pass, so this makes the device refuse only pass p1 of
    // technique lit.
    options.limits.failing_programs.push_back("good.fx:lit:p1");
    auto device = Ref<RecordingDevice>::adopt(new RecordingDevice(options));
    std::string errors;
    // One refused pass is enough for create to return no effect. The message names the technique
    // and pass and carries the device's refusal text.
    EXPECT_FALSE(Effect::create(*device, GOOD, "good.fx", &errors));
    EXPECT_NE(errors.find("technique 'lit' pass 'p1'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("compile refused"), std::string::npos) << errors;
    errors.clear();
    // A path that cannot be opened fails with 'cannot open' before any parsing.
    EXPECT_FALSE(Effect::create_from_file(*device, "/nonexistent/none.fx", &errors));
    EXPECT_NE(errors.find("cannot open"), std::string::npos);
}

}  // namespace
