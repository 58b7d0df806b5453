// The cannon's cycle on hand-placed parts: drawing in, holding under the lid,
// ready and aiming, the shot, and letting go on a restart.

#include "game/actors/cannon.h"

#include <cmath>
#include <memory>

#include "game/actors/actor_types.h"
#include "game/player.h"
#include "game/player_state.h"
#include "machine_rig.h"
#include "scene/messages.h"
#include "tests/fixtures/scripted_input.h"

namespace actors_test {
namespace {

// Bodies that also keep the joints, kinematic moves and resets the cannon asks for.
class JointPhysic : public FakePhysic {
public:
    // Every body starts non-kinematic; the flags are indexed by part, one per part of the object.
    explicit JointPhysic(std::uint32_t count) : FakePhysic(count), kinematic(count, false) {}
    // Keeps copies of the axis and anchor in creation order, so a test can read hinge_anchors[0]
    // as the first hinge made; the call goes into the same log that called() and count() read.
    std::uint32_t create_hinge_between(std::uint32_t a, std::uint32_t b, const Vector3* axis,
                                       const Vector3* anchor) override {
        hinge_axes.push_back(*axis);
        hinge_anchors.push_back(*anchor);
        return log("hinge_between" + tag(a), b);
    }
    // The axis is ignored; the two bodies are kept so a test can check which ball body was hinged
    // to which lid body.
    std::uint32_t create_hinge_between_at(PhysicBody* a, PhysicBody* b, const Vector3*,
                                          const Vector3* anchor) override {
        hinge_anchors.push_back(*anchor);
        at_bodies = {a, b};
        return log("hinge_at", 0);
    }
    // Each aim is appended with its joint id, so a test can count the aims one update adds.
    void set_joint_vector(const Vector3* v, std::uint32_t id) override {
        joint_vectors.push_back({id, *v});
    }
    // Joints are kept in release order; tests read back() for the latest one.
    void release_joint(std::uint32_t id) override { released.push_back(id); }
    // Logged per body index and always reports success.
    std::uint32_t reset_body(const Matrix4*, std::uint32_t i) override {
        log("reset_body", i);
        return RESULT_OK;
    }
    // An index past the part count is ignored, here and in clear_kinematic.
    void set_kinematic(std::uint32_t i) override {
        if (i < kinematic.size()) kinematic[i] = true;
    }
    void clear_kinematic(std::uint32_t i) override {
        if (i < kinematic.size()) kinematic[i] = false;
    }
    // An index past the part count reads as not kinematic.
    bool is_kinematic(std::uint32_t i) override { return i < kinematic.size() && kinematic[i]; }
    void move_position(const Vector3* p, std::uint32_t i) override { moves.push_back({i, *p}); }
    void move_orientation(const Vector3* a, std::uint32_t i) override { turns.push_back({i, *a}); }
    // Every body weighs 0.5, which is why the lid test expects an upward force of 0.5 * 120.
    float get_mass(std::uint32_t) override { return mass; }

    // Counts exact matches in the call log, so count("hinge_at@0") tells one lid hinge apart from
    // one made on every update.
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : calls) n += c == what ? 1 : 0;
        return n;
    }

    std::vector<bool> kinematic;
    std::vector<Vector3> hinge_axes;
    std::vector<Vector3> hinge_anchors;
    std::pair<PhysicBody*, PhysicBody*> at_bodies{nullptr, nullptr};
    std::vector<Push> joint_vectors;
    std::vector<std::uint32_t> released;
    std::vector<Push> moves;
    std::vector<Push> turns;
    float mass = 0.5f;
};

// At this step, 60 updates make the 3 s that the small-cannonball test waits out.
constexpr float DT = 0.05f;
// Lid pivot at (0, 1, 0.6) facing +z: the mouth is 0.5 behind it.
const Vector3 MOUTH{0.0f, 1.0f, 0.1f};
// The seating point, 0.05 above the mouth: load() puts a ball here, and the draw-in bands are
// measured from it along +z.
const Vector3 TARGET{0.0f, 1.05f, 0.1f};
// Both the barrel part's position and the barrel hinge's anchor; a loaded ball is held
// CANNON_HOLD_OFFSET behind it in z.
const Vector3 BARREL{0.0f, 0.8f, 0.0f};

