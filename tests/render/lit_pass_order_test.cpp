#include "render/lit_pass_order.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "render/render_handles.h"
#include "scene/matrix4.h"
#include "scene/mesh_part.h"

namespace {

// Parts one unit round (a model bounded by a unit sphere) placed in front of
// an eye at the origin, each named, in the scene's order.
class LitPassOrderTest : public ::testing::Test {
protected:
    LitPassOrderTest() {
        model.material_count = 1;
        model.diffuse = new TextureHandle* [1] { &texture };
        model.bounds_radius = 1.0f;
        bare.material_count = 1;
        bare.diffuse = new TextureHandle* [1] { nullptr };
        bare.bounds_radius = 1.0f;
        // Parts point at their world matrices, which must not move.
        worlds.reserve(16);
    }

    void add(const std::string& name, Vector3 at, bool see_through, ModelHandle* m = nullptr) {
        names.push_back(name);
        worlds.emplace_back();
        matrix4_translation(&worlds.back(), at.x, at.y, at.z);
        entries.push_back(MeshEntry{m != nullptr ? m : &model, nullptr});
        VisiblePart part;
        part.world = &worlds.back();
        matrix4_identity(&part.scale);
        part.entry = &entries.back();
        order.add(part, see_through);
    }

    // The names in the order drawn; a "+" before a part when the pass was
    // asked to make ready for one that blends.
    std::string drawn() {
        std::string out;
        order.draw(
            [&](const VisiblePart& part) {
                out += names[static_cast<std::size_t>(part.world - &worlds.front())] + " ";
            },
            [&](const VisiblePart&) { out += "+"; });
        return out;
    }

    RenderTextureHandle texture;
    RenderModelHandle model, bare;
    LitPassOrder order{Vector3(0, 0, 0)};
    std::vector<std::string> names;
    std::vector<Matrix4> worlds;
    std::deque<MeshEntry> entries;
};

// Opaque parts that a see-through part cannot show (beside it on the screen,
// or wholly in front of it) go before it; the first one that may lie behind
// it keeps the scene's order from there. The scene's last part stays last.
TEST_F(LitPassOrderTest, OpaquePartsGoBeforeSeeThroughOnesThatCannotShowThem) {
    add("ball", {0, 0, 10}, true);
    add("beside", {5, 0, 10}, false);
    add("before", {0, 0, 4}, false);
    add("behind", {0, 0, 20}, false);
    add("ball2", {0, 0, 30}, true);
    add("beside2", {0, 12, 30}, false);
    add("last", {0, 0, 40}, false);
    EXPECT_EQ(drawn(), "beside before +ball behind beside2 +ball2 last ");
}

TEST_F(LitPassOrderTest, PartsKeepTheScenesOrderWhereTheyMightShowThrough) {
    struct Case {
        const char* what;
        Vector3 ball, opaque;
        bool moves;
    } cases[] = {
        {"overlapping on the screen, further", {0, 0, 10}, {1.5f, 0, 12}, false},
        {"overlapping, their depths overlapping", {0, 0, 10}, {0.5f, 0, 9}, false},
        {"the eye inside the ball", {0, 0, 0.5f}, {20, 0, 10}, false},
        {"the eye inside the opaque part", {0, 0, 10}, {0, 0.5f, 0}, false},
        {"just apart on the screen", {0, 0, 10}, {2.5f, 0, 10}, true},
        {"just in front", {0, 0, 10}, {0, 0, 7.9f}, true},
    };
    for (const Case& c : cases) {
        LitPassOrder fresh{Vector3(0, 0, 0)};
        std::swap(order, fresh);
        names.clear();
        worlds.clear();
        entries.clear();
        add("ball", c.ball, true);
        add("opaque", c.opaque, false);
        add("last", {0, 30, 100}, false);
        EXPECT_EQ(drawn(), c.moves ? "opaque +ball last " : "+ball opaque last ") << c.what;
    }
}

// A part whose material takes over the textures of the part before it ties
// the whole pass to the scene's order.
TEST_F(LitPassOrderTest, APartWithoutTexturesOfItsOwnKeepsTheScenesOrder) {
    add("ball", {0, 0, 10}, true);
    add("beside", {5, 0, 10}, false);
    add("bare", {-5, 0, 10}, false, &bare);
    EXPECT_EQ(drawn(), "+ball beside bare ");
}

}  // namespace
