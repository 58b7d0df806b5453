#include "render/particles/sprite_reach.h"

#include <algorithm>
#include <cmath>

#include "scene/matrix4.h"

namespace {

Matrix4 to_matrix4(const gpu::Matrix& m) {
    Matrix4 out;
    std::copy(m.begin(), m.end(), out.m);
    return out;
}

// A pixel more than the largest sprite covers: room for rasterising at the edges.
constexpr float SPRITE_SLACK_PIXELS = 1.0f;

}  // namespace

SpriteReach::SpriteReach(const gpu::Device& device) {
    const Matrix4 view = to_matrix4(device.get_transform(gpu::TransformType::VIEW));
    const Matrix4 projection = to_matrix4(device.get_transform(gpu::TransformType::PROJECTION));
    const float height = static_cast<float>(device.get_viewport().height);
    const float y_scale = std::fabs(projection.m[5]);
    if (!(height > 0.0f) || !(y_scale > 0.0f)) return;
    Matrix4 view_projection;
    matrix4_multiply(&view_projection, &view, &projection);
    matrix4_frustum_planes(&view_projection, planes_);
    // The eye: the point the view carries to the origin, -t R^T for the
    // view's rotation R and translation t.
    const float* v = view.m;
    for (int j = 0; j < 3; ++j)
        (&eye_.x)[j] = -(v[12] * v[4 * j] + v[13] * v[4 * j + 1] + v[14] * v[4 * j + 2]);
    perspective_ = projection.m[11] != 0.0f;
    const float largest =
        std::min(gpu::bits_float(device.get_render_state(gpu::RenderState::POINTSIZE_MAX)),
                 device.caps().max_point_size) +
        SPRITE_SLACK_PIXELS;
    // A pixel spans 2 / (y_scale x height) of the view at depth 1.
    half_sprite_ = 0.5f * largest * 2.0f / (y_scale * height);
    active_ = std::isfinite(half_sprite_) && std::isfinite(eye_.x + eye_.y + eye_.z);
}

bool SpriteReach::may_show(const Vector3& centre, float radius) const {
    if (!active_ || !(radius >= 0.0f)) return true;
    const float depth = vector3_length(vector3_sub(centre, eye_)) + radius;
    const float reach = radius + half_sprite_ * (perspective_ ? depth : 1.0f);
    for (const float* p : planes_) {
        const float distance = p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3];
        if (distance <= -reach) return false;
    }
    return true;
}
