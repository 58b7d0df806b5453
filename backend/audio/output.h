#pragma once

#include <cstdint>
#include <memory>

namespace audio {

class Mixer;

// An SDL audio device that pulls stereo float frames from a mixer on its own thread.
class Output {
public:
    // Null when no device opens, not even on SDL's dummy driver.
    static std::unique_ptr<Output> open(Mixer& mixer, std::uint32_t rate,
                                        std::uint32_t period_frames);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

private:
    Output() = default;
    std::uint32_t device = 0;
};

}  // namespace audio
