#pragma once
// Level pieces that behave only through their set-ups, plus the few that add
// one step to their construction: the curved board and the wooden crates get
// fixed collision shapes built in code, and the swing board and swing pole
// turn about a vertical hinge at their own position and nothing else.

#include <cstdint>

#include "game/actors/machine_actor.h"

class CornerEdge : public Actor {};
class Edge : public Actor {};
class Pipe : public Actor {};
class Slope : public Actor {};
class StoneBall : public Actor {};
// A wire's description asks for no physics actor; the level reader sets that.
class Wire : public Actor {};

class CurvedBoard : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};

class WoodCrate : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};

class SwingBoard : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};

class SwingPole : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};

// The crate variant of a crate object, and its part: the first of the three
// types found, large first, with variant first_variant, +1, +2. None when the
// object has none of them.
struct CratePick {
    std::uint32_t part;
    std::uint32_t variant;
};
std::optional<CratePick> pick_crate(MachineActor* crate, const std::uint32_t (&types)[3],
                                    std::uint32_t first_variant);

// A hinge between the world and `part` about the world's y axis through the
// part's position, with every other motion of the part frozen.
void mount_on_vertical_hinge(PhysicObject* physic, std::uint32_t part);
