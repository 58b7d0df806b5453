#pragma once
// The two start-up scripts: the server script (the server window) and the
// game script (the game window, its full-screen mode and the physics
// scenes). Every value has a default, so a missing file, element or
// attribute leaves the default in place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/vector3.h"

class TiXmlDocument;

class ServerSetup {
public:
    ServerSetup();
    ~ServerSetup();
    ServerSetup(const ServerSetup&) = delete;
    ServerSetup& operator=(const ServerSetup&) = delete;

    std::uint32_t load(const char* file);

    bool is_display_active() const { return display_active; }
    std::string get_title() const { return title; }
    std::uint16_t get_width() const { return width; }
    std::uint16_t get_height() const { return height; }

    bool display_active = false;
    bool keyboard_active = true;
    bool mouse_active = true;
    std::string platform = "Win32";
    std::string title = "Tarn Powered by Zorel Engine";
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    std::unique_ptr<TiXmlDocument> document;
};

struct PhysicSceneSetup {
    std::string str_id = "GAME_PHYSIC";
    Vector3 gravity{0.0f, -9.82f, 0.0f};
    bool collision_detection = true;
    std::string timing = "Variable";
};

class GameSetup {
public:
    GameSetup();
    ~GameSetup();
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    std::uint32_t load(const char* file);
    GameSetup* get_settings() { return this; }

    std::string platform = "Win32";
    std::string title = "Zorel Engine";
    bool fullscreen = false;
    std::uint16_t resolution_x = 640;
    std::uint16_t resolution_y = 480;
    std::uint16_t color_bits = 32;
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    bool keyboard_active = true;
    bool mouse_active = true;
    std::vector<std::unique_ptr<PhysicSceneSetup>> scenes;
    std::unique_ptr<TiXmlDocument> document;
};

class PlatformInterface;

// Brings a window size read from the script `file` within the platform's
// largest display mode, with an error naming the file when it had to. True
// when the size changed; nothing happens without a platform.
bool fit_window_to_display(PlatformInterface* platform, const char* file, std::uint16_t* width,
                           std::uint16_t* height);

// The script rules, shared by both readers and by the game's own XML.
// A boolean counts only as exactly "True"/"true" or "False"/"false".
void setup_read_bool(const void* element, const char* name, bool* field);
// A number as atoi reads it, kept in 16 bits.
void setup_read_u16(const void* element, const char* name, std::uint16_t* field);
// Up to three numbers separated by white space; the ones missing stay 0.
Vector3 setup_parse_vector(const char* text);
