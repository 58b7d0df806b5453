// Joint projection. The solver leaves a little error in every joint; in a long chain, or with a
// heavy body on light ones, that error adds up until a rope or a sail visibly comes apart. After
// each step, a projected joint whose anchors lie further apart than its projection distance (or a
// hinge whose two axes differ by more than its projection angle) has a body moved back, by the
// least that brings the joint within its distance again, and that body loses the part of its
// velocity that carried it away.
//
// Which body moves. A body the world holds (the world itself, a static or a kinematic body) never
// moves, so the dynamic one does. Where the joint is the only link between a body and what holds
// it in place (a rope hanging from a post, a weight on the rope's end), the body on the far side
// moves: the rope is put back from its held end outwards and the weight follows the rope, where
// moving the lighter rope onto the weight would pull it off its post again. A group that nothing
// holds is held by its heaviest body. Joints that close a loop (a rope held at both ends, a sail
// pinned at its corners) cannot all be met by moving bodies one joint at a time: there the two
// bodies share the move, the lighter one taking the larger part, and the passes repeat, so that
// the error of the loop ends up spread over its joints rather than gathered in one.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "backend/physics/detail/impl.h"

namespace physics {

namespace {

// Passes over the projected joints of a scene per step, at most. A pass costs well under a
// microsecond per joint; a pass that moves nothing ends the projection early, which is the rule
// for chains without loops.
constexpr int MAX_PASSES = 16;
// A pass that leaves the largest excess above this share of the last one's makes no headway.
constexpr btScalar PROGRESS = 0.9f;

using Link = ProjectedLink;
using Graph = ProjectionGraph;

// Depth of every node from the held node; a group that nothing holds counts from its heaviest
// body.
std::vector<int> depths(const Graph& g) {
    std::vector<int> depth(g.edges.size(), INT_MAX);
    std::vector<int> queue;
    std::size_t head = 0;
    auto reach = [&](int node, int d) {
        if (depth[node] != INT_MAX) return;
        depth[node] = d;
        queue.push_back(node);
    };
    auto spread = [&] {
        for (; head < queue.size(); ++head)
            for (auto [next, link] : g.edges[queue[head]]) reach(next, depth[queue[head]] + 1);
    };
    reach(g.held, 0);
    spread();
    std::vector<char> grouped(g.edges.size(), 0);
    for (std::size_t first = 0; first < g.edges.size(); ++first) {
        if (depth[first] != INT_MAX || grouped[first]) continue;
        std::vector<int> group{static_cast<int>(first)};
        grouped[first] = 1;
        int heaviest = group.front();
        for (std::size_t k = 0; k < group.size(); ++k) {
            const int node = group[k];
            if (g.bodies[node]->getInvMass() < g.bodies[heaviest]->getInvMass()) heaviest = node;
            for (auto [next, link] : g.edges[node])
                if (!grouped[next]) {
                    grouped[next] = 1;
                    group.push_back(next);
                }
        }
        reach(heaviest, 1);
        spread();
    }
    return depth;
}

// Marks the links that are bridges of the graph (no loop passes through them). Two joints
// between the same two bodies form a loop of their own.
void mark_bridges(const Graph& g, std::vector<Link>& links) {
    const int n = static_cast<int>(g.edges.size());
    std::vector<int> order(n, -1), low(n, 0);
    int counter = 0;
    struct Frame {
        int node;
        int via;  // the link it was reached by, -1 for a root
        std::size_t next;
    };
    for (int root = 0; root < n; ++root) {
        if (order[root] >= 0) continue;
        std::vector<Frame> stack{{root, -1, 0}};
        order[root] = low[root] = counter++;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next < g.edges[f.node].size()) {
                const auto [next, link] = g.edges[f.node][f.next++];
                if (link == f.via) continue;
                if (order[next] < 0) {
                    order[next] = low[next] = counter++;
                    stack.push_back({next, link, 0});
                } else {
                    low[f.node] = std::min(low[f.node], order[next]);
                }
                continue;
            }
            const Frame done = f;
            stack.pop_back();
            if (stack.empty()) break;
            Frame& parent = stack.back();
            low[parent.node] = std::min(low[parent.node], low[done.node]);
            if (low[done.node] > order[parent.node]) links[done.via].bridge = true;
        }
    }
}

