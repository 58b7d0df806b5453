#pragma once
// The game's actor classes whose behaviour is still plain Actor behaviour:
// each has its own class and factory now so that the type table, level files
// and objects are already right; a class moves to a file of its own when it
// gains behaviour.

#include "scene/actor.h"

class Cannonball : public Actor {};
