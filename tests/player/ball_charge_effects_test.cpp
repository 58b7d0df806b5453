// The charges' effects over time, and the tint of one material of a mesh.

#include <gtest/gtest.h>

#include "game/mesh_subset_tint.h"
#include "player_fixture.h"

namespace player_test {
namespace {

// Each test starts from the standard level with a player already made, so the player's parts, mesh
// and body exist before any charge is set.
class Charges : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        standard_level();
        make_player();
    }
    // Reads the colour of one material in the first mesh entry of the player's parts. Tests use
    // material 0 for alpha and material 1 for the glow's red.
    ColourRGBA tint(std::uint32_t material) const {
        return player_->parts->mesh->entries[0].colours[material];
    }
};

TEST_F(Charges, AirBallSwellsFloatsAndShrinksBack) {
    player_->set_ball_kind(BALL_AIR);
    player_->set_charge(BALL_AIR, true, 0);
    ASSERT_TRUE(player_->air_charged);

    std::vector<std::uint32_t> phases;
    float largest = 0.0f;
    bool weaker_lift_late = false;
    // At most 200 frames. The loop stops as soon as the air charge ends on its own. Forces are
    // cleared each frame, so the single force left afterwards is that frame's lift.
    for (int i = 0; i < 200 && player_->air_charged; ++i) {
        body()->forces.clear();
        player_->update_charge_effects(FRAME);
        // A phase is recorded only when it changes. The expected list therefore shows each phase
        // once, in order.
        if (phases.empty() || phases.back() != player_->inflate_phase)
            phases.push_back(player_->inflate_phase);
        largest = std::max(largest, player_->inflation);
        ASSERT_EQ(body()->forces.size(), 1u);
        const float lift = body()->forces[0].y;
        EXPECT_LE(lift, 0.63f);
        if (player_->inflate_phase == INFLATE_GROW) {
            EXPECT_FLOAT_EQ(lift, 0.63f);
            EXPECT_FLOAT_EQ(body()->angular_damping, 3.0f);
        }
        // Lift is full at 0.63 while growing. A frame below 0.45 shows it weakened in a later
        // phase.
        if (lift < 0.45f) weaker_lift_late = true;
        // The body's radius follows the inflation from a base of 0.3. At the peak of 1.45, that is
        // about 0.435.
        EXPECT_NEAR(body()->radius, 0.3f * player_->inflation, 1e-5f);
    }
    EXPECT_EQ(phases, (std::vector<std::uint32_t>{INFLATE_GROW, INFLATE_HOLD, INFLATE_SHRINK,
                                                  INFLATE_IDLE}));
    EXPECT_NEAR(largest, 1.45f, 0.01f);
    EXPECT_TRUE(weaker_lift_late);
    EXPECT_FALSE(player_->air_charged);
    EXPECT_FLOAT_EQ(player_->inflation, 1.0f);
    EXPECT_FLOAT_EQ(player_->parts->part_scales[0], 1.0f);
    EXPECT_FLOAT_EQ(body()->angular_damping, 0.1f);
    // Once the charge is over, material 0 is left at alpha 0.78 and material 1 stays opaque.
    EXPECT_NEAR(tint(0).a, 0.78f, 1e-5f);
    EXPECT_FLOAT_EQ(tint(1).a, 1.0f);
}

TEST_F(Charges, AirChargeOnlyForTheAirBall) {
    player_->set_charge(BALL_AIR, true, 0);  // the ball is the marble
    EXPECT_FALSE(player_->air_charged);
}