// The share of the move each body takes.
void shares(const Link& link, const Graph& g, const std::vector<int>& depth, float out[2]) {
    out[0] = out[1] = 0.0f;
    const int a = link.node[0], b = link.node[1];
    if (link.bridge) {
        out[depth[a] > depth[b] ? 0 : 1] = 1.0f;
        return;
    }
    const btScalar inv0 = a == g.held ? 0 : g.bodies[a]->getInvMass();
    const btScalar inv1 = b == g.held ? 0 : g.bodies[b]->getInvMass();
    const btScalar sum = inv0 + inv1;
    if (!(sum > 0)) return;
    out[0] = static_cast<float>(inv0 / sum);
    out[1] = static_cast<float>(inv1 / sum);
}

void place(btRigidBody& body, const btTransform& t) {
    // The world's own body and static and kinematic ones stay where they are, whatever asks.
    if (body.isStaticOrKinematicObject()) return;
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
}

// Turns the two hinge axes back within the allowed angle; answers the angle they were beyond it.
btScalar project_axes(const JointHold& hold, const float share[2], float limit) {
    const btVector3 a0 = hold.axis[0].normalized(), a1 = hold.axis[1].normalized();
    const btScalar angle = std::acos(btClamped(a0.dot(a1), btScalar(-1), btScalar(1)));
    if (!(angle > limit)) return 0;
    btVector3 axis = a0.cross(a1);
    if (!(axis.length2() > SIMD_EPSILON)) {
        // Opposite axes: any turn square to them brings them together.
        btVector3 unused;
        btPlaneSpace1(a0, axis, unused);
    }
    axis.normalize();
    // Body 0 turns its axis toward body 1's about +axis, body 1 toward body 0's about -axis.
    for (int i = 0; i < 2; ++i) {
        if (share[i] == 0.0f) continue;
        const btVector3 about = i == 0 ? axis : -axis;
        btRigidBody& body = *hold.body[i];
        // About the body's own anchor, so the turn leaves the anchors where they are.
        const btMatrix3x3 r(btQuaternion(about, (angle - limit) * share[i]));
        btTransform t = body.getWorldTransform();
        t.setBasis(r * t.getBasis());
        t.setOrigin(r * (t.getOrigin() - hold.anchor[i]) + hold.anchor[i]);
        place(body, t);
        // The part of the turning speed that carried the axes apart goes.
        const btVector3 relative =
            body.getAngularVelocity() - hold.body[1 - i]->getAngularVelocity();
        const btScalar apart = relative.dot(about);
        if (apart < 0)
            body.setAngularVelocity(body.getAngularVelocity() - about * apart * share[i]);
    }
    return angle - limit;
}

// Moves the two anchors back within the allowed distance; answers how far beyond it they were.
btScalar project_anchors(const JointHold& hold, const float share[2], float limit) {
    const btVector3 gap = hold.anchor[1] - hold.anchor[0];
    const btScalar length = gap.length();
    if (!(length > limit)) return 0;
    const btVector3 toward = gap / length;  // from body 0's anchor toward body 1's
    const btScalar excess = length - limit;
    btVector3 speed[2];
    for (int i = 0; i < 2; ++i)
        speed[i] = hold.body[i]->getVelocityInLocalPoint(hold.anchor[i] -
                                                         hold.body[i]->getCenterOfMassPosition());
    for (int i = 0; i < 2; ++i) {
        if (share[i] == 0.0f) continue;
        const btVector3 along = i == 0 ? toward : -toward;
        btRigidBody& body = *hold.body[i];
        btTransform t = body.getWorldTransform();
        t.setOrigin(t.getOrigin() + along * (excess * share[i]));
        place(body, t);
        const btScalar apart = (speed[i] - speed[1 - i]).dot(along);
        if (apart < 0) body.setLinearVelocity(body.getLinearVelocity() - along * apart * share[i]);
    }
    return excess;
}

