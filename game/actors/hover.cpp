/*
 * Flies the hover each frame while the ball is in the lower scene: `hover_lift` gives the main
 * engine's force toward the target's height, `hover_desired_up` the tilt to hold, and side forces
 * push up whichever sides hang below that tilt. The target indexes `path`, the start followed by
 * the waypoint chain read at level start, and `step_path` advances it on arrival by behaviour.
 * init builds the physic shapes in phase 2 and the path and effects in phase 1.
 */
#include "game/actors/hover.h"

#include <algorithm>
#include <set>
#include <string>

#include "game/target_interface.h"
#include "kernel/interfaces.h"
#include "physic/physic_object.h"
#include "scene/messages.h"
#include "scene/object_parts.h"

namespace {

// Element 0 drives main_effect; elements 1 to 4 drive steer_effect[0..3], which show the forces on
// the +x, -x, +z and -z sides in update's order.
constexpr const char* LARGE_EFFECTS[5] = {
    "large hover main", "large hover steer engine 1", "large hover steer engine 2",
    "large hover steer engine 3", "large hover steer engine 4"};
constexpr const char* SMALL_EFFECTS[5] = {
    "small hover main", "small hover steer engine 1", "small hover steer engine 2",
    "small hover steer engine 3", "small hover steer engine 4"};

}  // namespace

float hover_lift(const Vector3& up_axis, const Vector3& hover, const Vector3& target) {
    const float dy = target.y - hover.y;
    const float up = up_axis.y;
    if (!(up > 0.0f)) return 0.0f;  // on its side or upside down
    // A target below still gets the minimum force; only a level target (dy of 0, or NaN) or a
    // tipped hover gets none.
    if (dy < 0.0f) return HOVER_LIFT_MIN;
    if (!(dy > 0.0f)) return 0.0f;
    // Example: upright with dy = 0.5 gives 300, along is exactly 0.5 so it is not scaled, and the
    // clamp lifts it to 350; dy = 2 gives 1200, times along 2 is 2400, clamped to 450.
    float lift = dy * up * HOVER_LIFT_GAIN;
    const float along = vector3_dot(up_axis, vector3_sub(target, hover));
    if (along > 0.5f) lift *= along;
    return std::clamp(lift, HOVER_LIFT_MIN, HOVER_LIFT_MAX);
}

Vector3 hover_desired_up(std::uint32_t behaviour, const Vector3& hover, const Vector3& target) {
    const Vector3 up{0.0f, 1.0f, 0.0f};
    if (behaviour == HOVER_STEERABLE) return up;
    Vector3 lean = vector3_sub(target, hover);
    lean.y = 0.0f;
    const float h = vector3_length(lean);
    // A fixed small lean toward the target until it is close above it.
    const float scale = h < HOVER_LEAN_STOP ? 0.0f : HOVER_LEAN;
    // Example: a target 5 away along +x gives up + (0.1, 0, 0), normalised to about (0.0995,
    // 0.995, 0), a lean of about 5.7 degrees.
    lean = h > 0.0f ? vector3_mul_scalar(vector3_div_scalar(lean, h), scale) : Vector3{};
    return vector3_normalize(vector3_add(up, lean));
}

void Hover::init(std::uint32_t phase) {
    // A part of the large type wins over a small one; with neither, the hover gets no shapes and
    // no effects.
    const bool large = find_part(ACTOR_HOVER_LARGE).has_value();
    const bool small = !large && find_part(ACTOR_HOVER_SMALL).has_value();
    if (phase == 2) {
        if (PhysicObject* physic = this->physic(); physic != nullptr && (large || small))
            physic->build_hover_shapes(0, small ? 1u : 0u);
        return;
    }
    if (phase != 1) return;
    if (parts != nullptr && parts->part_count > 0) start_position = part_position(0);
    // The path restarts as the start alone, so read_chain at level start appends the waypoints
    // after it.
    path.clear();
    path.push_back(start_position);
    if (!large && !small) return;
    ride_radius = large ? HOVER_RIDE_RADIUS_LARGE : HOVER_RIDE_RADIUS_SMALL;
    const char* const* names = large ? LARGE_EFFECTS : SMALL_EFFECTS;
    main_effect.setup(parts, names[0]);
    for (int k = 0; k < 4; ++k)
        steer_effect[k].setup(parts, names[k + 1], -1.0f, EFFECT_COMMAND_CLEAR);
}