TEST_F(Charges, BoostAtRestLeavesTheWayTheCameraLooks) {
    player_->set_ball_kind(BALL_POWER);
    player_->set_charge(BALL_POWER, true, CHARGE_BOOST);
    EXPECT_TRUE(visible(player_->get_sprites().press_to_boost));
    player_->update_charge_effects(FRAME);
    // One frame of a boost charge at rest raises the glow to 1.05. The glow also shows as material
    // 1's red.
    EXPECT_NEAR(player_->glow, 1.05f, 1e-5f);
    EXPECT_NEAR(tint(1).r, 1.05f, 1e-5f);

    const Matrix4* view = player_->get_camera()->get_view_matrix();
    // The boost direction is view entries 8 and 10 with height dropped, normalised and scaled to
    // 8. For example, entries (0, 1) give (0, 0, 8).
    const Vector3 expected =
        vector3_mul_scalar(vector3_normalize(Vector3(view->m[8], 0, view->m[10])), 8.0f);
    hold(DIK_SPACE);
    player_->update_charge_effects(FRAME);
    EXPECT_NEAR(body()->linear.x, expected.x, 1e-4f);
    EXPECT_FLOAT_EQ(body()->linear.y, 0.0f);
    EXPECT_NEAR(body()->linear.z, expected.z, 1e-4f);
    EXPECT_NEAR(vector3_length(body()->linear), 8.0f, 1e-4f);
    EXPECT_FALSE(visible(player_->get_sprites().press_to_boost));

    // One boost a charge; the glow fades and the charge ends.
    body()->linear = Vector3(0, 0, 1);
    // The speed is reset to (0, 0, 1). Because z stays 1, no second boost fires while the glow
    // fades back to 1.
    for (int i = 0; i < 20 && player_->has_power_charge(); ++i)
        player_->update_charge_effects(FRAME);
    EXPECT_FLOAT_EQ(body()->linear.z, 1.0f);
    EXPECT_FALSE(player_->has_power_charge());
    EXPECT_FLOAT_EQ(player_->glow, 1.0f);
}

TEST_F(Charges, JumpChargeGlowsAndIgnoresSpace) {
    player_->set_ball_kind(BALL_POWER);
    player_->set_charge(BALL_POWER, true, CHARGE_JUMP);
    EXPECT_TRUE(visible(player_->get_sprites().press_to_boost));
    hold(DIK_SPACE);
    body()->linear = Vector3(0, 0, 1);
    // With space held for 300 frames, a jump charge never touches the speed. Its glow settles
    // between 10 and 10.1.
    for (int i = 0; i < 300; ++i) player_->update_charge_effects(FRAME);
    EXPECT_FLOAT_EQ(body()->linear.z, 1.0f);
    EXPECT_TRUE(player_->has_power_charge());
    EXPECT_GE(player_->glow, 10.0f);
    EXPECT_LT(player_->glow, 10.1f);
    player_->set_ball_kind(BALL_MARBLE);  // a change of kind ends it
    EXPECT_FALSE(player_->has_power_charge());
    EXPECT_FLOAT_EQ(player_->power_parts->mesh->entries[0].colours[1].r, 1.0f);
}

TEST(SubsetTint, OnlyMaterialsTheModelHas) {
    FakeMesh mesh;
    ObjectParts parts;
    parts.part_count = 1;
    mesh.attach(&parts);
    FakeModel four(4), five(5);
    for (FakeModel* model : {&four, &five}) {
        ASSERT_EQ(mesh.set_model(model, 0), RESULT_OK);
        // Material 4 exists only in the five-material model. With four materials the write is
        // skipped, so colours[3].b keeps its 1.
        set_subset_colour(&mesh, 2.5f, 2.5f, 10.0f, 1.0f, 0, 4);
        set_subset_colour(&mesh, 0.5f, 0.5f, 0.5f, 0.5f, 1, 0);  // model == count
        const bool has = model->material_count > 4;
        EXPECT_FLOAT_EQ(mesh.entries[0].colours[has ? 4 : 3].b, has ? 10.0f : 1.0f);
        EXPECT_FLOAT_EQ(mesh.entries[0].colours[0].a, 1.0f);
    }
    // The call on a null mesh only has to return for the test to pass.
    set_subset_colour(nullptr, 1, 1, 1, 1, 0, 0);
}

}  // namespace
}  // namespace player_test
