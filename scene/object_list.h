#pragma once
// A level's objects, in the order every update, start and query follows, and
// the iteration state the live-object list keeps in it.

#include <cstdint>
#include <vector>

class EngineObject;
class ObjectSetup;

class ObjectList {
public:
    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    // Creates the objects of the tree under `root` and lists them, keeping 512
    // spare slots for objects added later.
    std::uint32_t build(ObjectSetup* root_setup);
    // Appends when there is room; answers the count either way.
    std::uint32_t add(EngineObject* object);

    std::uint32_t cursor = 0;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    ObjectSetup* root = nullptr;
    std::vector<EngineObject*> objects;  // `count` entries, then a null entry
    std::vector<EngineObject*> built;    // creation order
    std::vector<std::uint32_t> saved_cursors;

private:
    void build_objects(ObjectSetup* parent);
};
