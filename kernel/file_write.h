#pragma once

#include <cstddef>
#include <string>

// Writes a whole file so that it is either complete or not there at all:
// the bytes go to "<path>.tmp", which replaces `path` only once it has been
// written and closed without an error. A full disk or a folder that cannot
// be written leaves no partial file, and an earlier file at `path` as it
// was. False on any failure; the caller reports it with the file's name.
bool write_whole_file(const std::string& path, const void* data, std::size_t size);
