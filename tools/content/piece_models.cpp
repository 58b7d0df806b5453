// Wooden and structural pieces: planks, posts, boards, crates, barrels, poles,
// ropes, lamps. Pieces whose collision is a box or a sphere fitted to the
// model are centred on their origin.
#include <numbers>

#include "tools/content/model_catalogue.h"

namespace content {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The stand of a swinging piece: a post centred on its origin, 0.8 tall,
// on a round foot.
void add_stand(Mesh& m, float post_radius) {
    // The post spans -0.4 to 0.4, which centres it; the foot is a 0.04-thick disc of radius 0.25
    // hanging below the post's bottom.
    add_cylinder(m, {}, post_radius, -0.4f, 0.4f, 16, 0);
    add_cylinder(m, at(0, -0.4f, 0), 0.25f, -0.04f, 0.0f, 20, 0);
}

// A crate: a slightly inset body with beams along its twelve edges.
void add_crate(Mesh& m, float half, int body, int beams) {
    // The body is inset to 94% so that the edge beams, which reach the full half size, stand out
    // from it.
    add_box(m, {}, {half * 0.94f, half * 0.94f, half * 0.94f}, body);
    // Beam half thickness is 12% of half, e.g. 0.06 for a 0.5 crate.
    const float b = half * 0.12f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 4; ++i) {
            // Bits 0 and 1 of i choose the signs of the two cross coordinates, giving four edges
            // parallel to each axis, twelve in all.
            const float s1 = (i & 1) ? 1.0f : -1.0f, s2 = (i & 2) ? 1.0f : -1.0f;
            Vec3 centre, ext;
            // Beams along x run the full length and fill the corners; beams along y and z are
            // shortened by 2b to end against them (0.38 half length in a 0.5 crate).
            if (axis == 0) centre = {0, s1 * (half - b), s2 * (half - b)}, ext = {half, b, b};
            if (axis == 1)
                centre = {s1 * (half - b), 0, s2 * (half - b)}, ext = {b, half - 2 * b, b};
            if (axis == 2)
                centre = {s1 * (half - b), s2 * (half - b), 0}, ext = {b, b, half - 2 * b};
            add_box(m, at(centre.x, centre.y, centre.z), ext, beams);
        }
    }
}

void add_barrel(Mesh& m, float half_height, float radius) {
    // Bulged staves (subset 0) held by three iron hoops (subset 1).
    std::vector<ProfilePoint> staves{{0, -half_height}};
    // t runs from -1 to 1, so the radius bulges from 0.86 of radius at the ends to the full radius
    // at mid height; the radius-0 end points close the bottom and top.
    for (int k = 0; k <= 8; ++k) {
        const float t = -1.0f + 2.0f * static_cast<float>(k) / 8;
        staves.push_back({radius * (0.86f + 0.14f * (1.0f - t * t)), half_height * t});
    }
    staves.push_back({0, half_height});
    add_lathe(m, {}, staves, 24, 0, true);
    for (float t : {-0.8f, 0.0f, 0.8f}) {
        // A hoop takes the stave radius at its height plus 0.01 to sit just outside the staves;
        // for barrel_large at t = 0.8 that is 0.35 × 0.9104 + 0.01 ≈ 0.329.
        const float r = radius * (0.86f + 0.14f * (1.0f - t * t)) + 0.01f;
        add_cylinder(m, at(0, half_height * t, 0), r, -0.03f, 0.03f, 24, 1);
    }
}

}  // namespace

