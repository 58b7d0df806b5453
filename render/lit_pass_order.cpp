#include "render/lit_pass_order.h"

#include <algorithm>
#include <cmath>

#include "scene/mesh_part.h"
#include "scene/resource_handles.h"

namespace {

// A material without a diffuse texture is drawn with the textures of
// whatever was drawn before it.
bool binds_own_textures(const VisiblePart& part) {
    const ModelHandle& model = *part.entry->model;
    if (model.material_count == 0) return true;
    if (model.diffuse == nullptr) return false;
    for (std::uint32_t m = 0; m < model.material_count; ++m)
        if (model.diffuse[m] == nullptr) return false;
    return true;
}

// Room for the rounding of the sphere tests below, always to the side of
// keeping a part in its place.
constexpr float SLACK = 1e-4f;

}  // namespace

void LitPassOrder::add(const VisiblePart& part, bool see_through) {
    if (see_through) any_see_through_ = true;
    if (!binds_own_textures(part)) in_own_order_ = true;
    entries_.push_back(Entry{part, see_through});
}

LitPassOrder::Bounds LitPassOrder::bounds_of(const Entry& e) const {
    Bounds b;
    b.bounded = part_model_sphere(e.part, &b.centre, &b.radius);
    if (!b.bounded) b.centre = matrix4_translation_of(e.part.world);
    b.distance = vector3_length(vector3_sub(b.centre, eye_));
    return b;
}

bool LitPassOrder::may_go_before(const Bounds& o, const Bounds& t) const {
    if (!o.bounded || !t.bounded) return false;
    // With the eye inside either sphere, either may cover any pixel.
    if (o.distance <= o.radius + SLACK || t.distance <= t.radius + SLACK) return false;
    // Along every ray from the eye, o's points come before t's.
    if (o.distance + o.radius < t.distance - t.radius - SLACK) return true;
    // The cones from the eye around the two spheres do not meet: no ray, so
    // no pixel, passes through both.
    const Vector3 a = vector3_sub(o.centre, eye_), b = vector3_sub(t.centre, eye_);
    const float cosine = std::clamp(vector3_dot(a, b) / (o.distance * t.distance), -1.0f, 1.0f);
    const float apart = std::acos(cosine);
    const float reach = std::asin(std::min(1.0f, o.radius / o.distance)) +
                        std::asin(std::min(1.0f, t.radius / t.distance));
    return apart > reach + SLACK;
}

std::vector<std::size_t> LitPassOrder::order() const {
    std::vector<std::size_t> out;
    out.reserve(entries_.size());
    std::vector<Bounds> bounds;
    bounds.reserve(entries_.size());
    for (const Entry& e : entries_) bounds.push_back(bounds_of(e));
    std::vector<std::size_t> opaque, waiting;
    auto flush = [&] {
        out.insert(out.end(), opaque.begin(), opaque.end());
        out.insert(out.end(), waiting.begin(), waiting.end());
        opaque.clear();
        waiting.clear();
    };
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.see_through) {
            waiting.push_back(i);
            continue;
        }
        for (std::size_t t : waiting) {
            if (!may_go_before(bounds[i], bounds[t])) {
                flush();
                break;
            }
        }
        opaque.push_back(i);
    }
    flush();
    // The passes after this one draw with the effect's values that the last
    // part left (the cloth its specular light, say): the scene's last part
    // stays last, as it may, having come after every part in the scene's order.
    const std::size_t last = entries_.size() - 1;
    if (!out.empty() && out.back() != last) {
        out.erase(std::find(out.begin(), out.end(), last));
        out.push_back(last);
    }
    return out;
}
