/*
 * Drives GameSoundManager against a FakeSoundOutput using a sound table written as a loose XML
 * file. The tests check how settings, sounds and contact rules are read, what play returns, the
 * loudness derived from contact speed, and which rule and pooled buffer a contact between two
 * materials plays. The fixture gives two physic materials their indices before loading, since the
 * cases then expect rules and contacts to agree on those indices. It captures stderr while loading
 * so the tests can look for warnings. The last test builds a manager without the fixture to check
 * read_settings alone.
 */
#include "game/game_sound_manager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>

#include "fake_sound.h"
#include "game_harness.h"
#include "scene/physic_material.h"

namespace {

// Holds a streamed sound, two aliases of one file, a sound with no volume, a path climbing out of
// the sound folder, a rule with an empty first material and a rule naming an unknown material.
constexpr const char* TABLE = R"(<sound>
  <settings rolloff="0.5" num_buffers_per_contact_sound="2" non_3d_sound_mute_distance="25"/>
  <sounds>
    <sound alias="MUSIC" sound_filename="music.ogg" volume="0.5" streaming="true" streaming_buffer_length="2"/>
    <sound alias="BANG" sound_filename="bang.wav" is3d="TRUE" volume="0.8"/>
    <sound alias="BOOM" sound_filename="bang.wav" is3d="1" volume="0.6"/>
    <sound alias="FLAT" sound_filename="flat.wav"/>
    <sound alias="EVIL" sound_filename="../../evil.wav"/>
  </sounds>
  <contact_rules>
    <contact_rule material1="PHYSIC_MATERIAL_WOOD_CRATE" material2="PHYSIC_MATERIAL_METAL_CRATE" sound_filename="a.wav"/>
    <contact_rule material1="" material2="PHYSIC_MATERIAL_METAL_CRATE" sound_filename="b.wav"/>
    <contact_rule material1="PHYSIC_MATERIAL_UNOBTAINIUM" sound_filename="c.wav"/>
  </contact_rules>
</sound>)";

// STONE is given to no material, so it can only match the rule whose first material is empty.
constexpr std::uint32_t WOOD = 3, METAL = 5, STONE = 8;

class SoundManager : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        write_file("data/scripts/setup/test_sound.xml", TABLE);
        PhysicMaterial* material = nullptr;
        // Indices are set before load_contact_rules runs, because the rule cases below expect the
        // rules to carry WOOD and METAL.
        g_engine->get_physic_material("PHYSIC_MATERIAL_WOOD_CRATE", &material);
        material->material_index = WOOD;
        g_engine->get_physic_material("PHYSIC_MATERIAL_METAL_CRATE", &material);
        material->material_index = METAL;
        manager_.set_output(&output_);
        testing::internal::CaptureStderr();
        // Both separators in one path: the load must still reach the file written above with
        // forward slashes.
        manager_.load_sounds("data\\scripts\\setup/test_sound.xml");
        manager_.load_contact_rules("data\\scripts\\setup/test_sound.xml");
        log_ = testing::internal::GetCapturedStderr();
    }

    // Speed is put on x alone so its length equals speed; position z is what the rule test later
    // finds on the buffer.
    static ContactInfo contact(std::uint32_t material, float speed) {
        ContactInfo info;
        info.material_index = material;
        info.linear_velocity = Vector3(speed, 0, 0);
        info.position = Vector3(1, 2, 3);
        return info;
    }

    FakeSoundOutput output_;
    GameSoundManager manager_;
    std::string log_;
};

TEST_F(SoundManager, TableReadIntoSoundsAndRules) {
    EXPECT_FLOAT_EQ(output_.rolloff, 0.5f);
    EXPECT_FLOAT_EQ(manager_.mute_distance, 25.0f);
    FakeBuffer* music = output_.find("data\\sounds\\music.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->flags, SOUND_STREAMING);
    EXPECT_EQ(music->seconds, 2u);
    // Two aliases of one file share its last buffer and volume.
    EXPECT_EQ(manager_.play("BANG", nullptr, true), manager_.play("BOOM", nullptr, true));
    // The sounds map is keyed by file, not alias; 0.6 is BOOM's volume, read after BANG's 0.8.
    EXPECT_FLOAT_EQ(manager_.sounds["bang.wav"].volume, 0.6f);
    // The climbing path gets no buffer, its alias plays nothing and the path is logged.
    EXPECT_EQ(output_.find("data\\sounds\\../../evil.wav"), nullptr);
    EXPECT_EQ(manager_.play("EVIL", nullptr, false), nullptr);
    EXPECT_NE(log_.find("../../evil.wav"), std::string::npos);
    // The rule naming an unknown material is skipped with a warning.
    ASSERT_EQ(manager_.rules.size(), 2u);
    EXPECT_NE(log_.find("UNOBTAINIUM"), std::string::npos);
    // num_buffers_per_contact_sound="2" gives the file of each rule a pool of two buffers.
    EXPECT_EQ(manager_.contact_pools["a.wav"].size(), 2u);
}

TEST_F(SoundManager, Play) {
    EXPECT_EQ(manager_.play("NO_SUCH_ALIAS", nullptr, false), nullptr);
    auto* music = static_cast<FakeBuffer*>(manager_.play("MUSIC", nullptr, true));
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);  // volume set even when held
    // A true third argument holds the sound: it gets a buffer and volume but is not started.
    EXPECT_FALSE(music->playing);
    auto* flat = static_cast<FakeBuffer*>(manager_.play("FLAT", nullptr, false));
    // With false the sound starts at once and does not loop.
    EXPECT_TRUE(flat->playing);
    EXPECT_FALSE(flat->looping);
}

