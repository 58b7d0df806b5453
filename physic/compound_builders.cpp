// The fixed shape sets of the machines whose collision no model fit can give. Each builder
// writes a complete actor description into the physic description of one part's set-up; the
// part's body is later made from it like any fitted one.

#include "physic/compound_builders.h"

#include <cmath>
#include <memory>
#include <vector>

#include "backend/physics/actor_desc.h"
#include "backend/physics/cooking.h"
#include "kernel/log.h"
#include "physic/physic_desc.h"
#include "physic/physic_object_impl.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

using physics::Vec3;

// The angle constant of the ring and arc layouts: 3.1415, not pi, so the first ring point lies
// a hair off the +Z axis, as the machines' models were made against.
constexpr float RING_PI = 3.1415f;
// Platform, plank and hover bodies weigh the same whatever their material says.
constexpr float FIXED_DENSITY = 5.0f;

// Axis of the single turn a local pose may carry.
enum class Turn { none, x, y, z };

physics::Pose local_pose(Vec3 t, Turn axis = Turn::none, float degrees = 0.0f) {
    physics::Pose p;
    p.t = t;
    if (axis == Turn::none) return p;
    // From a unit quaternion, as the shape tables were measured.
    const float h = degrees * 0.008726646f;
    const float s = std::sin(h);
    physics::Quat q{0.0f, 0.0f, 0.0f, std::cos(h)};
    if (axis == Turn::x) q.x = s;
    if (axis == Turn::y) q.y = s;
    if (axis == Turn::z) q.z = s;
    physics::rotation_from_quat(q, p.r);
    return p;
}

physics::ShapeDesc box(Vec3 half, physics::Pose local) {
    physics::ShapeDesc s;
    s.kind = physics::ShapeKind::box;
    s.half_extents = half;
    s.local = local;
    return s;
}

physics::ShapeDesc capsule(float radius, float height, physics::Pose local) {
    physics::ShapeDesc s;
    s.kind = physics::ShapeKind::capsule;
    s.radius = radius;
    s.height = height;
    s.local = local;
    return s;
}

physics::ShapeDesc sphere(float radius, physics::Pose local) {
    physics::ShapeDesc s;
    s.kind = physics::ShapeKind::sphere;
    s.radius = radius;
    s.local = local;
    return s;
}

physics::ShapeDesc convex(std::shared_ptr<const physics::ConvexMesh> mesh, physics::Pose local) {
    physics::ShapeDesc s;
    s.kind = physics::ShapeKind::convex;
    s.convex = std::move(mesh);
    s.local = local;
    return s;
}

// Appends one 16-point ring, so three calls build a 48-point cloud for the hover hull and two
// calls build a 32-point engine cloud.
void add_ring(std::vector<Vec3>& points, float r, float y) {
    const std::vector<Vec3> ring = ring_points(r, y);
    points.insert(points.end(), ring.begin(), ring.end());
}

// Holds the hull and engine ring radii and heights, the hull's offset, the bars' half sizes with
// their distance and height, and the spheres' radius, distance and height.
struct HoverSizes {
    float hull_upper_r, hull_upper_y, hull_middle_r, hull_middle_y, hull_lower_r, hull_lower_y;
    Vec3 hull_position;
    Vec3 bar_half;
    float bar_distance, bar_height;
    float sphere_radius, sphere_distance, sphere_height;
    float engine_upper_r, engine_upper_y, engine_lower_r, engine_lower_y;
    float engine_distance, engine_height;
};

// The small craft is the large one at 0.67, stored rounded as the craft were tuned.
constexpr HoverSizes HOVER_LARGE{0.76f,
                                 0.0f,
                                 0.76f,
                                 -0.5f,
                                 0.2f,
                                 -1.0f,
                                 {0.0f, 1.1f, 0.0f},
                                 {0.06f, 0.05f, 0.25f},
                                 0.72f,
                                 1.15f,
                                 0.33f,
                                 0.94f,
                                 0.73f,
                                 0.28f,
                                 0.05f,
                                 0.15f,
                                 -0.35f,
                                 1.15f,
                                 0.51f};
