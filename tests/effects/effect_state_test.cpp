/*
 * Checks how an Effect drives a RecordingDevice. It looks at which states, textures, sampler
 * states and program each draw saw, and what end puts back. It also checks when parameter values
 * reach the program's uniforms, which calls made out of order are refused, and what
 * EFFECT_DONOTSAVESTATE leaves behind. The fixture builds the effect, selects technique t and sets
 * FVF_XYZ. draw() sends one triangle, and the device records it with the state of that moment,
 * read back through calls_of.
 */
#include <gtest/gtest.h>

#include "backend/gpu/effect.h"
#include "backend/gpu/recording_device.h"

using namespace gpu;

namespace {

// Pass a changes culling and depth writes, and pass b only alpha blending. g_samp is the only
// sampler and claims no stage, so it gets stage 0.
constexpr const char* EFFECT = R"(
mat4 g_wvp_mtx;
vec4 g_colour = 1, 0, 0, 1;
texture g_tex;
sampler g_samp = g_tex { addressu = clamp; minfilter = point; }
vertex { void vs() { gl_Position = zorels_position(g_wvp_mtx * a_position); } }
fragment { void fs() { o_color = g_colour * texture(g_samp, vec2(0.5)); } }
technique t {
  pass a { vertex_shader = vs; fragment_shader = fs; cullmode = none; zwriteenable = false; }
  pass b { vertex_shader = vs; fragment_shader = fs; alphablendenable = true; }
}
)";

struct Vertex {
    float x, y, z;
};

class EffectStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = Ref<RecordingDevice>::adopt(new RecordingDevice());
        std::string errors;
        effect = Effect::create(*device, EFFECT, "state.fx", &errors);
        ASSERT_TRUE(effect) << errors;
        ASSERT_TRUE(effect->set_technique(effect->get_technique_by_name("t")));
        device->set_fvf(FVF_XYZ);
    }
    void draw() {
        Vertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        device->draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, v, sizeof v[0]);
    }
    Ref<RecordingDevice> device;
    Ref<Effect> effect;
};

TEST_F(EffectStateTest, EndPutsBackWhatTheTechniqueChangedAndKeepsTheRest) {
    auto caller_texture = device->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::MANAGED);
    auto effect_texture = device->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::MANAGED);
    // Each piece of caller state set here is one that the technique or its sampler overwrites: the
    // stage 0 texture, culling and stage 0 addressing.
    device->set_texture(0, caller_texture.get());
    device->set_render_state(RenderState::CULLMODE, CULL_CW);
    device->set_sampler_state(0, SamplerState::ADDRESSU, TADDRESS_MIRROR);
    ASSERT_TRUE(effect->set_texture(effect->get_parameter_by_name("g_tex"), effect_texture.get()));

    std::uint32_t passes = 0;
    ASSERT_TRUE(effect->begin(&passes, 0));
    EXPECT_EQ(passes, 2u);
    for (std::uint32_t p = 0; p < passes; ++p) {
        ASSERT_TRUE(effect->begin_pass(p));
        // A state the caller sets inside the pass is the caller's to keep.
        device->set_render_state(RenderState::FILLMODE, FILL_WIREFRAME);
        draw();
        effect->end_pass();
    }
    ASSERT_TRUE(effect->end());

    auto draws = device->calls_of(CallKind::DRAW);
    ASSERT_EQ(draws.size(), 2u);
    // Each draw's program is named file:technique:pass.
    EXPECT_EQ(draws[0]->program, "state.fx:t:a");
    EXPECT_EQ(draws[0]->state.get(RenderState::CULLMODE), CULL_NONE);
    EXPECT_EQ(draws[0]->state.get(RenderState::ZWRITEENABLE), 0u);
    // Inside the pass, stage 0 holds the effect's texture with g_samp's clamp addressing, not the
    // caller's.
    EXPECT_EQ(draws[0]->state.textures[0].get(), effect_texture.get());
    EXPECT_EQ(draws[0]->state.sampler[0][std::uint32_t(SamplerState::ADDRESSU)], TADDRESS_CLAMP);
    // Pass b leaves what pass a set until End.
    EXPECT_EQ(draws[1]->program, "state.fx:t:b");
    // CULL_NONE here was set by pass a, which pass b does not restate.
    EXPECT_EQ(draws[1]->state.get(RenderState::CULLMODE), CULL_NONE);
    EXPECT_EQ(draws[1]->state.get(RenderState::ALPHABLENDENABLE), 1u);

    // After end, culling, depth writes (default 1) and blending are back to their values before
    // begin. The fill mode set inside the pass stays wireframe, stage 0's texture and addressing
    // are the caller's again, and no program is bound.
    EXPECT_EQ(device->get_render_state(RenderState::CULLMODE), CULL_CW);
    EXPECT_EQ(device->get_render_state(RenderState::ZWRITEENABLE), 1u);
    EXPECT_EQ(device->get_render_state(RenderState::ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device->get_render_state(RenderState::FILLMODE), FILL_WIREFRAME);
    EXPECT_EQ(device->get_texture(0), caller_texture.get());
    EXPECT_EQ(device->get_sampler_state(0, SamplerState::ADDRESSU), TADDRESS_MIRROR);
    EXPECT_EQ(device->get_program(), nullptr);
}

