#pragma once
// Rows of the object-type tables: every kind of thing the game can create and
// every named resource kind is a numbered type with a name and a category.

#include <cstdint>

class Factory;

// The category of a type, also the `kind` word of every engine record.
constexpr std::uint32_t CATEGORY_BLOCK = 1;
constexpr std::uint32_t CATEGORY_TEXTURE = 2;
constexpr std::uint32_t CATEGORY_STRING_PAIR = 3;
constexpr std::uint32_t CATEGORY_SKY_BOX = 4;
constexpr std::uint32_t CATEGORY_CAMERA = 5;
constexpr std::uint32_t CATEGORY_TASK = 6;
constexpr std::uint32_t CATEGORY_CONTROLLER = 7;
constexpr std::uint32_t CATEGORY_SKIPPED = 8;
constexpr std::uint32_t CATEGORY_ACTOR = 9;
constexpr std::uint32_t CATEGORY_OBJECT_SETUP = 10;
constexpr std::uint32_t CATEGORY_MODEL = 11;
constexpr std::uint32_t CATEGORY_RENDER_MATERIAL = 12;
constexpr std::uint32_t CATEGORY_PHYSIC_MATERIAL = 13;
constexpr std::uint32_t CATEGORY_PHYSIC_ACTOR_DESC = 14;

using TypeCategory = std::uint32_t;

struct TypeEntry {
    std::uint32_t id;
    char name[64];
    std::uint32_t category;
    std::uint8_t shared;
    Factory* factory;  // heap-made; the Kernel takes it over on registration
};
