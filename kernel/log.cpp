/*
 * Formats printf-style text into a bounded buffer and routes it by level. log_message and the
 * trace error constructor both format first and then hand the text to log_write, which uses only
 * the first matching level. Error and warning lines get a prefix and go to standard error, and to
 * the installed box function while a kernel can supply "PlatformInterface". The box pointer and
 * its count are shared by set_platform_message_box and log_to_platform, and installing a function
 * restarts the count.
 */
#include "kernel/log.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "kernel/kernel.h"
#include "kernel/module_interface.h"

namespace {

// Null until set_platform_message_box installs a function; while null, shown lines reach standard
// error only.
PlatformMessageBox g_platform_message_box = nullptr;
// Boxes shown since the current function was installed; set_platform_message_box puts it back to
// 0.
std::uint32_t g_boxes_shown = 0;

std::string format_list(const char* format, va_list args) {
    if (format == nullptr) return std::string();
    // vsnprintf writes at most LOG_TEXT_MAX characters plus the terminator, so longer text is cut
    // at 511 characters; a negative result gives an empty text.
    char buffer[LOG_TEXT_MAX + 1];
    int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (written < 0) return std::string();
    return std::string(buffer);
}

struct LevelInfo {
    std::uint32_t bit;
    const char* name;
    const char* prefix;
    std::uint32_t output_mask;
};

// Searched in this order, so a level with several bits logs once, under the first match: LOG_ERROR
// | LOG_MESSAGE (9) logs as ERROR. Only masks holding LOG_OUTPUT_PLATFORM (2), here the 3 of ERROR
// and WARNING, reach log_to_platform.
constexpr LevelInfo LEVELS[] = {
    {LOG_ERROR, "ERROR", "***!ERROR!***\t ", 3},
    {LOG_WARNING, "WARNING", "---!WARNING!---\t ", 3},
    {LOG_DEBUG, "DEBUG", "", 1},
    {LOG_MESSAGE, "LOG", "", 1},
};

}  // namespace

void set_platform_message_box(PlatformMessageBox show) {
    g_platform_message_box = show;
    g_boxes_shown = 0;
}

void log_to_platform(const char* level_name, const char* line) {
    // Shown lines also go to standard error, so a maintainer has them in a
    // terminal or a CI log whatever the platform does with its boxes.
    std::fprintf(stderr, "%s\n", line);
    // Without a box function, a kernel or a registered PlatformInterface nothing more happens and
    // the count is left as it is.
    if (g_platform_message_box == nullptr || g_kernel_instance == nullptr) return;
    if (g_boxes_shown >= LOG_BOX_MAX) return;
    void* platform = g_kernel_instance->acquire_interface("PlatformInterface");
    if (platform == nullptr) return;
    std::string text = line;
    // The box that brings the count to LOG_BOX_MAX carries the closing note; the check above then
    // stops every later box until a new function is installed.
    if (++g_boxes_shown == LOG_BOX_MAX) text += LOG_BOX_LAST_NOTE;
    g_platform_message_box(static_cast<ModuleInterface*>(platform), level_name, text.c_str());
}

void log_write(const char* text, std::uint32_t level) {
    for (const LevelInfo& info : LEVELS) {
        if ((level & info.bit) == 0) continue;
        std::string line = std::string(info.prefix) + (text != nullptr ? text : "");
        if ((info.output_mask & LOG_OUTPUT_PLATFORM) != 0) log_to_platform(info.name, line.c_str());
        return;
    }
}

void log_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_list(format, args);
    va_end(args);
    log_write(text.c_str(), LOG_MESSAGE);
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_list(format, args);
    va_end(args);
    return text;
}

std::string file_extension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return std::string();
    return path.substr(dot + 1);
}

bool equals_no_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower needs an unsigned char value; a negative char passed straight in would be
        // undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

namespace morvel::trace {

// Constructing the object is what logs, so main catches this type without printing it a second
// time.
error::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_list(format, args);
    va_end(args);
    log_write(text.c_str(), LOG_ERROR);
}

}  // namespace morvel::trace
