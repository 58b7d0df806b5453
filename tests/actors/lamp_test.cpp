// The lamps: the tint at init and the glow that follows it, out of step by
// the part the light sits at; the light-geometry types keep their tints.

#include "game/actors/lamp.h"

#include <cmath>

#include "machine_rig.h"

namespace actors_test {
namespace {

// A mesh with one model per part, four materials each.
class PartsMesh : public fixtures::NullMeshPart {
public:
    // Every entry shares the one FakeModel and gets its own four-colour array, so tint(m, k) is
    // valid for m below the model count and k below 4.
    explicit PartsMesh(std::uint32_t models) : model(4) {
        count = models;
        entries = new MeshEntry[models];
        for (std::uint32_t i = 0; i < models; ++i) {
            entries[i].model = &model;
            entries[i].colours = new ColourRGBA[4];
        }
    }
    ColourRGBA tint(std::uint32_t m, std::uint32_t material) const {
        return entries[m].colours[material];
    }
    FakeModel model;
};

class LampTest : public MachineRig {
protected:
    // All parts sit at the origin. The mesh must be attached before init(1), because init writes
    // the starting tints into it; the fixture's vector keeps each mesh alive as long as its lamp.
    Lamp* lamp(std::vector<std::uint32_t> types) {
        std::vector<Vector3> at(types.size());
        auto* made = build(new Lamp(), types, at);
        meshes.push_back(std::make_unique<PartsMesh>(static_cast<std::uint32_t>(types.size())));
        made->parts->mesh = meshes.back().get();
        made->init(1);
        return made;
    }
    // Valid only for lamps made by lamp(), whose mesh is a PartsMesh.
    static PartsMesh* of(Lamp* l) { return static_cast<PartsMesh*>(l->parts->mesh); }
    std::vector<std::unique_ptr<PartsMesh>> meshes;
};

TEST_F(LampTest, InitTintsThenGlowsBetweenOneAndOnePointSix) {
    Lamp* quad = lamp({74});
    Lamp* small = lamp({75});
    EXPECT_FLOAT_EQ(of(quad)->tint(0, 3).r, 15.0f);
    EXPECT_FLOAT_EQ(of(quad)->tint(0, 3).b, 5.0f);
    EXPECT_FLOAT_EQ(of(small)->tint(0, 0).b, 10.0f);
    quad->update(0.0f);
    small->update(0.0f);
    EXPECT_FLOAT_EQ(of(quad)->tint(0, 3).r, 0.7f * 1.6f);
    EXPECT_FLOAT_EQ(of(quad)->tint(0, 3).g, 0.8f * 1.6f);
    EXPECT_FLOAT_EQ(of(small)->tint(0, 0).b, 1.6f);
    quad->update(static_cast<float>(M_PI));
    EXPECT_NEAR(of(quad)->tint(0, 3).b, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(of(quad)->tint(0, 3).a, 1.0f);
}

// At t = 0.5 the light on the second part glows at phase 1.5, not 0.5.
TEST_F(LampTest, LightAtALaterPartGlowsOutOfStep) {
    Lamp* l = lamp({90, 75});
    EXPECT_FLOAT_EQ(of(l)->tint(1, 0).b, 10.0f);
    l->update(0.5f);
    EXPECT_NEAR(of(l)->tint(1, 0).b, std::cos(1.5f) * 0.3f + 1.3f, 1e-5f);
    EXPECT_FLOAT_EQ(of(l)->tint(0, 0).b, 1.0f);  // the other part untouched
}

// Types 76 and 77 keep their material tints, but glow_time still advances by the update's step.
TEST_F(LampTest, LightGeometryKeepsItsTints) {
    for (std::uint32_t type : {76u, 77u}) {
        Lamp* l = lamp({type});
        of(l)->entries[0].colours[3] = ColourRGBA{0.1f, 0.2f, 0.3f, 1.0f};
        l->update(1.0f);
        EXPECT_FLOAT_EQ(of(l)->tint(0, 3).r, 0.1f);
        EXPECT_FLOAT_EQ(of(l)->tint(0, 0).r, 1.0f);
        EXPECT_FLOAT_EQ(l->glow_time, 1.0f);
    }
}

}  // namespace
}  // namespace actors_test
