#pragma once
// A clean process-wide state for each test: no Kernel, no module pointers,
// run mode 0, and a shared log that fake modules write their calls into.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/log.h"
#include "kernel/run_mode.h"

inline std::vector<std::string>& call_log() {
    static std::vector<std::string> log;
    return log;
}

inline void reset_kernel_state() {
    delete g_kernel_instance;
    g_kernel_instance = nullptr;
    unbind_interfaces();
    g_run_mode = RUN_MODE_NONE;
    set_platform_message_box(nullptr);
    call_log().clear();
}

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { reset_kernel_state(); }
    void TearDown() override { reset_kernel_state(); }
};
