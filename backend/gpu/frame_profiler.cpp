/*
 * Sums CPU time and counters into a list of named spans. open selects or appends the span by name
 * and snapshots the process and thread CPU clocks, and close adds the elapsed time and samples to
 * that span. Draw and target-switch counts go to whichever span is open and are dropped when none
 * is.
 */
#include "backend/gpu/frame_profiler.h"

#include <ctime>

namespace gpu {
namespace {

double seconds_of(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

void FrameProfiler::open(const char* name) {
    // A null name is filed under UNMARKED_SPAN, so it sums with other unnamed spans.
    const std::string label = name != nullptr ? name : UNMARKED_SPAN;
    current_ = NONE;
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (spans_[i].name == label) current_ = i;
    if (current_ == NONE) {
        spans_.push_back(SpanFigures{label});
        current_ = spans_.size() - 1;
    }
    opened_cpu_ = seconds_of(CLOCK_PROCESS_CPUTIME_ID);
    opened_thread_ = seconds_of(CLOCK_THREAD_CPUTIME_ID);
}

void FrameProfiler::close(std::uint64_t samples) {
    if (current_ == NONE) return;
    SpanFigures& span = spans_[current_];
    span.cpu_seconds += seconds_of(CLOCK_PROCESS_CPUTIME_ID) - opened_cpu_;
    span.thread_seconds += seconds_of(CLOCK_THREAD_CPUTIME_ID) - opened_thread_;
    span.samples += samples;
    current_ = NONE;
}

void FrameProfiler::count_draw(std::uint32_t primitives) {
    if (current_ == NONE) return;
    ++spans_[current_].draws;
    spans_[current_].primitives += primitives;
}

void FrameProfiler::count_target_switch() {
    if (current_ != NONE) ++spans_[current_].target_switches;
}

}  // namespace gpu