// Compares component by component, so a failure names the axis that is off.
void expect_near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CannonTest : public MachineRig {
protected:
    // The player is built at (30, 0, 30), far from the mouth, so no test draws it in until it is
    // placed there. The cannon's four bodies get JointPhysic as well, and their built poses are
    // copied as initial transforms before any test starts.
    void SetUp() override {
        MachineRig::SetUp();
        g_input = &input_;
        fire_sound_ = add_sound("CANNON_FIRE");
        player_ = build(new Player(), {ACTOR_MARBLE_BALL}, {v3(30, 0, 30)});
        joints(player_);
        player_->page_showing = false;  // no welcome page in the way of the cannon's
        cannon_ = build(new Cannon(), {48, 50, 47, 49},
                        {v3(0, 0, 0), v3(0, 0.3f, 0), BARREL, v3(0, 1.0f, 0.6f)});
        cannon_physic_ = joints(cannon_);
        for (std::uint32_t i = 0; i < 4; ++i)
            cannon_->parts->initial_transforms[i] = cannon_->parts->world_transforms[i];
    }
    // The global input pointer is cleared first, so it never outlives the fixture's own input_.
    void TearDown() override {
        g_input = nullptr;
        MachineRig::TearDown();
    }

    // Gives the object bodies that keep joints and kinematic moves.
    JointPhysic* joints(EngineObject* o) {
        // The fixture owns each physic through joint_physics_, while the object's parts hold only
        // the raw pointer, so the bodies live as long as the test.
        auto physic = std::make_unique<JointPhysic>(o->parts->part_count);
        JointPhysic* raw = physic.get();
        o->parts->physic = raw;
        joint_physics_.push_back(std::move(physic));
        return raw;
    }
    // The behaviour property must be set before the level-start message, since BehaviourWords
    // shows the word is read then.
    void start(const std::string& behaviour = "idle") {
        set_property(cannon_, "behaviour", "string", behaviour);
        cannon_->init(1);
        cannon_->on_message(MSG_LEVEL_START, 0);
    }
    // The lid swung shut: its up axis lies level.
    void close_lid() {
        // Writes the lid's first two basis columns: x becomes (0, 1, 0) and up becomes (-1, 0, 0),
        // so up lies level along -x.
        float* m = cannon_->parts->world_transforms[CANNON_LID_PART].m;
        m[0] = 0.0f, m[1] = 1.0f, m[2] = 0.0f;
        m[4] = -1.0f, m[5] = 0.0f, m[6] = 0.0f;
    }
    void open_lid() {
        // Puts the lid's x and up axes back to (1, 0, 0) and (0, 1, 0).
        float* m = cannon_->parts->world_transforms[CANNON_LID_PART].m;
        m[0] = 1.0f, m[1] = 0.0f, m[2] = 0.0f;
        m[4] = 0.0f, m[5] = 1.0f, m[6] = 0.0f;
    }
    // A ball of `type` seated at the mouth and held until the lid closes.
    JointPhysic* load(EngineObject* ball) {
        place(ball, 0, TARGET);
        cannon_->update(DT);
        EXPECT_TRUE(cannon_->seated);
        return static_cast<JointPhysic*>(ball->parts->physic);
    }

    fixtures::ScriptedInput input_;
    FakeBuffer* fire_sound_ = nullptr;
    Player* player_ = nullptr;
    Cannon* cannon_ = nullptr;
    JointPhysic* cannon_physic_ = nullptr;
    std::vector<std::unique_ptr<JointPhysic>> joint_physics_;
};

// Body 1 gets every position and its x and z rotations fixed but not its y rotation, plus a
// world-y hinge; body 2 gets only its position fixed. The first hinge is anchored at BARREL and
// the second at the lid pivot (0, 1, 0.6), and the mouth comes out 0.5 behind that pivot, at
// MOUTH.
TEST_F(CannonTest, InitFreesTheStandAboutTheVerticalAndHingesBarrelAndLid) {
    start();
    JointPhysic* p = cannon_physic_;
    for (const char* flag : {"fpx@1", "fpy@1", "fpz@1", "frx@1", "frz@1", "hinge_world_y@1",
                             "fpx@2", "fpy@2", "fpz@2", "hinge_between@1@2", "hinge_between@2@3"})
        EXPECT_TRUE(p->called(flag)) << flag;
    EXPECT_FALSE(p->called("fry@1"));
    EXPECT_NE(cannon_->stand_joint, 0u);
    EXPECT_NE(cannon_->lid_joint, 0u);
    expect_near(p->hinge_anchors[0], BARREL);
    expect_near(p->hinge_anchors[1], v3(0, 1.0f, 0.6f));
    expect_near(cannon_->cannon_mouth(), MOUTH);
}

