// Balls, platforms, bridges, slopes, edges and pipes: the shapes the road is
// built from.
#include <cmath>
#include <numbers>

#include "tools/content/model_catalogue.h"

namespace content {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEG = PI / 180.0f;

int only(float) { return 0; }

// A box-shaped piece of road: floor on top (subset 0), sides (subset 1).
Mesh road_mesh() { return mesh_with({"floor", "side"}); }

// Side profile (z, y) of one convex road piece extruded across x = +-half_width;
// the first wall of the polygon is the walking surface.
void road_profile(Mesh& m, const std::vector<std::pair<float, float>>& profile, float half_width,
                  const Transform& place = {}) {
    add_prism(m, profile_frame().then(place), profile, -half_width, half_width, 1, {0, 1});
}

// Tube along z from z0 to z1 with open ends (the ball rolls inside).
void add_tube_z(Mesh& m, float r_out, float r_in, float z0, float z1, int subset,
                const Transform& place = {}) {
    const Transform frame = along_z().then(place);
    add_lathe(m, frame, {{r_in, -z1}, {r_out, -z1}}, 24, subset, false);
    add_lathe(m, frame, {{r_out, -z1}, {r_out, -z0}}, 24, subset, false);
    add_lathe(m, frame, {{r_out, -z0}, {r_in, -z0}}, 24, subset, false);
    add_lathe(m, frame, {{r_in, -z0}, {r_in, -z1}}, 24, subset, false);
}

// Quarter bend of a tube about the y axis at radius `bend` (from +x to +z).
void add_tube_bend(Mesh& m, float bend, float r_out, float r_in, int subset) {
    std::vector<ProfilePoint> outer, inner;
    for (int k = 0; k <= 16; ++k) {
        const float a = -2.0f * PI * static_cast<float>(k) / 16;
        outer.push_back({bend + r_out * std::cos(a), -r_out * std::sin(a)});
        inner.push_back({bend + r_in * std::cos(-a), -r_in * std::sin(-a)});
    }
    add_lathe(m, {}, outer, 12, subset, true, 1.0f, 0.0f, PI / 2);
    add_lathe(m, {}, inner, 12, subset, true, 1.0f, 0.0f, PI / 2);
}

void emit_platform(ModelSink& sink, PlatformSize size) {
    // The collision slab of a platform lies with its top 2.0 above the origin
    // (3.025 for the 6 x 8 one); the drawn floor must sit exactly there.
    const float top = (size.along_z == 6 && size.along_x == 8) ? 3.025f : 2.0f;
    Mesh m = road_mesh();
    const float hx = static_cast<float>(size.along_x) * 0.5f;
    const float hz = static_cast<float>(size.along_z) * 0.5f;
    add_box(m, at(0, top - 0.25f, 0), {hx, 0.25f, hz}, 1, 0.5f, 0);
    sink.emit("platform_" + std::to_string(size.along_z) + "x" + std::to_string(size.along_x), m);
}

// Deck of a bend: annulus quarter from +x toward +z, top at y = top + rise * t.
void add_bend_deck(Mesh& m, float r_in, float r_out, float top, float rise, int steps,
                   const Transform& place = {}) {
    for (int k = 0; k < steps; ++k) {
        const float a0 = PI / 2 * static_cast<float>(k) / steps,
                    a1 = PI / 2 * static_cast<float>(k + 1) / steps;
        const float y = top + rise * (static_cast<float>(k) + 0.5f) / steps;
        const std::vector<std::pair<float, float>> quad = {
            {r_in * std::cos(a0), r_in * std::sin(a0)},
            {r_out * std::cos(a0), r_out * std::sin(a0)},
            {r_out * std::cos(a1), r_out * std::sin(a1)},
            {r_in * std::cos(a1), r_in * std::sin(a1)}};
        // Caps: top is floor, bottom side; prism caps share one subset, so build
        // the bottom half and a thin floor skin separately.
        add_prism(m, place, quad, y - 0.3f, y - 0.02f, 1, {1});
        add_prism(m, place, quad, y - 0.02f, y, 0, {1});
    }
}

}  // namespace