// True while one of the joint's bodies moves: a joint between bodies that sleep (or that the
// world holds) keeps the error the last step left it, and putting it back would wake them.
bool moving(const JointHold& hold) {
    for (btRigidBody* b : hold.body)
        if (!b->isStaticOrKinematicObject() && b->isActive()) return true;
    return false;
}

}  // namespace

void Scene::Impl::project_joints() {
    std::vector<Link>& links = projected;
    links.clear();
    for (auto& joint : joints) {
        Joint::Impl& j = *joint->impl;
        JointHold hold;
        if (j.projection.mode != PROJECTION_POINT_MIN_DISTANCE || !joint_hold(j, hold)) continue;
        if (!moving(hold)) continue;
        links.push_back({&j, {hold.body[0], hold.body[1]}, {0, 0}, 0, false, {0.0f, 0.0f}});
    }
    if (links.empty()) return;

    // A moving joint has a dynamic body, so every link reaches at least one node besides the
    // held one.
    Graph& g = projection_graph;
    g.held = 0;
    g.bodies.assign(1, nullptr);
    projection_nodes.clear();
    for (Link& link : links)
        for (int i = 0; i < 2; ++i) {
            btRigidBody* b = link.body[i];
            link.node[i] = g.held;
            if (b->isStaticOrKinematicObject()) continue;
            auto [it, added] = projection_nodes.try_emplace(b, static_cast<int>(g.bodies.size()));
            if (added) g.bodies.push_back(b);
            link.node[i] = it->second;
        }

    g.edges.resize(g.bodies.size());
    for (auto& e : g.edges) e.clear();
    for (std::size_t k = 0; k < links.size(); ++k) {
        const int a = links[k].node[0], b = links[k].node[1];
        g.edges[a].emplace_back(b, static_cast<int>(k));
        g.edges[b].emplace_back(a, static_cast<int>(k));
    }
    const std::vector<int> depth = depths(g);
    mark_bridges(g, links);
    // Projection moves bodies but leaves their masses and the graph as they are: each link's
    // shares hold for every pass.
    for (Link& l : links) {
        l.depth = std::min(depth[l.node[0]], depth[l.node[1]]);
        shares(l, g, depth, l.share);
    }
    std::vector<const Link*>& ordered = projection_order;
    ordered.clear();
    for (const Link& l : links) ordered.push_back(&l);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Link* a, const Link* b) { return a->depth < b->depth; });

    // The largest excess of the last pass, along anchors and about hinge axes.
    btScalar last_distance = BT_LARGE_FLOAT, last_angle = BT_LARGE_FLOAT;
    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        btScalar distance = 0, angle = 0;
        for (const Link* l : ordered) {
            JointHold hold;
            if (!joint_hold(*l->joint, hold)) continue;
            if (l->joint->kind == JointKind::revolute) {
                const btScalar turned = project_axes(hold, l->share, l->joint->projection.angle);
                angle = std::max(angle, turned);
                if (turned > 0) joint_hold(*l->joint, hold);
            }
            distance =
                std::max(distance, project_anchors(hold, l->share, l->joint->projection.distance));
        }
        if (distance == 0 && angle == 0) break;
        // A loop the bodies' moves cannot close (a rope held taut at both ends) only passes its
        // error round; once a pass no longer shrinks it, more passes would not either.
        const bool distance_stuck = distance == 0 || distance > PROGRESS * last_distance;
        const bool angle_stuck = angle == 0 || angle > PROGRESS * last_angle;
        if (distance_stuck && angle_stuck) break;
        last_distance = distance;
        last_angle = angle;
    }
}

}  // namespace physics
