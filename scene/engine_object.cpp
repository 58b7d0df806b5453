/*
 * Base scene object that keeps a position, pitch, yaw and roll and owns an ObjectParts record.
 * Every move, turn and look call changes those fields and then rebuilds world transform 0 through
 * update_transform; the trailing arg is accepted but never read. replace_parts swaps in another
 * parts record. It carries the old pose across by copying the transform, running the engine's
 * init_object and then setting the new physic body's pose.
 */
#include "scene/engine_object.h"

#include <cmath>

#include "kernel/interfaces.h"
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/matrix4.h"
#include "scene/object_parts.h"

// The destructor deletes whatever record parts points to at that time.
EngineObject::EngineObject() : parts(new ObjectParts()) {}

EngineObject::~EngineObject() { delete parts; }

void EngineObject::update(float) {}

void EngineObject::set_owner(void* link_) { link = link_; }

// Returns 0 when part is beyond either part_count or the type_ids array.
std::uint32_t EngineObject::get_type(std::uint32_t part) {
    if (parts == nullptr || part >= parts->part_count || part >= parts->type_ids.size()) return 0;
    return parts->type_ids[part];
}

// Scans only up to the shorter of part_count and type_ids.
std::uint32_t EngineObject::find_type(std::uint32_t type_id) {
    if (parts != nullptr) {
        for (std::uint32_t i = 0; i < parts->part_count && i < parts->type_ids.size(); ++i)
            if (parts->type_ids[i] == type_id) return i;
    }
    return RESULT_FAIL;
}

std::uint32_t EngineObject::replace_parts(ObjectParts* new_parts) {
    if (new_parts == nullptr) return RESULT_FAIL;
    // Keep a copy: the old record's arrays must not be read after the swap.
    Matrix4 remembered;
    // A pose is kept only when the old record has a part and a world transform 0.
    const bool have_pose =
        parts != nullptr && parts->part_count > 0 && !parts->world_transforms.empty();
    if (have_pose) remembered.assign(parts->world_transforms[0]);

    // The old physic body is released before the new record is set up.
    if (parts != nullptr && parts->physic != nullptr) parts->physic->release_body(0);
    // The pose is written into the new record before init_object runs on it.
    if (have_pose && new_parts->part_count > 0 && !new_parts->world_transforms.empty())
        new_parts->world_transforms[0].assign(remembered);
    new_parts->enable_create_actor();
    if (g_engine != nullptr) g_engine->init_object(new_parts->setup, new_parts);
    // After set-up, the new body is placed at the old pose as well.
    if (have_pose && new_parts->physic != nullptr)
        new_parts->physic->set_active_pose(&remembered, 0);
    // The old record stays with whoever made it: the player switches among its balls.
    parts = new_parts;
    return RESULT_OK;
}

std::uint32_t EngineObject::on_message(std::uint32_t, std::uint32_t) { return RESULT_OK; }

// With update false, the world transform stays stale until the next call that rebuilds it.
void EngineObject::set_position(float x, float y, float z, bool update, std::uint32_t arg) {
    position.set(x, y, z);
    if (update) update_transform(arg);
}

void EngineObject::set_rotation(float pitch_, float yaw_, std::uint32_t arg) {
    pitch = pitch_;
    yaw = yaw_;
    update_transform(arg);
}

// Angles are computed in double. A target one unit along +x at the same height gives dx=1, dz=0,
// so pitch is 0 and yaw is -atan2(1,0) = -π/2.
void EngineObject::look_at(float x, float y, float z, std::uint32_t arg) {
    const double dx = double(x) - position.x;
    const double dy = double(y) - position.y;
    const double dz = double(z) - position.z;
    target.set(x, y, z);
    pitch = static_cast<float>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)));
    yaw = static_cast<float>(-std::atan2(dx, dz));
    update_transform(arg);
}

namespace {
// Rounds through double so every move uses the same trigonometry precision.
float cos_f(float a) { return static_cast<float>(std::cos(double(a))); }
float sin_f(float a) { return static_cast<float>(std::sin(double(a))); }
}  // namespace

void EngineObject::move_up(float d, std::uint32_t arg) {
    position.y += d;
    update_transform(arg);
}
void EngineObject::move_down(float d, std::uint32_t arg) {
    position.y -= d;
    update_transform(arg);
}
// Sideways moves run along (cos yaw, sin yaw) in x-z; at yaw 0, right adds d to x.
void EngineObject::move_left(float d, std::uint32_t arg) {
    position.x -= cos_f(yaw) * d;
    position.z -= sin_f(yaw) * d;
    update_transform(arg);
}
void EngineObject::move_right(float d, std::uint32_t arg) {
    position.x += cos_f(yaw) * d;
    position.z += sin_f(yaw) * d;
    update_transform(arg);
}
// Forward runs along (-sin yaw, cos yaw): +z at yaw 0, and +x at yaw -π/2, which is toward the
// target of the look_at example.
void EngineObject::move_forward(float d, std::uint32_t arg) {
    position.x -= sin_f(yaw) * d;
    position.z += cos_f(yaw) * d;
    update_transform(arg);
}
void EngineObject::move_backward(float d, std::uint32_t arg) {
    position.x += sin_f(yaw) * d;
    position.z -= cos_f(yaw) * d;
    update_transform(arg);
}
void EngineObject::yaw_increase(float d, std::uint32_t arg) {
    yaw += d;
    update_transform(arg);
}
void EngineObject::yaw_decrease(float d, std::uint32_t arg) {
    yaw -= d;
    update_transform(arg);
}
void EngineObject::pitch_increase(float d, std::uint32_t arg) {
    pitch += d;
    update_transform(arg);
}
void EngineObject::pitch_decrease(float d, std::uint32_t arg) {
    pitch -= d;
    update_transform(arg);
}
void EngineObject::roll_decrease(float d, std::uint32_t arg) {
    roll -= d;
    update_transform(arg);
}
void EngineObject::roll_increase(float d, std::uint32_t arg) {
    roll += d;
    update_transform(arg);
}

// Null outputs are skipped, so a caller can ask for one coordinate.
void EngineObject::get_position(float* x, float* y, float* z, std::uint32_t) {
    if (x != nullptr) *x = position.x;
    if (y != nullptr) *y = position.y;
    if (z != nullptr) *z = position.z;
}

void EngineObject::get_rotation(float* pitch_, float* yaw_, float* roll_, std::uint32_t) {
    if (pitch_ != nullptr) *pitch_ = pitch;
    if (yaw_ != nullptr) *yaw_ = yaw;
    if (roll_ != nullptr) *roll_ = roll;
}

void EngineObject::update_transform(std::uint32_t) {
    // Without a part and a transform array, the fields still change but nothing is rebuilt.
    if (parts == nullptr || parts->part_count == 0 || parts->world_transforms.empty()) return;
    Matrix4 rx, ry, t;
    matrix4_rotation_x(&rx, pitch);
    matrix4_rotation_y(&ry, -yaw);
    matrix4_translation(&t, position.x, position.y, position.z);
    // Only part 0's transform is written; the other parts' transforms are untouched.
    Matrix4& world = parts->world_transforms[0];
    matrix4_multiply(&world, &rx, &ry);
    matrix4_multiply(&world, &world, &t);
}
