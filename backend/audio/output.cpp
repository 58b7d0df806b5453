#include "backend/audio/output.h"

#include <SDL.h>

#include "backend/audio/mixer.h"

namespace audio {
namespace {

void pull(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->render(reinterpret_cast<float*>(stream),
                  static_cast<std::uint32_t>(length) / (2 * sizeof(float)));
}

SDL_AudioDeviceID open_device(Mixer& mixer, std::uint32_t rate, std::uint32_t period_frames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(period_frames);
    wanted.callback = pull;
    wanted.userdata = &mixer;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return id;
}

}  // namespace

std::unique_ptr<Output> Output::open(Mixer& mixer, std::uint32_t rate,
                                     std::uint32_t period_frames) {
    SDL_AudioDeviceID id = open_device(mixer, rate, period_frames);
    if (id == 0) {
        // No sound card or no sound server: run on the dummy driver, whose
        // device consumes frames in real time, so cursors still move on.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        id = open_device(mixer, rate, period_frames);
    }
    if (id == 0) {
        return nullptr;
    }
    std::unique_ptr<Output> output(new Output());
    output->device = id;
    SDL_PauseAudioDevice(id, 0);
    return output;
}

Output::~Output() {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace audio