// Only fuel, running and the place on the path return to their start values; end_wait and
// engine_on keep theirs.
void Hover::reset(std::uint32_t) {
    fuel = fuel_capacity;
    running = true;
    target_index = 0;
    direction = 1;
}

std::uint32_t Hover::on_message(std::uint32_t message, std::uint32_t) {
    if (message != MSG_LEVEL_START || properties() == nullptr) return RESULT_OK;
    std::string word;
    read_string("behaviour", &word);
    if (word == "stationary")
        behaviour = HOVER_STATIONARY;
    else if (word == "steerable")
        behaviour = HOVER_STEERABLE;
    else if (word == "elevator")
        behaviour = HOVER_ELEVATOR;
    else if (word == "patrol")
        behaviour = HOVER_PATROL;
    std::int32_t first = 0;
    // A missing first_waypoint leaves 0, which ends the chain at once and leaves the path as the
    // start alone.
    read_integer("first_waypoint", &first);
    // "active_on_startup" selects nothing: every hover starts flying.
    read_chain(first);
    return RESULT_OK;
}

void Hover::read_chain(std::int32_t first_id) {
    // A level started again keeps one chain, not two end to end.
    if (path.empty())
        path.push_back(start_position);
    else
        path.resize(1);
    std::set<std::uint32_t> seen;
    std::uint32_t id = static_cast<std::uint32_t>(first_id);
    // A chain that leads back into itself ends at its first repeated id.
    while (id != 0 && seen.insert(id).second) {
        // Checked before each push, so the path holds at most the start plus HOVER_PATH_MAX
        // waypoints.
        if (path.size() > HOVER_PATH_MAX) {
            report_limit("hover", "has a path of more than " + std::to_string(HOVER_PATH_MAX) +
                                      " waypoints; cut at waypoint " + std::to_string(id));
            break;
        }
        Vector3 point;
        // get_waypoint writes the point and answers the next id; an answer of 0 ends the chain
        // after this point is kept.
        id = g_target != nullptr ? g_target->get_waypoint(id, &point) : 0;
        path.push_back(point);
    }
}

Vector3 Hover::current_target() const {
    return target_index < path.size() ? path[target_index] : start_position;
}

void Hover::update(float dt) {
    Actor* ball = player_actor();
    // Without the ball in the lower scene the hover applies no force at all this frame.
    if (ball == nullptr || ball->in_lower_scene == 0) return;

    const Vector3 p = position_of(ball->parts, 0);
    const Vector3 h = part_position(0);
    Vector3 x, y, z;
    PhysicObject* physic = this->physic();
    if (physic != nullptr) physic->get_axes(&x, &y, &z, 0);
    const Vector3 t = current_target();
    const float to_target = vector3_length(vector3_sub(h, t));
    const float to_ball = vector3_length(vector3_sub(h, p));
    // Ridden means the ball is within ride_radius of part 0 in any direction, not only on top.
    const bool ridden = to_ball < ride_radius;

    if (behaviour == HOVER_STEERABLE && ridden) {
        // Fuel burns only while a steerable hover is ridden: HOVER_FUEL gives 30 seconds of
        // riding, after which running stays false until reset and no engine force is applied.
        fuel -= dt;
        if (fuel <= 0.0f) running = false;
    }
    // Called only within HOVER_NEAR_TARGET of the target, so each call is an arrival at, or a wait
    // on, the current path element.
    if (to_target < HOVER_NEAR_TARGET) step_path(dt, ridden, to_ball);
    if (!running) return;

    const float lift = hover_lift(y, h, t);
    if (lift != 0.0f && physic != nullptr) {
        const Vector3 force = vector3_mul_scalar(y, lift);
        physic->add_force_at_position(&force, &h, 0);
    }

    const Vector3 u = hover_desired_up(behaviour, h, t);
    const Vector3 sides[4] = {x, vector3_negate(x), z, vector3_negate(z)};
    float steer[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const float a = vector3_dot(sides[k], u);
        if (!(a < 0.0f)) continue;  // that side does not hang low
        // A side pointing against u hangs low and is pushed up at its offset from the centre.
        // Example: a level hover aiming far along +x has u ≈ (0.0995, 0.995, 0); the +x side gets
        // nothing and the -x side about 60, tipping it toward the target.
        steer[k] = -HOVER_STEER_GAIN * a;
        if (physic != nullptr) {
            const Vector3 force = vector3_mul_scalar(y, steer[k]);
            const Vector3 at = vector3_add(h, sides[k]);
            physic->add_force_at_position(&force, &at, 0);
        }
    }
    show_effects(h, lift, steer);
}

