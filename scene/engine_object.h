#pragma once
// Base of every scene object: a position and orientation, and the parts that
// were built for it.

#include <cstdint>

#include "kernel/module_interface.h"
#include "scene/vector3.h"

class ObjectParts;

class EngineObject : public ModuleInterface {
public:
    EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    ~EngineObject() override;

    virtual void update(float dt);
    virtual void set_owner(void* link);
    // The part's type id; 0 beyond the parts.
    virtual std::uint32_t get_type(std::uint32_t part);
    // Index of the first part of that type; RESULT_FAIL when none has it.
    virtual std::uint32_t find_type(std::uint32_t type_id);
    // Swaps in a parts record built from another set-up, keeping the pose.
    virtual std::uint32_t replace_parts(ObjectParts* new_parts);
    virtual std::uint32_t on_message(std::uint32_t message, std::uint32_t param);
    virtual void set_position(float x, float y, float z, bool update, std::uint32_t arg = 0);
    virtual void set_rotation(float pitch, float yaw, std::uint32_t arg = 0);
    virtual void look_at(float x, float y, float z, std::uint32_t arg = 0);
    virtual void move_up(float d, std::uint32_t arg = 0);
    virtual void move_down(float d, std::uint32_t arg = 0);
    virtual void move_left(float d, std::uint32_t arg = 0);
    virtual void move_right(float d, std::uint32_t arg = 0);
    virtual void move_forward(float d, std::uint32_t arg = 0);
    virtual void move_backward(float d, std::uint32_t arg = 0);
    virtual void yaw_increase(float d, std::uint32_t arg = 0);
    virtual void yaw_decrease(float d, std::uint32_t arg = 0);
    virtual void pitch_increase(float d, std::uint32_t arg = 0);
    virtual void pitch_decrease(float d, std::uint32_t arg = 0);
    virtual void roll_decrease(float d, std::uint32_t arg = 0);
    virtual void roll_increase(float d, std::uint32_t arg = 0);
    virtual void get_position(float* x, float* y, float* z, std::uint32_t arg = 0);
    virtual void get_rotation(float* pitch, float* yaw, float* roll, std::uint32_t arg = 0);
    // World transform 0 = Rx(pitch) x Ry(-yaw) x T(position); roll takes no part.
    virtual void update_transform(std::uint32_t arg = 0);

    ObjectParts* parts = nullptr;  // owned (not the arrays of records swapped out)
    void* link = nullptr;
    Vector3 position;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
    Vector3 target;  // the last look-at point
};
