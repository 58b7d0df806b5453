#pragma once
// Private to backend/physics: the records behind Actor, Scene and Joint.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/detail/bullet_types.h"
#include "backend/physics/detail/pair_cache.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "backend/physics/spring_damper.h"

namespace physics {

struct ShapeRecord {
    ShapeKind kind;
    btCollisionShape* shape;  // owned by the actor, or the shared mesh shape
    btTransform local;        // in the actor's frame
    std::uint16_t material;
    std::shared_ptr<const ConvexMesh> convex;  // cooked geometry, for mass properties
    std::shared_ptr<const TriangleMesh> mesh;
};

struct Actor::Impl {
    Scene* scene = nullptr;
    Sdk* sdk = nullptr;
    std::uint64_t id = 0;
    bool dynamic = false;
    std::unique_ptr<btRigidBody> body;
    std::vector<std::unique_ptr<btCollisionShape>> owned_shapes;
    std::vector<ShapeRecord> shapes;
    std::unique_ptr<btCompoundShape> compound;  // null when the single shape is used directly
    btTransform com_frame = btTransform::getIdentity();  // centre-of-mass frame in actor frame
    float mass = 0.0f;
    btVector3 inertia{0, 0, 0};
    std::uint32_t flags = 0;
    float linear_damping = 0.0f;
    float angular_damping = 0.0f;
    float max_angular_velocity = -1.0f;
    std::uint16_t group = 0;
    bool moved = false;         // kinematic move waiting for the next step
    float wake_counter = 0.0f;  // simulated seconds it stays awake, beyond Bullet's own counter
    btTransform target = btTransform::getIdentity();

    btTransform body_from_pose(const btTransform& pose) const { return pose * com_frame; }
    btTransform pose_from_body() const { return body->getWorldTransform() * com_frame.inverse(); }
};

struct Joint::Impl {
    JointKind kind = JointKind::revolute;
    Scene* scene = nullptr;
    Actor* actor0 = nullptr;
    Actor* actor1 = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    bool attached = true;
    bool collide = false;
    btVector3 anchor{0, 0, 0};  // world, at creation
    btVector3 axis{1, 0, 0};
    btVector3 anchor_local0{0, 0, 0};  // the anchor in actor0's body frame
    // Limits are kept so that a new axis keeps them.
    bool has_limits = false;
    float low = 0.0f, high = 0.0f;
    bool has_cone = false;
    float swing = 0.0f, twist = 0.0f;
    JointSpring springs[3];  // by SpringAxis
    // A ball joint with a spring is a six-axis spring joint; Bullet's cone-twist has no spring.
    bool sprung() const {
        for (const JointSpring& s : springs)
            if (s.spring > 0) return true;
        return false;
    }
    float break_impulse = 0.0f;
    float motor_velocity = 0.0f;
    float motor_torque = 0.0f;
    JointProjection projection;
};

// Where a joint holds each of its two bodies now, in world space, with the hinge axis each
// carries. The bodies are Bullet's two, in its order: the world's fixed body stands for the world.
struct JointHold {
    btRigidBody* body[2] = {nullptr, nullptr};
    btVector3 anchor[2];
    btVector3 axis[2];
};
// False for a joint that holds nothing (released actor, torn or missing constraint).
bool joint_hold(const Joint::Impl& j, JointHold& out);

struct SpringDamper::Impl {
    Scene* scene = nullptr;
    Actor* actor[2] = {nullptr, nullptr};  // null: the world
    btVector3 local[2];                    // the points, in each body's frame (world for none)
    LinearSpring spring;
    LinearDamper damper;
    bool attached = false;

