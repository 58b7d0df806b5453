// The default path's scene pass against the recording device: which
// materials are drawn, how a see-through ball is drawn, and that parts cast
// into the shadow map.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "backend/gpu/recording_device.h"
#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "physic/physic_desc.h"
#include "render/default_renderer.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/render_mesh_part.h"
#include "scene/actor.h"
#include "scene/camera.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

gpu::Ref<gpu::Device> make_recording_device(const gpu::DeviceOptions& options) {
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(options));
}

class ListCore : public CoreInterface {
public:
    void begin_iteration() override { cursor = 0; }
    EngineObject* next_object() override {
        if (cursor < objects.size()) return objects[cursor++];
        cursor = 0;
        return nullptr;
    }
    std::vector<EngineObject*> objects;
    std::size_t cursor = 0;
};

// A one-triangle mesh per material, three materials.
gpu::Ref<gpu::Mesh> three_subset_mesh() {
    auto mesh = gpu::Mesh::create(3, 3, gpu::model_vertex_layout());
    std::uint16_t* indices = mesh->lock_index_buffer();
    std::vector<gpu::AttributeRange> table;
    for (std::uint32_t f = 0; f < 3; ++f) {
        for (std::uint16_t k = 0; k < 3; ++k) indices[3 * f + k] = k;
        mesh->lock_attribute_buffer()[f] = f;
        table.push_back(gpu::AttributeRange{f, f, 1, 0, 3});
    }
    mesh->unlock_index_buffer();
    mesh->set_attribute_table(table);
    return mesh;
}

class DefaultSceneTest : public ::testing::Test {
protected:
    DefaultSceneTest() {
        saved_folder = std::filesystem::current_path();
        const char* root = std::getenv("ZORELS_SOURCE_DIR");
        std::filesystem::current_path(root != nullptr ? root : ".");
        repository.add_default_variables(nullptr);
        previous_repository = g_repository;
        g_repository = &repository;
        previous_core = g_core;
        g_core = &core;
        RenderDevice::set_device_maker(&make_recording_device);

        model.mesh = three_subset_mesh();
        model.material_count = 3;
        model.material_type_ids = new std::uint32_t[3]{7, 22, 0};
        physic.radius = 1.0f;
        setup.physic = &physic;
        matrix4_translation(&setup.transform, 0.0f, 0.0f, 3.0f);
        actor.parts->setup_parts(&setup);
        mesh_part = new RenderMeshPart();
        mesh_part->attach(actor.parts);
        mesh_part->set_model(&model, 0);
        actor.parts->mesh = mesh_part;
        core.objects.push_back(&actor);
        repository.set_pointer("Active - Camera", static_cast<EngineObject*>(&camera));
    }
    ~DefaultSceneTest() override {
        renderer.reset();
        render_device.reset();
        actor.parts->mesh = nullptr;
        delete mesh_part;
        RenderDevice::set_device_maker(nullptr);
        g_core = previous_core;
        g_repository = previous_repository;
        std::filesystem::current_path(saved_folder);
    }

    void init() {
        render_device = std::make_unique<RenderDevice>();
        ASSERT_EQ(render_device->create(nullptr), RESULT_OK);
        context.device = render_device.get();
        renderer = std::make_unique<DefaultRenderer>();
        ASSERT_EQ(renderer->init(&context), RESULT_OK);
    }

    gpu::RecordingDevice& device() {
        return *static_cast<gpu::RecordingDevice*>(render_device->get_device());
    }

    // Draws of the test model (one triangle, 56-byte vertices) by one program.
    std::vector<const gpu::RecordedCall*> model_draws(const std::string& program) {
        std::vector<const gpu::RecordedCall*> out;
        for (const gpu::RecordedCall* c : device().calls_of(gpu::CallKind::DRAW))
            if (c->declaration_stride == 56 && c->primitive_count == 1 && c->program == program)
                out.push_back(c);
        return out;
    }

    void frame() {
        device().clear_calls();
        renderer->render(0.05f);
    }

    std::filesystem::path saved_folder;
    Repository repository;
    Repository* previous_repository = nullptr;
    CoreInterface* previous_core = nullptr;
    ListCore core;
    Camera camera;
    RenderModelHandle model;
    ObjectSetup setup;
    PhysicActorDesc physic;
    Actor actor;
    RenderMeshPart* mesh_part = nullptr;
    std::unique_ptr<RenderDevice> render_device;
    RenderContext context;
    std::unique_ptr<DefaultRenderer> renderer;
};

constexpr const char* SCENE_PROGRAM = "Data/Shaders/default/main_lighting.fx:mainlighting_hw:p0";
constexpr const char* SHADOW_PROGRAM =
    "Data/Shaders/default/shadow_map_generation.fx:shadow_map_generation_hw:p0";

TEST_F(DefaultSceneTest, MaterialsDrawByIdAndTheBallIsDrawnSeeThroughTwice) {
    init();
    mesh_part->entries[0].colours[0] = {1, 1, 1, 0.25f};
    mesh_part->entries[0].colours[1] = {1, 1, 1, 0.5f};
    frame();
    auto draws = model_draws(SCENE_PROGRAM);
    // Material 0 (floor): one opaque draw; material 1 (air ball): subsets 0
    // and 1, back faces then front faces, blended; material 2 (id 0): nothing.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0]->state.get(gpu::RenderState::ALPHABLENDENABLE), 0u);
    const std::uint32_t culls[4] = {gpu::CULL_CW, gpu::CULL_CW, gpu::CULL_CCW, gpu::CULL_CCW};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[1 + i]->state.get(gpu::RenderState::ALPHABLENDENABLE), 1u);
        EXPECT_EQ(draws[1 + i]->state.get(gpu::RenderState::CULLMODE), culls[i]);
        EXPECT_EQ(draws[1 + i]->state.get(gpu::RenderState::SRCBLEND), gpu::BLEND_SRCALPHA);
    }
    EXPECT_EQ(device().get_render_state(gpu::RenderState::ALPHABLENDENABLE), 0u);
    // Every material casts a shadow, whatever its id.
    EXPECT_EQ(model_draws(SHADOW_PROGRAM).size(), 3u);
}

TEST_F(DefaultSceneTest, HiddenActorsAndTheCloudsMove) {
    init();
    actor.visible = 0;
    frame();
    EXPECT_TRUE(model_draws(SCENE_PROGRAM).empty());
    EXPECT_TRUE(model_draws(SHADOW_PROGRAM).empty());
    // One pass of each technique: both cloud offsets move by dt x 0.5 a frame.
    EXPECT_FLOAT_EQ(renderer->get_scene_cloud_offset(), 0.025f);
    EXPECT_FLOAT_EQ(renderer->get_cloth_cloud_offset(), 0.025f);
}

}  // namespace
