// The level pieces that add a step to their construction (board and crate
// shapes, balance and swing hinges, the push pole's slider), the balance's
// creak, and the classes the type table makes for every piece type.

#include "game/actors/balance.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/actors/shaped_pieces.h"
#include "game/actors/structural_actors.h"
#include "pieces_rig.h"
#include "scene/engine_interface.h"

namespace actors_test {
namespace {

using PiecesTest = PiecesRig;

// Type 32 is the stand; 29, 30 and 31 are boards. The hinge goes on the first board type in the
// list, and init(2) adds nothing.
TEST_F(PiecesTest, BalanceHingesTheFirstBoardTypeFound) {
    // Stand first and board second, or a board alone: the hinge goes on the board.
    struct Case {
        std::vector<std::uint32_t> types;
        int board;  // -1: no hinge
    };
    // {32, 31, 29} puts the hinge at index 2 although 31 comes earlier, so board types are tried
    // in an order of their own, not by position. A stand alone gets no hinge.
    const Case cases[] = {{{32, 29}, 1}, {{32, 30}, 1}, {{31}, 0}, {{32, 31, 29}, 2}, {{32}, -1}};
    for (const Case& c : cases) {
        Balance* balance = piece(new Balance(), c.types);
        balance->init(2);
        EXPECT_TRUE(bodies(balance)->calls.empty());
        balance->init(1);
        PiecePhysic* p = bodies(balance);
        if (c.board < 0) {
            EXPECT_TRUE(p->calls.empty());
            continue;
        }
        // tag builds the same index suffix the fake log appends, so the expected calls are the
        // mass offset and then the hinge, both on the board.
        const std::string at = FakePhysic::tag(static_cast<std::uint32_t>(c.board));
        EXPECT_EQ(p->calls, (std::vector<std::string>{"mass_offset" + at, "hinge_local_x" + at}));
        EXPECT_FLOAT_EQ(p->mass_offset.z, 0.1f);
        EXPECT_FLOAT_EQ(p->mass_offset.x, 0.0f);
        EXPECT_FLOAT_EQ(p->mass_offset.y, 0.0f);
    }
}

// A turn of 0.3 about x stays quiet, while 0.31 about z plays the creak. It does not start again
// while still playing, however fast the board turns.
TEST_F(PiecesTest, BalanceCreaksAboveTheThresholdAndNeverOverItself) {
    FakeBuffer* creak = add_sound("WOOD_CREAK");
    Balance* balance = piece(new Balance(), {32, 29});
    PiecePhysic* p = bodies(balance);
    p->angular[1] = v3(0.3f, 0, 0);
    balance->update(0.05f);
    EXPECT_EQ(creak->plays, 0);
    p->angular[1] = v3(0, 0, 0.31f);
    balance->update(0.05f);
    EXPECT_EQ(creak->plays, 1);
    EXPECT_EQ(balance->creak_sound, creak);
    p->angular[1] = v3(5, 5, 5);
    balance->update(0.05f);
    EXPECT_EQ(creak->plays, 1);  // still playing
    creak->playing = false;
    balance->update(0.05f);
    EXPECT_EQ(creak->plays, 2);
    // Body 0 (the stand) turning fast means nothing.
    creak->playing = false;
    p->angular[1] = v3(0, 0, 0);
    p->angular[0] = v3(3, 0, 0);
    balance->update(0.05f);
    EXPECT_EQ(creak->plays, 2);
}

// With no body 1 there is no turn to read, so no sound is looked up; with a turn but no WOOD_CREAK
// in the table, creak_sound stays null.
TEST_F(PiecesTest, BalanceWithoutBoardBodyOrCreakSoundIsQuiet) {
    Balance* lone = piece(new Balance(), {32});  // no body 1: reads no turn
    lone->update(0.05f);
    EXPECT_EQ(lone->creak_sound, nullptr);
    Balance* balance = piece(new Balance(), {32, 29});
    bodies(balance)->angular[1] = v3(1, 0, 0);
    balance->update(0.05f);  // the table lacks WOOD_CREAK
    EXPECT_EQ(balance->creak_sound, nullptr);
}

// Each case gives the piece, its part types and the one shape call expected in phase two, or none.
// For crates listing a large and a small type, the large one's variant is built at its index: wood
// variants are 0 to 2, metal 3 to 5.
TEST_F(PiecesTest, ShapeBuildersRunInPhaseTwoOnly) {
    struct Case {
        const char* name;
        Actor* object;
        std::vector<std::uint32_t> types;
        std::string call;  // empty: nothing built
    };
    const Case cases[] = {
        {"one-fit board", new Board(), {41}, "platform@0"},
        {"quad-fit board", new Board(), {42}, "plank@0"},
        {"both fits", new Board(), {42, 41}, "platform@0"},
        {"large board", new Board(), {39}, ""},
        {"curved board", new CurvedBoard(), {58}, "arc@0"},
        {"curved board as a child", new CurvedBoard(), {52, 58}, "arc@1"},
        {"wood crate large", new WoodCrate(), {132}, "crate0@0"},
        {"wood crate medium", new WoodCrate(), {133}, "crate1@0"},
        {"wood crate small", new WoodCrate(), {134}, "crate2@0"},
        {"wood crate large and small", new WoodCrate(), {134, 132}, "crate0@1"},
        {"metal crate large and small", new MetalCrate(), {84, 82}, "crate3@1"},
        {"metal crate medium", new MetalCrate(), {83}, "crate4@0"},
        {"metal crate small", new MetalCrate(), {84}, "crate5@0"},
        {"metal crate of no crate type", new MetalCrate(), {95}, ""},
        {"swing pole", new SwingPole(), {128, 127}, "swingpole@1"},
        {"swing pole stand", new SwingPole(), {128}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        piece(c.object, c.types);
        c.object->init(1);
        // The swing pole already logs its hinge calls in phase one, so only the other pieces must
        // be silent there.
        if (dynamic_cast<SwingPole*>(c.object) == nullptr)
            EXPECT_TRUE(bodies(c.object)->calls.empty());
        // Cleared so the phase-two check sees only what init(2) did.
        bodies(c.object)->calls.clear();
        c.object->init(2);
        const auto& calls = bodies(c.object)->calls;
        if (c.call.empty())
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
}

TEST_F(PiecesTest, SwingPiecesTurnOnlyAboutTheVerticalThroughThemselves) {
    // The same six calls, in this order, on part 1, for both the swing board and the swing pole. A
    // stand alone gets none, and phase two adds nothing.
    const std::vector<std::string> mounted = {"hinge_world_y@1", "fpx@1", "fpy@1",
                                              "fpz@1",           "frx@1", "frz@1"};
    SwingBoard* board = piece(new SwingBoard(), {126, 125});
    board->init(2);
    EXPECT_TRUE(bodies(board)->calls.empty());
    board->init(1);
    EXPECT_EQ(bodies(board)->calls, mounted);

    SwingPole* pole = piece(new SwingPole(), {128, 127});
    pole->init(1);
    EXPECT_EQ(bodies(pole)->calls, mounted);

    SwingBoard* stand = piece(new SwingBoard(), {126});
    stand->init(1);
    EXPECT_TRUE(bodies(stand)->calls.empty());
}

TEST_F(PiecesTest, PushPoleSlidesAlongItsForwardAxisAgainstItsStand) {
    // Part 1 is the pole, one unit above its stand at part 0.
    PushPole* pole = piece(new PushPole(), {101, 100}, {v3(0, 0, 0), v3(0, 1, 0)});
    // The pole lies along world x: its forward row is (1, 0, 0).
    Matrix4& m = pole->parts->world_transforms[1];
    // Sets the matrix's third row to (1, 0, 0), the row the slider takes as the pole's forward
    // axis.
    m.m[8] = 1.0f;
    m.m[10] = 0.0f;
    pole->init(2);
    EXPECT_TRUE(bodies(pole)->calls.empty());
    pole->init(1);
    PiecePhysic* p = bodies(pole);
    EXPECT_EQ(p->calls, std::vector<std::string>{"slider@1"});
    EXPECT_FLOAT_EQ(p->slider_axis.x, 1.0f);
    EXPECT_FLOAT_EQ(p->slider_axis.z, 0.0f);
    // The pole may slide 0.2 ahead and 0.2 behind along that axis, measured against part 0, the
    // stand.
    EXPECT_FLOAT_EQ(p->slider_ahead, 0.2f);
    EXPECT_FLOAT_EQ(p->slider_behind, 0.2f);
    EXPECT_EQ(p->slider_other, 0u);

    // A stand or pole alone gets no slider.
    for (std::uint32_t lone : {100u, 101u}) {
        PushPole* half = piece(new PushPole(), {lone});
        half->init(1);
        EXPECT_TRUE(bodies(half)->calls.empty());
    }
}

TEST_F(PiecesTest, EveryPieceTypeIsMadeAsItsOwnClass) {
    g_target->start(0);
    struct Row {
        const char* type;
        bool (*is)(EngineObject*);
    };
// Each row pairs a type name with a stateless lambda, which converts to the plain function pointer
// the row stores, testing the created object by dynamic_cast.
#define ROW(name, T)                                                         \
    {                                                                        \
        name, [](EngineObject* o) { return dynamic_cast<T*>(o) != nullptr; } \
    }
    const Row rows[] = {
        ROW("ACTOR_BALANCE_LARGE", Balance),
        ROW("ACTOR_BALANCE_STAND", Balance),
        ROW("ACTOR_BARREL_MEDIUM", Barrel),
        ROW("ACTOR_BAR_HOLDER", Bar),
        ROW("ACTOR_BOARD_ONE_FIT", Board),
        ROW("ACTOR_BOARD_SMALL", Board),
        ROW("ACTOR_CLOTH_SAIL", ClothSail),
        ROW("ACTOR_CORNER_EDGE_SMALL_MIRROR", CornerEdge),
        ROW("ACTOR_CURVED_BOARD", CurvedBoard),
        ROW("ACTOR_EDGE_TWO", Edge),
        ROW("ACTOR_GLASSPIPE_BEND", Pipe),
        ROW("ACTOR_PIPE_START", Pipe),
        ROW("ACTOR_MAST", Mast),
        ROW("ACTOR_METALCRATE_SMALL", MetalCrate),
        ROW("ACTOR_PLANK_MEDIUM", Plank),
        ROW("ACTOR_POLE_KNOB", Pole),
        ROW("ACTOR_POST", Post),
        ROW("ACTOR_PUSHPOLE_STAND", PushPole),
        ROW("ACTOR_ROPEBRIDGE_PLANK", RopeBridge),
        ROW("ACTOR_ROPE_LARGE_LARGE", Rope),
        ROW("ACTOR_ROPE_SMALL_SMALL", Rope),
        ROW("ACTOR_SLOPE_45_END", Slope),
        ROW("ACTOR_STONEBALL_LARGE", StoneBall),
        ROW("ACTOR_SWINGBOARD", SwingBoard),
        ROW("ACTOR_SWINGPOLE_STAND", SwingPole),
        ROW("ACTOR_WIRE", Wire),
        ROW("ACTOR_WOODCRATE_MEDIUM", WoodCrate),
    };
#undef ROW
    for (const Row& row : rows) {
        EngineObject* object = nullptr;
        // ASSERT stops at the first name that fails to create, before the null object is tested.
        ASSERT_EQ(g_engine->create_actor(row.type, &object), RESULT_OK) << row.type;
        EXPECT_TRUE(row.is(object)) << row.type;
    }
}

}  // namespace
}  // namespace actors_test