void emit_ball_models(ModelSink& sink) {
    {
        Mesh m = mesh_with({"marbleball"});
        add_sphere(m, {}, 0.2f, 24, 16, only);
        sink.emit("marbleball", m);
    }
    {
        Mesh m = mesh_with({"metalball"});
        add_sphere(m, {}, 0.25f, 24, 16, only);
        sink.emit("metal_ball", m);
    }
    {
        // A translucent skin around a small core that shows through it.
        Mesh m = mesh_with({"airball", "airball_core"});
        add_sphere(m, {}, 0.3f, 28, 18, only);
        add_sphere(m, {}, 0.15f, 16, 10, [](float) { return 1; });
        sink.emit("airball", m);
    }
    {
        // The glowing core shows as an equator belt and two polar caps set into
        // the shell, so it reads even where the shell is drawn opaque.
        Mesh m = mesh_with({"powerball", "powerball_core"});
        add_sphere(m, {}, 0.2f, 24, 18, [](float lat) {
            const float a = std::fabs(lat);
            return (a < 0.18f || a > 1.25f) ? 1 : 0;
        });
        sink.emit("power_ball", m);
    }
    // Other balls of the level: plain spheres of their own sizes.
    const struct {
        const char* name;
        const char* kind;
        float radius;
    } spheres[] = {
        {"cannonball_large", "dullmetal", 0.35f}, {"cannonball_medium", "dullmetal", 0.25f},
        {"cannonball_small", "dullmetal", 0.15f}, {"stoneball_large", "stone", 0.5f},
        {"stoneball_medium", "stone", 0.35f},     {"stoneball_small", "stone", 0.25f},
    };
    for (const auto& s : spheres) {
        Mesh m = mesh_with({s.kind});
        add_sphere(m, {}, s.radius, 24, 16, only);
        sink.emit(s.name, m);
    }
}

