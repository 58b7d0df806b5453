#pragma once
// A Kernel with the Repository, the real engine's type registry and the game
// module, and loose fixture files written under the test's working folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fixtures/game_kernel.h"

class GameHarness : public ::testing::Test {
protected:
    void SetUp() override { kernel_ = fixtures::start_game_kernel(); }

    void TearDown() override {
        delete kernel_;
        unbind_interfaces();
    }

    // Writes a loose data file under the working folder.
    static void write_file(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << text;
    }

    Kernel* kernel_ = nullptr;
};
