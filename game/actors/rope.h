#pragma once
// A rope hangs between two fit points: its own position and the next point of
// its chain; each end may be fixed to body 0 of another object of the level.
// Its description is filled at MSG_LEVEL_START, then the physics side makes
// the segments and joints.

#include <cstdint>
#include <optional>

#include "game/actors/fit_point_actor.h"

class PhysicRopeDesc;

// Constants of every rope: segments of at least this length, and no more than
// this many of them.
constexpr float ROPE_SEGMENT_MIN = 0.4f;
constexpr std::uint16_t ROPE_SEGMENT_MAX = 4;
// Ends closer than this have no rope between them.
constexpr float ROPE_LENGTH_MIN = 0.01f;
// Segments of all ropes of a level. ROPE_SEGMENT_MAX bounds one rope, but a
// level may hold some 20,000 ropes (as many as its objects), which would be
// 80,000 bodies and 100,000 joints. This is 128 ropes of four segments, where
// level 5 has 11 ropes; awake, they cost the physics step some 2 ms.
constexpr std::uint32_t LEVEL_ROPE_SEGMENT_MAX = 512;

struct RopeLayout {
    std::uint16_t count;
    float segment_length;
};
// None for ends too close to hold a segment or too far apart to measure; a
// rope shorter than one segment gets one segment of its whole length.
std::optional<RopeLayout> rope_layout(float length);

// Fills the fixed values, the ends and the segments; false (the description
// untouched) when the ends are too close.
bool fill_rope_desc(PhysicRopeDesc* desc, const Vector3& first, const Vector3& second);

class Rope : public FitPointActor {
public:
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
};
