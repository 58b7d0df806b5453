#include "game/actors/rope.h"

#include <cmath>

#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

std::optional<RopeLayout> rope_layout(float length) {
    // The physics measures a rope by the square of its length, which a float must hold.
    if (!(length >= ROPE_LENGTH_MIN) || !std::isfinite(length * length)) return std::nullopt;
    // Counted as a float first: the quotient of a long rope passes what the count holds.
    const float segments = length / ROPE_SEGMENT_MIN;
    std::uint32_t count = segments >= static_cast<float>(ROPE_SEGMENT_MAX)
                              ? ROPE_SEGMENT_MAX
                              : static_cast<std::uint32_t>(segments);
    // A rope shorter than one segment would get none, and a length divided by 0.
    if (count == 0) count = 1;
    return RopeLayout{static_cast<std::uint16_t>(count), length / static_cast<float>(count)};
}

bool fill_rope_desc(PhysicRopeDesc* desc, const Vector3& first, const Vector3& second) {
    if (desc == nullptr) return false;
    const auto layout = rope_layout(vector3_length(vector3_sub(second, first)));
    if (!layout) return false;
    desc->create_actor = 1;
    desc->density = 50.0f;
    desc->sleep_linear_velocity = 0.0123f;
    desc->sleep_angular_velocity = 0.0123f;
    desc->linear_damping = 0.3f;
    desc->angular_damping = 0.3f;
    desc->start_point = first;
    desc->end_point = second;
    desc->segment_gap = 0.0f;
    desc->start_gap = 0.0f;
    desc->end_gap = 0.0f;
    desc->breakable = 0;
    desc->break_force = 20.0f;
    desc->break_torque = 20.0f;
    desc->segment_radius = 0.05f;
    desc->segment_count = layout->count;
    desc->segment_length = layout->segment_length;
    return true;
}

namespace {

// Body 0 of the object `id` names, for a rope end fixed to it; null (the end
// stays free) when the level has no such object or it has no body.
PhysicBody* end_body(std::uint32_t id) {
    EngineObject* object = nullptr;
    if (id <= 0xFFFF && g_engine != nullptr)
        object = g_engine->find_object(static_cast<std::uint16_t>(id));
    PhysicBody* body = object != nullptr ? body_of(object->parts, 0) : nullptr;
    if (body == nullptr)
        morvel::trace::error("rope end attached to object %u, which has no body; the end is free",
                             id);
    return body;
}

}  // namespace

std::uint32_t Rope::on_message(std::uint32_t message, std::uint32_t) {
    if (message != MSG_LEVEL_START || built) return RESULT_OK;
    collect_fitpoints(FitPointChain::ROPE);
    built = true;
    auto* desc = setup != nullptr ? dynamic_cast<PhysicRopeDesc*>(setup->physic) : nullptr;
    if (desc == nullptr || fitpoints.size() < 2) {
        morvel::trace::error("rope %u needs a rope description and two fit points; not built",
                             static_cast<unsigned>(get_object_id()));
        return RESULT_OK;
    }
    const FitPoint& e1 = fitpoints[0];
    const FitPoint& e2 = fitpoints[1];
    const auto layout = rope_layout(vector3_length(vector3_sub(e2.pos, e1.pos)));
    if (!layout) {
        refuse("rope", "has both ends at one point or out of reach");
        return RESULT_OK;
    }
    if (!take_from_level(&LevelBudget::rope_segments, layout->count, LEVEL_ROPE_SEGMENT_MAX, "rope",
                         "segments"))
        return RESULT_OK;
    fill_rope_desc(desc, e1.pos, e2.pos);
    if (e1.attached_to_id != 0) {
        if (PhysicBody* body = end_body(e1.attached_to_id)) {
            desc->start_body = body;
            desc->attach_start = 1;
        }
    }
    if (e2.attached_to_id != 0) {
        if (PhysicBody* body = end_body(e2.attached_to_id)) {
            desc->end_body = body;
            desc->attach_end = 1;
        }
    }
    build_parts();
    return RESULT_OK;
}