void emit_block_models(ModelSink& sink, const std::vector<PlatformSize>& platforms) {
    for (const PlatformSize& p : platforms) emit_platform(sink, p);

    // Bridges: decks with their top at 2.0 like the platforms, 0.3 thick.
    for (const auto& [name, a, b] :
         {std::tuple{"bridge_2x2", 2, 2}, std::tuple{"bridge_2x4", 2, 4}}) {
        Mesh m = road_mesh();
        const float hx = static_cast<float>(b) * 0.5f, hz = static_cast<float>(a) * 0.5f;
        add_box(m, at(0, 1.85f, 0), {hx, 0.15f, hz}, 1, 0.5f, 0);
        // Low kerbs along both long edges keep a slow ball on the deck.
        const bool long_x = b > a;
        const Vec3 kerb = long_x ? Vec3{hx, 0.06f, 0.05f} : Vec3{0.05f, 0.06f, hz};
        const float off_x = long_x ? 0.0f : hx - 0.05f, off_z = long_x ? hz - 0.05f : 0.0f;
        add_box(m, at(off_x, 2.06f, off_z), kerb, 1, 0.5f);
        add_box(m, at(-off_x, 2.06f, -off_z), kerb, 1, 0.5f);
        sink.emit(name, m);
    }
    for (int n : {2, 3, 4}) {
        Mesh m = road_mesh();
        add_bend_deck(m, 0.0f + 0.01f, static_cast<float>(n), 2.0f, 0.0f, 6 * n);
        sink.emit("bridge_bend_" + std::to_string(n) + "x" + std::to_string(n), m);
    }
    // Bends that climb: 2 wide, rising 0.35 per unit of size; the right-hand
    // one is the mirror image of the left.
    for (int n : {3, 4}) {
        for (int right = 0; right < 2; ++right) {
            Mesh m = road_mesh();
            const float size = static_cast<float>(n);
            add_bend_deck(m, size - 2.0f, size, 2.0f, size * 0.35f, 8 * n,
                          right ? mirror_x() : Transform{});
            sink.emit(std::string("bridge_bent_slope_") + (right ? "right_" : "left_") +
                          std::to_string(n) + "x" + std::to_string(n),
                      m);
        }
    }
    {
        // End of a bridge: a ramp from the deck height 2.0 down to 1.7 over 1 unit.
        Mesh m = road_mesh();
        road_profile(m, {{0.5f, 2.0f}, {-0.5f, 1.7f}, {-0.5f, 1.55f}, {0.5f, 1.7f}}, 1.0f);
        sink.emit("bridge_end", m);
    }
    {
        // Stairs: four steps of 0.15 rising toward -z, 2 wide.
        Mesh m = road_mesh();
        for (int k = 0; k < 4; ++k) {
            const float z0 = 1.0f - 0.5f * static_cast<float>(k),
                        y = 2.0f + 0.15f * static_cast<float>(k);
            add_box(m, at(0, (y + 1.7f) * 0.5f, z0 - 0.25f), {1.0f, (y - 1.7f) * 0.5f, 0.25f}, 1,
                    0.5f, 0);
        }
        sink.emit("bridge_stairs", m);
    }

    // Slopes, 2 wide (x), rising toward -z: "start" bends from flat into the
    // slope, "bridge" is a straight run, "end" bends back to flat. The low end's
    // top is at y 0 so pieces line up from the origin.
    for (int angle : {18, 26, 45}) {
        const float t = std::tan(static_cast<float>(angle) * DEG);
        const float thick = 0.25f;
        const std::string base = "slope_" + std::to_string(angle) + "_";
        {
            Mesh m = road_mesh();
            road_profile(m, {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, -thick}, {1.0f, -thick}}, 1.0f);
            road_profile(m, {{0.0f, 0.0f}, {-1.0f, t}, {-1.0f, t - thick}, {0.0f, -thick}}, 1.0f);
            sink.emit(base + "start", m);
        }
        {
            Mesh m = road_mesh();
            road_profile(
                m, {{1.0f, 0.0f}, {-1.0f, 2.0f * t}, {-1.0f, 2.0f * t - thick}, {1.0f, -thick}},
                1.0f);
            sink.emit(base + "bridge", m);
        }
        {
            Mesh m = road_mesh();
            road_profile(m, {{1.0f, 0.0f}, {0.0f, t}, {0.0f, t - thick}, {1.0f, -thick}}, 1.0f);
            road_profile(m, {{0.0f, t}, {-1.0f, t}, {-1.0f, t - thick}, {0.0f, t - thick}}, 1.0f);
            sink.emit(base + "end", m);
        }
    }

    // Edges: low walls centred on their origin, for the sides of the road.
    {
        Mesh m = mesh_with({"side"});
        add_box(m, {}, {2.0f, 0.15f, 0.1f}, 0, 0.5f);
        sink.emit("edge", m);
    }
    {
        Mesh m = mesh_with({"side"});
        add_box(m, {}, {1.0f, 0.15f, 0.1f}, 0, 0.5f);
        sink.emit("edge_one", m);
    }
    {
        Mesh m = mesh_with({"side"});
        add_box(m, at(0, -0.05f, 0), {2.0f, 0.1f, 0.1f}, 0, 0.5f);
        add_box(m, at(0, 0.1f, 0), {2.0f, 0.05f, 0.06f}, 0, 0.5f);
        sink.emit("edge_two", m);
    }
    for (const auto& [size, len] :
         {std::pair{"large", 2.0f}, std::pair{"medium", 1.5f}, std::pair{"small", 1.0f}}) {
        for (int mirror = 0; mirror < 2; ++mirror) {
            Mesh m = mesh_with({"side"});
            const Transform flip = mirror ? mirror_x() : Transform{};
            add_box(m, at(0, 0, -len * 0.5f + 0.1f).then(flip), {0.1f, 0.15f, len * 0.5f}, 0, 0.5f);
            add_box(m, at(len * 0.5f - 0.1f + 0.1f, 0, -len + 0.2f).then(flip),
                    {len * 0.5f - 0.1f, 0.15f, 0.1f}, 0, 0.5f);
            sink.emit(std::string("corner_edge_") + size + (mirror ? "_mirror" : ""), m);
        }
    }

    // Pipes along z, inner radius 0.34 so every ball kind rolls through.
    for (const auto& [prefix, kind] :
         {std::pair{"pipe", "railmetal"}, std::pair{"glasspipe", "glass"}}) {
        {
            Mesh m = mesh_with({kind});
            add_tube_z(m, 0.4f, 0.34f, -1.0f, 1.0f, 0);
            sink.emit(prefix, m);
        }
        {
            Mesh m = mesh_with({kind});
            add_tube_bend(m, 1.0f, 0.4f, 0.34f, 0);
            sink.emit(std::string(prefix) + "_bend", m);
        }
        {
            // A flared mouth that catches the ball and narrows into the pipe.
            Mesh m = mesh_with({kind});
            add_lathe(m, along_z(), {{0.4f, -1.0f}, {0.4f, 0.0f}, {0.7f, 0.5f}, {0.75f, 0.5f}}, 24,
                      0, false);
            add_lathe(m, along_z(), {{0.64f, 0.5f}, {0.34f, 0.05f}, {0.34f, -1.0f}, {0.4f, -1.0f}},
                      24, 0, false);
            sink.emit(std::string(prefix) + "_start", m);
        }
    }
}

}  // namespace content
