#pragma once
// The game's actor classes whose behaviour is still plain Actor behaviour:
// each has its own class and factory now so that the type table, level files
// and objects are already right; a class moves to a file of its own when it
// gains behaviour.

#include "scene/actor.h"

class Balance : public Actor {};
class Barrel : public Actor {};
class Bar : public Actor {};
class Board : public Actor {};
class Cannonball : public Actor {};
class Cannon : public Actor {};
class ClothSail : public Actor {};
class CornerEdge : public Actor {};
class CurvedBoard : public Actor {};
class Edge : public Actor {};
class EngineMachine : public Actor {};
class Fan : public Actor {};
class FloorFan : public Actor {};
class Generator : public Actor {};
class Pipe : public Actor {};
class Hover : public Actor {};
class Lamp : public Actor {};
class Magnet : public Actor {};
class Mast : public Actor {};
class Melter : public Actor {};
class MetalCrate : public Actor {};
class Morph : public Actor {};
class Plank : public Actor {};
class Pole : public Actor {};
class Post : public Actor {};
class PowerStation : public Actor {};
class Pump : public Actor {};
class PushPole : public Actor {};
class RopeBridge : public Actor {};
class Rope : public Actor {};
class Slope : public Actor {};
class StoneBall : public Actor {};
class SwingBoard : public Actor {};
class SwingPole : public Actor {};
class Switch : public Actor {};
class Wire : public Actor {};
class WoodCrate : public Actor {};
