// Any text as the sound table "sound.xml": reading its settings, sounds and
// contact rules, then playing every alias and sounding a contact for every
// rule, must not crash, read out of bounds or make more buffers than the
// table's bounds allow.

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>

#include "fake_sound.h"
#include "game/game_sound_manager.h"
#include "kernel/xml.h"
#include "physic/contact.h"
#include "tests/fixtures/game_kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The rules name physic materials, which the game's type table registers.
    static Kernel* kernel = fixtures::start_game_kernel();
    (void)kernel;
    TiXmlDocument document;
    if (!parse_xml(reinterpret_cast<const char*>(data), size, &document)) return 0;
    TiXmlElement* root = document.FirstChildElement("sound");
    if (root == nullptr) return 0;

    FakeSoundOutput output;
    GameSoundManager manager;
    manager.set_output(&output);
    manager.read_settings(root);
    manager.read_sounds(root);
    manager.read_contact_rules(root);
    const std::size_t most = MAX_SOUND_ENTRIES + MAX_CONTACT_RULES * MAX_BUFFERS_PER_CONTACT_SOUND;
    if (output.buffers.size() > most) __builtin_trap();

    for (const auto& [alias, file] : manager.aliases) manager.play(alias, nullptr, false);
    ContactInfo a, b;
    a.linear_velocity = Vector3(1.0f, 0.0f, 0.0f);
    for (const ContactRule& rule : manager.rules) {
        a.material_index = rule.material1;
        b.material_index = rule.material2;
        manager.on_contact(&a, &b);
    }
    return 0;
}
