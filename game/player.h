#pragma once
// The player ball: one object for the five player types. Its bodies, camera,
// controls and menus come with its own behaviour; until then it is a plain
// actor that the game module makes and lists with each level.

#include "scene/actor.h"

class Player : public Actor {};