void Hover::step_path(float dt, bool ridden, float to_ball) {
    // An elevator the ball is off waits where it is, and once the ball is more than
    // HOVER_ELEVATOR_LEFT away it heads back to the start.
    if (behaviour == HOVER_ELEVATOR && !ridden) {
        if (to_ball > HOVER_ELEVATOR_LEFT) target_index = 0;
        return;
    }
    if (behaviour != HOVER_PATROL && behaviour != HOVER_ELEVATOR) return;
    const std::uint32_t last = static_cast<std::uint32_t>(path.size()) - 1;
    // Between the ends the hover goes straight on to the next element in its direction.
    if (target_index > 0 && target_index < last) {
        target_index += static_cast<std::uint32_t>(direction);
        return;
    }
    end_wait += dt;
    if (target_index == 0)
        direction = 1;
    else if (target_index == last)
        direction = -1;
    // A patrol waits HOVER_END_WAIT seconds at each end before leaving; a ridden elevator leaves
    // the start at once and stays at the last element until the ball gets off.
    if (behaviour == HOVER_PATROL) {
        if (end_wait >= HOVER_END_WAIT) {
            target_index += static_cast<std::uint32_t>(direction);
            end_wait = 0.0f;
        }
    } else if (target_index < last) {
        target_index += static_cast<std::uint32_t>(direction);
    }
}

void Hover::show_effects(const Vector3& hover, float lift, const float steer[4]) {
    const bool has_transform = parts != nullptr && !parts->world_transforms.empty();
    auto place = [&](EffectHandle& effect) {
        if (effect.params == nullptr) return false;
        effect.params->position = hover;
        if (has_transform) effect.params->transform.assign(parts->world_transforms[0]);
        return true;
    };
    if (place(main_effect)) {
        // A lift from HOVER_LIFT_MIN to HOVER_LIFT_MAX maps to a speed of 0 to 1.
        main_effect.params->speed_scale = (lift - HOVER_LIFT_MIN) * 0.01f;
        main_effect.apply(parts);
    }
    for (int k = 0; k < 4; ++k) {
        EffectHandle& effect = steer_effect[k];
        if (!place(effect)) continue;
        // Example: a steering force of 60 gives 1.8, capped at HOVER_ENGINE_MAX, 0.75.
        const float scale = std::min(steer[k] * 0.01f * 3.0f, HOVER_ENGINE_MAX);
        effect.params->speed_scale = scale;
        // The gap between HOVER_ENGINE_OFF and HOVER_ENGINE_ON keeps an engine near the threshold
        // from starting and clearing on alternate frames.
        if (engine_on[k] && scale < HOVER_ENGINE_OFF) {
            engine_on[k] = false;
            effect.params->command = EFFECT_COMMAND_CLEAR;
        } else if (!engine_on[k] && scale > HOVER_ENGINE_ON) {
            engine_on[k] = true;
            effect.params->command = EFFECT_COMMAND_START;
        }
        effect.apply(parts);
    }
}
