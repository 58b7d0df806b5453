/*
 * Reads the sound table and plays from it. load_sounds applies the settings and then fills aliases
 * (alias to file) and sounds (file to buffer and volume). load_contact_rules turns material names
 * into indices and loads a pool of 3D buffers for each rule's file. play follows alias to file to
 * buffer. on_contact picks an exact material pair before a one-sided rule, takes an idle buffer
 * from that file's pool, and sets its volume and pitch from the bodies' speeds. Every buffer comes
 * from output_, so settings read earlier shape what later loads make.
 */
#include "game/game_sound_manager.h"

#include <tinyxml.h>

#include <cstdlib>

#include "game/level/xml_file.h"
#include "kernel/data_file.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "kernel/xml.h"
#include "physic/physic_object.h"
#include "scene/actor.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"
#include "scene/physic_material.h"
#include "sound/sound_buffer_interface.h"
#include "sound/sound_flags.h"

namespace {

// The sound table's booleans: "true" in any case, or "1".
bool table_bool(const TiXmlElement* element, const char* name, bool fallback) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return fallback;
    // An absent attribute gives the fallback; any other text, such as "yes", reads as false.
    return equals_no_case(text, "true") || std::string(text) == "1";
}

float table_real(const TiXmlElement* element, const char* name, float fallback) {
    const char* text = element->Attribute(name);
    return text != nullptr ? xml_text_to_float(text) : fallback;
}

