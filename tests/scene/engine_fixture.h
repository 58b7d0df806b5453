/*
 * Provides the gtest fixture base that builds a fresh kernel, repository, core and engine for
 * every test and publishes them through the g_ globals. It seeds the repository keys the scene
 * code reads and gives the engine the fixture's fake render and physics factories. Tests then
 * register types through register_actor or type_row and drive engine calls. The shared call log is
 * cleared at both ends so entries never carry from one test into the next.
 */
#pragma once
// A Kernel, Repository, core and engine wired through the module pointers,
// with fake render and physics builders.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fakes.h"
#include "kernel/core_interface.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "scene/engine_interface.h"
#include "scene/type_entry.h"

namespace fakes {

// The entry is value-initialised, and strncpy copies at most size-1 bytes. The last byte of name
// therefore stays zero, so the name is always terminated and longer names are cut.
inline TypeEntry type_row(std::uint32_t id, const char* name, std::uint32_t category,
                          Factory* factory = nullptr) {
    TypeEntry entry{};
    entry.id = id;
    std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    entry.category = category;
    entry.shared = 0;
    entry.factory = factory;
    return entry;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        calls().clear();
        unbind_interfaces();
        kernel = std::make_unique<Kernel>();
        g_kernel = kernel.get();
        repository = std::make_unique<Repository>();
        g_repository = repository.get();
        // The level path is the prefix the texture test expects in front of each material's
        // texture path.
        repository->add_string("Setup - Level Path", "data\\levels\\w");
        repository->add_number("Render - Renderpath", 0);
        repository->add_bool("Debug - Pause Physic", false);
        repository->add_bool("Debug - Physic", false);
        repository->add_bool("Debug - Render", false);
        core = std::make_unique<CoreInterface>();
        g_core = core.get();
        engine = std::make_unique<EngineInterface>();
        g_engine = engine.get();
        engine->repository = repository.get();
        // The two factories are fixture members declared before engine, so they are destroyed
        // after it.
        engine->set_resource_factories(&render, &physic);
    }

    void TearDown() override {
        // Objects go with their factories first, as at the end of a run.
        kernel.reset();
        engine.reset();
        core.reset();
        repository.reset();
        unbind_interfaces();
        calls().clear();
    }

    // Registers one actor type made by a RecordingActor factory.
    std::uint32_t register_actor(std::uint32_t id, const char* name,
                                 std::uint32_t category = CATEGORY_ACTOR) {
        // The factory is created with new and passed only through the row; the fixture keeps no
        // pointer to it.
        const TypeEntry row =
            type_row(id, name, category, new ObjectFactory<RecordingActor, ModuleInterface>());
        engine->register_type(&row);
        return id;
    }

    FakeRenderFactory render;
    FakePhysicFactory physic;
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Repository> repository;
    std::unique_ptr<CoreInterface> core;
    std::unique_ptr<EngineInterface> engine;
};

}  // namespace fakes