// For example, 0.76 * 0.67 = 0.5092 and 1.1 * 0.67 = 0.737.
constexpr HoverSizes HOVER_SMALL{0.5092f,
                                 0.0f,
                                 0.5092f,
                                 -0.335f,
                                 0.134f,
                                 -0.67f,
                                 {0.0f, 0.737f, 0.0f},
                                 {0.0402f, 0.0335f, 0.1675f},
                                 0.4824f,
                                 0.7705f,
                                 0.2211f,
                                 0.6298f,
                                 0.4891f,
                                 0.1876f,
                                 0.0335f,
                                 0.1005f,
                                 -0.2345f,
                                 0.7705f,
                                 0.3417f};

}  // namespace

// Sixteen points on a circle in the XZ plane at height y. The angle starts one full turn in and
// steps by a sixteenth: i 4 gives (1 + 0.25) * 2 * 3.1415, about 7.854, so that point lies near
// (radius, y, 0).
std::vector<physics::Vec3> ring_points(float radius, float y) {
    std::vector<physics::Vec3> points;
    for (int i = 0; i < 16; ++i) {
        const float g = (1.0f + static_cast<float>(i) / 16.0f) * 2.0f * RING_PI;
        points.push_back({radius * std::sin(g), y, radius * std::cos(g)});
    }
    return points;
}

// Returns the part's physic description. When the owner, the part's set-up or its description is
// missing, it logs an error and returns null, and every builder then returns without change.
PhysicActorDesc* PhysicObjectImpl::custom_desc(std::uint32_t index, const char* builder) const {
    ObjectSetup* setup = owner ? owner->get_setup(index) : nullptr;
    if (!setup || !setup->physic) {
        morvel::trace::error("%s: part %u has no physic description; no shapes built", builder,
                             index);
        return nullptr;
    }
    return setup->physic;
}

// Density 0 makes a static actor; otherwise a body of the given density.
static void write_custom_shapes(PhysicActorDesc& desc, std::vector<physics::ShapeDesc> shapes,
                                float density) {
    // Whether a body is made follows desc.density, while the density argument only sets its value.
    // A FIXED_DENSITY builder on a density-0 description therefore still yields a static actor.
    auto actor = std::make_shared<physics::ActorDesc>();
    if (desc.density != 0.0f) {
        actor->body = physics::BodyDesc{};
        actor->density = density;
    }
    for (physics::ShapeDesc& s : shapes) {
        // Each shape takes the low 16 bits of the part's material index.
        s.material = static_cast<std::uint16_t>(desc.material_index & 0xFFFF);
        actor->shapes.push_back(std::move(s));
    }
    // The new description replaces any earlier one whole.
    desc.actor_desc = std::move(actor);
}

void PhysicObjectImpl::build_swingpole_shapes(std::uint32_t index) {
    PhysicActorDesc* desc = custom_desc(index, "swing pole");
    if (!desc) return;
    // One box 6 by 1 by 1, centred on the part.
    write_custom_shapes(*desc, {box({3.0f, 0.5f, 0.5f}, local_pose({}))}, desc->density);
}

void PhysicObjectImpl::build_morph_shapes(std::uint32_t index, std::uint32_t /*unused*/) {
    PhysicActorDesc* desc = custom_desc(index, "morph station");
    if (!desc) return;
    // A single 0.2 cube offset to (0.72, 1.15, 0).
    write_custom_shapes(*desc, {box({0.1f, 0.1f, 0.1f}, local_pose({0.72f, 1.15f, 0.0f}))},
                        desc->density);
}

