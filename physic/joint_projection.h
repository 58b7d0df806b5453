#pragma once
// The projection the joints of this module carry.

#include "backend/physics/joint.h"
#include "physic/physic_desc.h"

// Hinges of physic objects and the joints of ropes: put back once their anchors are a millimetre
// apart, hinges also once their axes are 5 degrees apart (the SDK's default angle).
constexpr physics::JointProjection JOINT_PROJECTION{physics::PROJECTION_POINT_MIN_DISTANCE, 0.001f,
                                                    physics::DEFAULT_PROJECTION_ANGLE};

// Cloth joints carry the projection of their description, when it asks for one.
inline physics::JointProjection cloth_joint_projection(const PhysicClothDesc& desc) {
    if (!desc.projection) return {};
    return {physics::PROJECTION_POINT_MIN_DISTANCE, desc.projection_distance,
            desc.projection_angle};
}
