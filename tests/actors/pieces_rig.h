#pragma once
// Fake bodies that also record the level pieces' own physics calls: the
// shape builders, the balance's mass offset and hinge, and the push pole's
// slider with the part it measures from.

#include <string>

#include "machine_rig.h"

namespace actors_test {

class PiecePhysic : public FakePhysic {
public:
    using FakePhysic::FakePhysic;
    void build_arc_shapes(std::uint32_t i) override { log("arc", i); }
    void build_swingpole_shapes(std::uint32_t i) override { log("swingpole", i); }
    void build_metalcrate_shapes(std::uint32_t i, std::uint32_t variant) override {
        log("crate" + std::to_string(variant), i);
    }
    void build_platform_shapes(std::uint32_t i) override { log("platform", i); }
    void build_plank_shapes(std::uint32_t i) override { log("plank", i); }
    void set_mass_offset(const Vector3* p, std::uint32_t i) override {
        mass_offset = *p;
        log("mass_offset", i);
    }
    std::uint32_t create_hinge_local_x(std::uint32_t i) override { return log("hinge_local_x", i); }

    Vector3 mass_offset{-1, -1, -1};
};

class PiecesRig : public MachineRig {
protected:
    // `build` with recording bodies of the pieces' kind.
    template <class T>
    T* piece(T* object, std::vector<std::uint32_t> types, std::vector<Vector3> positions = {}) {
        positions.resize(types.size());
        build(object, types, positions);
        auto fake = std::make_unique<PiecePhysic>(object->parts->part_count);
        object->parts->physic = fake.get();
        pieces_.push_back(std::move(fake));
        return object;
    }
    static PiecePhysic* bodies(EngineObject* o) {
        return static_cast<PiecePhysic*>(o->parts->physic);
    }

    std::vector<std::unique_ptr<PiecePhysic>> pieces_;
};

}  // namespace actors_test
