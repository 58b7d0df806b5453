/*
 * Looks up the text for a stored value, returning null for a negative or past-the-end position.
 */
#include "launcher/setting_lists.h"

namespace launcher {

const char* list_text(std::span<const char* const> list, std::int32_t position) {
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(position)];
}

}  // namespace launcher
