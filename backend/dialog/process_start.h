#pragma once

#include <string>
#include <vector>

namespace dialog {

// Starts the program at `path` (taken as it is: no search, no shell) with
// argv = {path, arguments...}, in the current working folder, without waiting
// for it. False when it could not be started.
bool start_program(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace dialog

#include <optional>

namespace dialog {

// The absolute path of the running program, from the kernel's own record of
// it rather than from argv[0], which the caller of the program chooses.
std::optional<std::string> executable_path();

}  // namespace dialog
