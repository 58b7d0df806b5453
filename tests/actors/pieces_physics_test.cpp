// Ropes, balance boards and swing boards on the real physics module, stepped
// as the game steps it: a frame clears the forces, updates the objects and
// runs four substeps.

#include <cmath>
#include <memory>

#include "backend/physics/actor.h"
#include "backend/physics/actor_desc.h"
#include "game/actors/balance.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/actors/shaped_pieces.h"
#include "game/level/level.h"
#include "machine_rig.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "physic/resource_factory.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

constexpr float FRAME = 0.05f;
constexpr float SUBSTEP = 0.0125f;

struct Box {
    std::uint32_t type;
    Vector3 at;
    Vector3 half;
    float density;            // 0: static
    std::uint32_t group = 0;  // level pieces; balls are 7, as in the level
};

class PiecesPhysicsTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        g_physic = &physic_;
        physic_.init(nullptr);
        g_engine->physic_factory = physic_.get_resource_factory();
        g_target->start(0);
        g_target->level = new Level();
        // The physics steps only while there is a ball; this one stays far off.
        build(new FakeBall(), {79}, {v3(50, 0, 50)});
    }
    void TearDown() override {
        if (g_core != nullptr) g_core->set_object_list(nullptr);
        objects_.clear();
        g_engine->physic_factory = nullptr;
        g_physic = nullptr;
        MachineRig::TearDown();
    }

    // An object of real box bodies: part 0 the root, the rest its children.
    template <class T>
    T* make(T* object, const std::vector<Box>& boxes) {
        auto root = std::make_unique<ObjectSetup>();
        std::vector<ObjectSetup*> all{root.get()};
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            children_.push_back(std::make_unique<ObjectSetup>());
            root->children.push_back(children_.back().get());
            all.push_back(children_.back().get());
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            ObjectSetup* setup = all[i];
            setup->type_id = b.type;
            setup->type_name = "ACTOR_TEST";
            // Children are relative to the parent until the parts are set up.
            const Vector3 at = i == 0 ? b.at : vector3_sub(b.at, boxes[0].at);
            matrix4_translation(&setup->transform, at.x, at.y, at.z);
            auto shapes = std::make_shared<physics::ActorDesc>();
            physics::ShapeDesc shape;
            shape.kind = physics::ShapeKind::box;
            shape.half_extents = {b.half.x, b.half.y, b.half.z};
            shapes->shapes.push_back(shape);
            if (b.density > 0.0f) {
                shapes->body = physics::BodyDesc{};
                shapes->density = b.density;
            }
            descs_.push_back(std::make_unique<PhysicActorDesc>());
            PhysicActorDesc* desc = descs_.back().get();
            desc->actor_desc = shapes;
            desc->is_static = b.density > 0.0f ? 0 : 1;
            desc->density = b.density;
            desc->collision_group = b.group;
            setup->physic = desc;
        }
        auto* parts = new ObjectParts();
        parts->setup = root.get();
        parts->setup_parts(root.get());
        PhysicObject* physic = nullptr;
        physic_.get_resource_factory()->create_physic_object(&physic);
        objects_.emplace_back(physic);
        parts->physic = physic;
        physic->init(parts);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            PhysicBody* body = nullptr;
            physic_.get_resource_factory()->create_physic_body(parts->get_setup(i), &body);
            physic->set_body(body, static_cast<std::uint32_t>(i));
        }
        object->setup = root.get();
        delete object->parts;
        object->parts = parts;
        parts->set_owner(object);
        if (object->query_hit == nullptr) object->query_hit = new QueryHit();
        roots_.push_back(std::move(root));
        owned_.emplace_back(object);
        list();
        return object;
    }

    // A rope as the level loader makes one, placed at `at`, chained to `next`.
    Rope* rope(Vector3 at, std::uint32_t next, std::uint32_t attached_to = 0) {
        auto* r = new Rope();
        setups_.push_back(std::make_unique<ObjectSetup>());
        ObjectSetup* setup = setups_.back().get();
        setup->type_name = "ACTOR_ROPE_MEDIUM_MEDIUM";
        matrix4_translation(&setup->transform, at.x, at.y, at.z);
        descs_.push_back(std::make_unique<PhysicRopeDesc>());
        setup->physic = descs_.back().get();
        r->attach_setup(setup);
        set_property(r, "next_fitpoint_id", "integer", std::to_string(next));
        if (attached_to != 0)
            set_property(r, "attached_to_id", "integer", std::to_string(attached_to));
        owned_.emplace_back(r);
        list();
        return r;
    }

    void frame() {
        for (auto& o : owned_)
            if (o->parts->physic != nullptr) o->parts->physic->clear_forces();
        for (auto& o : owned_) o->update(FRAME);
        for (int i = 3; i >= 0; --i) physic_.update(SUBSTEP, false, static_cast<std::uint16_t>(i));
    }
    static physics::Actor* segment(Rope* r, std::uint32_t i) {
        PhysicBody* body = r->parts->physic->get_body(0);
        PhysicBody* s = body != nullptr ? body->segment(i) : nullptr;
        return s != nullptr ? s->primary_actor : nullptr;
    }

    PhysicInterface physic_;
    std::vector<std::unique_ptr<PhysicObject>> objects_;
    std::vector<std::unique_ptr<ObjectSetup>> roots_;
    std::vector<std::unique_ptr<ObjectSetup>> children_;
    std::vector<std::unique_ptr<PhysicActorDesc>> descs_;
};