// behaviour is zeroed before each word, so a value left from the previous case cannot pass; an
// unknown word such as "sideways" leaves it at 0.
TEST_F(CannonTest, BehaviourWords) {
    const struct {
        const char* word;
        std::uint32_t behaviour;
    } cases[] = {{"idle", CANNON_IDLE},
                 {"locked", CANNON_LOCKED},
                 {"auto_fire", CANNON_AUTO_FIRE},
                 {"sideways", 0}};
    for (const auto& c : cases) {
        cannon_->behaviour = 0;
        set_property(cannon_, "behaviour", "string", c.word);
        cannon_->on_message(MSG_LEVEL_START, 0);
        EXPECT_EQ(cannon_->behaviour, c.behaviour) << c.word;
    }
}

// Each band places the ball that far beyond TARGET along +z, and expects a different step from one
// update.
TEST_F(CannonTest, DrawsALoadableBallInByDistanceBands) {
    start();
    const struct {
        float distance;
        const char* step;
    } bands[] = {{0.3f, "pull"}, {0.05f, "ease"}, {0.005f, "snap"}, {0.0005f, "seat"}};
    for (const auto& band : bands) {
        // Seating, recorded forces and moves, and the kinematic flag are cleared, so each band is
        // judged on its own update.
        cannon_->seated = false;
        JointPhysic* ball = static_cast<JointPhysic*>(player_->parts->physic);
        ball->forces.clear();
        ball->moves.clear();
        ball->kinematic[0] = false;
        // For the 0.05 band the ball sits at (0, 1.05, 0.15), and the ease step expects it moved
        // by CANNON_EASE_SPEED * DT toward the mouth in z.
        const Vector3 at = vector3_add(TARGET, v3(0, 0, band.distance));
        place(player_, 0, at);
        cannon_->update(DT);
        const std::string step = band.step;
        SCOPED_TRACE(step);
        // At 0.3 the ball gets one draw force along -z and stays dynamic; at 0.05 it is moved
        // kinematically; at 0.005 it is snapped onto TARGET; only at 0.0005 is it seated.
        if (step == "pull") {
            ASSERT_EQ(ball->forces.size(), 1u);
            expect_near(ball->forces[0].v, v3(0, 0, -CANNON_DRAW_FORCE));
            EXPECT_FALSE(ball->kinematic[0]);
        } else if (step == "ease") {
            EXPECT_TRUE(ball->kinematic[0]);
            ASSERT_EQ(ball->moves.size(), 1u);
            expect_near(ball->moves[0].v, vector3_add(at, v3(0, 0, -CANNON_EASE_SPEED * DT)));
        } else if (step == "snap") {
            EXPECT_TRUE(ball->kinematic[0]);
            ASSERT_EQ(ball->moves.size(), 1u);
            expect_near(ball->moves[0].v, TARGET);
        }
        EXPECT_EQ(cannon_->seated, step == "seat");
        EXPECT_EQ(cannon_->ball, player_->parts);
    }
}

// Each kind is put 0.2 beyond TARGET and must get no force and no seat; it is then moved to (40,
// 0, 0), so the next kind is tested alone.
TEST_F(CannonTest, BallsThatDoNotFitAreLeftAlone) {
    start();
    for (std::uint32_t type : {ACTOR_METAL_BALL, ACTOR_CANNONBALL_LARGE}) {
        Actor* other = build(new Actor(), {type}, {vector3_add(TARGET, v3(0, 0, 0.2f))});
        JointPhysic* body = joints(other);
        cannon_->update(DT);
        EXPECT_TRUE(body->forces.empty()) << type;
        EXPECT_FALSE(cannon_->seated) << type;
        place(other, 0, v3(40, 0, 0));
    }
}

