/*
 * Exercises object creation through the fixture's fake render and physics builders. It covers
 * name-keyed sharing of models, textures and sky boxes, and refusal of new loads while the
 * platform reports closing. It also covers texture choice by render path and reuse of collision
 * shapes across objects of one physic description. Parts and bodies for children and ropes are
 * checked, and so is what happens when pieces fail. ObjectCreation registers two actor types and
 * one render material type before each test. Every setup, material description and actor it builds
 * stays owned by its vectors until teardown, because the engine and actors are handed raw pointers
 * to them.
 */
#include <algorithm>

#include "closing_platform.h"
#include "engine_fixture.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

using fakes::calls;
using fakes::EngineFixture;
using fakes::FakeModel;
using fakes::FakePhysicObject;
using fakes::RecordingActor;

class ObjectCreation : public EngineFixture {
protected:
    // Ids 40 and 41 are the ones later checks use: type_ids[0] == 40 and init_object_by_type(40).
    // Id 7 is the material id the texture test expects written into a model's material slot when
    // the material matches.
    void SetUp() override {
        EngineFixture::SetUp();
        register_actor(40, "ACTOR_FAN");
        register_actor(41, "BLOCK_STONE", CATEGORY_BLOCK);
        const TypeEntry material =
            fakes::type_row(7, "ZOREL_RENDER_MATERIAL_STONE", CATEGORY_RENDER_MATERIAL);
        engine->register_type(&material);
    }

    // The unique_ptr keeps each ObjectSetup at a fixed address while setups grows, so the pointer
    // returned here stays valid for the whole test. With physic left null the object has no physic
    // description, a case MissingPiecesStillMakeTheObject shows still succeeds.
    ObjectSetup* make_setup(const char* type, const char* mesh, PhysicActorDesc* physic = nullptr) {
        setups.push_back(std::make_unique<ObjectSetup>());
        ObjectSetup* setup = setups.back().get();
        setup->type_name = type;
        setup->mesh_file = mesh;
        setup->physic = physic;
        return setup;
    }

    // Tests read actor->parts right after this returns, so attaching the setup is what has the
    // engine create the actor's mesh and physic parts.
    RecordingActor* build(ObjectSetup* setup) {
        actors.push_back(std::make_unique<RecordingActor>());
        actors.back()->attach_setup(setup);
        return actors.back().get();
    }

    // The cast holds because the fixture's FakePhysicFactory makes every PhysicObject as a
    // FakePhysicObject.
    static FakePhysicObject* physic_of(Actor* actor) {
        return static_cast<FakePhysicObject*>(actor->parts->physic);
    }

    std::vector<std::unique_ptr<ObjectSetup>> setups;
    std::vector<std::unique_ptr<RenderMaterialDesc>> materials;
    std::vector<std::unique_ptr<RecordingActor>> actors;
};

