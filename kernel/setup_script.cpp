/*
 * Fills ServerSetup and GameSetup from their XML scripts with TinyXML, walking fixed element paths
 * from the root and returning at the first missing element, so every field past it keeps its
 * default. Strings are copied as given, while booleans, 16-bit numbers and vectors go through the
 * shared setup_read_bool, setup_read_u16 and setup_parse_vector rules. The parsed document stays
 * in the setup object after a successful load. fit_window_to_display stands apart: it clamps a
 * window size to the platform's largest display mode and reports when it had to.
 */
#include "kernel/setup_script.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "kernel/log.h"
#include "kernel/results.h"
#include "kernel/xml.h"
#include "platform/platform_interface.h"

namespace {

// The shared readers take elements as void*; this turns them back into TinyXML elements.
const TiXmlElement* as_element(const void* element) {
    return static_cast<const TiXmlElement*>(element);
}

void read_string(const TiXmlElement* element, const char* name, std::string* field) {
    // A missing attribute keeps the field; a present but empty one sets it to the empty string.
    if (const char* text = element->Attribute(name)) *field = text;
}

// Loads the script into a fresh document; on failure the document is gone,
// the error names the file and every field keeps its value.
bool load_document(const char* file, std::unique_ptr<TiXmlDocument>& document) {
    // Any document from an earlier load is destroyed here and replaced.
    document = std::make_unique<TiXmlDocument>();
    // A null file is passed on as the empty name.
    const std::string name = file != nullptr ? file : "";
    if (!load_xml_reported(name, document.get())) {
        document.reset();
        return false;
    }
    return true;
}

}  // namespace

bool fit_window_to_display(PlatformInterface* platform, const char* file, std::uint16_t* width,
                           std::uint16_t* height) {
    if (platform == nullptr || width == nullptr || height == nullptr) return false;
    // A size past every mode only costs memory and time: a script's 65535
    // (or -1) once made a window that took most of a minute to close.
    DisplayMode largest;
    platform->get_largest_display_mode(&largest);
    // Both sides already fitting gives false; otherwise each side is clamped on its own: 1920 x
    // 1200 against a largest mode of 1600 x 900 becomes 1600 x 900, and 800 x 1200 becomes 800 x
    // 900.
    if (*width <= largest.width && *height <= largest.height) return false;
    const std::uint16_t fitted_width = std::min(*width, largest.width);
    const std::uint16_t fitted_height = std::min(*height, largest.height);
    // Constructing the error only logs it; nothing is thrown, and the fitted size is still written
    // back below.
    morvel::trace::error(
        "%s: a window of %u x %u is larger than the display (%u x %u); using %u x %u",
        file != nullptr ? file : "", unsigned(*width), unsigned(*height), unsigned(largest.width),
        unsigned(largest.height), unsigned(fitted_width), unsigned(fitted_height));
    *width = fitted_width;
    *height = fitted_height;
    return true;
}

void setup_read_bool(const void* element, const char* name, bool* field) {
    const char* text = as_element(element)->Attribute(name);
    if (text == nullptr) return;
    // Any other text, such as TRUE or 1, leaves the field as it was.
    if (std::strcmp(text, "True") == 0 || std::strcmp(text, "true") == 0) *field = true;
    if (std::strcmp(text, "False") == 0 || std::strcmp(text, "false") == 0) *field = false;
}

void setup_read_u16(const void* element, const char* name, std::uint16_t* field) {
    const char* text = as_element(element)->Attribute(name);
    // A missing attribute keeps the field; otherwise the number is kept modulo 65536 through
    // unsigned int, so -1 becomes 65535 and 70000 becomes 4464.
    if (text == nullptr) return;
    *field = static_cast<std::uint16_t>(static_cast<unsigned int>(xml_text_to_int(text)));
}

Vector3 setup_parse_vector(const char* text) {
    float values[3] = {0.0f, 0.0f, 0.0f};
    if (text == nullptr) return Vector3();
    const char* p = text;
    const char* end = text + std::strlen(text);
    // from_chars neither skips white space nor accepts a leading '+', so both are stepped over
    // first; each number starts where the previous one stopped.
    for (float& value : values) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
        if (p < end && *p == '+') ++p;
        float parsed = 0.0f;
        auto [stop, error] = std::from_chars(p, end, parsed, std::chars_format::general);
        // The first text that is not a number, or one out of range, ends the parse and later
        // components stay 0: "1 x 3" gives (1, 0, 0) and "1 2" gives (1, 2, 0).
        if (error != std::errc()) break;
        value = parsed;
        p = stop;
    }
    return Vector3(values[0], values[1], values[2]);
}

