/*
 * Keeps named variables as heap records in two maps: names_ gives a name's id, variables_ owns
 * each record by id, and ids come from next_id_ in the order of adding. A value variable holds a
 * bool or number in its own word, or the address of a string it owns; a reference holds an address
 * published elsewhere, and reads and writes go through it. Getters leave their output unchanged
 * for an unknown name, and setters answer the id or RESULT_UNKNOWN_NAME. Archive files are read on
 * first request and cached for the Repository's life.
 */
#include "kernel/repository.h"

#include <cstring>

Repository::Repository() = default;

// Only value-kind strings were allocated by add_string; a reference string belongs to whoever
// published its address.
Repository::~Repository() {
    for (auto& [id, variable] : variables_) {
        if (variable->is_string && variable->kind == VARIABLE_VALUE)
            delete reinterpret_cast<std::string*>(variable->value);
    }
}

RepositoryVariable* Repository::find(const std::string& name) const {
    auto it = names_.find(name);
    if (it == names_.end()) return nullptr;
    // at() cannot miss here, because add fills names_ and variables_ together.
    return variables_.at(it->second).get();
}

std::uint32_t Repository::add(std::unique_ptr<RepositoryVariable> variable) {
    const std::uint32_t id = next_id_++;
    // A name added twice then maps to the newer id; the older record stays in variables_ until
    // destruction but can no longer be found by name.
    names_[variable->name] = id;
    variables_[id] = std::move(variable);
    return id;
}

std::uint32_t Repository::add_bool(const std::string& name, bool value) {
    auto variable = std::make_unique<RepositoryVariable>();
    variable->name = name;
    variable->value = value ? 1 : 0;
    return add(std::move(variable));
}

std::uint32_t Repository::add_number(const std::string& name, std::uint32_t value) {
    auto variable = std::make_unique<RepositoryVariable>();
    variable->name = name;
    variable->value = value;
    return add(std::move(variable));
}

std::uint32_t Repository::add_string(const std::string& name, const std::string& value) {
    auto variable = std::make_unique<RepositoryVariable>();
    variable->name = name;
    variable->is_string = true;
    // The word holds the address of a heap string that the Repository owns.
    variable->value = reinterpret_cast<std::uintptr_t>(new std::string(value));
    return add(std::move(variable));
}

std::uint32_t Repository::add_pointer(const std::string& name, void* address, bool is_string) {
    auto variable = std::make_unique<RepositoryVariable>();
    variable->name = name;
    // The address is not owned; is_string tells get_string and set_string that it points to a
    // std::string.
    variable->kind = VARIABLE_REFERENCE;
    variable->is_string = is_string;
    variable->value = reinterpret_cast<std::uintptr_t>(address);
    return add(std::move(variable));
}

namespace {

// Where a bool or number lives: in the value word, or at the published
// address. Null for a reference whose publisher has published nothing yet.
void* value_address(RepositoryVariable* variable) {
    if (variable->kind == VARIABLE_REFERENCE) return reinterpret_cast<void*>(variable->value);
    return &variable->value;
}

}  // namespace

void Repository::get_bool(const std::string& name, bool* out) const {
    RepositoryVariable* variable = find(name);
    if (variable == nullptr || out == nullptr) return;
    void* address = value_address(variable);
    if (address == nullptr) return;
    std::uint8_t byte = 0;
    // Only one byte is read, so a published bool needs just one byte of storage.
    std::memcpy(&byte, address, 1);
    *out = byte != 0;
}

void Repository::get_number(const std::string& name, std::uint32_t* out) const {
    RepositoryVariable* variable = find(name);
    if (variable == nullptr || out == nullptr) return;
    // A value word is cut to its low 32 bits; a reference has four bytes copied from its address,
    // and a null address leaves *out as it was.
    if (variable->kind == VARIABLE_VALUE) {
        *out = static_cast<std::uint32_t>(variable->value);
        return;
    }
    void* address = value_address(variable);
    if (address == nullptr) return;
    std::memcpy(out, address, sizeof *out);
}

void Repository::get_string(const std::string& name, std::string* out) const {
    RepositoryVariable* variable = find(name);
    // Both kinds work: a value string reads its owned copy, a reference with is_string reads the
    // published string; copying through c_str() stops at the first NUL byte.
    if (variable == nullptr || out == nullptr || !variable->is_string || variable->value == 0)
        return;
    *out = reinterpret_cast<const std::string*>(variable->value)->c_str();
}

void Repository::get_pointer(const std::string& name, void** out) const {
    RepositoryVariable* variable = find(name);
    // The stored word comes back unchanged: for a reference the published address, for a value
    // variable its number or the address of its owned string.
    if (variable == nullptr || out == nullptr) return;
    *out = reinterpret_cast<void*>(variable->value);
}

void Repository::get_ref(const std::string& name, void** out) {
    RepositoryVariable* variable = find(name);
    // For a value variable this is the address of its own value word, which stays valid because
    // each record has its own heap allocation and is never removed; for a reference it is the
    // published address, possibly null.
    if (variable == nullptr || out == nullptr) return;
    *out = value_address(variable);
}