TEST_F(EffectStateTest, ParametersReachTheProgramAtBeginPassAndCommit) {
    EffectHandle colour = effect->get_parameter_by_name("g_colour");
    std::uint32_t passes = 0;
    effect->begin(&passes, 0);
    effect->begin_pass(0);
    Program* program = device->get_program();
    ASSERT_NE(program, nullptr);
    int u = program->uniform_handle("g_colour");
    ASSERT_GE(u, 0);
    // begin_pass uploads the declared value 1, 0, 0, 1, so the first component reads 1.
    EXPECT_FLOAT_EQ(program->uniforms()[u].values[0], 1.0f);
    effect->set_vector(colour, {0.0f, 0.5f, 0.0f, 1.0f});
    // Values set inside a pass reach the program at the commit, not before.
    EXPECT_FLOAT_EQ(program->uniforms()[u].values[1], 0.0f);
    // commit_changes pushes the pending 0, 0.5, 0, 1, so the second component now reads 0.5.
    EXPECT_TRUE(effect->commit_changes());
    EXPECT_FLOAT_EQ(program->uniforms()[u].values[1], 0.5f);
    // The sampler reads the stage it was given.
    int s = program->uniform_handle("g_samp");
    ASSERT_GE(s, 0);
    // The sampler uniform holds its stage number, which is 0 here.
    EXPECT_FLOAT_EQ(program->uniforms()[s].values[0], 0.0f);
    effect->end_pass();
    effect->end();
}

TEST_F(EffectStateTest, CallsOutOfOrderAreRefused) {
    // Before begin, starting a pass, committing and ending are all refused.
    EXPECT_FALSE(effect->begin_pass(0));
    EXPECT_FALSE(effect->commit_changes());
    EXPECT_FALSE(effect->end());
    std::uint32_t passes = 0;
    ASSERT_TRUE(effect->begin(&passes, 0));
    EXPECT_FALSE(effect->begin(&passes, 0));
    // Technique t has two passes, indices 0 and 1, so 2 is out of range.
    EXPECT_FALSE(effect->begin_pass(2));
    ASSERT_TRUE(effect->begin_pass(0));
    // Only one pass may be open at a time, so pass 0 must end before pass 1 begins.
    EXPECT_FALSE(effect->begin_pass(1));
    EXPECT_TRUE(effect->end());  // closes the open pass too
    EXPECT_FALSE(effect->in_pass());
}

TEST_F(EffectStateTest, DoNotSaveStateLeavesThePassStates) {
    std::uint32_t passes = 0;
    effect->begin(&passes, EFFECT_DONOTSAVESTATE);
    effect->begin_pass(0);
    effect->end_pass();
    effect->end();
    // With the flag, end restores nothing, so pass a's CULL_NONE outlasts the effect.
    EXPECT_EQ(device->get_render_state(RenderState::CULLMODE), CULL_NONE);
}

}  // namespace
