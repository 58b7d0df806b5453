#pragma once
// One result of the live-object distance queries.

#include <cstdint>

class ObjectParts;

struct QueryHit {
    ObjectParts* parts = nullptr;
    std::uint32_t part_index = 0;
    float distance = 0.0f;
};