float clamp(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace

// Both bodies moving at 0.98 without spin give linear 2.0 and loudness 1.0, so volume 0.5 and
// pitch 1.0; bodies at rest give loudness 0, so volume 0.3 and pitch 0.55.
ContactLoudness contact_loudness(const ContactInfo* a, const ContactInfo* b) {
    // Scaled so a linear speed of 0.98 per body, or an angular speed of 1.8,
    // is a loudness of 1.0.
    const float linear = (vector3_length(a->linear_velocity) + vector3_length(b->linear_velocity)) *
                         0.5f * 2.0408163f;
    const float angular =
        (vector3_length(a->angular_velocity) + vector3_length(b->angular_velocity)) * 0.5f *
        0.5555556f;
    const float loudness = (linear + angular) * 0.5f;
    return {clamp(loudness * 0.5f, 0.3f, 1.0f), clamp(loudness, 0.55f, 1.0f)};
}

GameSoundManager::GameSoundManager() = default;

GameSoundManager::~GameSoundManager() {
    // The buffers are the sound module's; only the tables go.
    sounds.clear();
    contact_pools.clear();
    aliases.clear();
    rules.clear();
}

void GameSoundManager::set_output(GameSoundOutput* output) {
    // Buffers already made by the previous output stay in the tables.
    output_ = output != nullptr ? output : &module_output_;
}

void GameSoundManager::load_sounds(const std::string& path) {
    TiXmlDocument document;
    if (!load_xml_reported(path, &document)) return;
    TiXmlElement* root = document.FirstChildElement("sound");
    if (root == nullptr) {
        morvel::trace::error("%s: no \"sound\" root element", path.c_str());
        return;
    }
    // Settings come first so that load_nothing and the pool size apply to everything loaded after
    // them.
    read_settings(root);
    read_sounds(root);
}

void GameSoundManager::load_contact_rules(const std::string& path) {
    TiXmlDocument document;
    if (!load_xml_reported(path, &document)) return;
    // A table without the root adds no rules and reports nothing here.
    if (TiXmlElement* root = document.FirstChildElement("sound")) read_contact_rules(root);
}

void GameSoundManager::read_settings(TiXmlElement* root) {
    TiXmlElement* settings = root->FirstChildElement("settings");
    if (settings == nullptr) return;
    if (const char* text = settings->Attribute("rolloff"))
        output_->set_rolloff_factor(xml_text_to_float(text));
    if (const char* text = settings->Attribute("num_buffers_per_contact_sound")) {
        const int count = xml_text_to_int(text);
        if (count < 0 || static_cast<std::uint32_t>(count) > MAX_BUFFERS_PER_CONTACT_SOUND) {
            morvel::trace::error("sound table: %d buffers per contact sound; %u used", count,
                                 MAX_BUFFERS_PER_CONTACT_SOUND);
            // Out-of-range counts are clamped: -1 gives 0, which leaves every pool empty, and 40
            // gives 16.
            buffers_per_contact_sound = count < 0 ? 0 : MAX_BUFFERS_PER_CONTACT_SOUND;
        } else {
            buffers_per_contact_sound = static_cast<std::uint32_t>(count);
        }
    }
    // Absent attributes keep the current values, which start as the header defaults.
    load_nothing = table_bool(settings, "load_nothing", load_nothing != 0) ? 1 : 0;
    mute_distance = table_real(settings, "non_3d_sound_mute_distance", mute_distance);
}

void GameSoundManager::read_sounds(TiXmlElement* root) {
    TiXmlElement* list = root->FirstChildElement("sounds");
    if (list == nullptr) return;
    std::size_t count = 0;
    for (TiXmlElement* sound = list->FirstChildElement("sound"); sound != nullptr;
         sound = sound->NextSiblingElement("sound")) {
        // The 1025th entry stops the reading; the entries before it are kept.
        if (++count > MAX_SOUND_ENTRIES) {
            morvel::trace::error("sound table: more than %zu sounds; the rest is not read",
                                 MAX_SOUND_ENTRIES);
            break;
        }
        const std::string alias = xml_text(sound, "alias");
        const std::string file = xml_text(sound, "sound_filename");
        // A repeated alias points at the later file. sounds is keyed by file, so two entries for
        // one file end with the later entry's buffer and volume.
        aliases[alias] = file;
        const float volume = table_real(sound, "volume", 1.0f);
        std::uint32_t flags = 0;
        if (table_bool(sound, "is3d", false)) flags |= SOUND_3D;
        if (table_bool(sound, "streaming", false)) flags |= SOUND_STREAMING;
        int seconds = 1;
        if (const char* text = sound->Attribute("streaming_buffer_length"))
            seconds = xml_text_to_int(text);
        // Streaming length is at least one second; "0" or "-4" becomes 1.
        if (seconds < 1) seconds = 1;
        // A null buffer is still stored; play then returns null for its aliases.
        sounds[file] = {load_sound_file(file, flags, static_cast<std::uint32_t>(seconds)), volume};
    }
}

void GameSoundManager::read_contact_rules(TiXmlElement* root) {
    TiXmlElement* list = root->FirstChildElement("contact_rules");
    if (list == nullptr) return;
    std::size_t count = 0;
    for (TiXmlElement* element = list->FirstChildElement("contact_rule"); element != nullptr;
         element = element->NextSiblingElement("contact_rule")) {
        if (++count > MAX_CONTACT_RULES) {
            morvel::trace::error("sound table: more than %zu contact rules; the rest is not read",
                                 MAX_CONTACT_RULES);
            break;
        }
        ContactRule rule;
        bool known = true;
        std::uint32_t* sides[2] = {&rule.material1, &rule.material2};
        const char* names[2] = {"material1", "material2"};
        for (int i = 0; i < 2; ++i) {
            const std::string material_name = xml_text(element, names[i]);
            // An empty name leaves the side at 0, the any-material wildcard.
            if (material_name.empty()) continue;
            PhysicMaterial* material = nullptr;
            if (g_engine == nullptr ||
                g_engine->get_physic_material(material_name, &material) != RESULT_OK ||
                material == nullptr) {
                // Reading the side as "any material" would sound on far more
                // contacts than the rule names.
                log_write(format_text("sound table: contact rule skipped, unknown material %s",
                                      material_name.c_str())
                              .c_str(),
                          LOG_WARNING);
                known = false;
                break;
            }
            *sides[i] = material->material_index;
        }
        if (!known) continue;
        rule.sound_filename = xml_text(element, "sound_filename");
        // A rule without a file is still kept. It has no pool, so a contact it matches plays
        // nothing and stops the search for other rules.
        if (!rule.sound_filename.empty()) {
            std::list<SoundBufferInterface*> pool;
            // The pool holds buffers_per_contact_sound buffers, including null ones when loading
            // gives none; a file named by two rules ends with the later rule's pool.
            for (std::uint32_t i = 0; i < buffers_per_contact_sound; ++i)
                pool.push_back(load_sound_file(rule.sound_filename, SOUND_3D, 1));
            contact_pools[rule.sound_filename] = std::move(pool);
        }
        rules.push_back(std::move(rule));
    }
}

SoundBufferInterface* GameSoundManager::load_sound_file(const std::string& file,
                                                        std::uint32_t flags,
                                                        std::uint32_t stream_seconds) {
    // With load_nothing every table entry is read but holds no buffer, so nothing sounds.
    if (load_nothing != 0 || file.empty()) return nullptr;
    if (!data_lookup_name(file)) {
        morvel::trace::error("sound table: sound file name refused: %s", file.c_str());
        return nullptr;
    }
    return output_->create_buffer("data\\sounds\\" + file, flags, stream_seconds);
}

SoundBufferInterface* GameSoundManager::play(const std::string& alias, ObjectParts* source,
                                             bool hold) {
    auto alias_it = aliases.find(alias);
    if (alias_it == aliases.end()) return nullptr;
    auto sound_it = sounds.find(alias_it->second);
    if (sound_it == sounds.end() || sound_it->second.buffer == nullptr) return nullptr;
    SoundBufferInterface* buffer = sound_it->second.buffer;
    // A held sound is set up but left for the caller to start.
    bool start = !hold;

    if (source != nullptr) {
        // 3D sounds take position and velocity from the source's part 0. Other sounds are checked
        // against mute_distance only when about to start, so with the default infinite distance
        // none is muted.
        if (buffer->is_3d()) {
            Vector3 position;
            get_part_position(source, &position, 0);
            buffer->set_position(&position);
            Vector3 velocity;
            if (source->physic != nullptr) source->physic->get_linear_velocity(&velocity, 0);
            buffer->set_velocity(&velocity);
        } else if (start && find_player() != nullptr) {
            // Machines fetch their sounds while the level is built, before the
            // ball exists; with no ball every source counts as in range.
            if (source->distance_to_player() > mute_distance) start = false;
        }
    }
    // Volume is set even for a held or muted sound, so a later start plays at the table's level.
    buffer->set_volume(sound_it->second.volume);
    if (start) buffer->play(false);
    return buffer;
}

SoundBufferInterface* GameSoundManager::get_contact_sound(const std::string& file) {
    auto it = contact_pools.find(file);
    if (it == contact_pools.end()) return nullptr;
    // The first idle buffer is rewound and reused; with both buffers of a two-buffer pool playing,
    // a third contact stays silent. A null entry ends the search.
    for (SoundBufferInterface* buffer : it->second) {
        if (buffer == nullptr) return nullptr;
        if (!buffer->is_playing()) {
            buffer->reset();
            return buffer;
        }
    }
    return nullptr;
}

bool GameSoundManager::find_contact_rule(std::uint32_t a, std::uint32_t b, ContactRule* out) const {
    // The first matching rule in table order wins, with the pair in either orientation.
    for (const ContactRule& rule : rules)
        if ((rule.material1 == a && rule.material2 == b) ||
            (rule.material1 == b && rule.material2 == a)) {
            *out = rule;
            return true;
        }
    return false;
}

bool GameSoundManager::find_default_contact_rule(std::uint32_t a, std::uint32_t b,
                                                 ContactRule* out) const {
    // A side of 0 matches anything when the other side names either material. A rule with both
    // sides 0 matches only a contact where one body's index is itself 0.
    for (const ContactRule& rule : rules)
        if ((rule.material2 == 0 && (rule.material1 == a || rule.material1 == b)) ||
            (rule.material1 == 0 && (rule.material2 == a || rule.material2 == b))) {
            *out = rule;
            return true;
        }
    return false;
}

void GameSoundManager::on_contact(const ContactInfo* a, const ContactInfo* b) {
    if (a == nullptr || b == nullptr) return;
    const ContactLoudness loudness = contact_loudness(a, b);
    ContactRule rule;
    // Exact pairs are tried across all rules before one-sided ones, so an exact rule wins even
    // when a wildcard rule comes first.
    if (!find_contact_rule(a->material_index, b->material_index, &rule) &&
        !find_default_contact_rule(a->material_index, b->material_index, &rule))
        return;
    SoundBufferInterface* buffer = get_contact_sound(rule.sound_filename);
    if (buffer == nullptr) return;
    // Buffers that are not 3D play at whatever volume and rate they already had.
    if (buffer->is_3d()) {
        buffer->set_volume(loudness.volume);
        // The rate is the sound's own rate times pitch: 22050 at pitch 0.55 plays at 12127.
        buffer->set_frequency(static_cast<std::uint32_t>(
            static_cast<float>(buffer->get_sample_rate()) * loudness.pitch));
        // Position and velocity come from body a only.
        buffer->set_position(&a->position);
        buffer->set_velocity(&a->linear_velocity);
    }
    buffer->play(false);
}