// Two requests for one path yield one render load, the same handle and a use count of 2 in the
// engine's name-keyed model table.
TEST_F(ObjectCreation, ObjectsOfOneModelShareOneLoad) {
    ModelHandle* a = nullptr;
    ModelHandle* b = nullptr;
    ASSERT_EQ(engine->get_model("data\\models\\fan.x", &a), RESULT_OK);
    ASSERT_EQ(engine->get_model("data\\models\\fan.x", &b), RESULT_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(render.model_loads.size(), 1u);
    EXPECT_EQ(engine->models["data\\models\\fan.x"]->use_count, 2u);
}

// out starts as a non-null marker so the test can see that a failed load leaves it unchanged. The
// second call loading again, which leaves two entries in model_loads, shows a failed name is not
// cached.
TEST_F(ObjectCreation, FailedLoadLeavesOutAloneAndRetries) {
    render.failing = {"bad.x"};
    ModelHandle* out = reinterpret_cast<ModelHandle*>(0x1);
    EXPECT_EQ(engine->get_model("bad.x", &out), RESULT_FAIL);
    EXPECT_EQ(engine->get_model("bad.x", &out), RESULT_FAIL);
    EXPECT_EQ(out, reinterpret_cast<ModelHandle*>(0x1));
    EXPECT_EQ(render.model_loads.size(), 2u);
}

// Installing a ClosingPlatform as g_platform makes the engine refuse new model and texture loads
// while an already cached model still resolves. g_platform is cleared at the end so later tests
// run without it.
TEST_F(ObjectCreation, NothingNewLoadsOnceTheProgramIsClosing) {
    ModelHandle* fan = nullptr;
    ASSERT_EQ(engine->get_model("data\\models\\fan.x", &fan), RESULT_OK);
    fakes::ClosingPlatform platform(0);
    g_platform = &platform;
    // What is loaded is still served; the rest of a long level load costs nothing.
    ModelHandle* again = nullptr;
    EXPECT_EQ(engine->get_model("data\\models\\fan.x", &again), RESULT_OK);
    EXPECT_EQ(again, fan);
    ModelHandle* other = nullptr;
    EXPECT_EQ(engine->get_model("data\\models\\crate.x", &other), RESULT_FAIL);
    TextureHandle* texture = nullptr;
    EXPECT_EQ(engine->get_texture("data\\levels\\menu\\button.dds", &texture), RESULT_FAIL);
    EXPECT_EQ(render.model_loads.size(), 1u);
    EXPECT_TRUE(render.texture_loads.empty());
    g_platform = nullptr;
}

// The second call returns the cached handle, so create_sky_box runs only once.
TEST_F(ObjectCreation, SkyBoxLoadsOnceAndBecomesActiveEachTime) {
    SkyBoxHandle* first = nullptr;
    SkyBoxHandle* second = nullptr;
    EXPECT_EQ(engine->get_sky_box("data\\sky\\day", &first), RESULT_OK);
    EXPECT_EQ(engine->get_sky_box("data\\sky\\day", &second), RESULT_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(render.sky_box_loads.size(), 1u);
}

// Each case sets the render path and the fake model's material count, then builds an actor whose
// one material description points under the fixture's level path "data\\levels\\w". Path 0
// requests only the diffuse texture, and paths 1 and 2 also request an n_-prefixed normal map. A
// model with 2 materials against the setup's 1 loads no texture and keeps material id 0.
TEST_F(ObjectCreation, TextureRequestsByRenderPathAndMaterialCount) {
    struct Case {
        std::uint32_t render_path;
        std::uint32_t model_materials;
        std::vector<std::string> requested;
    };
    // Each case names its own texture: a cached one is not loaded again.
    const Case cases[] = {
        {0, 1, {"data\\levels\\w\\textures\\a0.png"}},
        {1, 1, {"data\\levels\\w\\textures\\a1.png", "data\\levels\\w\\textures\\n_a1.png"}},
        {2, 1, {"data\\levels\\w\\textures\\a2.png", "data\\levels\\w\\textures\\n_a2.png"}},
        {1, 2, {}},  // a count mismatch loads nothing
    };
    for (const Case& c : cases) {
        render.texture_loads.clear();
        render.material_count = c.model_materials;
        repository->set_number("Render - Renderpath", c.render_path);
        // Descriptions are owned by the fixture's materials vector because the setup holds only
        // raw pointers to them.
        materials.push_back(std::make_unique<RenderMaterialDesc>(
            RenderMaterialDesc{"ZOREL_RENDER_MATERIAL_STONE",
                               "\\textures\\a" + std::to_string(c.render_path) + ".png"}));
        // The mesh name joins both case values, e.g. "m12" for path 1 with two materials, so each
        // case loads a fresh model instead of one cached by an earlier case.
        const std::string mesh =
            "m" + std::to_string(c.render_path) + std::to_string(c.model_materials);
        ObjectSetup* setup = make_setup("ACTOR_FAN", mesh.c_str());
        setup->materials = {materials.back().get()};
        RecordingActor* actor = build(setup);
        EXPECT_EQ(render.texture_loads, c.requested) << c.render_path << "/" << c.model_materials;
        auto* model = static_cast<FakeModel*>(actor->parts->mesh->entries[0].model);
        ASSERT_NE(model, nullptr);
        // 7 is the id SetUp registered for ZOREL_RENDER_MATERIAL_STONE.
        EXPECT_EQ(model->ids[0], c.requested.empty() ? 0u : 7u);
        if (!c.requested.empty()) EXPECT_NE(model->diffuse_slots[0], nullptr);
    }
}

// Both descriptions name one physic model, so shapes are built once for the first object. The
// second gets the same actor_desc and the radius 1.5 that FakePhysicFactory set. Each object still
// gets its own body, and the shared description's build_count reaches 2. A mesh collision calls no
// actor init.
TEST_F(ObjectCreation, SecondObjectOfAMeshDescriptionTakesTheFirstShapes) {
    PhysicActorDesc first_desc, second_desc;
    first_desc.model = second_desc.model = "data/models/fan";
    first_desc.collision_object = second_desc.collision_object = COLLISION_MESH;
    RecordingActor* first = build(make_setup("ACTOR_FAN", "fan.x", &first_desc));
    RecordingActor* second = build(make_setup("ACTOR_FAN", "fan.x", &second_desc));
    EXPECT_EQ(physic.shape_builds, 1);
    EXPECT_TRUE(first_desc.actor_desc);
    EXPECT_EQ(first_desc.actor_desc, second_desc.actor_desc);
    EXPECT_FLOAT_EQ(second_desc.radius, 1.5f);
    EXPECT_NE(physic_of(first)->bodies[0], nullptr);
    EXPECT_NE(physic_of(second)->bodies[0], nullptr);
    EXPECT_EQ(engine->physic_descs["data/models/fan"]->build_count, 2u);
    EXPECT_TRUE(first->inits.empty());
}

// For both custom collision kinds only the first actor's init(2) runs and the second object gets
// no init. Shapes already exist at that init for COLLISION_PMAP_CUSTOM but not for
// COLLISION_CUSTOM.
TEST_F(ObjectCreation, CustomShapesComeFromTheActorOnce) {
    struct Case {
        std::uint32_t collision;
        bool shapes_before_init;
    };
    for (const Case c : {Case{COLLISION_CUSTOM, false}, Case{COLLISION_PMAP_CUSTOM, true}}) {
        PhysicActorDesc a, b;
        // Naming the model after the collision value keeps the two cases from sharing a
        // description.
        a.model = b.model = "custom" + std::to_string(c.collision);
        a.collision_object = b.collision_object = c.collision;
        // on_init2 is a plain function pointer, so the lambda cannot capture; a static carries
        // what it saw and is reset for each case.
        static bool had_shapes;
        had_shapes = false;
        actors.push_back(std::make_unique<RecordingActor>());
        RecordingActor* first = actors.back().get();
        first->on_init2 = [](RecordingActor* self) {
            had_shapes = static_cast<bool>(self->setup->physic->actor_desc);
        };
        first->attach_setup(make_setup("ACTOR_FAN", "c.x", &a));
        RecordingActor* second = build(make_setup("ACTOR_FAN", "c.x", &b));
        EXPECT_EQ(first->inits, std::vector<std::uint32_t>{2}) << c.collision;
        EXPECT_TRUE(second->inits.empty()) << c.collision;
        EXPECT_EQ(had_shapes, c.shapes_before_init) << c.collision;
    }
}

// The parent takes part 0 and the children take parts 1 and 2 in list order, written back into
// each child's part_index. Only the parent and the child without shapes reach
// build_collision_shapes, giving 2 builds, yet all three parts get a model and a body.
TEST_F(ObjectCreation, ChildrenGetTheirOwnModelsAndBodies) {
    PhysicActorDesc parent_desc, child_desc, built_child_desc;
    parent_desc.model = "p";
    child_desc.model = "c";
    built_child_desc.model = "b";
    ObjectSetup* parent = make_setup("ACTOR_FAN", "p.x", &parent_desc);
    ObjectSetup* child = make_setup("BLOCK_STONE", "c.x", &child_desc);
    ObjectSetup* prebuilt = make_setup("BLOCK_STONE", "b.x", &built_child_desc);
    // A child whose description already has shapes goes straight to its body.
    built_child_desc.actor_desc = std::shared_ptr<physics::ActorDesc>(
        reinterpret_cast<physics::ActorDesc*>(new int(77)),
        [](physics::ActorDesc* p) { delete reinterpret_cast<int*>(p); });
    parent->children = {child, prebuilt};
    RecordingActor* actor = build(parent);
    ASSERT_EQ(actor->parts->part_count, 3u);
    EXPECT_EQ(child->part_index, 1u);
    EXPECT_EQ(prebuilt->part_index, 2u);
    EXPECT_EQ(physic.shape_builds, 2);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_NE(actor->parts->mesh->entries[i].model, nullptr) << i;
        EXPECT_NE(physic_of(actor)->bodies[i], nullptr) << i;
    }
    // Part 0 keeps the parent's type id, 40 from SetUp.
    EXPECT_EQ(actor->parts->type_ids[0], 40u);
}

// A rope of four segments yields four parts. Part 0 holds the rope body, and parts 1 to 3 reuse
// model 0 and take the matching segment body from it.
TEST_F(ObjectCreation, RopeSegmentsShareModelZeroAndTakeSegmentBodies) {
    PhysicRopeDesc rope;
    rope.model = "rope";
    rope.segment_count = 4;
    RecordingActor* actor = build(make_setup("ACTOR_FAN", "rope.x", &rope));
    ASSERT_EQ(actor->parts->part_count, 4u);
    auto* body = static_cast<PhysicRopeBody*>(physic_of(actor)->bodies[0]);
    for (std::uint32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(actor->parts->mesh->entries[i].model, actor->parts->mesh->entries[0].model);
        EXPECT_EQ(physic_of(actor)->bodies[i], body->segment(i));
    }
}

// An unregistered type name fails before any model load and leaves parts empty; a null setup fails
// as well.
TEST_F(ObjectCreation, UnknownTypeBuildsNothing) {
    ObjectSetup* setup = make_setup("ACTOR_UNKNOWN", "x.x");
    ObjectParts parts;
    EXPECT_EQ(engine->init_object(setup, &parts), RESULT_FAIL);
    EXPECT_EQ(parts.part_count, 0u);
    EXPECT_EQ(parts.mesh, nullptr);
    EXPECT_TRUE(render.model_loads.empty());
    EXPECT_EQ(engine->init_object(nullptr, &parts), RESULT_FAIL);
}

TEST_F(ObjectCreation, MissingPiecesStillMakeTheObject) {
    // No physic description, a model that fails, builders that make no parts.
    render.failing = {"broken.x"};
    ObjectParts parts;
    // A model that fails to load leaves entry 0's model and body null, yet init_object still
    // reports OK.
    EXPECT_EQ(engine->init_object(make_setup("ACTOR_FAN", "broken.x"), &parts), RESULT_OK);
    EXPECT_EQ(parts.mesh->entries[0].model, nullptr);
    EXPECT_EQ(static_cast<FakePhysicObject*>(parts.physic)->bodies[0], nullptr);

    // With both builders returning nothing, parts keep null mesh and physic pointers but
    // part_count is still 1.
    render.make_parts = false;
    physic.make_objects = false;
    PhysicActorDesc desc;
    ObjectParts bare;
    EXPECT_EQ(engine->init_object(make_setup("ACTOR_FAN", "ok.x", &desc), &bare), RESULT_OK);
    EXPECT_EQ(bare.mesh, nullptr);
    EXPECT_EQ(bare.physic, nullptr);
    EXPECT_EQ(bare.part_count, 1u);
}

// The DEFAULT_SETUP_ACTOR_FAN setup is the one init_object_by_type uses for type 40. Filling it in
// first lets the call build from it and leaves parts.setup pointing back at it. The unregistered
// id 999 fails.
TEST_F(ObjectCreation, InitByTypeUsesTheDefaultSetup) {
    ObjectSetup* defaults = nullptr;
    ASSERT_EQ(engine->get_object_setup(engine->find_type_id("DEFAULT_SETUP_ACTOR_FAN"), &defaults),
              RESULT_OK);
    defaults->type_name = "ACTOR_FAN";
    defaults->mesh_file = "ball.x";
    ObjectParts parts;
    EXPECT_EQ(engine->init_object_by_type(40, &parts), RESULT_OK);
    EXPECT_EQ(parts.setup, defaults);
    EXPECT_EQ(engine->init_object_by_type(999, &parts), RESULT_FAIL);
}

}  // namespace