// Two more updates after seating must make the lid hinge exactly once, joining ball body 0 to the
// lid body. The ball stays dynamic and is pushed down while the lid is lifted, and the player
// stays free until the lid is shut.
TEST_F(CannonTest, HoldsTheSeatedBallUnderTheLidUntilItCloses) {
    start();
    JointPhysic* ball = load(player_);
    cannon_->update(DT);
    cannon_->update(DT);
    EXPECT_EQ(cannon_physic_->count("hinge_at@0"), 1);
    EXPECT_EQ(cannon_physic_->at_bodies.first, ball->get_body(0));
    EXPECT_EQ(cannon_physic_->at_bodies.second, cannon_physic_->get_body(CANNON_LID_PART));
    EXPECT_FALSE(ball->kinematic[0]);
    ASSERT_FALSE(ball->forces.empty());
    expect_near(ball->forces.back().v, v3(0, -CANNON_BALL_PUSH_DOWN, 0));
    ASSERT_FALSE(cannon_physic_->forces.empty());
    EXPECT_EQ(cannon_physic_->forces.back().index, CANNON_LID_PART);
    // 0.5 is JointPhysic's fixed mass, so the lift is 60.
    expect_near(cannon_physic_->forces.back().v, v3(0, 0.5f * 120.0f, 0));
    EXPECT_FALSE(cannon_->ready);
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_FREE);

    // The ball joint's id is kept now, because closing the lid must release this joint and zero
    // the field.
    const std::uint32_t ball_joint = cannon_->ball_joint;
    close_lid();
    cannon_->update(DT);
    // A shut lid swaps the ball joint for a lock joint, loads the player, makes ball, stand and
    // barrel kinematic, and holds the ball CANNON_HOLD_OFFSET behind the barrel in z.
    EXPECT_TRUE(cannon_->ready);
    ASSERT_FALSE(cannon_physic_->released.empty());
    EXPECT_EQ(cannon_physic_->released.back(), ball_joint);
    EXPECT_EQ(cannon_->ball_joint, 0u);
    EXPECT_NE(cannon_->lock_joint, 0u);
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_LOADED);
    EXPECT_TRUE(ball->kinematic[0]);
    EXPECT_TRUE(cannon_physic_->kinematic[CANNON_STAND_PART]);
    EXPECT_TRUE(cannon_physic_->kinematic[CANNON_BARREL_PART]);
    expect_near(ball->moves.back().v, vector3_sub(BARREL, v3(0, 0, CANNON_HOLD_OFFSET)));
}

// A free function, so no fixture state matters: for the level direction (0, 0, 1), marble and
// power balls get the same velocity and the small cannonball gets a faster and lower one.
TEST_F(CannonTest, ShotVelocityByBallType) {
    const Vector3 level{0.0f, 0.0f, 1.0f};
    expect_near(cannon_shot_velocity(level, ACTOR_MARBLE_BALL), v3(0, 1.0f, -16.0f));
    expect_near(cannon_shot_velocity(level, ACTOR_POWER_BALL), v3(0, 1.0f, -16.0f));
    expect_near(cannon_shot_velocity(level, ACTOR_CANNONBALL_SMALL), v3(0, -8.4f, -24.0f));
}

// Fire is held before the lid shuts, so the update that makes the cannon ready must also fire.
TEST_F(CannonTest, SpaceHeldWhileHoldingFiresInTheFirstReadyUpdate) {
    start();
    JointPhysic* ball = load(player_);
    input_.hold(CANNON_KEY_FIRE);
    // Fire held while the ball is only seated sets no velocity.
    cannon_->update(DT);  // holding: the space bar does nothing yet
    EXPECT_TRUE(ball->velocity_sets.empty());
    close_lid();
    cannon_->update(DT);
    // Becoming loaded stops the player's ball; the shot comes after.
    ASSERT_FALSE(ball->velocity_sets.empty());
    expect_near(ball->velocity_sets.back().v, v3(0, 1.0f, -16.0f));
    // After the shot, ball, stand and barrel are dynamic again, the fire sound has played once and
    // the player is free.
    EXPECT_FALSE(ball->kinematic[0]);
    EXPECT_FALSE(cannon_physic_->kinematic[CANNON_STAND_PART]);
    EXPECT_FALSE(cannon_physic_->kinematic[CANNON_BARREL_PART]);
    EXPECT_TRUE(cannon_->fired);
    EXPECT_TRUE(cannon_->reset_pending);
    EXPECT_FALSE(cannon_->seated || cannon_->ready || cannon_->ready_done);
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_FREE);
    EXPECT_EQ(fire_sound_->plays, 1);

    // The next update puts the four parts back.
    place(player_, 0, v3(30, 0, 30));
    open_lid();
    // Taken before the update, so that only the aims this update adds are counted.
    const std::size_t aimed = cannon_physic_->joint_vectors.size();
    cannon_->update(DT);
    // Both hinges are aimed again once the parts are back, so that they hold
    // the start poses rather than the turned ones.
    EXPECT_EQ(cannon_physic_->joint_vectors.size(), aimed + 4);
    // Every one of the four parts gets its own body reset, indices 0 to 3, and reset_pending is
    // cleared in the same update.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(cannon_physic_->called("reset_body@" + std::to_string(i)));
    EXPECT_FALSE(cannon_->reset_pending);
}

