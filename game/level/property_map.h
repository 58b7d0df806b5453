#pragma once
// The named, typed settings of an object. The level configuration declares a
// type's properties with their defaults; every object gets a copy of its
// type's map and may override values from attributes of the same name; the
// actors read them when their level starts.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// One property: a type word ("string", "integer", "float" or "bool"), a value
// once one has been set, and the texts a string property accepts (empty: any).
struct Property {
    std::string type;
    bool has_value = false;
    std::variant<std::string, std::int32_t, float, std::uint8_t> value;
    std::vector<std::string> allowed_values;
};

class PropertyMap {
public:
    PropertyMap() = default;
    // Deep copy: every property with its own value, as each object needs its
    // own settings apart from its type's defaults.
    PropertyMap(const PropertyMap& other);
    PropertyMap& operator=(const PropertyMap&) = delete;

    // Replaces any earlier property of that name.
    Property* add(const std::string& name, const std::string& type);
    Property* find(const std::string& name) const;

    // Sets the value of `name` from text by its type word; nothing for a name
    // the map lacks or a type word it does not know.
    void read_param(const std::string& name, const std::string& text);

    // Write *out only when the name exists, has that type and a value.
    void get_bool(const std::string& name, bool* out) const;
    void get_string(const std::string& name, std::string* out) const;
    void get_integer(const std::string& name, std::int32_t* out) const;
    void get_float(const std::string& name, float* out) const;

    // In name order.
    const std::map<std::string, std::unique_ptr<Property>>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::string, std::unique_ptr<Property>> entries_;
};
