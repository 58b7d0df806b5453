// Machines. Origins and anchor points follow what each machine's code
// expects: floor-level origins for pumps, magnets, fans, generators,
// checkpoints and morph stations; parts with fitted box collision are
// centred on their own origin.
#include <numbers>

#include "tools/content/model_catalogue.h"

namespace content {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Inside of a spherical bowl of radius r centred at (0, cy, 0), from the
// bottom up to the rim height; the surface faces up and inward.
void add_bowl_inside(Mesh& m, float cy, float r, float rim_y, int subset) {
    std::vector<ProfilePoint> p;
    const float bottom = cy - r;
    const int steps = 10;
    for (int k = 0; k <= steps; ++k) {
        const float y = rim_y + (bottom - rim_y) * static_cast<float>(k) / steps;
        const float dy = cy - y;
        p.push_back({std::sqrt(std::max(0.0f, r * r - dy * dy)), y});
    }
    add_lathe(m, {}, p, 28, subset, true);
}

// A catching machine: a housing with the catch centred at (0, 0.38, 0).
// Subsets: 0 housing, 1 trim, 2 inner metal, 3 glowing strips.
Mesh catch_base(const char* housing) {
    Mesh m = mesh_with({housing, "dullmetal", "shinymetal", "lamp"});
    // Two pillars left and right of the catch, joined by a back wall.
    add_box(m, at(0.45f, 0.35f, 0), {0.12f, 0.35f, 0.3f}, 0);
    add_box(m, at(-0.45f, 0.35f, 0), {0.12f, 0.35f, 0.3f}, 0);
    add_box(m, at(0, 0.35f, 0.36f), {0.57f, 0.35f, 0.06f}, 0);
    add_box(m, at(0, 0.03f, 0), {0.57f, 0.03f, 0.42f}, 1);
    add_box(m, at(0, 0.73f, 0.05f), {0.6f, 0.03f, 0.35f}, 1);
    add_box(m, at(0.45f, 0.5f, -0.305f), {0.08f, 0.12f, 0.01f}, 3);
    add_box(m, at(-0.45f, 0.5f, -0.305f), {0.08f, 0.12f, 0.01f}, 3);
    add_cylinder(m, at(0, 0.06f, 0), 0.18f, 0.0f, 0.02f, 20, 2);
    return m;
}

// Moving parts of a catching machine; each uses all four subsets so that the
// set-up's four render materials fit every part.
Mesh catch_side(const char* housing) {
    Mesh m = mesh_with({housing, "dullmetal", "shinymetal", "lamp"});
    add_box(m, {}, {0.05f, 0.12f, 0.18f}, 0);
    add_box(m, at(0.0f, 0.0f, 0.0f).then(at(0, 0.125f, 0)), {0.05f, 0.005f, 0.18f}, 1);
    add_box(m, at(0, -0.125f, 0), {0.05f, 0.005f, 0.18f}, 2);
    add_box(m, at(0, 0, -0.185f), {0.03f, 0.06f, 0.005f}, 3);
    return m;
}

Mesh catch_lift(const char* housing) {
    Mesh m = mesh_with({housing, "dullmetal", "shinymetal", "lamp"});
    add_cylinder(m, at(0, -0.02f, 0), 0.16f, 0.0f, 0.02f, 20, 0);
    add_cylinder(m, at(0, -0.04f, 0), 0.12f, 0.0f, 0.02f, 20, 1);
    add_torus(m, {}, 0.13f, 0.012f, 20, 6, 2);
    add_cylinder(m, at(0, 0.0f, 0), 0.05f, 0.0f, 0.012f, 12, 3);
    return m;
}

void emit_catch_machine(ModelSink& sink, const std::string& name, const std::string& folder,
                        const char* housing) {
    sink.emit(name, catch_base(housing));
    sink.emit(folder + "/side_a/" + name, catch_side(housing));
    sink.emit(folder + "/side_b/" + name, catch_side(housing));
    sink.emit(folder + "/lift/" + name, catch_lift(housing));
}

}  // namespace