// The ball joint was already released when the lid shut, so the joint the shot releases has to be
// the lock joint.
TEST_F(CannonTest, TheLockJointIsTheOneReleasedByTheShot) {
    start();
    load(player_);
    close_lid();
    cannon_->update(DT);
    const std::uint32_t lock = cannon_->lock_joint;
    ASSERT_NE(lock, 0u);
    input_.hold(CANNON_KEY_FIRE);
    cannon_->update(DT);
    EXPECT_EQ(cannon_physic_->released.back(), lock);
}

// From 22.4, one right step lands on 22.9 and a second update leaves it there: yaw may pass the
// limit by one step but goes no further.
TEST_F(CannonTest, AimStopsOneStepBeyondTheLimit) {
    start();
    load(player_);
    close_lid();
    cannon_->update(DT);
    cannon_->yaw = 22.4f;
    input_.hold(CANNON_KEY_RIGHT);
    cannon_->update(DT);
    EXPECT_FLOAT_EQ(cannon_->yaw, 22.9f);
    cannon_->update(DT);
    EXPECT_FLOAT_EQ(cannon_->yaw, 22.9f);
    input_.clear();
    input_.mouse_dy = -100;  // one unit down per update
    cannon_->update(DT);
    EXPECT_FLOAT_EQ(cannon_->pitch, -1.0f);
    // Each aim turns the barrel, with (pitch, yaw, 0), before the stand, with (0, yaw, 0); so the
    // second-last turn is the barrel's and the last is the stand's.
    const Push& turn = cannon_physic_->turns[cannon_physic_->turns.size() - 2];
    EXPECT_EQ(turn.index, CANNON_BARREL_PART);
    expect_near(turn.v, v3(-1.0f, 22.9f, 0));
    EXPECT_EQ(cannon_physic_->turns.back().index, CANNON_STAND_PART);
    expect_near(cannon_physic_->turns.back().v, v3(0, 22.9f, 0));
}

// A small cannonball built far away at (20, 0, 0) is loaded, and is fired in the update where the
// lid shuts. The player stays loaded so the view follows the shot.
TEST_F(CannonTest, ASmallCannonballKeepsTheViewForThreeSeconds) {
    start();
    Actor* shot = build(new Actor(), {ACTOR_CANNONBALL_SMALL}, {v3(20, 0, 0)});
    JointPhysic* body = joints(shot);
    load(shot);
    close_lid();
    input_.hold(CANNON_KEY_FIRE);
    cannon_->update(DT);
    ASSERT_EQ(body->velocity_sets.size(), 1u);
    expect_near(body->velocity_sets[0].v, v3(0, -8.4f, -24.0f));
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_LOADED);
    input_.clear();

    // A marble ball waiting in the mouth meanwhile is not drawn in.
    place(player_, 0, TARGET);
    // 60 updates of 0.05 s: neither the reset nor the seating happens yet, and the player stays
    // loaded.
    for (int i = 0; i < 60; ++i) cannon_->update(DT);  // exactly 3 s
    EXPECT_FALSE(cannon_->seated);
    EXPECT_FALSE(cannon_physic_->called("reset_body@0"));
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_LOADED);
    // The 61st update frees the player, resets the parts and seats the waiting marble ball, all in
    // the same update.
    cannon_->update(DT);
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_FREE);
    EXPECT_TRUE(cannon_physic_->called("reset_body@0"));
    EXPECT_TRUE(cannon_->seated);
}

// With "locked", a ball at TARGET is not seated, and the only call is one aim of the lid joint
// along (1, 0, 0).
TEST_F(CannonTest, LockedOnlyAlignsTheLidAndAutoFireDoesNothing) {
    start("locked");
    place(player_, 0, TARGET);
    cannon_->update(DT);
    EXPECT_FALSE(cannon_->seated);
    ASSERT_EQ(cannon_physic_->joint_vectors.size(), 1u);
    EXPECT_EQ(cannon_physic_->joint_vectors[0].index, cannon_->lid_joint);
    expect_near(cannon_physic_->joint_vectors[0].v, v3(1, 0, 0));

    // Switching to "auto_fire" at a new level start adds no aim and seats nothing.
    set_property(cannon_, "behaviour", "string", "auto_fire");
    cannon_->on_message(MSG_LEVEL_START, 0);
    cannon_->update(DT);
    EXPECT_EQ(cannon_physic_->joint_vectors.size(), 1u);
    EXPECT_FALSE(cannon_->seated);
}