std::uint32_t Repository::set_bool(const std::string& name, bool value) {
    RepositoryVariable* variable = find(name);
    if (variable == nullptr) return RESULT_UNKNOWN_NAME;
    if (variable->kind == VARIABLE_VALUE) {
        // Only the low byte holds the bool.
        variable->value = (variable->value & ~static_cast<std::uintptr_t>(0xFF)) | (value ? 1 : 0);
    } else if (void* address = value_address(variable)) {
        const std::uint8_t byte = value ? 1 : 0;
        std::memcpy(address, &byte, 1);
    }
    // The id is returned even when a null reference meant nothing was written.
    return names_.at(name);
}

std::uint32_t Repository::set_number(const std::string& name, std::uint32_t value) {
    RepositoryVariable* variable = find(name);
    if (variable == nullptr) return RESULT_UNKNOWN_NAME;
    if (variable->kind == VARIABLE_VALUE) {
        variable->value = value;
    } else if (void* address = value_address(variable)) {
        // Four bytes go to the published address.
        std::memcpy(address, &value, sizeof value);
    }
    return names_.at(name);
}

std::uint32_t Repository::set_string(const std::string& name, const std::string& value) {
    RepositoryVariable* variable = find(name);
    if (variable == nullptr) return RESULT_UNKNOWN_NAME;
    // Only string variables change: a value string is reassigned in place and a reference writes
    // into the published string; any other variable keeps its value but still returns its id.
    if (variable->is_string && variable->value != 0)
        *reinterpret_cast<std::string*>(variable->value) = value;
    return names_.at(name);
}

std::uint32_t Repository::set_pointer(const std::string& name, void* address) {
    RepositoryVariable* variable = find(name);
    if (variable == nullptr) return RESULT_UNKNOWN_NAME;
    // Value variables are left as they are and still return their id, so an owned string's address
    // is never replaced here.
    if (variable->kind == VARIABLE_REFERENCE)
        variable->value = reinterpret_cast<std::uintptr_t>(address);
    return names_.at(name);
}

float Repository::get_float(const std::string& name, float fallback) const {
    std::uint32_t bits = 0;
    // The fallback's bits are preloaded, and get_number leaves them untouched for an unknown name
    // or a null reference, so those cases return fallback.
    std::memcpy(&bits, &fallback, sizeof bits);
    get_number(name, &bits);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t Repository::set_float(const std::string& name, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return set_number(name, bits);
}

const std::uint8_t* Repository::get_file_data(const std::string& name) {
    auto it = file_cache_.find(name);
    // A cached file comes back without touching the archive again.
    if (it != file_cache_.end()) return it->second->data();
    std::uint32_t size = 0;
    // A nonzero archive result means failure; failures are not cached, so a later call tries
    // again.
    if (archive.get_file_size(name, &size) != 0) return nullptr;
    // One spare zero byte keeps text readers from running off the end.
    auto buffer =
        std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(size) + 1, 0);
    if (archive.read_file(name, buffer->data()) != 0) return nullptr;
    const std::uint8_t* data = buffer->data();
    // The vector sits behind its own unique_ptr, so its data keeps its address as the map grows; a
    // 10-byte file gives an 11-byte buffer with data[10] == 0.
    file_cache_[name] = std::move(buffer);
    return data;
}

void Repository::add_default_variables(void* instance_handle) {
    // These bits are stored as a number and meant to be read back through get_float for Physic -
    // Scale Factor.
    constexpr std::uint32_t FLOAT_ONE_BITS = 0x3F800000;
    // On a Repository with nothing added yet these take ids 0 to 18 in this order, so Setup -
    // Level Path is 0 and Application - Instance Handle is 18.
    add_string("Setup - Level Path", "");
    add_string("Setup - Game Script File", "");
    add_string("Setup - Server Script File", "kv_server.xml");
    add_bool("Debug - Physic", false);
    add_bool("Debug - Pause Physic", false);
    add_bool("Debug - Render", false);
    add_number("Physic - Scale Factor", FLOAT_ONE_BITS);
    add_number("Engine - Locked Time Index", 3);
    add_bool("Engine - Running", true);
    add_number("Render - Resolution X", 1024);
    add_number("Render - Resolution Y", 768);
    add_number("Render - Renderpath", 0);
    add_number("Render - TextureQuality", 0);
    add_bool("Engine - Tutorial", false);
    // These four are references with null addresses until set_pointer publishes one: get_bool and
    // get_number then leave their output unchanged, while get_pointer and get_ref give null.
    add_pointer("Engine - Timer", nullptr, false);
    add_pointer("Physic - SDK", nullptr, false);
    add_pointer("Active - Camera", nullptr, false);
    add_pointer("Input - Keyboard Typed String", nullptr, false);
    add_pointer("Application - Instance Handle", instance_handle, false);
}
