#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Data files are named as the game asks for them, with "\" or "/" and in any
// case. These helpers are the one way a module turns such a name into a read.

// The folded form of a data name: separators become "/", letters lower case,
// "." components dropped. Names that could leave the data folders (absolute
// paths, drive letters, ".." components) or are empty give nothing.
std::optional<std::string> data_lookup_name(std::string_view name);

// Largest loose file a reader takes; anything bigger is not game data.
constexpr std::uintmax_t DATA_FILE_MAX_SIZE = 256u * 1024u * 1024u;

// Reads a whole data file: from the archive when the Repository's USE_BOD is
// set, otherwise from the loose file under the working folder. False, with
// `out` empty, when the file is missing, unreadable, its name is refused or it
// is larger than `max_bytes` (then `*too_large` is set, and nothing was
// allocated for it). Logs nothing: the caller reports with the file's name.
bool load_data_file(const std::string& name, std::vector<std::uint8_t>& out,
                    std::uintmax_t max_bytes = DATA_FILE_MAX_SIZE, bool* too_large = nullptr);

// The loose-file path a data name reads from (the folded name); empty when
// the name is refused. Used by code that hands a path to a library.
std::string data_loose_path(const std::string& name);

// True when the name can be read (archive or loose file, as load_data_file).
bool data_file_exists(const std::string& name);