TEST_F(SoundManager, ContactLoudnessTable) {
    struct Case {
        float speed_a, speed_b, volume, pitch;
    };
    // Volume and pitch come from both contacts' speeds: zero gives the floor of 0.3 and 0.55, 0.98
    // each gives half volume at full pitch, 1.96 each reaches 1.0 for both, and 50 stays at 1.0.
    const Case cases[] = {{0, 0, 0.3f, 0.55f},
                          {0.49f, 0.49f, 0.3f, 0.55f},
                          {1.96f, 1.96f, 1.0f, 1.0f},
                          {0.98f, 0.98f, 0.5f, 1.0f},
                          {50, 50, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        ContactInfo a = contact(0, c.speed_a), b = contact(0, c.speed_b);
        ContactLoudness loud = contact_loudness(&a, &b);
        EXPECT_NEAR(loud.volume, c.volume, 1e-5f) << c.speed_a;
        EXPECT_NEAR(loud.pitch, c.pitch, 1e-5f) << c.speed_a;
    }
}

TEST_F(SoundManager, ContactRuleChoiceAndPool) {
    struct Case {
        std::uint32_t a, b;
        const char* file;  // null: silent
    };
    const Case cases[] = {{WOOD, METAL, "a.wav"},
                          {METAL, WOOD, "a.wav"},
                          {STONE, METAL, "b.wav"},
                          {STONE, WOOD, nullptr}};
    for (const Case& c : cases) {
        // Marking all buffers idle first means only this contact's buffer counts as playing.
        for (auto& buffer : output_.buffers) buffer->playing = false;
        ContactInfo a = contact(c.a, 0), b = contact(c.b, 0);
        manager_.on_contact(&a, &b);
        int playing = 0;
        for (auto& buffer : output_.buffers)
            if (buffer->playing) {
                ++playing;
                // With a null file, a buffer that plays anyway is compared to a name ending in "?"
                // that can never match.
                EXPECT_EQ(buffer->file, std::string("data\\sounds\\") + (c.file ? c.file : "?"));
                EXPECT_FLOAT_EQ(buffer->volume, 0.3f);
                // Zero speed gives the lowest pitch, so 22050 * 0.55 is 12127.5, truncated to
                // 12127.
                EXPECT_EQ(buffer->frequency, static_cast<std::uint32_t>(22050 * 0.55f));
                EXPECT_FLOAT_EQ(buffer->position.z, 3.0f);
            }
        EXPECT_EQ(playing, c.file != nullptr ? 1 : 0) << c.a << "-" << c.b;
    }
    // Two copies of a.wav: a third contact while both sound is silent.
    for (auto& buffer : output_.buffers) buffer->playing = false;
    ContactInfo a = contact(WOOD, 0), b = contact(METAL, 0);
    // Buffers are not reset between the three calls, so the first two take both pooled buffers and
    // the third finds them playing.
    for (int i = 0; i < 3; ++i) manager_.on_contact(&a, &b);
    int plays = 0;
    for (auto& buffer : output_.buffers)
        plays += buffer->file == "data\\sounds\\a.wav" ? buffer->plays : 0;
    EXPECT_EQ(plays, 2 + 2);  // two from the cases above, two now
}

// Runs read_settings alone: absent attributes leave the output's rolloff at its sentinel, fall
// back to the defaults and leave mute distance infinite.
TEST(SoundManagerSettings, MissingSettingsGiveDefaults) {
    FakeSoundOutput output;
    GameSoundManager manager;
    manager.set_output(&output);
    TiXmlDocument document;
    document.Parse("<sound><settings/></sound>");
    manager.read_settings(document.RootElement());
    EXPECT_FLOAT_EQ(output.rolloff, -1.0f);  // the sound module's own rolloff stays
    EXPECT_EQ(manager.buffers_per_contact_sound, DEFAULT_BUFFERS_PER_CONTACT_SOUND);
    EXPECT_EQ(manager.load_nothing, 0);
    EXPECT_TRUE(std::isinf(manager.mute_distance));
    document.Clear();
    document.Parse(
        "<sound><settings num_buffers_per_contact_sound=\"1000000000\" "
        "load_nothing=\"True\"/></sound>");
    // stderr is captured and discarded while the oversized count is read.
    testing::internal::CaptureStderr();
    manager.read_settings(document.RootElement());
    testing::internal::GetCapturedStderr();
    // A count of a billion is clamped to MAX_BUFFERS_PER_CONTACT_SOUND.
    EXPECT_EQ(manager.buffers_per_contact_sound, MAX_BUFFERS_PER_CONTACT_SOUND);
    // load_nothing="True" is read as true, so load_sound_file makes no buffer and returns null.
    EXPECT_EQ(manager.load_sound_file("x.wav", 0, 1), nullptr);  // load_nothing
}

}  // namespace
