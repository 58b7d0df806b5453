#pragma once
// Bodies for the machines that move the ball itself: on top of the rig's
// fake, every slider, every frozen flag raised or cleared, kinematic moves
// and forces given at a point are logged, and a point of a body's frame is
// carried to the world by the part's current position (axes as the world's).

#include <string>
#include <vector>

#include "machine_rig.h"
#include "scene/object_parts.h"

namespace actors_test {

struct Slider {
    std::uint32_t body;
    Vector3 axis;
    float ahead;
    float behind;
    std::uint32_t other;
};

class RecordingPhysic : public FakePhysic {
public:
    explicit RecordingPhysic(ObjectParts* owner) : FakePhysic(owner->part_count), owner_(owner) {}

    void get_world_point(Vector3* out, const Vector3* p, std::uint32_t i) override {
        if (i < owner_->part_count) *out = vector3_add(position_of(owner_, i), *p);
    }
    void add_force_at_position(const Vector3* f, const Vector3* p, std::uint32_t i) override {
        point_forces.push_back({i, *f});
        points.push_back(*p);
    }
    std::uint32_t create_slider(const Vector3* axis, float ahead, float behind, std::uint32_t body,
                                std::uint32_t other, bool) override {
        sliders.push_back({body, *axis, ahead, behind, other});
        return static_cast<std::uint32_t>(sliders.size());
    }
    void move_position(const Vector3* p, std::uint32_t i) override {
        moves.push_back({i, *p});
        calls.push_back(std::string(kinematic ? "move" : "move_dynamic") + tag(i));
    }
    bool is_kinematic(std::uint32_t) override { return kinematic; }
    void set_kinematic(std::uint32_t i) override {
        kinematic = true;
        calls.push_back("kinematic" + tag(i));
    }
    void clear_kinematic(std::uint32_t i) override {
        kinematic = false;
        calls.push_back("dynamic" + tag(i));
    }
    void build_morph_shapes(std::uint32_t i, std::uint32_t) override { log("morph_shapes", i); }
    // Raised flags log as the rig's fake does; cleared ones with a '-'.
    void set_frozen_position_x(std::uint32_t i, bool f) override { mark("fpx", i, f); }
    void set_frozen_position_y(std::uint32_t i, bool f) override { mark("fpy", i, f); }
    void set_frozen_position_z(std::uint32_t i, bool f) override { mark("fpz", i, f); }
    void set_frozen_rotation_x(std::uint32_t i, bool f) override { mark("frx", i, f); }
    void set_frozen_rotation_y(std::uint32_t i, bool f) override { mark("fry", i, f); }
    void set_frozen_rotation_z(std::uint32_t i, bool f) override { mark("frz", i, f); }

    void mark(const std::string& what, std::uint32_t i, bool f) {
        calls.push_back((f ? "" : "-") + what + tag(i));
    }
    void forget() {
        calls.clear();
        forces.clear();
        torques.clear();
        point_forces.clear();
        points.clear();
        moves.clear();
    }

    std::vector<Slider> sliders;
    std::vector<Push> point_forces;
    std::vector<Vector3> points;
    std::vector<Push> moves;
    bool kinematic = false;

private:
    ObjectParts* owner_;
};

// Gives a built object recording bodies in place of the rig's.
class RecordingRig : public MachineRig {
protected:
    RecordingPhysic* record(EngineObject* object) {
        recorders_.push_back(std::make_unique<RecordingPhysic>(object->parts));
        object->parts->physic = recorders_.back().get();
        return recorders_.back().get();
    }
    std::vector<std::unique_ptr<RecordingPhysic>> recorders_;
};

inline void expect_vec(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

}  // namespace actors_test
