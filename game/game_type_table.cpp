/*
 * Builds the table of every type the game registers from one constant list of rows. Each row pairs
 * an id, a name, a category, a shared byte and a pointer to a function that allocates that type's
 * factory. make_game_type_table copies the rows in order into a GameTypeTable and calls each
 * maker, so no factory exists until the table is built. Rows whose maker is NONE end up with a
 * null factory, and each factory that is made belongs to whoever takes the table.
 */
#include "game/game_type_table.h"

#include <cstring>

#include "game/actors/actor_classes.h"
#include "game/actors/balance.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/actors/shaped_pieces.h"
#include "game/actors/structural_actors.h"
#include "game/actors/cannon.h"
#include "game/actors/engine_machine.h"
#include "game/actors/fan.h"
#include "game/actors/floor_fan.h"
#include "game/actors/generator.h"
#include "game/actors/lamp.h"
#include "game/actors/hover.h"
#include "game/actors/magnet.h"
#include "game/actors/melter.h"
#include "game/actors/morph.h"
#include "game/actors/power_station.h"
#include "game/actors/pump.h"
#include "game/actors/switch_actor.h"
#include "game/game_tasks.h"
#include "game/player.h"
#include "game/player_controller.h"
#include "kernel/factory.h"
#include "scene/actor.h"

