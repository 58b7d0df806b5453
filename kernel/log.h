#pragma once

#include <cstdint>
#include <string>

constexpr std::uint32_t LOG_MESSAGE = 1;
constexpr std::uint32_t LOG_DEBUG = 2;
constexpr std::uint32_t LOG_WARNING = 4;
constexpr std::uint32_t LOG_ERROR = 8;

// Output-mask bit that sends a line to the platform's message box.
constexpr std::uint32_t LOG_OUTPUT_PLATFORM = 2;

// Formatted texts are cut at this many characters.
constexpr std::size_t LOG_TEXT_MAX = 511;

class ModuleInterface;

// How a log line reaches the platform's message box: the platform module
// installs this when it is constructed and removes it when it goes, so the
// log never reaches a platform that no longer exists.
using PlatformMessageBox = void (*)(ModuleInterface* platform, const char* caption,
                                    const char* text);
void set_platform_message_box(PlatformMessageBox show);

// Boxes shown while one box function is installed; later lines go to
// standard error only. A damaged level can refuse thousands of objects, and a
// box for each would keep the player clicking OK instead of playing.
constexpr std::uint32_t LOG_BOX_MAX = 16;
// Ends the text of the last box shown.
constexpr const char* LOG_BOX_LAST_NOTE = "\n(Further messages go to standard error only.)";

void log_write(const char* text, std::uint32_t level);
void log_to_platform(const char* level_name, const char* line);
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats printf-style into at most LOG_TEXT_MAX characters.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string file_extension(const std::string& path);
bool equals_no_case(const std::string& a, const std::string& b);

namespace morvel::trace {

// The engine's error type: constructing it logs the formatted text at ERROR.
class error {
public:
    explicit error(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace morvel::trace
