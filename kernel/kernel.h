#pragma once

#include <cstdint>
#include <map>
#include <string>

class Factory;

// The Kernel's record per registered name or type id.
struct FactoryRecord {
    bool singleton = false;
    Factory* factory = nullptr;  // owned
};

class KernelBase {
public:
    virtual ~KernelBase() = default;
};

// Registry of module factories by name and of object-type factories by type
// id. Owns every factory and, through them, every module and object.
class Kernel : public KernelBase {
public:
    Kernel();
    ~Kernel() override;
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    static Kernel* instance();

    bool register_interface(const char* name, Factory* factory, bool singleton);
    void* acquire_interface(const char* name);
    bool register_type_factory(std::uint32_t type_id, Factory* factory, bool shared);
    void* create_object(std::uint32_t type_id);

    // The type-id registry in ascending id; the engine reads it to walk types.
    const std::map<std::uint32_t, FactoryRecord*>& type_factories() const { return type_factories_; }

private:
    std::map<std::uint32_t, FactoryRecord*> type_factories_;
    std::map<std::string, FactoryRecord*> interfaces_;
};

extern Kernel* g_kernel_instance;