void PhysicObjectImpl::build_metalcrate_shapes(std::uint32_t index, std::uint32_t variant) {
    PhysicActorDesc* desc = custom_desc(index, "crate");
    if (!desc) return;
    // Valid variants are 0 to 5: the remainder by 3 picks the size, and variants below 3 add
    // braces.
    if (variant > 5) {
        // Zero-sized bars are no shapes at all; keep what the description had.
        morvel::trace::error("crate: unknown variant %u; no shapes built", variant);
        return;
    }
    // a is the half size, w a bar's half thickness, b where bar centres sit, and c the half length
    // of the shorter bars. Variant 1 gives a 0.25, w 0.039, b 0.211 and c 0.172.
    const std::uint32_t size_class = variant % 3;
    const float a = size_class == 0 ? 0.5f : size_class == 1 ? 0.25f : 0.2f;
    const float w = size_class == 0 ? 0.078f : size_class == 1 ? 0.039f : 0.0312f;
    const float b = a - w;
    const float c = a - 2.0f * w;
    std::vector<physics::ShapeDesc> s;
    // A solid core of half size b comes first. Then come twelve edge bars: four running along z at
    // the full half length a, and four each along y and x shortened to c.
    s.push_back(box({b, b, b}, local_pose({})));
    for (Vec3 t : {Vec3{b, b, 0}, Vec3{-b, b, 0}, Vec3{b, -b, 0}, Vec3{-b, -b, 0}})
        s.push_back(box({w, w, a}, local_pose(t)));
    for (Vec3 t : {Vec3{b, 0, b}, Vec3{-b, 0, b}, Vec3{b, 0, -b}, Vec3{-b, 0, -b}})
        s.push_back(box({w, c, w}, local_pose(t)));
    for (Vec3 t : {Vec3{0, b, b}, Vec3{0, -b, b}, Vec3{0, b, -b}, Vec3{0, -b, -b}})
        s.push_back(box({c, w, w}, local_pose(t)));
    if (variant < 3) {
        // The wooden crates carry a diagonal brace on each face.
        const float e = size_class == 2 ? -45.0f : 45.0f;
        s.push_back(box({a, w, w}, local_pose({0, b, 0}, Turn::y, e)));
        s.push_back(box({a, w, w}, local_pose({0, -b, 0}, Turn::y, -e)));
        s.push_back(box({w, a, w}, local_pose({b, 0, 0}, Turn::x, e)));
        s.push_back(box({w, a, w}, local_pose({-b, 0, 0}, Turn::x, -e)));
        s.push_back(box({a, w, w}, local_pose({0, 0, b}, Turn::z, e)));
        s.push_back(box({a, w, w}, local_pose({0, 0, -b}, Turn::z, -e)));
    }
    // Thirteen boxes in all, or nineteen with braces.
    write_custom_shapes(*desc, std::move(s), desc->density);
}

void PhysicObjectImpl::build_platform_shapes(std::uint32_t index) {
    PhysicActorDesc* desc = custom_desc(index, "board");
    if (!desc) return;
    // A 1.8 by 0.12 by 1.8 board with a small block above its centre, weighed at FIXED_DENSITY.
    write_custom_shapes(*desc,
                        {box({0.9f, 0.06f, 0.9f}, local_pose({0.0f, 0.265f, 0.0f})),
                         box({0.15f, 0.17f, 0.05f}, local_pose({0.0f, 0.52f, 0.0f}))},
                        FIXED_DENSITY);
}

void PhysicObjectImpl::build_plank_shapes(std::uint32_t index) {
    PhysicActorDesc* desc = custom_desc(index, "board");
    if (!desc) return;
    // Five slats 0.4 apart along x, each with a slightly different length and z offset, plus four
    // corner posts turned 45 or 135 degrees about y.
    write_custom_shapes(
        *desc,
        {box({0.2f, 0.06f, 0.959f}, local_pose({0.8f, 0.265f, 0.05f})),
         box({0.2f, 0.06f, 0.92f}, local_pose({0.4f, 0.265f, -0.08f})),
         box({0.2f, 0.06f, 0.92f}, local_pose({0.0f, 0.265f, 0.07f})),
         box({0.2f, 0.06f, 0.95f}, local_pose({-0.4f, 0.265f, -0.05f})),
         box({0.2f, 0.06f, 0.95f}, local_pose({-0.8f, 0.265f, 0.05f})),
         box({0.05f, 0.17f, 0.15f}, local_pose({0.8f, 0.52f, 0.8f}, Turn::y, 45.0f)),
         box({0.05f, 0.17f, 0.15f}, local_pose({-0.8f, 0.52f, -0.8f}, Turn::y, 45.0f)),
         box({0.05f, 0.17f, 0.15f}, local_pose({-0.8f, 0.52f, 0.8f}, Turn::y, 135.0f)),
         box({0.05f, 0.17f, 0.15f}, local_pose({0.8f, 0.52f, -0.8f}, Turn::y, 135.0f))},
        FIXED_DENSITY);
}