void emit_piece_models(ModelSink& sink) {
    for (const auto& [name, half_z] :
         {std::pair{"plank_large", 2.0f}, std::pair{"plank_medium", 1.0f},
          std::pair{"plank_small", 0.5f}}) {
        Mesh m = mesh_with({"plankwood"});
        // Planks are 0.1 thick, 0.3 tall and 2 × half_z long; uv_scale 0.5 repeats the texture
        // every 2 units, twice along plank_large.
        add_box(m, {}, {0.05f, 0.15f, half_z}, 0, 0.5f);
        sink.emit(name, m);
    }
    {
        Mesh m = mesh_with({"post"});
        add_box(m, {}, {0.4f, 0.3f, 0.2f}, 0, 0.5f);
        sink.emit("post", m);
    }
    for (const auto& [name, hx, hz] :
         {std::tuple{"board_large", 1.0f, 2.0f}, std::tuple{"board_medium", 1.0f, 1.5f},
          std::tuple{"board_small", 0.75f, 1.0f}, std::tuple{"board_one_fit", 1.0f, 1.0f},
          std::tuple{"board_quad_fit", 2.0f, 2.0f}}) {
        Mesh m = mesh_with({"plankwood"});
        // Boards are 0.1 thick, with hx and hz as half sizes, so board_large covers 2 by 4.
        add_box(m, {}, {hx, 0.05f, hz}, 0, 0.5f);
        sink.emit(name, m);
    }
    {
        // A curved ramp: a quarter circle of radius 1.5 from the floor up to a
        // wall, 2 wide, centred on its origin.
        Mesh m = mesh_with({"plankwood"});
        const int steps = 16;
        const float r = 1.5f, t = 0.08f;
        for (int k = 0; k < steps; ++k) {
            const float a0 = PI / 2 * static_cast<float>(k) / steps,
                        a1 = PI / 2 * static_cast<float>(k + 1) / steps;
            auto p = [&](float a, float rr) {
                // Point at angle a and radius rr about a centre at (-0.75, 0.75) in (z, y): the
                // inner arc runs from (-0.75, -0.75) at a = 0 to (0.75, 0.75) at a = pi/2.
                return std::pair{-0.75f + rr * std::sin(a) - 0.0f, 0.75f - rr * std::cos(a)};
            };
            // Each step is a convex quad made of the inner arc and an outer arc 0.08 further out,
            // extruded across x from -1 to 1.
            add_prism(m, profile_frame(), {p(a0, r), p(a1, r), p(a1, r + t), p(a0, r + t)}, -1.0f,
                      1.0f, 0, {0});
        }
        sink.emit("curved_board", m);
    }
    {
        // Balance stand: a wedge-shaped trestle whose pivot is 0.5 above its foot.
        Mesh m = mesh_with({"post"});
        // A trapezoid side profile in (z, y), 0.6 across at the foot and 0.12 across at height
        // 0.45, extruded 0.6 across x.
        add_prism(m, profile_frame(),
                  {{-0.3f, 0.0f}, {0.3f, 0.0f}, {0.06f, 0.45f}, {-0.06f, 0.45f}}, -0.3f, 0.3f, 0,
                  {0});
        // The rod is laid along x and then raised, so its axis sits at 0.5 and its 0.06 radius
        // overlaps the trestle top by 0.01.
        add_cylinder(m, along_x().then(at(0, 0.5f, 0)), 0.06f, -0.35f, 0.35f, 16, 0);
        sink.emit("balance_stand", m);
    }
    for (const auto& [name, hz] :
         {std::pair{"balance_board_large", 2.5f}, std::pair{"balance_board_medium", 2.0f},
          std::pair{"balance_board_small", 1.5f}}) {
        Mesh m = mesh_with({"plankwood"});
        add_box(m, {}, {0.6f, 0.05f, hz}, 0, 0.5f);
        sink.emit(name, m);
    }
    for (const auto& [name, h, r] :
         {std::tuple{"barrel_large", 0.5f, 0.35f}, std::tuple{"barrel_medium", 0.38f, 0.27f},
          std::tuple{"barrel_small", 0.27f, 0.2f}}) {
        // The kind order fixes the subsets: the staves use subset 0 (cratewood) and the hoops use
        // subset 1 (dullmetal).
        Mesh m = mesh_with({"cratewood", "dullmetal"});
        add_barrel(m, h, r);
        sink.emit(name, m);
    }
    {
        // A holder for bars: a post with a cradle on top.
        Mesh m = mesh_with({"dullmetal"});
        // A post from -0.4 to 0.3, a plate from 0.29 to 0.35, and two lugs at z = ±0.12 rising to
        // 0.44 that leave a 0.18 gap between them.
        add_box(m, at(0, -0.05f, 0), {0.06f, 0.35f, 0.06f}, 0);
        add_box(m, at(0, 0.32f, 0), {0.06f, 0.03f, 0.15f}, 0);
        add_box(m, at(0, 0.38f, 0.12f), {0.06f, 0.06f, 0.03f}, 0);
        add_box(m, at(0, 0.38f, -0.12f), {0.06f, 0.06f, 0.03f}, 0);
        sink.emit("bar_holder", m);
    }
    for (const auto& [name, half] : {std::pair{"bar_medium", 1.0f}, std::pair{"bar_small", 0.5f}}) {
        Mesh m = mesh_with({"railmetal"});
        add_cylinder(m, along_x(), 0.05f, -half, half, 16, 0);
        sink.emit(name, m);
    }
    for (const auto& [name, half] :
         {std::pair{"wood_crate_large", 0.5f}, std::pair{"wood_crate_medium", 0.35f},
          std::pair{"wood_crate_small", 0.25f}}) {
        Mesh m = mesh_with({"cratewood"});
        add_crate(m, half, 0, 0);
        sink.emit(name, m);
    }
    for (const auto& [name, half] :
         {std::pair{"metal_crate_large", 0.5f}, std::pair{"metal_crate_medium", 0.35f},
          std::pair{"metal_crate_small", 0.25f}}) {
        Mesh m = mesh_with({"rustymetal"});
        add_crate(m, half, 0, 0);
        sink.emit(name, m);
    }
    {
        Mesh m = mesh_with({"post"});
        // The mast rises from its origin instead of being centred on it: 4 tall, with a 2-wide
        // crossbar along x at 3.6.
        add_cylinder(m, {}, 0.08f, 0.0f, 4.0f, 16, 0);
        add_cylinder(m, along_x().then(at(0, 3.6f, 0)), 0.05f, -1.0f, 1.0f, 12, 0);
        sink.emit("mast", m);
    }
    {
        Mesh m = mesh_with({"post"});
        add_cylinder(m, {}, 0.05f, -1.0f, 1.0f, 12, 0);
        sink.emit("pole", m);
    }
    {
        Mesh m = mesh_with({"post"});
        add_cylinder(m, {}, 0.05f, -0.3f, 0.2f, 12, 0);
        // The sphere's bottom at 0.15 lies inside the rod, which ends at 0.2; every latitude maps
        // to subset 0.
        add_sphere(m, at(0, 0.25f, 0), 0.1f, 16, 10, [](float) { return 0; });
        sink.emit("pole_knob", m);
    }
    {
        Mesh m = mesh_with({"plankwood"});
        add_box(m, {}, {0.6f, 0.03f, 0.15f}, 0, 0.5f);
        sink.emit("ropebridge_plank", m);
    }
    {
        Mesh m = mesh_with({"post", "rope"});
        add_box(m, at(0, 0.0f, 0), {0.08f, 0.6f, 0.08f}, 0, 0.5f);
        // Laid along x and then raised to 0.5, the ring's axis runs along x near the top of the
        // 1.2-tall post.
        add_torus(m, along_x().then(at(0, 0.5f, 0)), 0.1f, 0.02f, 16, 8, 1);
        sink.emit("ropebridge_stand", m);
    }
    // Rope pieces: length by the first word, thickness by the second, along z.
    const std::pair<const char*, float> lengths[] = {
        {"large", 1.0f}, {"medium", 0.5f}, {"small", 0.25f}};
    const std::pair<const char*, float> widths[] = {
        {"large", 0.05f}, {"medium", 0.035f}, {"small", 0.02f}};
    for (const auto& [ln, half] : lengths) {
        // Three lengths by three radii give nine models, e.g. rope_large_small is 2 long with
        // radius 0.02.
        for (const auto& [wn, radius] : widths) {
            Mesh m = mesh_with({"rope"});
            add_cylinder(m, along_z(), radius, -half, half, 10, 0);
            sink.emit(std::string("rope_") + ln + "_" + wn, m);
        }
    }
    {
        // One element of the sail's grid.
        Mesh m = mesh_with({"cloth"});
        add_box(m, {}, {0.125f, 0.125f, 0.01f}, 0);
        sink.emit("cloth", m);
    }
    {
        Mesh m = mesh_with({"plankwood", "dullmetal"});
        add_box(m, {}, {1.0f, 0.2f, 0.04f}, 0, 0.5f);
        // The hub keeps the default frame, so it stands along y and reaches 0.02 past the board's
        // top and bottom edges.
        add_cylinder(m, {}, 0.07f, -0.22f, 0.22f, 16, 1);
        sink.emit("swingboard_board", m);
    }
    {
        Mesh m = mesh_with({"post"});
        add_stand(m, 0.08f);
        sink.emit("swingboard_stand", m);
    }
    {
        Mesh m = mesh_with({"railmetal", "dullmetal"});
        add_cylinder(m, along_x(), 0.05f, -1.2f, 1.2f, 12, 0);
        add_cylinder(m, {}, 0.1f, -0.1f, 0.1f, 16, 1);
        sink.emit("swingpole_pole", m);
    }
    {
        Mesh m = mesh_with({"dullmetal"});
        add_stand(m, 0.07f);
        sink.emit("swingpole_stand", m);
    }
    {
        // A pole that slides along its forward axis, with a pad at its front.
        Mesh m = mesh_with({"railmetal", "plastic"});
        add_cylinder(m, along_z(), 0.05f, -0.75f, 0.75f, 12, 0);
        // The pad is a disc of radius 0.18 covering the 0.05 beyond the pole's -0.75 end.
        add_cylinder(m, along_z(), 0.18f, -0.8f, -0.75f, 20, 1);
        sink.emit("pushpole_pole", m);
    }
    {
        Mesh m = mesh_with({"dullmetal"});
        add_box(m, at(0, 0, 0), {0.2f, 0.25f, 0.15f}, 0);
        sink.emit("pushpole_stand", m);
    }
    {
        Mesh m = mesh_with({"railmetal"});
        add_cylinder(m, along_z(), 0.012f, -2.0f, 2.0f, 6, 0);
        sink.emit("wire", m);
    }
    {
        // Four lamps on a post: post, arms, housings, glowing globes.
        Mesh m = mesh_with({"dullmetal", "paintedmetal", "shinymetal", "lamp"});
        add_cylinder(m, {}, 0.06f, 0.0f, 2.0f, 12, 0);
        add_cylinder(m, {}, 0.2f, 0.0f, 0.06f, 16, 1);
        for (int k = 0; k < 4; ++k) {
            // Each set is built on +x and then turned by k quarter turns about y, so the four
            // lamps face four ways.
            const Transform turn = rotate_y(static_cast<float>(k) * PI / 2);
            add_box(m, at(0.2f, 1.95f, 0).then(turn), {0.2f, 0.02f, 0.02f}, 1);
            // The housing narrows from radius 0.1 at 1.88 to 0.04 at 1.96; the globe at 1.86 takes
            // subset 3, the lamp material.
            add_frustum(m, at(0.4f, 1.88f, 0).then(turn), 0.1f, 0.0f, 0.04f, 0.08f, 12, 2);
            add_sphere(m, at(0.4f, 1.86f, 0).then(turn), 0.07f, 12, 8, [](float) { return 3; });
        }
        sink.emit("lamp_quad", m);
    }
    {
        Mesh m = mesh_with({"lamp", "dullmetal"});
        // The globe's bottom at 0.46 dips just below the post top at 0.47.
        add_sphere(m, at(0, 0.55f, 0), 0.09f, 14, 10, [](float) { return 0; });
        add_cylinder(m, {}, 0.03f, 0.0f, 0.47f, 10, 1);
        add_cylinder(m, {}, 0.1f, 0.0f, 0.03f, 14, 1);
        sink.emit("lamp_small", m);
    }
    {
        // Light shapes drawn additively over their machines.
        Mesh m = mesh_with({"lamp"});
        // A frustum from radius 0.45 at the origin to 0.1 at height 1.
        add_frustum(m, {}, 0.45f, 0.0f, 0.1f, 1.0f, 20, 0);
        sink.emit("light_geometry_powerball", m);
    }
    {
        Mesh m = mesh_with({"lamp"});
        add_frustum(m, {}, 0.3f, 0.0f, 0.05f, 0.6f, 20, 0);
        sink.emit("light_geometry_switch", m);
    }
}

}  // namespace content
