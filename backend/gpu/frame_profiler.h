#pragma once
// gpu::FrameProfiler: where a device's frames go, span by span. The render
// code names its passes with the device's events (begin_event / end_event,
// as Direct3D's performance events do); a device given a profiler waits for
// the GPU at every span boundary, so the CPU the driver spends on a span's
// draws (its worker threads included) falls into that span, and counts the
// span's draws, primitives, render-target switches and the samples that
// passed the depth test. Work outside any span falls into UNMARKED_SPAN.
//
// For benchmarks only: the waits stop the driver from overlapping one span's
// work with the next, so a profiled frame costs a little more than a frame
// drawn without a profiler.

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

inline constexpr const char* UNMARKED_SPAN = "unmarked";

struct SpanFigures {
    std::string name;
    std::uint64_t draws = 0;
    std::uint64_t primitives = 0;
    std::uint64_t target_switches = 0;
    std::uint64_t samples = 0;  // samples that passed the depth test
    double cpu_seconds = 0;     // the whole process: our threads and the driver's
    double thread_seconds = 0;  // the thread that drew
};

class FrameProfiler {
public:
    // Every span seen since the last clear, summed by name, in first-seen order.
    const std::vector<SpanFigures>& spans() const { return spans_; }
    void clear() {
        spans_.clear();
        current_ = NONE;
    }

    // Called by the device. open starts the clocks for a span; close adds what
    // they advanced since, and the span's samples.
    void open(const char* name);
    void close(std::uint64_t samples);
    void count_draw(std::uint32_t primitives);
    void count_target_switch();

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<SpanFigures> spans_;
    std::size_t current_ = NONE;
    double opened_cpu_ = 0;
    double opened_thread_ = 0;
};

}  // namespace gpu
