#pragma once
// Which point sprites of the particle pass can reach the screen. A sprite is
// a square no larger than the device's largest point size, centred on its
// point, so points bounded by a sphere can show only where that sphere,
// widened by half such a square at the farthest depth it reaches, meets the
// view volume of the view and projection the pass draws with.

#include "backend/gpu/device.h"
#include "scene/vector3.h"

class SpriteReach {
public:
    // From the transforms, viewport and point-size limit on the device now.
    explicit SpriteReach(const gpu::Device& device);
    bool may_show(const Vector3& centre, float radius) const;

private:
    bool active_ = false;
    float planes_[6][4] = {};
    Vector3 eye_;
    bool perspective_ = true;
    // Half the largest sprite, in world units at depth 1 (at any depth for an
    // orthographic projection).
    float half_sprite_ = 0.0f;
};
