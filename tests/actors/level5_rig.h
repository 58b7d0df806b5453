#pragma once
// Level 5 as the game ships it: the packed archive's level files, read by the
// real level loader onto the machine rig. The archive is built with the
// tests; without it the tests fail.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/level/level.h"
#include "kernel/repository.h"
#include "machine_rig.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"

namespace actors_test {

class Level5Rig : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        const char* binary = std::getenv("ZORELS_BINARY_DIR");
        const std::string archive =
            std::string(binary != nullptr ? binary : "../..") + "/bin/kelvane.bod";
        ASSERT_TRUE(std::filesystem::exists(archive)) << "no archive at " << archive;
        ASSERT_EQ(g_repository->archive.open(archive), 0);
        g_repository->USE_BOD = true;
        before_load();
        g_engine->register_engine_types();
        g_target->start(0);
        level_ = std::make_unique<Level>();
        level_->load("data\\levels\\level5");
        g_target->level = level_.get();
        g_core->set_object_list(level_->get_object_list());
    }
    void TearDown() override {
        unload();
        MachineRig::TearDown();
    }

    // What the level's objects need in place before they are built.
    virtual void before_load() {}

    // The level goes while the modules its objects use are still there.
    void unload() {
        if (g_core != nullptr) g_core->set_object_list(nullptr);
        if (g_target != nullptr) g_target->level = nullptr;
        level_.reset();
    }

    template <class T>
    T* object(std::uint16_t id) {
        T* found = dynamic_cast<T*>(level_->find_object(id));
        EXPECT_NE(found, nullptr) << "level 5 has no object " << id << " of the expected kind";
        return found;
    }

    // The level start as the engine runs it: every object gets the message.
    void start() {
        for (EngineObject* o : level_->get_object_list()->objects)
            if (o != nullptr) o->on_message(MSG_LEVEL_START, 0);
    }

    std::unique_ptr<Level> level_;
};

}  // namespace actors_test
