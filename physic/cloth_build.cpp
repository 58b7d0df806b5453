// Cloth: a grid of small boxes spanned between three corner points, pinned at its border and
// joined to its neighbours, whose poses move the sail's vertices.

#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/joint_projection.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_resource_factory.h"

namespace {

using physics::Vec3;

// Swing cone limit for border pins, a quarter turn in radians; links between elements use the
// description's own limit instead.
constexpr float PIN_SWING_LIMIT = 1.5708f;

Vec3 vec(const Vector3& v) { return {v.x, v.y, v.z}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 neg(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length input gives the zero vector instead of dividing by zero; callers test the result
// with is_zero.
Vec3 normalise(const Vec3& a) {
    const float len = std::sqrt(dot(a, a));
    return len > 0.0f ? scale(a, 1.0f / len) : Vec3{};
}
// Written as not-greater-than-zero so that a NaN length also counts as zero.
bool is_zero(const Vec3& a) { return !(dot(a, a) > 0.0f); }

struct ClothFrame {
    Vec3 u, v;    // unit directions of the grid
    Vec3 e1, e2;  // corner to corner, not normalised
};

// u runs from corner a to b and v from b to c. Example: a (0,0,0), b (4,0,0) and c (4,0,2) give e1
// (4,0,0), e2 (0,0,2), u (1,0,0) and v (0,0,1).
ClothFrame frame_of(const PhysicClothDesc& d) {
    ClothFrame f;
    f.e1 = sub(vec(d.corner_b), vec(d.corner_a));
    f.e2 = sub(vec(d.corner_c), vec(d.corner_b));
    f.u = normalise(f.e1);
    f.v = normalise(f.e2);
    return f;
}

// Null for an index past the grid or an empty slot, so pins and links skip elements whose body was
// not made.
physics::Actor* element_actor(PhysicClothBody* cloth, std::uint32_t e) {
    return e < cloth->elements.size() && cloth->elements[e] ? cloth->elements[e]->primary_actor
                                                            : nullptr;
}

// The springs a ball joint of the cloth carries; a spring left out is off.
struct ClothSprings {
    PhysicClothDesc::Spring joint, swing, twist;
};

// The plain links let neighbours part only against a firm, lightly damped spring.
constexpr PhysicClothDesc::Spring LINK_JOINT_SPRING{1, 200.0f, 0.5f, 1.0f};

// The second links and the pins carry the springs the sail asks for.
ClothSprings asked_springs(const PhysicClothDesc& desc) {
    return {desc.joint_spring, desc.swing_spring, desc.twist_spring};
}

// Declared ahead because the member functions below call it before its definition in the second
// anonymous namespace.
physics::Joint* link_cloth(PhysicClothBody* cloth, PhysicClothDesc* desc, std::uint32_t i,
                           std::uint32_t j, std::uint32_t code, const ClothSprings& springs);

// A disabled spring is not set, so that axis keeps whatever the joint had.
void set_spring(physics::Joint* joint, physics::SpringAxis axis, const PhysicClothDesc::Spring& s) {
    if (s.enabled) joint->set_spring(axis, {s.spring, s.damper, s.target});
}

// Limits, springs, collision and break limits of a joint between cloth elements or to the world.
void finish_joint(physics::Joint* joint, const PhysicClothDesc& desc, bool spherical,
                  float swing_limit, bool breakable, const ClothSprings& springs) {
    // A joint that failed to be created gets nothing.
    if (!joint) return;
    // Ball joints take a swing cone, the description's twist limit and up to three springs; hinge
    // joints take a symmetric range of plus or minus desc.limit.
    if (spherical) {
        joint->set_cone_limits(swing_limit, desc.twist_limit);
        set_spring(joint, physics::SpringAxis::linear, springs.joint);
        set_spring(joint, physics::SpringAxis::swing, springs.swing);
        set_spring(joint, physics::SpringAxis::twist, springs.twist);
    } else {
        joint->set_limits(-desc.limit, desc.limit);
    }
    // Break force and torque come from the description and are set only for breakable joints.
    if (breakable) joint->set_breakable(desc.break_force, desc.break_torque);
}

}  // namespace

// Lays out width times height boxes in a grid, creates one body per element, then joins them. A
// zero-sized grid succeeds with no elements, and corners that collapse u or v fail.
std::uint32_t PhysicResourceFactory::build_cloth(PhysicClothDesc* desc, PhysicClothBody* cloth) {
    if (!desc || !cloth || !g_physic) return RESULT_FAIL;
    // Width is converted to 32 bits before it is multiplied by height.
    cloth->element_count = std::uint32_t(desc->width) * desc->height;
    cloth->elements.clear();
    if (cloth->element_count == 0) return RESULT_OK;
    const ClothFrame f = frame_of(*desc);
    if (is_zero(f.u) || is_zero(f.v)) {
        morvel::trace::error("cloth corners span no area: no elements");
        // Reset so the count matches the cleared element list.
        cloth->element_count = 0;
        return RESULT_FAIL;
    }
    const Vec3 h = vec(desc->element_extents);
    // s is the centre of element (0,0): corner a moved in by the border margin plus a half extent
    // along u and along v. Example: a at the origin, u (1,0,0), v (0,0,1), extents (0.1,0.02,0.2)
    // and margin 0.05 give s (0.15,0,0.25).
    const Vec3 s = add(add(vec(desc->corner_a), scale(f.u, h.x + desc->border_margin)),
                       scale(f.v, desc->border_margin + h.z));
    // The grid is jointed, so every element lives in the scene of the first one.
    physics::Scene* scene =
        s.y <= PHYSIC_SCENE_SPLIT_HIGH ? g_physic->lower_scene : g_physic->upper_scene;
    cloth->scene = scene;
    // Sized first so each element can be stored at its grid index.
    cloth->elements.resize(cloth->element_count);
    for (std::uint32_t i = 0; i < desc->width; ++i)
        for (std::uint32_t j = 0; j < desc->height; ++j) {
            // Columns step by 2*h.z+gap along u and rows by 2*h.x+gap along v. Continuing the
            // example with gap 0.01, element i 2, j 1 sits at (0.97,0,0.46).
            const Vec3 c = add(add(s, scale(f.u, (2.0f * h.z + desc->element_gap) * float(i))),
                               scale(f.v, (2.0f * h.x + desc->element_gap) * float(j)));
            const Vector3 centre(c.x, c.y, c.z), u(f.u.x, f.u.y, f.u.z), v(f.v.x, f.v.y, f.v.z);
            auto element = std::make_unique<PhysicBody>();
            element->actor_type = PHYSIC_ACTOR_CLOTH;
            element->primary_scene = scene;
            // Every element is created against s.y, the height that chose the scene, not its own
            // centre's height.
            element->primary_actor = create_cloth_body(desc, &centre, &u, &v,
                                                       &desc->element_extents, desc->density, s.y);
            tune_actor(element->primary_actor, *desc);
            // Row-major slot: with width 4, i 2 and j 1 land at 6, the same index link_cloth and
            // join_cloth_elements compute.
            cloth->elements[desc->width * j + i] = std::move(element);
        }
    // The build's result is whatever joining returns.
    return join_cloth_elements(desc, cloth);
}

physics::Actor* PhysicResourceFactory::create_cloth_body(PhysicClothDesc* desc,
                                                         const Vector3* position, const Vector3* u,
                                                         const Vector3* v, const Vector3* extents,
                                                         float density, float scene_height) {
    // Any null input makes no body; build_cloth still stores the element, with a null actor.
    if (!g_physic || !desc || !position || !u || !v || !extents) return nullptr;
    // The box's x axis along v and its y axis square to the sail, so that the thin side of every
    // element lies in the sail's plane however the sail stands.
    const Vec3 x = normalise(vec(*v));
    // Gram-Schmidt step: u minus its part along x, so z is square to x within the sail's plane,
    // and y, their cross product, is the sail's normal.
    Vec3 z = sub(vec(*u), scale(x, dot(vec(*u), x)));
    z = normalise(z);
    Vec3 y = cross(z, x);
    // When u is parallel to v, z vanishes and the tangents are taken from x alone.
    if (is_zero(z)) physics::normal_to_tangents(x, y, z);
    physics::ActorDesc actor;
    const Vec3 columns[3] = {x, y, z};
    // Axis c fills column c of the row-major 3x3 rotation, so the box's local axes point along x,
    // y and z in world space.
    for (int c = 0; c < 3; ++c) {
        actor.pose.r[c] = columns[c].x;
        actor.pose.r[3 + c] = columns[c].y;
        actor.pose.r[6 + c] = columns[c].z;
    }
    actor.pose.t = vec(*position);
    physics::ShapeDesc box;
    box.kind = physics::ShapeKind::box;
    box.half_extents = vec(*extents);
    // Only the low 16 bits of the material index reach the shape.
    box.material = static_cast<std::uint16_t>(desc->material_index & 0xFFFF);
    actor.shapes.push_back(box);
    // A body description makes the element dynamic, with the given density.
    actor.body = physics::BodyDesc{};
    actor.density = density;
    actor.group = collision_group_of(*desc);
    physics::Scene* scene = nullptr;
    // The scene the actor lands in is written to a local and dropped; build_cloth already recorded
    // the scene it chose.
    return g_physic->create_actor(nullptr, &scene, &actor, scene_height, false);
}

// Walks every element and, by its place on the grid, chooses its pins to the world and its links
// to neighbours. Link codes are 1 up (j+1), 3 left, 4 right (i+1), 5 up-left and 6 up-right. The
// links chosen here point only upward or to the right, so each neighbour pair is linked from just
// one of its two elements.
std::uint32_t PhysicResourceFactory::join_cloth_elements(PhysicClothDesc* desc,
                                                         PhysicClothBody* cloth) {
    if (!desc || !cloth) return RESULT_OK;
    const ClothFrame f = frame_of(*desc);
    const Vec3 u = f.u, v = f.v;
    const Vec3 c1 = normalise(add(u, v));
    const Vec3 c2 = normalise(sub(v, u));
    const std::uint32_t w = desc->width, h = desc->height;
    const bool b = desc->pins_breakable != 0;
    const bool corners = desc->pin_corners_only != 0;

    struct Pin {
        Vec3 direction;
        bool breakable;
    };
    for (std::uint32_t i = 0; i < w; ++i)
        for (std::uint32_t j = 0; j < h; ++j) {
            std::vector<Pin> pins;
            std::vector<std::uint32_t> along_u, along_v, diagonal, second;
            // Corners are tested before edges. In a one-element grid the top-right branch wins,
            // and the bottom element of a one-column grid takes the bottom-left branch.
            if (i == w - 1 && j == h - 1) {
                // With pin_corners_only a corner gets one pin along the outward diagonal;
                // otherwise it gets one along each outward edge. Top-corner pins follow
                // pins_breakable, bottom corners do so only for their -v edge pin, and edge pins
                // between corners never break.
                pins = corners ? std::vector<Pin>{{c1, b}} : std::vector<Pin>{{u, b}, {v, b}};
            } else if (i == 0 && j == h - 1) {
                pins = corners ? std::vector<Pin>{{c2, b}} : std::vector<Pin>{{neg(u), b}, {v, b}};
                along_u = {4};
                // The second list asks for a sprung link in a direction that along_u or along_v
                // may also have linked, which gives that pair a second joint carrying the sail's
                // springs.
                second = {4};
            } else if (i == 0 && j == 0) {
                pins = corners ? std::vector<Pin>{{neg(c1), false}}
                               : std::vector<Pin>{{neg(u), false}, {neg(v), b}};
                along_u = {4};
                along_v = {1};
                diagonal = {6};
                second = {4, 1};
            } else if (i == w - 1 && j == 0) {
                pins = corners ? std::vector<Pin>{{neg(c2), false}}
                               : std::vector<Pin>{{u, false}, {neg(v), b}};
                along_v = {1};
                diagonal = {5};
                second = {1};
            } else if (j == h - 1) {
                if (!corners) pins = {{v, false}};
                along_u = {4};
                second = {4};
            } else if (j == 0) {
                if (!corners) pins = {{neg(v), false}};
                along_u = {4};
                along_v = {1};
                diagonal = {5, 6};
                second = {4};
            } else if (i == w - 1) {
                if (!corners) pins = {{u, false}};
                along_v = {1};
                diagonal = {5};
                second = {1};
            } else if (i == 0) {
                if (!corners) pins = {{neg(u), false}};
                along_v = {1};
                along_u = {4};
                diagonal = {6};
                second = {1};
            } else {
                along_u = {4};
                along_v = {1};
                diagonal = {6, 5};
            }
            physics::Actor* actor = element_actor(cloth, w * j + i);
            // Pins need pin_border and a created body.
            if (desc->pin_border && actor)
                for (const Pin& p : pins)
                    create_segment_joint(actor, desc, &p.direction, p.breakable);
            // The left edge links along v before u; every other place along u first.
            const bool v_first = i == 0 && j != 0 && j != h - 1;
            if (v_first && desc->link_along_v)
                for (std::uint32_t code : along_v) link_cloth_elements(cloth, desc, i, j, code);
            if (desc->link_along_u)
                for (std::uint32_t code : along_u) link_cloth_elements(cloth, desc, i, j, code);
            if (!v_first && desc->link_along_v)
                for (std::uint32_t code : along_v) link_cloth_elements(cloth, desc, i, j, code);
            if (desc->link_diagonal)
                for (std::uint32_t code : diagonal) link_cloth_elements(cloth, desc, i, j, code);
            // Sprung links are made whatever the link_along flags say.
            for (std::uint32_t code : second)
                link_cloth_elements_sprung(cloth, desc, i, j, code, Vector3());
        }
    // Always OK: a joint that could not be made is not reported.
    return RESULT_OK;
}

// Ties one element to the world at a point outside it along direction; no second actor is given.
physics::Joint* PhysicResourceFactory::create_segment_joint(physics::Actor* actor,
                                                            PhysicClothDesc* desc,
                                                            const physics::Vec3* direction,
                                                            bool breakable) {
    if (!actor || !desc || !direction) return nullptr;
    const Vec3 h = vec(desc->element_extents);
    const float m = desc->border_margin * 0.5f;
    // d is the length of the in-plane diagonal from an element's centre out past half the margin.
    // Example: extents (0.1,0.02,0.2) and margin 0.05 give m 0.025 and d = sqrt(0.225^2 +
    // 0.125^2), about 0.257.
    const float d = std::sqrt((m + h.z) * (m + h.z) + (m + h.x) * (m + h.x));
    physics::JointDesc jd;
    jd.actor0 = actor;
    jd.anchor = add(actor->global_position(), scale(*direction, d));
    jd.collide = desc->collide_elements != 0;
    jd.projection = cloth_joint_projection(*desc);
    physics::Joint* joint = nullptr;
    // Kind 1 hinges about direction crossed with world up, and kind 2 is a ball joint along
    // direction; any other kind makes no pin.
    if (desc->joint_kind == 1) {
        jd.axis = cross(*direction, {0.0f, 1.0f, 0.0f});
        joint = actor->scene()->create_joint(physics::JointKind::revolute, jd);
    } else if (desc->joint_kind == 2) {
        jd.axis = *direction;
        joint = actor->scene()->create_joint(physics::JointKind::spherical, jd);
    } else {
        return nullptr;
    }
    finish_joint(joint, *desc, desc->joint_kind == 2, PIN_SWING_LIMIT, breakable,
                 asked_springs(*desc));
    return joint;
}

physics::Joint* PhysicResourceFactory::link_cloth_elements(PhysicClothBody* cloth,
                                                           PhysicClothDesc* desc, std::uint32_t i,
                                                           std::uint32_t j, std::uint32_t code) {
    if (!desc) return nullptr;
    // Plain links carry the fixed link spring on the linear axis, with empty swing and twist
    // springs.
    return link_cloth(cloth, desc, i, j, code, {LINK_JOINT_SPRING, {}, {}});
}

namespace {

// Joins element (i, j) to the neighbour the code names and returns the joint. It returns null when
// that neighbour is off the grid, either body is missing or the code is unknown.
physics::Joint* link_cloth(PhysicClothBody* cloth, PhysicClothDesc* desc, std::uint32_t i,
                           std::uint32_t j, std::uint32_t code, const ClothSprings& springs) {
    if (!cloth || !desc || (desc->joint_kind != 1 && desc->joint_kind != 2)) return nullptr;
    const ClothFrame f = frame_of(*desc);
    const std::uint32_t w = desc->width;
    const std::uint32_t e = w * j + i;
    // An unknown code keeps other equal to e, which the same-actor test below rejects.
    std::uint32_t other = e;
    Vec3 axis{0.0f, 1.0f, 0.0f};
    // A neighbour off the grid would wrap round to the far side of the next row.
    const bool right = i + 1 < w, left = i > 0, up = j + 1 < desc->height;
    // Example: width 4 and element i 3, j 0 (e 3). Code 4 has no right neighbour and returns null,
    // while code 5 links to e + 3 = 6, which is element (2,1).
    switch (code) {
        case 1:
            if (!up) return nullptr;
            other = e + w;
            axis = f.e1;
            break;
        case 3:
            if (!left) return nullptr;
            other = e - 1;
            axis = f.e2;
            break;
        case 4:
            if (!right) return nullptr;
            other = e + 1;
            axis = neg(f.e2);
            break;
        case 5:
            if (!left || !up) return nullptr;
            other = e + w - 1;
            axis = add(f.e1, f.e2);
            break;
        case 6:
            if (!right || !up) return nullptr;
            other = e + w + 1;
            axis = sub(f.e1, f.e2);
            break;
        default:
            break;
    }
    physics::Actor* a = element_actor(cloth, e);
    physics::Actor* b = element_actor(cloth, other);
    // A missing element would tie its neighbour to the world, and an element to itself holds
    // nothing.
    if (!a || !b || a == b) return nullptr;
    const Vec3 pa = a->global_position(), pb = b->global_position();
    physics::JointDesc jd;
    jd.actor0 = a;
    jd.actor1 = b;
    // The anchor sits midway between the centres. Hinge links use the code's edge axis, and ball
    // links the direction from a to b.
    jd.anchor = scale(add(pa, pb), 0.5f);
    jd.axis = desc->joint_kind == 1 ? axis : normalise(sub(pb, pa));
    jd.collide = desc->collide_elements != 0;
    jd.projection = cloth_joint_projection(*desc);
    const bool spherical = desc->joint_kind == 2;
    // Created in a's scene; build_cloth put every element in one scene.
    physics::Joint* joint = a->scene()->create_joint(
        spherical ? physics::JointKind::spherical : physics::JointKind::revolute, jd);
    // Links use desc->limit for the swing and are made breakable only when desc->breakable is set.
    finish_joint(joint, *desc, spherical, desc->limit, desc->breakable != 0, springs);
    return joint;
}

}  // namespace

// The sprung variant differs only in the springs of ball joints: those the sail asks for.
physics::Joint* PhysicResourceFactory::link_cloth_elements_sprung(PhysicClothBody* cloth,
                                                                  PhysicClothDesc* desc,
                                                                  std::uint32_t i, std::uint32_t j,
                                                                  std::uint32_t code,
                                                                  Vector3 /*offset*/) {
    if (!desc) return nullptr;
    return link_cloth(cloth, desc, i, j, code, asked_springs(*desc));
}
