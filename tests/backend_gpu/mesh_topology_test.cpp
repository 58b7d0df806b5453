// Closed surfaces: which meshes enclose volumes with their fronts facing out,
// and that for those the nearest depth seen from anywhere outside comes from
// a front face, so a depth pass with back faces culled stores the same map.

#include "backend/gpu/mesh_topology.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "backend/gpu/effect.h"
#include "backend/gpu/mesh.h"

using namespace gpu;

namespace {

using Point = std::array<float, 3>;

struct BoxPlacement {
    Point centre;
    Point half;
    float turn = 0;  // about y, radians
};

// Boxes as the content tools write them: four corners per face (no corner
// shared between faces), two triangles per face, clockwise seen from outside.
Ref<Mesh> boxes(const std::vector<BoxPlacement>& placements, bool inside_out = false,
                bool without_top = false) {
    std::vector<Point> corners;
    for (const BoxPlacement& b : placements) {
        const float c = std::cos(b.turn), s = std::sin(b.turn);
        auto at = [&](float x, float y, float z) {
            x *= b.half[0], y *= b.half[1], z *= b.half[2];
            return Point{b.centre[0] + c * x + s * z, b.centre[1] + y, b.centre[2] - s * x + c * z};
        };
        // Each face: its corners in order round it, clockwise seen from outside.
        const float faces[6][4][3] = {
            {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // top
            {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // bottom
            {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},  // front (-z)
            {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},      // back (+z)
            {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},  // left
            {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // right
        };
        for (int f = without_top ? 1 : 0; f < 6; ++f)
            for (const auto& k : faces[f]) corners.push_back(at(k[0], k[1], k[2]));
    }
    const auto quads = static_cast<std::uint32_t>(corners.size() / 4);
    Ref<Mesh> mesh = Mesh::create(quads * 2, static_cast<std::uint32_t>(corners.size()),
                                  {VertexElement{0, 0, DeclType::FLOAT3, DeclUsage::POSITION, 0}});
    std::memcpy(mesh->lock_vertex_buffer(), corners.data(), corners.size() * sizeof(Point));
    mesh->unlock_vertex_buffer();
    std::uint16_t* index = mesh->lock_index_buffer();
    for (std::uint32_t q = 0; q < quads; ++q) {
        const std::uint16_t b = static_cast<std::uint16_t>(4 * q);
        const std::uint16_t tri[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2),
                                      b, std::uint16_t(b + 2), std::uint16_t(b + 3)};
        for (int k = 0; k < 6; ++k) index[6 * q + k] = tri[inside_out ? 5 - k : k];
    }
    mesh->unlock_index_buffer();
    std::uint32_t* attributes = mesh->lock_attribute_buffer();
    for (std::uint32_t f = 0; f < quads * 2; ++f) attributes[f] = 0;
    mesh->optimize_inplace(OPTIMIZE_ATTRSORT);
    return mesh;
}

const std::vector<BoxPlacement> TWO_BOXES = {{{0, 0, 0}, {1, 0.2f, 0.5f}, 0.3f},
                                        {{0.5f, 0.6f, 0.2f}, {0.3f, 0.3f, 0.3f}, -0.7f}};

TEST(MeshTopology, ClosedSurfacesFacingOutward) {
    struct Case {
        const char* what;
        Ref<Mesh> mesh;
        bool closed;
    } cases[] = {
        {"two boxes", boxes(TWO_BOXES), true},
        {"a box without its top", boxes(TWO_BOXES, false, true), false},
        {"boxes turned inside out", boxes(TWO_BOXES, true), false},
        {"a sphere", create_sphere(1.0f, 12, 8), true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.mesh) << c.what;
        EXPECT_EQ(is_closed_surface(*c.mesh), c.closed) << c.what;
    }
}

// The depth of the nearest surface, written as a float colour, with and
// without back faces: the maps are the same for closed boxes seen from above
// at a slant, as the sun sees them.
TEST(MeshTopology, ADepthPassOfClosedBoxesIsTheSameWithBackFacesCulled) {
    DeviceOptions options;
    options.present.width = options.present.height = 64;
    Ref<Device> device = create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    std::string errors;
    Ref<Effect> effect = Effect::create(*device, R"(
mat4 g_wvp_mtx;
varying float v_depth;
vertex {
  void vs() {
    vec4 p = g_wvp_mtx * vec4(a_position.xyz, 1.0);
    v_depth = p.z / p.w;
    gl_Position = zorels_position(p);
  }
}
fragment { void fs() { o_color = vec4(v_depth, 0.0, 0.0, 1.0); } }
technique depth { pass p0 { vertex_shader = vs; fragment_shader = fs; } }
)",
                                        "depth.fx", &errors);
    ASSERT_TRUE(effect) << errors;
    Ref<Texture> map =
        device->create_texture(64, 64, 1, USAGE_RENDERTARGET, Format::R32F, Pool::DEFAULT);
    Ref<Surface> depth = device->create_depth_stencil_surface(64, 64, Format::D24S8);
    ASSERT_TRUE(map && depth);
    Ref<Mesh> mesh = boxes(TWO_BOXES);
    ASSERT_TRUE(is_closed_surface(*mesh));
    // Orthographic, looking down and along +z at a slant; depth 0..1 over 0..8 units.
    const float c = 0.8f, s = 0.6f;
    const Matrix view_projection = {0.5f, 0,         0,     0,  //
                                    0,    0.5f * c,  s / 8, 0,  //
                                    0,    -0.5f * s, c / 8, 0,  //
                                    0,    0,         0.5f,  1};

    auto draw = [&](std::uint32_t cull) {
        Ref<Surface> surface = map->get_surface_level(0);
        device->set_render_target(0, surface.get());
        device->set_depth_stencil_surface(depth.get());
        device->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        device->set_render_state(RenderState::CULLMODE, cull);
        effect->set_technique(effect->get_technique_by_name("depth"));
        effect->set_matrix(effect->get_parameter_by_name("g_wvp_mtx"), view_projection);
        std::uint32_t passes = 0;
        effect->begin(&passes, 0);
        effect->begin_pass(0);
        mesh->draw_subset(*device, 0);
        effect->end_pass();
        effect->end();
        std::vector<float> texels;
        EXPECT_TRUE(device->read_surface_floats(*surface, texels));
        return texels;
    };
    const std::vector<float> both = draw(CULL_NONE);
    const std::vector<float> fronts = draw(CULL_CCW);
    ASSERT_EQ(both.size(), fronts.size());
    int covered = 0, differing = 0;
    for (std::size_t i = 0; i < both.size(); i += 4) {
        covered += both[i] < 1.0f;
        differing += both[i] != fronts[i];
    }
    EXPECT_GT(covered, 400);
    EXPECT_EQ(differing, 0);
}

}  // namespace
