#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bod_archive.h"
#include "kernel/module_interface.h"

constexpr std::uint32_t VARIABLE_VALUE = 1;
constexpr std::uint32_t VARIABLE_REFERENCE = 2;

// One named variable. Never moved or removed while the Repository lives, so
// the address of its value word stays valid for whoever watches it.
struct RepositoryVariable {
    bool is_string = false;
    std::string name;
    std::uint32_t kind = VARIABLE_VALUE;
    std::uintptr_t value = 0;
};

// The engine-wide store of named variables, and the owner of the data
// archive and its switch.
class Repository : public ModuleInterface {
public:
    Repository();
    ~Repository() override;

    std::uint32_t add_bool(const std::string& name, bool value);
    std::uint32_t add_number(const std::string& name, std::uint32_t value);
    std::uint32_t add_string(const std::string& name, const std::string& value);
    std::uint32_t add_pointer(const std::string& name, void* address, bool is_string);

    void get_bool(const std::string& name, bool* out) const;
    void get_number(const std::string& name, std::uint32_t* out) const;
    void get_string(const std::string& name, std::string* out) const;
    void get_pointer(const std::string& name, void** out) const;
    void get_ref(const std::string& name, void** out);

    std::uint32_t set_bool(const std::string& name, bool value);
    std::uint32_t set_number(const std::string& name, std::uint32_t value);
    std::uint32_t set_string(const std::string& name, const std::string& value);
    std::uint32_t set_pointer(const std::string& name, void* address);

    // Floats travel as the bits of a number variable.
    float get_float(const std::string& name, float fallback) const;
    std::uint32_t set_float(const std::string& name, float value);

    // The whole file, read once from the archive and kept, at the same
    // address, as long as the Repository; null when the archive lacks it.
    const std::uint8_t* get_file_data(const std::string& name);

    // Adds the nineteen default variables, in their fixed order.
    void add_default_variables(void* instance_handle);

    std::uint32_t next_id() const { return next_id_; }

    bool USE_BOD = false;
    std::string archive_name;
    BodArchive archive;

private:
    RepositoryVariable* find(const std::string& name) const;
    std::uint32_t add(std::unique_ptr<RepositoryVariable> variable);

    std::map<std::string, std::unique_ptr<std::vector<std::uint8_t>>> file_cache_;
    std::uint32_t next_id_ = 0;
    std::map<std::uint32_t, std::unique_ptr<RepositoryVariable>> variables_;
    std::map<std::string, std::uint32_t> names_;
};
