/*
 * Checks engine->create_physic_params, which builds a fluid-surface record from a parts object's
 * mesh and hands it to the global physics module. The fixture installs SurfacePhysic as g_physic
 * and gives the parts a CubeMeshPart. Both record what they were asked, so the test can check that
 * only model 0 was queried and that the same record was passed on. The refusal cases check that
 * every failure leaves the caller's output pointer as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "kernel/interfaces.h"
#include "kernel/results.h"
#include "physic/fluid_surface_params.h"
#include "physic/physic_interface.h"
#include "scene/object_parts.h"
#include "tests/fixtures/null_parts.h"

namespace {

using fakes::EngineFixture;

// A cube's mesh: 8 corners, 12 triangles; remembers which models were asked.
class CubeMeshPart : public fixtures::NullMeshPart {
public:
    // Answers 8 for any model and logs which model was asked, so the test can see that only model
    // 0 is queried.
    std::uint32_t get_vertex_count(std::uint32_t model) override {
        vertex_models.push_back(model);
        return 8;
    }
    std::uint32_t get_face_count(std::uint32_t model) override {
        face_models.push_back(model);
        return 12;
    }
    std::vector<std::uint32_t> vertex_models;
    std::vector<std::uint32_t> face_models;
};

class SurfacePhysic : public PhysicInterface {
public:
    // Keeps every record it receives and answers with answer, which a case sets to RESULT_FAIL to
    // act out a refusing physics module.
    std::uint32_t create_fluid_surface(void* record) override {
        records.push_back(record);
        return answer;
    }
    std::vector<void*> records;
    std::uint32_t answer = RESULT_OK;
};

class PhysicParams : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // g_physic is a global, so it is set again before each test; one refusal case sets it to
        // nullptr.
        g_physic = &physic_module;
        parts.mesh = &mesh;
    }
    SurfacePhysic physic_module;
    CubeMeshPart mesh;
    ObjectParts parts;
};

TEST_F(PhysicParams, MakesTheRecordFromModelZeroAndHandsItToThePhysics) {
    void* out = nullptr;
    // On success the record comes back through out, the physics module got the same pointer, and
    // the caller owns it.
    ASSERT_EQ(engine->create_physic_params(&out, &parts), RESULT_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(physic_module.records, std::vector<void*>{out});
    EXPECT_EQ(mesh.vertex_models, std::vector<std::uint32_t>{0});
    EXPECT_EQ(mesh.face_models, std::vector<std::uint32_t>{0});

    auto* record = static_cast<FluidSurfaceParams*>(out);
    EXPECT_EQ(record->kind, 2);
    EXPECT_FLOAT_EQ(record->first_value, 0.05f);
    EXPECT_FLOAT_EQ(record->second_value, 0.013f);
    for (std::uint32_t word : record->words) EXPECT_EQ(word, 0u);
    delete record;  // the caller owns it
}

TEST_F(PhysicParams, RefusalsLeaveTheOutputAlone) {
    ObjectParts no_mesh;
    // Any distinct non-null pointer serves as the sentinel; the address of no_mesh is handy.
    void* const untouched = &no_mesh;
    struct Case {
        const char* what;
        bool with_out;
        ObjectParts* parts;
        bool physics;
        std::uint32_t physics_answer;
    };
    const Case cases[] = {
        {"no output", false, &parts, true, RESULT_OK},
        {"no parts", true, nullptr, true, RESULT_OK},
        {"parts without a mesh part", true, &no_mesh, true, RESULT_OK},
        {"no physics", true, &parts, false, RESULT_OK},
        {"the physics refuses", true, &parts, true, RESULT_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_physic = c.physics ? &physic_module : nullptr;
        physic_module.answer = c.physics_answer;
        void* out = untouched;
        // Each case lacks one thing: the output slot, the parts, a mesh part, the physics module,
        // or the module's consent. Every one must give RESULT_FAIL without writing out.
        EXPECT_EQ(engine->create_physic_params(c.with_out ? &out : nullptr, c.parts), RESULT_FAIL);
        EXPECT_EQ(out, untouched);
    }
}

}  // namespace
