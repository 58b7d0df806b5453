/*
 * Checks the engine's type registry: game rows and the engine's own rows, lookups by name and by
 * id, default set-up records, and getters that refuse ids of the wrong category. It also checks
 * that cameras and controllers are shared per id, what registering the same id twice does, and
 * which categories create_actor accepts. Rows come from the type_row helper, and actor factories
 * from the fixture's register_actor or an explicit ObjectFactory.
 */
#include "engine_fixture.h"
#include "scene/camera.h"
#include "scene/camera_controllers.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"

namespace {

using fakes::EngineFixture;
using fakes::type_row;

class TypeRegistry : public EngineFixture {};

TEST_F(TypeRegistry, NamesIdsAndDefaultSetups) {
    // Game rows take ids 27 to 31, and the engine's own rows are registered after them.
    const TypeEntry game[] = {
        type_row(27, "ACTOR_FAN", CATEGORY_ACTOR),
        type_row(28, "TASK_GAME", CATEGORY_TASK),
        type_row(29, "BLOCK_STONE", CATEGORY_BLOCK),
        type_row(30, "PHYSIC_MATERIAL_1", CATEGORY_PHYSIC_MATERIAL),
        type_row(31, "SKIPPED_ROW", CATEGORY_SKIPPED),
    };
    engine->register_types(game, 5);
    engine->register_engine_types();

    struct NameCase {
        const char* name;
        std::uint32_t id;
    };
    // Default set-ups get their own ids, 65535 for the fan row and 65536 for the stone block row.
    // A CATEGORY_SKIPPED row cannot be found by name and has an empty name, like an id that was
    // never registered.
    const NameCase names[] = {{"ZOREL_CAMERA", 2},
                              {"DEFAULT_SETUP_ACTOR_FAN", 65535},
                              {"DEFAULT_SETUP_BLOCK_STONE", 65536},
                              {"ZOREL_RENDER_MATERIAL_FLOOR", 7},
                              {"SKIPPED_ROW", 0},
                              {"NEVER_REGISTERED", 0}};
    for (const NameCase& c : names) EXPECT_EQ(engine->find_type_id(c.name), c.id) << c.name;
    EXPECT_EQ(engine->get_type_name(26), "ZOREL_RENDER_MATERIAL_GLASS");
    EXPECT_EQ(engine->get_type_name(31), "");
    EXPECT_EQ(engine->get_type_name(999), "");

    ObjectSetup* setup = nullptr;
    // The default set-up record has kind CATEGORY_OBJECT_SETUP, and one get leaves its use_count
    // at 1.
    ASSERT_EQ(engine->get_object_setup(65535, &setup), RESULT_OK);
    EXPECT_EQ(setup->kind, CATEGORY_OBJECT_SETUP);
    EXPECT_EQ(setup->use_count, 1u);
}

TEST_F(TypeRegistry, RecordLookupsRefuseOtherKinds) {
    engine->register_engine_types();
    const TypeEntry material = type_row(30, "PHYSIC_MATERIAL_1", CATEGORY_PHYSIC_MATERIAL);
    engine->register_type(&material);

    // 0x1 is a sentinel that is never dereferenced; the refusals must leave each pointer equal to
    // it.
    ObjectSetup* setup = reinterpret_cast<ObjectSetup*>(0x1);
    Camera* camera = reinterpret_cast<Camera*>(0x1);
    CameraController* controller = reinterpret_cast<CameraController*>(0x1);
    PhysicMaterial* physic = reinterpret_cast<PhysicMaterial*>(0x1);
    // Id 7 is the render material and id 2 the camera, so each getter is handed an id of some
    // other category.
    EXPECT_EQ(engine->get_object_setup(7, &setup), RESULT_FAIL);
    EXPECT_EQ(engine->create_camera(7, &camera), RESULT_FAIL);
    EXPECT_EQ(engine->create_controller(2, &controller), RESULT_FAIL);
    EXPECT_EQ(engine->get_physic_material("ZOREL_RENDER_MATERIAL_FLOOR", &physic), RESULT_FAIL);
    EXPECT_EQ(setup, reinterpret_cast<ObjectSetup*>(0x1));
    EXPECT_EQ(camera, reinterpret_cast<Camera*>(0x1));
    EXPECT_EQ(controller, reinterpret_cast<CameraController*>(0x1));
    EXPECT_EQ(physic, reinterpret_cast<PhysicMaterial*>(0x1));

    // A name of the physic-material category succeeds, and the first get leaves use_count at 1.
    ASSERT_EQ(engine->get_physic_material("PHYSIC_MATERIAL_1", &physic), RESULT_OK);
    EXPECT_EQ(physic->use_count, 1u);
    EXPECT_EQ(physic->is_static, 1u);
    EXPECT_FLOAT_EQ(physic->restitution, 0.1f);
    EXPECT_FLOAT_EQ(physic->static_friction, 0.5f);
    EXPECT_FLOAT_EQ(physic->dynamic_friction, 0.4f);
}

// Asking twice for the same id returns the same object. Controller id 6 is an isometric
// controller.
TEST_F(TypeRegistry, SharedCamerasAndControllers) {
    engine->register_engine_types();
    Camera* first = nullptr;
    Camera* second = nullptr;
    ASSERT_EQ(engine->create_camera(2, &first), RESULT_OK);
    ASSERT_EQ(engine->create_camera(2, &second), RESULT_OK);
    EXPECT_EQ(first, second);
    CameraController* a = nullptr;
    CameraController* b = nullptr;
    ASSERT_EQ(engine->create_controller(6, &a), RESULT_OK);
    ASSERT_EQ(engine->create_controller(6, &b), RESULT_OK);
    EXPECT_EQ(a, b);
    EXPECT_NE(dynamic_cast<IsometricCameraController*>(a), nullptr);
}

// A second row with the same id replaces the name, yet the first name still finds id 40. The
// factory both rows share must outlive the second registration, since create_actor through the new
// name still works.
TEST_F(TypeRegistry, RowRegisteredTwiceKeepsItsFactoryAndLaterRowWins) {
    auto* factory = new ObjectFactory<fakes::RecordingActor, ModuleInterface>();
    const TypeEntry first = type_row(40, "ACTOR_ONE", CATEGORY_ACTOR, factory);
    const TypeEntry again = type_row(40, "ACTOR_TWO", CATEGORY_ACTOR, factory);
    engine->register_type(&first);
    engine->register_type(&again);  // must not free the factory the Kernel holds
    EXPECT_EQ(engine->get_type_name(40), "ACTOR_TWO");
    EXPECT_EQ(engine->find_type_id("ACTOR_ONE"), 40u);
    EngineObject* object = nullptr;
    EXPECT_EQ(engine->create_actor("ACTOR_TWO", &object), RESULT_OK);
    EXPECT_NE(object, nullptr);
}

// create_actor accepts a block row with a factory and refuses a camera name, an unknown name, and
// an actor row without a factory. On the last refusal object stays nullptr.
TEST_F(TypeRegistry, CreateActorOnlyForActorAndBlockTypes) {
    engine->register_engine_types();
    register_actor(50, "BLOCK_CUBE", CATEGORY_BLOCK);
    EngineObject* object = nullptr;
    EXPECT_EQ(engine->create_actor("BLOCK_CUBE", &object), RESULT_OK);
    EXPECT_NE(dynamic_cast<Actor*>(object), nullptr);
    object = nullptr;
    EXPECT_EQ(engine->create_actor("ZOREL_CAMERA", &object), RESULT_FAIL);
    EXPECT_EQ(engine->create_actor("NOPE", &object), RESULT_FAIL);
    const TypeEntry without_factory = type_row(51, "ACTOR_BARE", CATEGORY_ACTOR);
    engine->register_type(&without_factory);
    EXPECT_EQ(engine->create_actor("ACTOR_BARE", &object), RESULT_FAIL);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
