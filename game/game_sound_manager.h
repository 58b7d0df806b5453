#pragma once
// The game's one way to make sound: the sound table "sound.xml" read once,
// sounds played by alias, and a pooled contact sound for each physics
// contact between materials that a contact rule names.

#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <string>

#include "game/game_sound_output.h"
#include "physic/contact.h"

class ObjectParts;
class SoundBufferInterface;
class TiXmlElement;

// The sound table's data name.
inline constexpr const char* SOUND_SCRIPT_PATH = "data\\scripts\\setup/sound.xml";

// Defaults for "settings" attributes the table leaves out: the sound
// module's rolloff is left alone, two copies of each contact sound, sounds
// loaded, and sounds that are not 3D never muted by distance.
constexpr std::uint32_t DEFAULT_BUFFERS_PER_CONTACT_SOUND = 2;
// A pool larger than this is not a sound table's intent but a hostile count.
constexpr std::uint32_t MAX_BUFFERS_PER_CONTACT_SOUND = 16;
// Bounds on the table's lists; a real table holds a few dozen entries.
constexpr std::size_t MAX_SOUND_ENTRIES = 1024;
constexpr std::size_t MAX_CONTACT_RULES = 1024;

struct LoadedSound {
    SoundBufferInterface* buffer = nullptr;
    float volume = 1.0f;
};

// Material indices of the two bodies; 0 stands for any material.
struct ContactRule {
    std::uint32_t material1 = 0;
    std::uint32_t material2 = 0;
    std::string sound_filename;
};

// Volume and pitch (a share of the sound's own rate) of a contact.
struct ContactLoudness {
    float volume;
    float pitch;
};
ContactLoudness contact_loudness(const ContactInfo* a, const ContactInfo* b);

class GameSoundManager : public ContactListener {
public:
    GameSoundManager();
    ~GameSoundManager() override;
    GameSoundManager(const GameSoundManager&) = delete;
    GameSoundManager& operator=(const GameSoundManager&) = delete;

    // Tests hand in their own output; null goes back to the sound module.
    void set_output(GameSoundOutput* output);

    // Read once each by the first level load: the sounds before the level,
    // the contact rules after it (so the level's materials have indices).
    void load_sounds(const std::string& path);
    void load_contact_rules(const std::string& path);

    // The alias's buffer with its volume set, started unless held; null for
    // an alias or file the table lacks.
    SoundBufferInterface* play(const std::string& alias, ObjectParts* source, bool hold);

    void on_contact(const ContactInfo* a, const ContactInfo* b) override;

    void read_settings(TiXmlElement* root);
    void read_sounds(TiXmlElement* root);
    void read_contact_rules(TiXmlElement* root);
    SoundBufferInterface* load_sound_file(const std::string& file, std::uint32_t flags,
                                          std::uint32_t stream_seconds);
    SoundBufferInterface* get_contact_sound(const std::string& file);
    bool find_contact_rule(std::uint32_t a, std::uint32_t b, ContactRule* out) const;
    bool find_default_contact_rule(std::uint32_t a, std::uint32_t b, ContactRule* out) const;

    std::map<std::string, LoadedSound> sounds;
    std::map<std::string, std::list<SoundBufferInterface*>> contact_pools;
    std::map<std::string, std::string> aliases;
    std::uint32_t buffers_per_contact_sound = DEFAULT_BUFFERS_PER_CONTACT_SOUND;
    std::uint8_t load_nothing = 0;
    float mute_distance = std::numeric_limits<float>::infinity();
    std::list<ContactRule> rules;

private:
    ModuleSoundOutput module_output_;
    GameSoundOutput* output_ = &module_output_;
};