namespace {

using FactoryMaker = Factory* (*)();

// Instantiated once for each type named in ROWS. Every call allocates a new ObjectFactory for T
// with new, so the caller of a maker owns what it returns and two calls give two separate
// factories.
template <class T>
Factory* factory_of() {
    // The same ModuleInterface parameter is used for every type, so all factories made here share
    // one interface argument and differ only in T.
    return new ObjectFactory<T, ModuleInterface>();
}

// One registration row; the list is constexpr, so it is a compile-time constant and nothing is
// allocated until make_game_type_table runs.
struct Row {
    // Copied unchanged into TypeEntry::id. The game's own code refers to ids 158 and 159 through
    // TYPE_TASK_GAME and TYPE_CONTROLLER_PLAYER, so those two rows must keep the ids the header
    // names.
    std::uint32_t id;
    // Copied into the entry's fixed-size name buffer by make_game_type_table, where a name too
    // long for the buffer is cut short.
    const char* name;
    // One of the CATEGORY_ constants: the rows here use the actor, block, task, controller and
    // physic material categories.
    std::uint32_t category;
    // Passed through as is to TypeEntry::shared. It is 1 for the five ball rows that use Player,
    // the three tasks, the controller and every physic material, and 0 for all other actors and
    // every block.
    std::uint8_t shared;
    // Maker for the type's factory, or null for a type that makes no objects, as with every physic
    // material row.
    FactoryMaker make;
};

// F(Player) expands to the address of factory_of<Player>, a plain function pointer that fits a
// constexpr row. The macro is undefined right after the table so the one-letter name stays local
// to it.
#define F(T) &factory_of<T>
// Null maker used by every physic material row; make_game_type_table leaves those entries' factory
// null instead of calling it.
constexpr FactoryMaker NONE = nullptr;

// In registration order; ACTOR_METAL_BALL (85) stands before 82 to 84.
constexpr Row ROWS[] = {
    {27, "ACTOR_PLAYER", CATEGORY_ACTOR, 1, F(Player)},
    {28, "ACTOR_AIR_BALL", CATEGORY_ACTOR, 1, F(Player)},
    {29, "ACTOR_BALANCE_LARGE", CATEGORY_ACTOR, 0, F(Balance)},
    {30, "ACTOR_BALANCE_MEDIUM", CATEGORY_ACTOR, 0, F(Balance)},
    {31, "ACTOR_BALANCE_SMALL", CATEGORY_ACTOR, 0, F(Balance)},
    {32, "ACTOR_BALANCE_STAND", CATEGORY_ACTOR, 0, F(Balance)},
    {33, "ACTOR_BARREL_LARGE", CATEGORY_ACTOR, 0, F(Barrel)},
    {34, "ACTOR_BARREL_MEDIUM", CATEGORY_ACTOR, 0, F(Barrel)},
    {35, "ACTOR_BARREL_SMALL", CATEGORY_ACTOR, 0, F(Barrel)},
    {36, "ACTOR_BAR_HOLDER", CATEGORY_ACTOR, 0, F(Bar)},
    {37, "ACTOR_BAR_MEDIUM", CATEGORY_ACTOR, 0, F(Bar)},
    {38, "ACTOR_BAR_SMALL", CATEGORY_ACTOR, 0, F(Bar)},
    {39, "ACTOR_BOARD_LARGE", CATEGORY_ACTOR, 0, F(Board)},
    {40, "ACTOR_BOARD_MEDIUM", CATEGORY_ACTOR, 0, F(Board)},
    {41, "ACTOR_BOARD_ONE_FIT", CATEGORY_ACTOR, 0, F(Board)},
    {42, "ACTOR_BOARD_QUAD_FIT", CATEGORY_ACTOR, 0, F(Board)},
    {43, "ACTOR_BOARD_SMALL", CATEGORY_ACTOR, 0, F(Board)},
    {44, "ACTOR_CANNONBALL_LARGE", CATEGORY_ACTOR, 0, F(Cannonball)},
    {45, "ACTOR_CANNONBALL_MEDIUM", CATEGORY_ACTOR, 0, F(Cannonball)},
    {46, "ACTOR_CANNONBALL_SMALL", CATEGORY_ACTOR, 0, F(Cannonball)},
    {47, "ACTOR_CANNON_BARREL", CATEGORY_ACTOR, 0, F(Cannon)},
    {48, "ACTOR_CANNON_FOOT", CATEGORY_ACTOR, 0, F(Cannon)},
    {49, "ACTOR_CANNON_LID", CATEGORY_ACTOR, 0, F(Cannon)},
    {50, "ACTOR_CANNON_STAND", CATEGORY_ACTOR, 0, F(Cannon)},
    {51, "ACTOR_CLOTH_SAIL", CATEGORY_ACTOR, 0, F(ClothSail)},
    {52, "ACTOR_CORNER_EDGE_LARGE", CATEGORY_ACTOR, 0, F(CornerEdge)},
    {53, "ACTOR_CORNER_EDGE_LARGE_MIRROR", CATEGORY_ACTOR, 0, F(CornerEdge)},
    {54, "ACTOR_CORNER_EDGE_MEDIUM", CATEGORY_ACTOR, 0, F(CornerEdge)},
    {55, "ACTOR_CORNER_EDGE_MEDIUM_MIRROR", CATEGORY_ACTOR, 0, F(CornerEdge)},
    {56, "ACTOR_CORNER_EDGE_SMALL", CATEGORY_ACTOR, 0, F(CornerEdge)},
    {57, "ACTOR_CORNER_EDGE_SMALL_MIRROR", CATEGORY_ACTOR, 0, F(CornerEdge)},
    {58, "ACTOR_CURVED_BOARD", CATEGORY_ACTOR, 0, F(CurvedBoard)},
    {59, "ACTOR_EDGE", CATEGORY_ACTOR, 0, F(Edge)},
    {60, "ACTOR_EDGE_ONE", CATEGORY_ACTOR, 0, F(Edge)},
    {61, "ACTOR_EDGE_TWO", CATEGORY_ACTOR, 0, F(Edge)},
    {62, "ACTOR_ENGINE_LARGE", CATEGORY_ACTOR, 0, F(EngineMachine)},
    {63, "ACTOR_ENGINE_SMALL", CATEGORY_ACTOR, 0, F(EngineMachine)},
    {64, "ACTOR_FAN", CATEGORY_ACTOR, 0, F(Fan)},
    {65, "ACTOR_FAN_PROP", CATEGORY_ACTOR, 0, F(Fan)},
    {66, "ACTOR_FLOORFAN", CATEGORY_ACTOR, 0, F(FloorFan)},
    {67, "ACTOR_FLOORFAN_PROP", CATEGORY_ACTOR, 0, F(FloorFan)},
    {68, "ACTOR_GENERATOR", CATEGORY_ACTOR, 0, F(Generator)},
    {69, "ACTOR_GLASSPIPE", CATEGORY_ACTOR, 0, F(Pipe)},
    {70, "ACTOR_GLASSPIPE_BEND", CATEGORY_ACTOR, 0, F(Pipe)},
    {71, "ACTOR_GLASSPIPE_START", CATEGORY_ACTOR, 0, F(Pipe)},
    {72, "ACTOR_HOVER_SMALL", CATEGORY_ACTOR, 0, F(Hover)},
    {73, "ACTOR_HOVER_LARGE", CATEGORY_ACTOR, 0, F(Hover)},
    {74, "ACTOR_LAMP_QUAD", CATEGORY_ACTOR, 0, F(Lamp)},
    {75, "ACTOR_LAMP_SMALL", CATEGORY_ACTOR, 0, F(Lamp)},
    {76, "ACTOR_LIGHT_GEOMETRY_POWERBALL", CATEGORY_ACTOR, 0, F(Lamp)},
    {77, "ACTOR_LIGHT_GEOMETRY_SWITCH", CATEGORY_ACTOR, 0, F(Lamp)},
    {78, "ACTOR_MAGNET", CATEGORY_ACTOR, 0, F(Magnet)},
    {79, "ACTOR_MARBLE_BALL", CATEGORY_ACTOR, 1, F(Player)},
    {80, "ACTOR_MAST", CATEGORY_ACTOR, 0, F(Mast)},
    {81, "ACTOR_MELTER", CATEGORY_ACTOR, 0, F(Melter)},
    {85, "ACTOR_METAL_BALL", CATEGORY_ACTOR, 1, F(Player)},
    {82, "ACTOR_METALCRATE_LARGE", CATEGORY_ACTOR, 0, F(MetalCrate)},
    {83, "ACTOR_METALCRATE_MEDIUM", CATEGORY_ACTOR, 0, F(MetalCrate)},
    {84, "ACTOR_METALCRATE_SMALL", CATEGORY_ACTOR, 0, F(MetalCrate)},
    {86, "ACTOR_MORPH", CATEGORY_ACTOR, 0, F(Morph)},
    {87, "ACTOR_PIPE", CATEGORY_ACTOR, 0, F(Pipe)},
    {88, "ACTOR_PIPE_BEND", CATEGORY_ACTOR, 0, F(Pipe)},
    {89, "ACTOR_PIPE_START", CATEGORY_ACTOR, 0, F(Pipe)},
    {90, "ACTOR_PLANK_LARGE", CATEGORY_ACTOR, 0, F(Plank)},
    {91, "ACTOR_PLANK_MEDIUM", CATEGORY_ACTOR, 0, F(Plank)},
    {92, "ACTOR_PLANK_SMALL", CATEGORY_ACTOR, 0, F(Plank)},
    {93, "ACTOR_POLE", CATEGORY_ACTOR, 0, F(Pole)},
    {94, "ACTOR_POLE_KNOB", CATEGORY_ACTOR, 0, F(Pole)},
    {95, "ACTOR_POST", CATEGORY_ACTOR, 0, F(Post)},
    {96, "ACTOR_POWERGEN_HOLDER", CATEGORY_ACTOR, 0, F(PowerStation)},
    {97, "ACTOR_POWERSTATION", CATEGORY_ACTOR, 0, F(PowerStation)},
    {98, "ACTOR_POWER_BALL", CATEGORY_ACTOR, 1, F(Player)},
    {99, "ACTOR_PUMP", CATEGORY_ACTOR, 0, F(Pump)},
    {100, "ACTOR_PUSHPOLE", CATEGORY_ACTOR, 0, F(PushPole)},
    {101, "ACTOR_PUSHPOLE_STAND", CATEGORY_ACTOR, 0, F(PushPole)},
    {102, "ACTOR_ROPEBRIDGE_PLANK", CATEGORY_ACTOR, 0, F(RopeBridge)},
    {103, "ACTOR_ROPEBRIDGE_STAND", CATEGORY_ACTOR, 0, F(RopeBridge)},
    {104, "ACTOR_ROPE_LARGE_LARGE", CATEGORY_ACTOR, 0, F(Rope)},
    {105, "ACTOR_ROPE_LARGE_MEDIUM", CATEGORY_ACTOR, 0, F(Rope)},
    {106, "ACTOR_ROPE_LARGE_SMALL", CATEGORY_ACTOR, 0, F(Rope)},
    {107, "ACTOR_ROPE_MEDIUM_LARGE", CATEGORY_ACTOR, 0, F(Rope)},
    {108, "ACTOR_ROPE_MEDIUM_MEDIUM", CATEGORY_ACTOR, 0, F(Rope)},
    {109, "ACTOR_ROPE_MEDIUM_SMALL", CATEGORY_ACTOR, 0, F(Rope)},
    {110, "ACTOR_ROPE_SMALL_LARGE", CATEGORY_ACTOR, 0, F(Rope)},
    {111, "ACTOR_ROPE_SMALL_MEDIUM", CATEGORY_ACTOR, 0, F(Rope)},
    {112, "ACTOR_ROPE_SMALL_SMALL", CATEGORY_ACTOR, 0, F(Rope)},
    {113, "ACTOR_SLOPE_18_BRIDGE", CATEGORY_ACTOR, 0, F(Slope)},
    {114, "ACTOR_SLOPE_18_END", CATEGORY_ACTOR, 0, F(Slope)},
    {115, "ACTOR_SLOPE_18_START", CATEGORY_ACTOR, 0, F(Slope)},
    {116, "ACTOR_SLOPE_26_BRIDGE", CATEGORY_ACTOR, 0, F(Slope)},
    {117, "ACTOR_SLOPE_26_END", CATEGORY_ACTOR, 0, F(Slope)},
    {118, "ACTOR_SLOPE_26_START", CATEGORY_ACTOR, 0, F(Slope)},
    {119, "ACTOR_SLOPE_45_BRIDGE", CATEGORY_ACTOR, 0, F(Slope)},
    {120, "ACTOR_SLOPE_45_END", CATEGORY_ACTOR, 0, F(Slope)},
    {121, "ACTOR_SLOPE_45_START", CATEGORY_ACTOR, 0, F(Slope)},
    {122, "ACTOR_STONEBALL_LARGE", CATEGORY_ACTOR, 0, F(StoneBall)},
    {123, "ACTOR_STONEBALL_MEDIUM", CATEGORY_ACTOR, 0, F(StoneBall)},
    {124, "ACTOR_STONEBALL_SMALL", CATEGORY_ACTOR, 0, F(StoneBall)},
    {125, "ACTOR_SWINGBOARD", CATEGORY_ACTOR, 0, F(SwingBoard)},
    {126, "ACTOR_SWINGBOARD_STAND", CATEGORY_ACTOR, 0, F(SwingBoard)},
    {127, "ACTOR_SWINGPOLE", CATEGORY_ACTOR, 0, F(SwingPole)},
    {128, "ACTOR_SWINGPOLE_STAND", CATEGORY_ACTOR, 0, F(SwingPole)},
    {129, "ACTOR_SWITCH", CATEGORY_ACTOR, 0, F(Switch)},
    {130, "ACTOR_SWITCH_BUTTON", CATEGORY_ACTOR, 0, F(Switch)},
    {131, "ACTOR_WIRE", CATEGORY_ACTOR, 0, F(Wire)},
    {132, "ACTOR_WOODCRATE_LARGE", CATEGORY_ACTOR, 0, F(WoodCrate)},
    {133, "ACTOR_WOODCRATE_MEDIUM", CATEGORY_ACTOR, 0, F(WoodCrate)},
    {134, "ACTOR_WOODCRATE_SMALL", CATEGORY_ACTOR, 0, F(WoodCrate)},
    {135, "BLOCK_BRIDGE_2X2", CATEGORY_BLOCK, 0, F(Actor)},
    {136, "BLOCK_BRIDGE_2X4", CATEGORY_BLOCK, 0, F(Actor)},
    {137, "BLOCK_BRIDGE_BEND_2X2", CATEGORY_BLOCK, 0, F(Actor)},
    {138, "BLOCK_BRIDGE_BEND_3X3", CATEGORY_BLOCK, 0, F(Actor)},
    {139, "BLOCK_BRIDGE_BEND_4X4", CATEGORY_BLOCK, 0, F(Actor)},
    {140, "BLOCK_BRIDGE_BENT_SLOPE_LEFT_3X3", CATEGORY_BLOCK, 0, F(Actor)},
    {141, "BLOCK_BRIDGE_BENT_SLOPE_LEFT_4X4", CATEGORY_BLOCK, 0, F(Actor)},
    {142, "BLOCK_BRIDGE_BENT_SLOPE_RIGHT_3X3", CATEGORY_BLOCK, 0, F(Actor)},
    {143, "BLOCK_BRIDGE_BENT_SLOPE_RIGHT_4X4", CATEGORY_BLOCK, 0, F(Actor)},
    {144, "BLOCK_BRIDGE_END", CATEGORY_BLOCK, 0, F(Actor)},
    {146, "BLOCK_PLATFORM_10X12", CATEGORY_BLOCK, 0, F(Actor)},
    {147, "BLOCK_PLATFORM_12X12", CATEGORY_BLOCK, 0, F(Actor)},
    {148, "BLOCK_PLATFORM_4X12", CATEGORY_BLOCK, 0, F(Actor)},
    {149, "BLOCK_PLATFORM_4X4", CATEGORY_BLOCK, 0, F(Actor)},
    {150, "BLOCK_PLATFORM_4X8", CATEGORY_BLOCK, 0, F(Actor)},
    {151, "BLOCK_PLATFORM_6X12", CATEGORY_BLOCK, 0, F(Actor)},
    {152, "BLOCK_PLATFORM_6X6", CATEGORY_BLOCK, 0, F(Actor)},
    {153, "BLOCK_PLATFORM_6X8", CATEGORY_BLOCK, 0, F(Actor)},
    {154, "BLOCK_PLATFORM_8X12", CATEGORY_BLOCK, 0, F(Actor)},
    {155, "BLOCK_PLATFORM_8X8", CATEGORY_BLOCK, 0, F(Actor)},
    {156, "TASK_MAIN_MENU", CATEGORY_TASK, 1, F(MainMenuTask)},
    {157, "TASK_INGAME_MENU", CATEGORY_TASK, 1, F(IngameMenuTask)},
    {158, "TASK_GAME", CATEGORY_TASK, 1, F(GameTask)},
    {159, "CONTROLLER_PLAYER", CATEGORY_CONTROLLER, 1, F(PlayerController)},
    {160, "PHYSIC_MATERIAL_FLOOR_STATIC", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {161, "PHYSIC_MATERIAL_AIR_BALL_PLAYER", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {162, "PHYSIC_MATERIAL_MARBLE_BALL_PLAYER", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {163, "PHYSIC_MATERIAL_METAL_BALL_PLAYER", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {164, "PHYSIC_MATERIAL_POWER_BALL_PLAYER", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {165, "PHYSIC_MATERIAL_METAL_CRATE", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {166, "PHYSIC_MATERIAL_METAL_CRATE_STATIC", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {167, "PHYSIC_MATERIAL_METAL_BALL", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {168, "PHYSIC_MATERIAL_METAL_BALL_STATIC", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {169, "PHYSIC_MATERIAL_METAL_MACHINE", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {170, "PHYSIC_MATERIAL_METAL_MACHINE_STATIC", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {171, "PHYSIC_MATERIAL_WOOD_CRATE", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {172, "PHYSIC_MATERIAL_WOOD_CRATE_STATIC", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {173, "PHYSIC_MATERIAL_WOOD_BOARD", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {174, "PHYSIC_MATERIAL_WOOD_PROP", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {175, "PHYSIC_MATERIAL_WOOD_BOARD_STATIC", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {176, "PHYSIC_MATERIAL_ROPE", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {177, "PHYSIC_MATERIAL_CLOTH", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {178, "PHYSIC_MATERIAL_STONE_BALL", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
    {179, "PHYSIC_MATERIAL_METAL_BAR", CATEGORY_PHYSIC_MATERIAL, 1, NONE},
};
#undef F

// Stops the build if rows are added or removed without changing GAME_TYPE_COUNT. The loop below
// indexes ROWS and the table side by side up to that count, so a shorter list would be read past
// its end and a longer one would lose rows.
static_assert(std::size(ROWS) == GAME_TYPE_COUNT, "the game registers exactly its 152 rows");

}  // namespace

// Fills all GAME_TYPE_COUNT entries in row order, so entry i always comes from ROWS[i] whatever
// its id. Each call allocates a fresh set of factories, so building the table twice gives two
// sets, and each set must either go to the Kernel or be deleted.
GameTypeTable make_game_type_table() {
    // Value-initialised, so any field of TypeEntry that the loop does not write starts out zeroed.
    GameTypeTable table{};
    for (std::size_t i = 0; i < GAME_TYPE_COUNT; ++i) {
        const Row& row = ROWS[i];
        TypeEntry& entry = table[i];
        entry.id = row.id;
        // Zeroing the whole buffer and then copying at most sizeof - 1 bytes keeps the last byte
        // zero, so the name stays terminated even when a row's name is too long. With a 32-byte
        // buffer, a 40-character name would be cut to its first 31 characters.
        std::memset(entry.name, 0, sizeof entry.name);
        std::strncpy(entry.name, row.name, sizeof entry.name - 1);
        entry.category = row.category;
        entry.shared = row.shared;
        // The maker is called only when there is one. For the physic material rows the entry's
        // factory stays null, which leaves 132 of the 152 entries with a factory.
        entry.factory = row.make != nullptr ? row.make() : nullptr;
    }
    return table;
}
