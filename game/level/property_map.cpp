/*
 * Holds an object's named, typed properties in a name-ordered map, each owned through a
 * unique_ptr. The copy constructor gives every object its own values. read_param turns attribute
 * text into a value according to the property's type word, and the getters write only when the
 * name exists, has a value and has the asked type.
 */
#include "game/level/property_map.h"

#include <algorithm>

#include "kernel/xml.h"

// Null entries in the source are not copied.
PropertyMap::PropertyMap(const PropertyMap& other) {
    for (const auto& [name, source] : other.entries_) {
        if (source == nullptr) continue;
        entries_[name] = std::make_unique<Property>(*source);
    }
}

Property* PropertyMap::add(const std::string& name, const std::string& type) {
    auto property = std::make_unique<Property>();
    property->type = type;
    Property* raw = property.get();
    // A replaced property is destroyed here, so pointers to it from earlier add or find calls
    // dangle.
    entries_[name] = std::move(property);
    return raw;
}

Property* PropertyMap::find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

void PropertyMap::read_param(const std::string& name, const std::string& text) {
    Property* property = find(name);
    if (property == nullptr) return;
    const std::string& type = property->type;
    // A string property's first read sets an empty value even when the text is refused. With
    // allowed values {"red","blue"}, "green" on a fresh property leaves "" with has_value true.
    if (type == "string") {
        if (!property->has_value) property->value = std::string();
        property->has_value = true;
        const auto& allowed = property->allowed_values;
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), text) != allowed.end())
            property->value = text;
    } else if (type == "integer") {
        property->has_value = true;
        property->value = static_cast<std::int32_t>(xml_text_to_int(text.c_str()));
    } else if (type == "float") {
        property->has_value = true;
        property->value = xml_text_to_float(text.c_str());
    } else if (type == "bool") {
        // Any text other than "true" or "false" still marks the property as set and keeps 0, or
        // the earlier value.
        if (!property->has_value) property->value = std::uint8_t{0};
        property->has_value = true;
        // Only the lower-case spellings count here: other readers of the same
        // files accept more, but the level data was written for this rule.
        if (text == "true") property->value = std::uint8_t{1};
        if (text == "false") property->value = std::uint8_t{0};
    }
}

namespace {

// The type word must match as well as the variant alternative; get_if returns null when the
// variant holds a different alternative.
template <class T>
const T* typed_value(const Property* property, const char* type) {
    if (property == nullptr || !property->has_value || property->type != type) return nullptr;
    return std::get_if<T>(&property->value);
}

}  // namespace

void PropertyMap::get_bool(const std::string& name, bool* out) const {
    if (const auto* value = typed_value<std::uint8_t>(find(name), "bool")) *out = *value != 0;
}

void PropertyMap::get_string(const std::string& name, std::string* out) const {
    if (const auto* value = typed_value<std::string>(find(name), "string")) *out = *value;
}

void PropertyMap::get_integer(const std::string& name, std::int32_t* out) const {
    if (const auto* value = typed_value<std::int32_t>(find(name), "integer")) *out = *value;
}

void PropertyMap::get_float(const std::string& name, float* out) const {
    if (const auto* value = typed_value<float>(find(name), "float")) *out = *value;
}
