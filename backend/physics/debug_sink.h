/*
 * Abstract receiver of debug lines: two endpoints and a packed colour each.
 */
#pragma once

#include <cstdint>

#include "backend/physics/math.h"

namespace physics {

class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void line(const Vec3& from, const Vec3& to, std::uint32_t argb) = 0;
};

}  // namespace physics
