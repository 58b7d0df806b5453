/*
 * Chooses a reader by file extension and opens it at once, so a caller always gets a reader even
 * when its file cannot be used; destroy_sound_reader closes and deletes it.
 */
#include "sound/sound_reader.h"

#include "kernel/log.h"
#include "sound/ogg_reader.h"
#include "sound/wav_reader.h"

SoundReader* create_sound_reader(std::string file) {
    SoundReader* reader;
    if (equals_no_case(file_extension(file), "ogg")) {
        reader = new OggReader();
    } else {
        reader = new WavReader();
    }
    reader->open(file);
    return reader;
}

void destroy_sound_reader(std::string /*file*/, SoundReader* reader) {
    if (reader == nullptr) {
        return;
    }
    reader->close();
    delete reader;
}