void emit_machine_models(ModelSink& sink) {
    {
        // Pump: a low dome whose top, the nozzle, is at y 0.2: an air ball drawn
        // onto it rolls up the dome and seats on the nozzle; tanks and pipes
        // stand clear of the dome so that nothing stops the ball on its way.
        // Subsets: 0 base, 1 tanks, 2 pipes, 3 nozzle, 4 glowing ring.
        Mesh m = mesh_with({"dullmetal", "paintedmetal", "railmetal", "shinymetal", "lamp"});
        add_frustum(m, {}, 0.6f, 0.0f, 0.1f, 0.17f, 28, 0);
        add_frustum(m, at(0, 0.17f, 0), 0.1f, 0.0f, 0.0f, 0.03f, 20, 3);
        add_torus(m, at(0, 0.01f, 0), 0.6f, 0.02f, 28, 8, 4);
        for (float x : {-0.8f, 0.8f}) {
            add_cylinder(m, at(x, 0.0f, 0.0f), 0.12f, 0.0f, 0.45f, 16, 1);
            add_sphere(m, at(x, 0.45f, 0.0f), 0.12f, 16, 8, [](float) { return 1; });
            add_cylinder(m, along_x().then(at(x * 0.84f, 0.05f, 0.0f)), 0.03f, -0.07f, 0.07f, 10,
                         2);
        }
        sink.emit("pump", m);
    }
    {
        // Magnet: the head block is centred at (0, 0.5, 0) with faces at +-0.4;
        // its top cap reaches y 1.0. Subsets: 0 body, 1 pole plates, 2 stand.
        Mesh m = mesh_with({"paintedmetal", "shinymetal", "dullmetal"});
        add_cylinder(m, {}, 0.35f, 0.0f, 0.08f, 24, 2);
        add_box(m, at(0, 0.5f, 0), {0.38f, 0.38f, 0.38f}, 0);
        add_box(m, at(0.39f, 0.5f, 0), {0.01f, 0.3f, 0.3f}, 1);
        add_box(m, at(-0.39f, 0.5f, 0), {0.01f, 0.3f, 0.3f}, 1);
        add_box(m, at(0, 0.5f, 0.39f), {0.3f, 0.3f, 0.01f}, 1);
        add_box(m, at(0, 0.5f, -0.39f), {0.3f, 0.3f, 0.01f}, 1);
        add_cylinder(m, at(0, 0.88f, 0), 0.2f, 0.0f, 0.12f, 20, 1);
        sink.emit("magnet", m);
    }
    {
        // Fan housing: origin at floor level, blowing along -z; the propeller
        // sits at (0, 0.75, 0) inside a shroud. Subsets: 0 body, 1 shroud, 2 grille.
        Mesh m = mesh_with({"paintedmetal", "dullmetal", "railmetal"});
        add_box(m, at(0, 0.04f, 0), {0.3f, 0.04f, 0.3f}, 1);
        add_box(m, at(0, 0.3f, 0.12f), {0.06f, 0.25f, 0.06f}, 0);
        const Transform axis = along_z().then(at(0, 0.75f, 0));
        add_lathe(m, axis,
                  {{0.3f, -0.12f}, {0.3f, 0.12f}, {0.27f, 0.12f}, {0.27f, -0.12f}, {0.3f, -0.12f}},
                  28, 1, false);
        add_cylinder(m, axis, 0.06f, 0.08f, 0.18f, 16, 0);
        add_box(m, at(0, 0.75f, 0.13f), {0.27f, 0.01f, 0.005f}, 2);
        add_box(m, at(0, 0.75f, 0.13f), {0.01f, 0.27f, 0.005f}, 2);
        sink.emit("fan_body", m);
    }
    {
        // Propeller: a disc about 0.45 across and 0.02 thick in its local x-y
        // plane, turning about its local z.
        Mesh m = mesh_with({"plastic", "shinymetal"});
        for (int k = 0; k < 4; ++k) {
            add_box(m, at(0.12f, 0, 0).then(rotate_z(static_cast<float>(k) * PI / 2 + 0.3f)),
                    {0.105f, 0.035f, 0.01f}, 0);
        }
        add_cylinder(m, along_z(), 0.04f, -0.01f, 0.01f, 16, 1);
        sink.emit("fan_propeller", m);
    }
    {
        // Floor fan: a grate flush with the floor (top at y 0).
        Mesh m = mesh_with({"dullmetal", "railmetal"});
        add_lathe(m, {},
                  {{0.3f, -0.06f}, {0.4f, -0.06f}, {0.4f, 0.0f}, {0.3f, 0.0f}, {0.3f, -0.06f}}, 28,
                  0, false);
        for (int k = 0; k < 3; ++k) {
            add_box(m, at(0, -0.01f, 0).then(rotate_y(static_cast<float>(k) * PI / 3)),
                    {0.3f, 0.01f, 0.01f}, 1);
        }
        add_cylinder(m, {}, 0.3f, -0.2f, -0.18f, 24, 0);
        sink.emit("floorfan_body", m);
    }
    {
        // Flat propeller about 0.25 across, turning about its local y.
        Mesh m = mesh_with({"plastic", "shinymetal"});
        for (int k = 0; k < 3; ++k) {
            add_box(m, at(0.065f, 0, 0).then(rotate_y(static_cast<float>(k) * 2 * PI / 3)),
                    {0.06f, 0.01f, 0.025f}, 0);
        }
        add_cylinder(m, {}, 0.025f, -0.01f, 0.01f, 12, 1);
        sink.emit("floorfan_propeller", m);
    }
    for (const auto& [name, s] :
         {std::pair{"engine_small", 1.0f}, std::pair{"engine_large", 1.5f}}) {
        // Engines float on a downward flame at the origin; smoke leaves the
        // stack's outlet at (0, 1.3, -0.4) or (0, 2.0, -0.6) (k = 1.5).
        Mesh m = mesh_with({"paintedmetal", "rustymetal", "dullmetal"});
        add_frustum(m, at(0, 0.05f * s, 0), 0.12f * s, 0.0f, 0.2f * s, 0.2f * s, 16, 2);
        add_box(m, at(0, 0.55f * s, 0), {0.35f * s, 0.3f * s, 0.35f * s}, 0);
        const float top = s > 1.0f ? 2.0f : 1.3f, back = s > 1.0f ? -0.6f : -0.4f;
        add_cylinder(m, at(0, 0, back), 0.1f * s, 0.8f * s, top, 16, 1);
        add_torus(m, at(0, top - 0.02f, back), 0.1f * s, 0.02f * s, 16, 6, 2);
        sink.emit(name, m);
    }
    {
        // Cannon foot: static pedestal, top at y 0.3.
        Mesh m = mesh_with({"stone", "dullmetal"});
        add_frustum(m, {}, 0.5f, 0.0f, 0.4f, 0.25f, 24, 0);
        add_cylinder(m, at(0, 0.25f, 0), 0.42f, 0.0f, 0.05f, 24, 1);
        sink.emit("cannon_foot", m);
    }
    {
        // Stand: a turntable with a yoke whose trunnions hold the barrel; centred.
        Mesh m = mesh_with({"paintedmetal", "dullmetal"});
        add_cylinder(m, at(0, -0.25f, 0), 0.38f, 0.0f, 0.08f, 24, 1);
        add_box(m, at(0.33f, 0.05f, 0), {0.05f, 0.25f, 0.15f}, 0);
        add_box(m, at(-0.33f, 0.05f, 0), {0.05f, 0.25f, 0.15f}, 0);
        sink.emit("cannon_stand", m);
    }
    {
        // Barrel along z, the muzzle to -z. The lid pivots at the origin and
        // swings the ball along a 0.5 circle through the space below and in
        // front of it, and a ball rolls in from either side at z -0.5; the ball
        // is then held at z -0.8 and leaves through the bore (radius 0.26). So
        // the bore opens at z -1.05, the breech starts at z +0.35, and between
        // them only a strap over the top and the trunnion pin at the pivot,
        // both clear of the ball. The level collides with this mesh, so what is
        // open here is open to the ball. The breech's length balances the
        // muzzle about the pin and it sits a little low, so that the barrel
        // hangs level on its trunnions instead of tipping.
        Mesh m = mesh_with({"shinymetal", "dullmetal"});
        const Transform az = along_z();
        add_lathe(
            m, az,
            {{0.34f, -1.75f}, {0.34f, -1.05f}, {0.26f, -1.05f}, {0.26f, -1.75f}, {0.34f, -1.75f}},
            28, 0, false);
        add_torus(m, az.then(at(0, 0, -1.72f)), 0.34f, 0.04f, 28, 8, 1);
        add_box(m, at(0, 0.42f, -0.35f), {0.07f, 0.04f, 0.7f}, 1);
        add_cylinder(m, az.then(at(0, -0.05f, 0)), 0.3f, 0.35f, 1.14f, 28, 0);
        add_sphere(m, at(0, -0.05f, 1.22f), 0.1f, 16, 8, [](float) { return 1; });
        add_cylinder(m, along_x(), 0.06f, -0.4f, 0.4f, 12, 1);
        sink.emit("cannon_barrel", m);
    }
    {
        // Lid: a hatch hinged at its origin, extending 0.5 along -z so its weight
        // turns it shut.
        Mesh m = mesh_with({"dullmetal"});
        add_box(m, at(0, 0, -0.25f), {0.22f, 0.02f, 0.25f}, 0);
        add_cylinder(m, along_x(), 0.03f, -0.2f, 0.2f, 10, 0);
        sink.emit("cannon_lid", m);
    }
    {
        // Switch base: a ring around the button; subset 0 is the lit ring the
        // switch tints by its state.
        Mesh m = mesh_with({"lamp", "paintedmetal"});
        add_lathe(
            m, {},
            {{0.22f, -0.05f}, {0.42f, -0.05f}, {0.42f, 0.02f}, {0.22f, 0.02f}, {0.22f, -0.05f}}, 28,
            1, false);
        add_torus(m, at(0, 0.02f, 0), 0.32f, 0.02f, 28, 6, 0);
        sink.emit("switch", m);
    }
    {
        // Button: light and centred; its origin is level with the base's.
        Mesh m = mesh_with({"plastic"});
        add_cylinder(m, {}, 0.2f, -0.02f, 0.02f, 24, 0);
        sink.emit("switch_button", m);
    }
    emit_catch_machine(sink, "generator", "gen", "paintedmetal");
    emit_catch_machine(sink, "powerstation", "ps", "rustymetal");
    emit_catch_machine(sink, "powergenholder", "pgh", "dullmetal");
    {
        // Checkpoint: a bowl whose inner surface (radius 0.45, centred 0.6 up)
        // seats a ball of radius 0.2 to 0.3 with its centre at 0.35 to 0.45.
        // Subsets: 0 pedestal, 1 bowl, 2 bowl inside, 3 the tinted lamp ring.
        Mesh m = mesh_with({"stone", "dullmetal", "shinymetal", "lamp"});
        add_frustum(m, {}, 0.5f, 0.0f, 0.35f, 0.12f, 24, 0);
        add_lathe(m, {}, {{0.2f, 0.12f}, {0.52f, 0.4f}, {0.52f, 0.5f}, {0.44f, 0.5f}}, 28, 1,
                  false);
        add_bowl_inside(m, 0.6f, 0.45f, 0.5f, 2);
        add_torus(m, at(0, 0.5f, 0), 0.48f, 0.035f, 28, 8, 3);
        sink.emit("melter", m);
    }
    {
        // Morph station: a cup whose ball rests near (0, 0.375, 0) and a beacon
        // arm whose box sits at (0.72, 1.15, 0).
        // Subsets: 0 body, 1 cup inside, 2 arm, 3 glowing beacon.
        Mesh m = mesh_with({"paintedmetal", "shinymetal", "dullmetal", "lamp"});
        add_lathe(m, {}, {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.1f}, {0.45f, 0.45f}, {0.4f, 0.45f}},
                  28, 0, false);
        add_bowl_inside(m, 0.525f, 0.4f, 0.45f, 1);
        add_box(m, at(0.72f, 0.55f, 0), {0.06f, 0.55f, 0.06f}, 2);
        add_box(m, at(0.45f, 0.05f, 0), {0.3f, 0.05f, 0.08f}, 2);
        add_box(m, at(0.72f, 1.15f, 0), {0.12f, 0.08f, 0.12f}, 3);
        sink.emit("morph", m);
    }
    for (const auto& [name, k] :
         {std::pair{"platform_small", 0.67f}, std::pair{"platform_large", 1.0f}}) {
        // Hover: drawn as the craft's collision shapes are built, so that what
        // the ball rolls on is what the player sees: a round deck (floor on
        // top, subset 0) of radius 0.76 at y 1.1 over the hull (1), four low
        // kerbs on its rim along the axes and four pods below them, and the
        // main jet and four steering engines tilted outwards underneath (2).
        Mesh m = mesh_with({"floor", "paintedmetal", "dullmetal"});
        add_cylinder(m, at(0, 1.08f * k, 0), 0.76f * k, 0.0f, 0.02f * k, 32, 0);
        add_cylinder(m, at(0, 0.6f * k, 0), 0.76f * k, 0.0f, 0.48f * k, 32, 1);
        add_frustum(m, at(0, 0.1f * k, 0), 0.2f * k, 0.0f, 0.76f * k, 0.5f * k, 32, 1);
        for (int i = 0; i < 4; ++i) {
            const Transform turn = rotate_y(static_cast<float>(i) * PI / 2);
            add_box(m, at(0, 1.15f * k, 0.72f * k).then(turn), {0.25f * k, 0.05f * k, 0.06f * k},
                    1);
            add_sphere(m, at(0, 0.73f * k, 0.94f * k).then(turn), 0.33f * k, 16, 10,
                       [](float) { return 1; });
            add_frustum(m, rotate_x(PI / 4).then(at(0, 0.51f * k, 1.15f * k)).then(turn), 0.15f * k,
                        -0.35f * k, 0.28f * k, 0.05f * k, 12, 2);
        }
        add_frustum(m, {}, 0.1f * k, 0.0f, 0.2f * k, 0.1f * k, 16, 2);
        sink.emit(name, m);
    }
}

}  // namespace content
