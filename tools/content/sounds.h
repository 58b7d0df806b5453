#pragma once

#include "tools/content/output_tree.h"

namespace content {

// Every sound the sound table names, synthesised, as mono 16-bit WAV files
// under "data/sounds/" (machine loops repeat without a seam).
void emit_sound_effects(OutputTree& out);

// The level's music: a seamless stereo loop as Ogg Vorbis,
// "data/sounds/music_level5.ogg".
void emit_music(OutputTree& out);

}  // namespace content
