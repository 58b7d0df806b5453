#include "game/actors/cloth_sail.h"

#include <cmath>

#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "scene/messages.h"
#include "scene/object_setup.h"

namespace {

// Elements along an edge of this length less the inset at both ends, and that
// length; none for an edge without length.
struct EdgeCount {
    std::uint16_t count;
    float length;
};

std::optional<EdgeCount> count_along(const Vector3& from, const Vector3& to, float gap) {
    const Vector3 d = vector3_sub(to, from);
    const float length = vector3_length(d);
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    const Vector3 inset = vector3_mul_scalar(d, 2.0f * CLOTH_BORDER_INSET / length);
    const float l = vector3_length(vector3_sub(d, inset));
    float n = std::trunc(l / CLOTH_ELEMENT_SIZE + gap);
    // The counts are 16-bit; a huge sail keeps the largest grid they hold.
    if (!(n >= 1.0f)) n = 1.0f;
    if (n > 65535.0f) n = 65535.0f;
    return EdgeCount{static_cast<std::uint16_t>(n), l};
}

}  // namespace

bool fill_cloth_desc(PhysicClothDesc* desc, const Vector3 (&c)[4]) {
    if (desc == nullptr) return false;
    const float gap = 0.0f;
    const auto n01 = count_along(c[0], c[1], gap);
    const auto n12 = count_along(c[1], c[2], gap);
    if (!n01 || !n12) return false;
    desc->density = 2.5f;
    desc->joint_kind = 2;  // spherical joints between elements
    desc->corner_a = c[0];
    desc->corner_b = c[1];
    desc->corner_c = c[2];
    desc->corner_d = c[3];
    desc->breakable = 0;
    desc->pins_breakable = 0;
    desc->break_force = 24.0f;
    desc->break_torque = 10.0f;
    desc->element_gap = gap;
    desc->border_margin = CLOTH_BORDER_INSET;
    desc->projection_distance = 1.0f;
    desc->projection_angle = 0.08f;
    desc->projection = 0;
    desc->limit = HALF_PI;
    desc->twist_limit = HALF_PI;
    desc->collide_elements = 0;
    // Pinned at the four corners only, joined along the second grid direction
    // and diagonally.
    desc->pin_border = 1;
    desc->pin_corners_only = 1;
    desc->link_along_u = 0;
    desc->link_along_v = 1;
    desc->link_diagonal = 1;
    desc->joint_spring = {1, 200.0f, 0.5f, 1.0f};
    desc->swing_spring = {0, 0.1f, 0.1f, 0.0f};
    desc->twist_spring = {0, 0.1f, 0.1f, 0.0f};
    desc->width = n01->count;
    desc->height = n12->count;
    desc->element_extents = Vector3((n12->length / n12->count - gap) * 0.5f, 0.05f,
                                    (n01->length / n01->count - gap) * 0.5f);
    return true;
}

std::uint32_t ClothSail::on_message(std::uint32_t message, std::uint32_t) {
    if (message != MSG_LEVEL_START || built) return RESULT_OK;
    collect_fitpoints(FitPointChain::CLOTH);
    built = true;
    auto* desc = setup != nullptr ? dynamic_cast<PhysicClothDesc*>(setup->physic) : nullptr;
    if (desc == nullptr || fitpoints.size() < 4) {
        morvel::trace::error("sail %u needs a cloth description and four fit points; not built",
                             static_cast<unsigned>(get_object_id()));
        return RESULT_OK;
    }
    const Vector3 corners[4] = {fitpoints[0].pos, fitpoints[1].pos, fitpoints[2].pos,
                                fitpoints[3].pos};
    if (!fill_cloth_desc(desc, corners)) {
        morvel::trace::error("sail %u has corners on one point; not built",
                             static_cast<unsigned>(get_object_id()));
        return RESULT_OK;
    }
    build_parts();
    return RESULT_OK;
}