    btVector3 world_point(int i) const;
    // Adds this step's forces to the actors.
    void apply();
};

// Takes the description's particles and values; false for a bad value.
bool init_fluid(Fluid& fluid, const FluidDesc& desc);
// One step of the fluid, colliding with the world's static shapes.
void step_fluid(Fluid& fluid, btDiscreteDynamicsWorld& world, float dt);

// A force at a world point, as the actor's own operation adds it, without waking the body.
void push_at(btRigidBody& body, const btVector3& force, const btVector3& world_point);

// The dynamics world with the SDK behaviour Bullet lacks: a per-body cap on angular velocity,
// frozen axes that also hold against velocities set directly, and a sleep test on how far a body
// moved in the step rather than on the speed the solver left it.
class World : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    float default_max_angular_velocity = 20.0f;
    // Bullet finds the constraint by a scan from the front of its list. A joint given a spring
    // right after it was made is rebuilt while it is still the last one, so every joint of a sail
    // or rope would pay a scan over all joints before it; the last one comes off at once, which
    // leaves the list in the order Bullet's own removal would.
    void removeConstraint(btTypedConstraint* constraint) override;
    // Runs in every step once the bodies have moved and before they are tested for sleep: the
    // scene's joint projection, which may move them back.
    std::function<void()> after_moving;

protected:
    void predictUnconstraintMotion(btScalar time_step) override;
    void integrateTransforms(btScalar time_step) override;
    void updateActivationState(btScalar time_step) override;

private:
    // Where each of the non-static bodies stood when the step began, in their order.
    btAlignedObjectArray<btTransform> step_start;
};

// A projected joint, as joint projection links the bodies of its graph at each step.
struct ProjectedLink {
    Joint::Impl* joint;
    btRigidBody* body[2];  // Bullet's two, as the joint held them when the step's projection began
    int node[2];     // the body's node; the held node for the world, static and kinematic bodies
    int depth;       // how far the nearer body lies from what holds the group
    bool bridge;     // the only link between its two sides
    float share[2];  // the share of each move that each body takes
};

// The graph of the projected joints: one node per dynamic body and one for everything the world
// holds.
struct ProjectionGraph {
    std::vector<btRigidBody*> bodies;                     // by node; the held node has none
    std::vector<std::vector<std::pair<int, int>>> edges;  // by node: (other node, link)
    int held = 0;
};

struct Scene::Impl {
    Sdk* sdk = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<ContactDispatcher> dispatcher;
    std::unique_ptr<PairCache> pair_cache;  // outlives the broadphase that uses it
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<World> world;
    std::vector<std::unique_ptr<Actor>> actors;
    // The same actors, for the membership test every new joint makes: a scan of `actors` there
    // made building a sail or a rope quadratic in its size.
    std::unordered_set<const Actor*> members;
    // Released actors whose bodies are still in the world, until leave_world().
    std::vector<std::unique_ptr<Actor>> leaving;
    std::vector<std::unique_ptr<Joint>> joints;
    std::vector<std::unique_ptr<Fluid>> fluids;
    std::vector<std::unique_ptr<SpringDamper>> spring_dampers;
    std::vector<Actor*> kept_awake;  // actors with a wake counter running
    std::uint32_t collide[32] = {};  // bit b of row a: groups a and b collide
    std::uint32_t notify[32][32] = {};
    ContactSink* sink = nullptr;
    BudgetSink* budget_sink = nullptr;
    float step = 1.0f / 60.0f;
    std::uint32_t max_iterations = 8;
    float accumulator = 0.0f;
    std::uint64_t next_actor_id = 1;
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;

    void add_body(Actor& actor);
    void remove_body(Actor& actor);
    // The released actors' bodies leave the world, their pairs in one walk, and are freed.
    void leave_world();
    // Every body leaves at once, without a walk per body; the scene is being destroyed.
    void tear_down();
    void report_budgets();
    void scan_contacts();
    void wake_moved_kinematics();
    // Before each step: effector forces, and actors whose wake counter still runs kept awake.
    void apply_spring_dampers();
    void keep_awake(float step);
    // Puts back the bodies of projected joints that have drifted apart; after each step.
    void project_joints();
    // Its scratch, cleared at each step and kept so that the steps reuse their storage.
    std::vector<ProjectedLink> projected;
    std::vector<const ProjectedLink*> projection_order;
    ProjectionGraph projection_graph;
    std::unordered_map<const btRigidBody*, int> projection_nodes;
};

}  // namespace physics