ServerSetup::ServerSetup() = default;
ServerSetup::~ServerSetup() = default;

std::uint32_t ServerSetup::load(const char* file) {
    // Only a failed load answers RESULT_FAIL; a missing element further down still answers
    // RESULT_OK.
    if (!load_document(file, document)) return RESULT_FAIL;
    const TiXmlElement* server = document->FirstChildElement("Server");
    if (server == nullptr) return RESULT_OK;
    read_string(server, "Platform", &platform);
    read_string(server, "Title", &title);
    if (const TiXmlElement* keyboard = server->FirstChildElement("Keyboard"))
        setup_read_bool(keyboard, "Active", &keyboard_active);
    if (const TiXmlElement* mouse = server->FirstChildElement("Mouse"))
        setup_read_bool(mouse, "Active", &mouse_active);
    // Without a Display element display_active keeps its default too; the size is read only from
    // Server/Display/Settings/Windowed.
    const TiXmlElement* display = server->FirstChildElement("Display");
    if (display == nullptr) return RESULT_OK;
    setup_read_bool(display, "Active", &display_active);
    const TiXmlElement* settings = display->FirstChildElement("Settings");
    const TiXmlElement* windowed =
        settings != nullptr ? settings->FirstChildElement("Windowed") : nullptr;
    if (windowed == nullptr) return RESULT_OK;
    setup_read_u16(windowed, "Width", &width);
    setup_read_u16(windowed, "Height", &height);
    return RESULT_OK;
}

GameSetup::GameSetup() = default;
GameSetup::~GameSetup() = default;

std::uint32_t GameSetup::load(const char* file) {
    if (!load_document(file, document)) return RESULT_FAIL;
    // Element and attribute names in the game script are lower case, unlike the server script's.
    const TiXmlElement* game = document->FirstChildElement("game");
    if (game == nullptr) return RESULT_OK;
    read_string(game, "platform", &platform);
    read_string(game, "title", &title);
    if (const TiXmlElement* keyboard = game->FirstChildElement("keyboard"))
        setup_read_bool(keyboard, "active", &keyboard_active);
    if (const TiXmlElement* mouse = game->FirstChildElement("mouse"))
        setup_read_bool(mouse, "active", &mouse_active);
    const TiXmlElement* display = game->FirstChildElement("display");
    if (display == nullptr) return RESULT_OK;
    // Only the exact texts windowed and fullscreen change the mode; anything else keeps fullscreen
    // as it was.
    if (const char* startup = display->Attribute("startup")) {
        if (std::strcmp(startup, "windowed") == 0) fullscreen = false;
        if (std::strcmp(startup, "fullscreen") == 0) fullscreen = true;
    }
    // The fullscreen and windowed settings are read independently, and either may be absent.
    if (const TiXmlElement* settings = display->FirstChildElement("settings")) {
        if (const TiXmlElement* full = settings->FirstChildElement("fullscreen")) {
            setup_read_u16(full, "resolution_x", &resolution_x);
            setup_read_u16(full, "resolution_y", &resolution_y);
            setup_read_u16(full, "color_bits", &color_bits);
        }
        if (const TiXmlElement* windowed = settings->FirstChildElement("windowed")) {
            setup_read_u16(windowed, "width", &width);
            setup_read_u16(windowed, "height", &height);
        }
    }
    const TiXmlElement* physic = game->FirstChildElement("physic");
    if (physic == nullptr) return RESULT_OK;
    // Each scene element becomes one record, in document order.
    for (const TiXmlElement* scene = physic->FirstChildElement("scene"); scene != nullptr;
         scene = scene->NextSiblingElement("scene")) {
        // Fields start at the PhysicSceneSetup defaults, but a gravity attribute replaces all
        // three components: "5" gives (5, 0, 0), losing the default -9.82 in y.
        auto record = std::make_unique<PhysicSceneSetup>();
        read_string(scene, "str_id", &record->str_id);
        if (const char* gravity = scene->Attribute("gravity"))
            record->gravity = setup_parse_vector(gravity);
        setup_read_bool(scene, "collision_detection", &record->collision_detection);
        read_string(scene, "timing", &record->timing);
        scenes.push_back(std::move(record));
    }
    return RESULT_OK;
}
