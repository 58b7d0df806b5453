#pragma once
// Records the engine keeps in its registry: every one starts with the same
// header, and `kind` (a TypeCategory) says which record it is before anything
// casts it.

#include <cstdint>
#include <string>

class ModuleInterface;
class TextureHandle;
class ModelHandle;
class SkyBoxHandle;

struct EngineRecord {
    EngineRecord() = default;
    explicit EngineRecord(std::uint32_t kind_) : kind(kind_) {}
    EngineRecord(const EngineRecord&) = default;
    EngineRecord& operator=(const EngineRecord&) = default;
    virtual ~EngineRecord() = default;

    std::uint8_t flag = 0;
    std::uint32_t use_count = 0;
    std::uint32_t kind = 0;
};

// Types that make objects: `instance` is the shared camera or controller once
// it has been handed out.
struct TypeRecord : EngineRecord {
    TypeRecord() = default;
    explicit TypeRecord(std::uint32_t kind_) : EngineRecord(kind_) {}
    ModuleInterface* instance = nullptr;
};

// Resource caches: the render factory reads `name` and stores the handle.
struct TextureRecord : EngineRecord {
    TextureRecord() : EngineRecord(2) {}
    std::string name;
    TextureHandle* handle = nullptr;
};

struct ModelRecord : EngineRecord {
    ModelRecord() : EngineRecord(11) {}
    std::string name;
    ModelHandle* handle = nullptr;
};

struct SkyBoxRecord : EngineRecord {
    SkyBoxRecord() : EngineRecord(4) {}
    std::string name;  // the folder of the six faces
    SkyBoxHandle* handle = nullptr;
};

struct StringPairRecord : EngineRecord {
    StringPairRecord() : EngineRecord(3) {}
    std::string first;
    std::string second;
};
