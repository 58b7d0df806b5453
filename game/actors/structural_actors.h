#pragma once
// The construction of a level: masts, planks, poles, posts and rope-bridge
// parts behave only through their set-ups. Metal crates get a fixed compound
// of box shapes, and a push pole slides against its stand.

#include <cstdint>

#include "game/actors/machine_actor.h"

class Mast : public Actor {};
class Plank : public Actor {};
class Pole : public Actor {};
class Post : public Actor {};
class RopeBridge : public Actor {};

class MetalCrate : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};

// How far the pole slides each way from where it was built.
constexpr float PUSHPOLE_TRAVEL = 0.2f;

class PushPole : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};
