#pragma once
// Writing "kelvane.bod": the 64-byte banner, the entry count, the 264-byte
// directory, then every file's bytes in directory order. Names are stored
// folded as the reader looks them up (lower case, backslashes).

#include <cstdint>
#include <string>
#include <vector>

namespace bod_pack {

struct PackEntry {
    std::string name;  // stored spelling
    std::vector<std::uint8_t> data;
};

// The stored spelling of a path relative to the packed root: "/" and "\"
// become "\", letters lower case.
std::string stored_name(const std::string& relative_path);

// The whole archive as bytes, entries as given. False (with `error` set) when
// a name is empty or longer than 255 characters (an entry keeps 256 bytes with
// the terminator) or the archive would pass 2 GiB. Repeated names are written
// as given; collect_files is where the packer refuses them.
bool build_archive(const std::vector<PackEntry>& entries, std::vector<std::uint8_t>& out,
                   std::string& error);

// Appends every regular file under root/folder, named by its path from root,
// in sorted order so that two builds of the same tree are identical. False
// (with `error` set) when a file cannot be read whole, or when its stored name
// is already in `out` or taken by another file of the folder.
bool collect_files(const std::string& root, const std::string& folder,
                   std::vector<PackEntry>& out, std::string& error);

// One "tex_sizes.cfg" record per texture whose size can be read from its
// header (DDS, PNG, BMP, TGA): 260 bytes of name, then width and height.
std::vector<std::uint8_t> build_texture_sizes(const std::vector<PackEntry>& entries);

// Width and height from an image file's header; false when the format is
// not one of the four or the header is short.
bool image_size(const std::string& name, const std::vector<std::uint8_t>& data,
                std::uint32_t* width, std::uint32_t* height);

}  // namespace bod_pack
