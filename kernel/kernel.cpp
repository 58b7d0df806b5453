#include "kernel/kernel.h"

#include "kernel/factory.h"
#include "kernel/interfaces.h"

Kernel* g_kernel_instance = nullptr;

Kernel::Kernel() { g_kernel_instance = this; }

Kernel::~Kernel() {
    // Each record leaves its map before its factory is deleted, so a module
    // destructor that logs (and so looks modules up) never finds one that
    // is already gone.
    while (!type_factories_.empty()) {
        auto it = type_factories_.begin();
        FactoryRecord* record = it->second;
        type_factories_.erase(it);
        delete record->factory;
        delete record;
    }
    while (!interfaces_.empty()) {
        auto it = interfaces_.begin();
        FactoryRecord* record = it->second;
        const std::string name = it->first;
        interfaces_.erase(it);
        // The module's pointer goes before the module, so destructors that
        // run after it (in name order) find null instead of freed memory.
        if (g_kernel == this) forget_interface(name.c_str());
        delete record->factory;
        delete record;
    }
    if (g_kernel_instance == this) g_kernel_instance = nullptr;
    if (g_kernel == this) g_kernel = nullptr;
}

Kernel* Kernel::instance() {
    if (g_kernel_instance == nullptr) new Kernel();
    return g_kernel_instance;
}

namespace {

template <class Key>
bool register_in(std::map<Key, FactoryRecord*>& registry, const Key& key, Factory* factory,
                 bool singleton) {
    auto it = registry.find(key);
    if (it != registry.end()) {
        // Offering the very factory already held must not delete it.
        if (it->second->factory != factory) delete factory;
        return false;
    }
    registry[key] = new FactoryRecord{singleton, factory};
    return true;
}

template <class Key>
void* create_from(const std::map<Key, FactoryRecord*>& registry, const Key& key) {
    auto it = registry.find(key);
    if (it == registry.end() || it->second->factory == nullptr) return nullptr;
    return it->second->factory->create(it->second->singleton);
}

}  // namespace

bool Kernel::register_interface(const char* name, Factory* factory, bool singleton) {
    if (name == nullptr) {
        delete factory;
        return false;
    }
    return register_in(interfaces_, std::string(name), factory, singleton);
}

void* Kernel::acquire_interface(const char* name) {
    if (name == nullptr) return nullptr;
    return create_from(interfaces_, std::string(name));
}

bool Kernel::register_type_factory(std::uint32_t type_id, Factory* factory, bool shared) {
    return register_in(type_factories_, type_id, factory, shared);
}

void* Kernel::create_object(std::uint32_t type_id) { return create_from(type_factories_, type_id); }