void PhysicObjectImpl::build_arc_shapes(std::uint32_t index) {
    PhysicActorDesc* desc = custom_desc(index, "curved board");
    if (!desc) return;
    std::vector<physics::ShapeDesc> s;
    // Every shape is turned so that the capsules' axes and the boards' long side run along Z.
    for (int k = 0; k < 24; ++k) {
        const float r = (0.33f + 0.015f * static_cast<float>(k)) * 2.0f * RING_PI;
        const float x = 0.3f * std::sin(r);
        const float y = 0.3f * std::cos(r) - 0.078f;
        s.push_back(capsule(0.018f, 3.0f, local_pose({x, y + 0.3f, 0.0f}, Turn::x, 90.0f)));
        // Thin end boards sit just beside the first and last capsules, offset 0.011 in x.
        if (k == 0)
            s.push_back(box({0.022f, 1.5f, 0.002f},
                            local_pose({x + 0.011f, y + 0.315f, 0.0f}, Turn::x, 90.0f)));
        if (k == 23)
            s.push_back(box({0.022f, 1.5f, 0.002f},
                            local_pose({x - 0.011f, y + 0.315f, 0.0f}, Turn::x, 90.0f)));
    }
    write_custom_shapes(*desc, std::move(s), desc->density);
}

void PhysicObjectImpl::build_hover_shapes(std::uint32_t index, std::uint32_t variant) {
    PhysicActorDesc* desc = custom_desc(index, "hover");
    if (!desc) return;
    // Variant 1 is the small craft; any other value gives the large one.
    const HoverSizes& z = variant == 1 ? HOVER_SMALL : HOVER_LARGE;
    std::vector<physics::ShapeDesc> s;

    std::vector<Vec3> hull_points;
    // Three 16-point rings form the hull cloud, which is placed by hull_position.
    add_ring(hull_points, z.hull_upper_r, z.hull_upper_y);
    add_ring(hull_points, z.hull_middle_r, z.hull_middle_y);
    add_ring(hull_points, z.hull_lower_r, z.hull_lower_y);
    // A hull that does not cook is left out; the rest of the craft still collides.
    if (auto hull = physics::cook_convex(hull_points))
        s.push_back(convex(std::move(hull), local_pose(z.hull_position)));

    const float d = z.bar_distance, h = z.bar_height;
    // Four bars at plus or minus d along x and z; the z pair is turned a quarter turn about y.
    s.push_back(box(z.bar_half, local_pose({d, h, 0})));
    s.push_back(box(z.bar_half, local_pose({-d, h, 0})));
    s.push_back(box(z.bar_half, local_pose({0, h, d}, Turn::y, 90.0f)));
    s.push_back(box(z.bar_half, local_pose({0, h, -d}, Turn::y, 90.0f)));

    // Four spheres sit at the same distance around the centre.
    const float sd = z.sphere_distance, sh = z.sphere_height;
    for (Vec3 t : {Vec3{sd, sh, 0}, Vec3{-sd, sh, 0}, Vec3{0, sh, sd}, Vec3{0, sh, -sd}})
        s.push_back(sphere(z.sphere_radius, local_pose(t)));

    std::vector<Vec3> engine_points;
    add_ring(engine_points, z.engine_upper_r, z.engine_upper_y);
    add_ring(engine_points, z.engine_lower_r, z.engine_lower_y);
    // One cooked engine hull is shared by all four engine shapes; if it fails to cook, the craft
    // has no engines.
    if (auto engine = physics::cook_convex(engine_points)) {
        // Each engine's downward axis leans 45 degrees outwards.
        const float e = z.engine_distance, m = z.engine_height;
        s.push_back(convex(engine, local_pose({e, m, 0}, Turn::z, 45.0f)));
        s.push_back(convex(engine, local_pose({-e, m, 0}, Turn::z, -45.0f)));
        s.push_back(convex(engine, local_pose({0, m, e}, Turn::x, -45.0f)));
        s.push_back(convex(engine, local_pose({0, m, -e}, Turn::x, 45.0f)));
    }
    // Weighed at FIXED_DENSITY, as long as the description itself has a nonzero density.
    write_custom_shapes(*desc, std::move(s), FIXED_DENSITY);
}
