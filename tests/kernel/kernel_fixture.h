#pragma once
// A clean process-wide state for each test: no Kernel, no module pointers,
// run mode 0, and a shared log that fake modules write their calls into;
// and, for tests that read and write files, a working folder of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/log.h"
#include "kernel/repository.h"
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

// Gives the process's Kernel a Repository and points the module pointers at it.
inline void bind_repository() {
    Kernel::instance()->register_interface("Repository", new ObjectFactory<Repository>(), true);
    bind_interfaces(g_kernel_instance);
}

// A KernelTest run inside a fresh folder under the system's temporary one,
// named by `prefix` and the test, so relative data paths resolve there and
// nothing is left behind.
class WorkingFolderTest : public KernelTest {
protected:
    explicit WorkingFolderTest(std::string prefix_) : prefix(std::move(prefix_)) {}

    void SetUp() override {
        KernelTest::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        KernelTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string prefix;
    std::filesystem::path folder;
    std::filesystem::path previous;
};