TEST_F(PiecesPhysicsTest, RopeBetweenTwoFitPointsHangsInFourSegments) {
    g_target->level->add_rope_fitpoint(1, 0, 0, 3.0f, 3.0f, 0.0f);
    Rope* r = rope(v3(0, 3.0f, 0), 1);
    r->on_message(MSG_LEVEL_START, 0);
    ASSERT_EQ(r->parts->part_count, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) ASSERT_NE(segment(r, i), nullptr) << i;
    for (int i = 0; i < 40; ++i) frame();
    // Held at both ends, it sags in the middle, and comes to rest.
    float middle = 10.0f;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const physics::Vec3 p = segment(r, i)->global_position();
        EXPECT_LT(p.y, 3.0f) << i;
        EXPECT_GT(p.y, 2.0f) << i;
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 3.0f);
        if (i == 1 || i == 2) middle = std::min(middle, p.y);
        const physics::Vec3 v = segment(r, i)->linear_velocity();
        EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.2f) << i;
    }
    EXPECT_LT(middle, segment(r, 0)->global_position().y);
    // The parts follow the segments.
    EXPECT_NEAR(r->parts->world_transforms[2].m[12], segment(r, 2)->global_position().x, 1e-3f);
}

TEST_F(PiecesPhysicsTest, SailHangsFromItsFourCorners) {
    g_target->level->add_cloth_fitpoint(1, 2, 0, 1.3f, 4.0f, 0.0f);
    g_target->level->add_cloth_fitpoint(2, 3, 0, 1.3f, 4.0f, 1.3f);
    g_target->level->add_cloth_fitpoint(3, 0, 0, 0.0f, 4.0f, 1.3f);
    auto* sail = new ClothSail();
    setups_.push_back(std::make_unique<ObjectSetup>());
    ObjectSetup* setup = setups_.back().get();
    setup->type_name = "ACTOR_CLOTH_SAIL";
    matrix4_translation(&setup->transform, 0.0f, 4.0f, 0.0f);
    descs_.push_back(std::make_unique<PhysicClothDesc>());
    setup->physic = descs_.back().get();
    sail->attach_setup(setup);
    set_property(sail, "next_fitpoint_id", "integer", "1");
    owned_.emplace_back(sail);
    list();
    sail->on_message(MSG_LEVEL_START, 0);
    ASSERT_EQ(sail->parts->part_count, 25u);
    auto* cloth = dynamic_cast<PhysicClothBody*>(sail->parts->physic->get_body(0));
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->elements.size(), 25u);
    for (int i = 0; i < 40; ++i) frame();
    // Pinned at the corners, the middle sags a little and nothing falls away.
    const physics::Vec3 middle = cloth->elements[12]->primary_actor->global_position();
    EXPECT_LT(middle.y, 4.0f);
    EXPECT_GT(middle.y, 3.0f);
    for (std::uint32_t i = 0; i < 25; ++i) {
        const physics::Vec3 p = cloth->elements[i]->primary_actor->global_position();
        EXPECT_GT(p.y, 3.0f) << i;
        EXPECT_NEAR(p.x, 0.65f, 0.7f) << i;
        EXPECT_NEAR(p.z, 0.65f, 0.7f) << i;
    }
    EXPECT_NEAR(sail->parts->world_transforms[12].m[13], middle.y, 1e-3f);
}

TEST_F(PiecesPhysicsTest, SwingBoardTurnsInPlaceAboutTheVertical) {
    auto* swing = make(new SwingBoard(), {{126, v3(0, 2.0f, 0), v3(0.05f, 0.4f, 0.05f), 0.0f},
                                          {125, v3(0, 2.5f, 0), v3(1.0f, 0.05f, 0.2f), 5.0f}});
    swing->init(1);
    // A ball-like block thrown at one end of the board.
    auto* block = make(new Actor(), {{79, v3(0.8f, 2.6f, -1.0f), v3(0.1f, 0.1f, 0.1f), 50.0f, 7}});
    const Vector3 throw_at{0.0f, 0.0f, 5.0f};
    block->parts->physic->set_linear_velocity(&throw_at, 0);
    for (int i = 0; i < 20; ++i) frame();
    const Vector3 at = swing->part_position(1);
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    EXPECT_NEAR(at.y, 2.5f, 0.01f);
    EXPECT_NEAR(at.z, 0.0f, 0.01f);
    EXPECT_NEAR(swing->part_axis(1, 1).y, 1.0f, 0.01f);    // still level
    EXPECT_GT(std::fabs(swing->part_axis(1, 0).z), 0.1f);  // but turned
}

TEST_F(PiecesPhysicsTest, BalanceBoardTipsAboutItsPivotAndCreaks) {
    FakeBuffer* creak = add_sound("WOOD_CREAK");
    auto* balance = make(new Balance(), {{32, v3(0, 1.5f, 0), v3(0.1f, 0.5f, 0.1f), 0.0f},
                                         {30, v3(0, 2.1f, 0), v3(0.15f, 0.03f, 1.0f), 5.0f}});
    balance->init(1);
    float lowest = 1.0f;
    for (int i = 0; i < 20; ++i) {
        frame();
        lowest = std::min(lowest, balance->part_axis(1, 2).y);
    }
    // The heavier +z end goes down; the pivot stays.
    EXPECT_LT(lowest, -0.3f);
    const Vector3 at = balance->part_position(1);
    EXPECT_NEAR(at.y, 2.1f, 0.02f);
    EXPECT_NEAR(at.z, 0.0f, 0.02f);
    EXPECT_NEAR(balance->part_axis(1, 0).x, 1.0f, 0.01f);  // turned only about x
    EXPECT_GE(creak->plays, 1);
}

}  // namespace
}  // namespace actors_test
