#pragma once

#include <cstdint>
#include <vector>

// Base of every factory. A factory owns every object it returns; callers
// never delete them. What `create` returns points at the class the factory
// was registered for (the module class for modules, ModuleInterface for
// object types), so callers cast the untyped pointer back to that class only.
class Factory {
public:
    virtual ~Factory() = default;
    virtual void* create(bool singleton) = 0;

    std::uint32_t created_count = 0;
    void* singleton = nullptr;
    std::vector<void*> instances;
};

// The concrete factory of class T, handing objects out as As*.
template <class T, class As = T>
class ObjectFactory : public Factory {
public:
    ~ObjectFactory() override {
        if (singleton != nullptr) {
            delete static_cast<As*>(singleton);
            singleton = nullptr;
        } else {
            for (void* object : instances) delete static_cast<As*>(object);
        }
        instances.clear();
    }

    void* create(bool want_singleton) override {
        if (want_singleton) {
            if (created_count == 0) {
                created_count = 1;
                singleton = static_cast<As*>(new T());
            }
            return singleton;
        }
        ++created_count;
        void* object = static_cast<As*>(new T());
        instances.push_back(object);
        return object;
    }
};