TEST_F(CannonTest, OpensTheCannonTutorialPageNearTheMouth) {
    start();
    // 0.6 straight above the mouth is close enough for the tutorial page to open.
    place(player_, 0, vector3_add(MOUTH, v3(0, 0.6f, 0)));
    cannon_->update(DT);
    EXPECT_EQ(player_->page_number, TUTORIAL_CANNON);
    EXPECT_TRUE(player_->page_showing);
}

// A restart while loaded releases the lock joint, makes every body dynamic, clears all four flags
// and frees the player. It keeps the aim, so yaw stays 5.
TEST_F(CannonTest, ARestartLetsGoOfTheBallAndTheView) {
    start();
    JointPhysic* ball = load(player_);
    close_lid();
    cannon_->update(DT);
    ASSERT_EQ(player_->cannon_state, CANNON_STATE_LOADED);
    const std::uint32_t lock = cannon_->lock_joint;
    cannon_->yaw = 5.0f;

    cannon_->reset(0);
    EXPECT_EQ(cannon_physic_->released.back(), lock);
    EXPECT_FALSE(ball->kinematic[0]);
    EXPECT_FALSE(cannon_physic_->kinematic[CANNON_STAND_PART]);
    EXPECT_FALSE(cannon_physic_->kinematic[CANNON_BARREL_PART]);
    EXPECT_FALSE(cannon_->seated || cannon_->ready || cannon_->ready_done || cannon_->fired);
    EXPECT_EQ(cannon_->lock_joint, 0u);
    EXPECT_EQ(player_->cannon_state, CANNON_STATE_FREE);
    EXPECT_FLOAT_EQ(cannon_->yaw, 5.0f);

    // The ball respawned far away: the cannon puts its parts back and waits.
    place(player_, 0, v3(30, 0, 30));
    open_lid();
    cannon_->update(DT);
    // Body 3's reset shows the parts are put back; the ball, now far away, is not seated.
    EXPECT_TRUE(cannon_physic_->called("reset_body@3"));
    EXPECT_FALSE(cannon_->seated);
}

// With no ball held, a restart leaves fired as it was and releases nothing.
TEST_F(CannonTest, AnEmptyCannonKeepsItsStateOnARestart) {
    start();
    cannon_->fired = true;
    cannon_->reset(0);
    EXPECT_TRUE(cannon_->fired);
    EXPECT_TRUE(cannon_physic_->released.empty());
}

// The second update hinges the ball to the lid, so there is a ball joint to drop.
TEST_F(CannonTest, ABallThatChangedItsKindIsDropped) {
    start();
    load(player_);
    cannon_->update(DT);  // hinged to the lid
    ASSERT_NE(cannon_->ball_joint, 0u);
    const std::uint32_t joint = cannon_->ball_joint;
    ObjectParts* old_parts = player_->parts;
    ObjectParts other;
    // Pointing the player at fresh parts makes the ball the cannon holds no longer the player's;
    // after the update the old parts are put back.
    player_->parts = &other;  // the kind's own parts are shown now
    cannon_->update(DT);
    player_->parts = old_parts;
    EXPECT_FALSE(cannon_->seated);
    EXPECT_EQ(cannon_->ball_joint, 0u);
    EXPECT_EQ(cannon_physic_->released.back(), joint);
}

// Only two parts are built, so the cannon must make no physics call at all, neither at init nor at
// update, and seat nothing.
TEST_F(CannonTest, ACannonWithoutAllFourPartsDoesNothing) {
    Cannon* partial = build(new Cannon(), {48, 50}, {v3(5, 0, 0), v3(5, 0.3f, 0)});
    JointPhysic* physic = joints(partial);
    set_property(partial, "behaviour", "string", "idle");
    partial->init(1);
    partial->on_message(MSG_LEVEL_START, 0);
    place(player_, 0, v3(5, -0.45f, 0));  // where a broken mouth would lie
    partial->update(DT);
    EXPECT_TRUE(physic->calls.empty());
    EXPECT_FALSE(partial->seated);
}

}  // namespace
}  // namespace actors_test
