#pragma once
// A Kernel with the Repository, the real engine's type registry and the game
// module, and loose fixture files written under the test's working folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/target_interface.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "scene/engine_interface.h"

class GameHarness : public ::testing::Test {
protected:
    void SetUp() override {
        unbind_interfaces();
        kernel_ = new Kernel();
        kernel_->register_interface("Repository", new ObjectFactory<Repository>(), true);
        kernel_->register_interface("Zorel Engine", new ObjectFactory<EngineInterface>(), true);
        kernel_->register_interface("TargetInterface", new ObjectFactory<TargetInterface>(), true);
        bind_interfaces(kernel_);
        g_repository->add_default_variables(nullptr);
        g_engine->repository = g_repository;
        g_target->start(0);
    }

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
