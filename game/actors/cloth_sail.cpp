/*
 * Turns a sail's four fit points into a cloth description. cloth_grid counts the elements along
 * two edges, and fill_cloth_desc writes those counts, the element size and fixed joint settings.
 * ClothSail does this once, at the first MSG_LEVEL_START: it gathers the fit points, checks the
 * per-sail maximum, takes elements from the level budget and then builds the parts. A sail that
 * fails any step is reported and stays unbuilt.
 */
#include "game/actors/cloth_sail.h"

#include <cmath>
#include <string>

#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "scene/messages.h"
#include "scene/object_setup.h"

namespace {

// Elements along an edge of this length less the inset at both ends, and that
// length; none for an edge without length.
struct EdgeCount {
    std::uint32_t count;
    float length;
};

// Past every budget, and within what the count holds even for the longest
// edge a float allows.
constexpr float EDGE_COUNT_CAP = 1e9f;

// For an edge 1.1 long the insets leave l = 0.9, and trunc(0.9 / 0.2) gives 4 elements.
std::optional<EdgeCount> count_along(const Vector3& from, const Vector3& to, float gap) {
    const Vector3 d = vector3_sub(to, from);
    const float length = vector3_length(d);
    // The negated test also rejects NaN.
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    // The inset vector is 0.2 long along the edge, so l is the length less 0.2; an edge shorter
    // than 0.2 gets the absolute difference, for example 0.1 for an edge of 0.1.
    const Vector3 inset = vector3_mul_scalar(d, 2.0f * CLOTH_BORDER_INSET / length);
    const float l = vector3_length(vector3_sub(d, inset));
    float n = std::trunc(l / CLOTH_ELEMENT_SIZE + gap);
    // Every edge with length gets at least one element; the negated test also catches NaN.
    if (!(n >= 1.0f)) n = 1.0f;
    // Keeps the cast to 32 bits defined.
    if (n > EDGE_COUNT_CAP) n = EDGE_COUNT_CAP;
    return EdgeCount{static_cast<std::uint32_t>(n), l};
}

// Sails have no gap between their elements.
constexpr float ELEMENT_GAP = 0.0f;

}  // namespace

// Only edges C0 to C1 and C1 to C2 are measured; the fourth corner plays no part in the grid.
std::optional<ClothGrid> cloth_grid(const Vector3 (&c)[4]) {
    const auto n01 = count_along(c[0], c[1], ELEMENT_GAP);
    const auto n12 = count_along(c[1], c[2], ELEMENT_GAP);
    if (!n01 || !n12) return std::nullopt;
    return ClothGrid{n01->count, n12->count, n01->length, n12->length};
}

bool fill_cloth_desc(PhysicClothDesc* desc, const Vector3 (&c)[4]) {
    if (desc == nullptr) return false;
    const float gap = ELEMENT_GAP;
    const auto grid = cloth_grid(c);
    // Everything is checked before the first write, so a refused description keeps its old values.
    if (!grid || grid->elements() > SAIL_ELEMENT_MAX) return false;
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
    // Within the budget, so each count fits the description's 16 bits.
    desc->width = static_cast<std::uint16_t>(grid->width);
    desc->height = static_cast<std::uint16_t>(grid->height);
    // Half extents give each element its share of an edge. x comes from edge C1 to C2 over height
    // and z from edge C0 to C1 over width, so 4 elements on l = 0.9 are 0.1125 each way in z.
    desc->element_extents =
        Vector3((grid->length12 / static_cast<float>(grid->height) - gap) * 0.5f, 0.05f,
                (grid->length01 / static_cast<float>(grid->width) - gap) * 0.5f);
    return true;
}

std::uint32_t ClothSail::on_message(std::uint32_t message, std::uint32_t) {
    // Only the first level start does anything; later ones return at once.
    if (message != MSG_LEVEL_START || built) return RESULT_OK;
    collect_fitpoints(FitPointChain::CLOTH);
    // Marked built before any check, so a refused sail is not tried again at a later level start.
    built = true;
    auto* desc = setup != nullptr ? dynamic_cast<PhysicClothDesc*>(setup->physic) : nullptr;
    if (desc == nullptr || fitpoints.size() < 4) {
        morvel::trace::error("sail %u needs a cloth description and four fit points; not built",
                             static_cast<unsigned>(get_object_id()));
        return RESULT_OK;
    }
    const Vector3 corners[4] = {fitpoints[0].pos, fitpoints[1].pos, fitpoints[2].pos,
                                fitpoints[3].pos};
    const auto grid = cloth_grid(corners);
    if (!grid) {
        refuse("sail", "has corners on one point or out of reach");
        return RESULT_OK;
    }
    // The per-sail limit is tested first, so an oversized sail takes nothing from the level
    // budget.
    if (grid->elements() > SAIL_ELEMENT_MAX) {
        refuse("sail", "needs " + std::to_string(grid->width) + " by " +
                           std::to_string(grid->height) + " elements, more than the " +
                           std::to_string(SAIL_ELEMENT_MAX) + " a sail may have");
        return RESULT_OK;
    }
    if (!take_from_level(&LevelBudget::sail_elements, grid->elements(), LEVEL_SAIL_ELEMENT_MAX,
                         "sail", "elements"))
        return RESULT_OK;
    // The result is not checked because the same corners already passed cloth_grid and the
    // per-sail limit above.
    fill_cloth_desc(desc, corners);
    build_parts();
    return RESULT_OK;
}
