// The Kernel's registries: ownership through factories, refused duplicate
// registrations, singletons, and the order of the teardown.

#include <gtest/gtest.h>

#include <string>

#include "kernel/factory.h"
#include "kernel/module_interface.h"
#include "kernel/repository.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// A module whose destructor logs under a name and checks that the
// pointers of modules deleted before it are already null.
template <int N>
class Tracked : public ModuleInterface {
public:
    // Writes to the Repository only while g_repository is still set. The teardown test counts on
    // that pointer being null for modules deleted after the Repository.
    ~Tracked() override {
        call_log().push_back("delete " + std::to_string(N));
        if (g_repository != nullptr) g_repository->set_bool("Engine - Running", false);
    }
};

// Counts its own deletion through the caller's int, so a test can see which factory the kernel
// deleted.
class CountingFactory : public ObjectFactory<Tracked<0>, ModuleInterface> {
public:
    explicit CountingFactory(int* deletions) : deletions_(deletions) {}
    ~CountingFactory() override { ++*deletions_; }

private:
    int* deletions_;
};

using RegistryTest = KernelTest;

// A second registration under the same name returns false, and the kernel deletes the refused
// factory while keeping the first. The last check only requires that registering type 7 twice does
// not succeed both times.
TEST_F(RegistryTest, DuplicateRegistrationIsRefusedAndItsFactoryDeleted) {
    Kernel* kernel = Kernel::instance();
    int first_deleted = 0, second_deleted = 0;
    EXPECT_TRUE(kernel->register_interface("Debug GUI", new CountingFactory(&first_deleted), true));
    EXPECT_FALSE(kernel->register_interface("Debug GUI", new CountingFactory(&second_deleted), true));
    EXPECT_EQ(second_deleted, 1);
    EXPECT_EQ(first_deleted, 0);
    EXPECT_NE(kernel->acquire_interface("Debug GUI"), nullptr);
    EXPECT_FALSE(kernel->register_type_factory(7, nullptr, false) &&
                 kernel->register_type_factory(7, nullptr, false));
}

// A singleton interface is made on the first acquire and the same pointer is returned afterwards.
// A non-singleton type factory makes a new object on each create_object and keeps each one in
// instances. Unknown names and ids give null.
TEST_F(RegistryTest, SingletonIsMadeOnceAndInstancesAreKept) {
    Kernel* kernel = Kernel::instance();
    auto* modules = new ObjectFactory<Tracked<1>, ModuleInterface>();
    kernel->register_interface("CoreInterface", modules, true);
    void* first = kernel->acquire_interface("CoreInterface");
    EXPECT_EQ(kernel->acquire_interface("CoreInterface"), first);
    EXPECT_EQ(modules->created_count, 1u);

    auto* objects = new ObjectFactory<Tracked<2>, ModuleInterface>();
    kernel->register_type_factory(40, objects, false);
    void* a = kernel->create_object(40);
    void* b = kernel->create_object(40);
    EXPECT_NE(a, b);
    EXPECT_EQ(objects->created_count, 2u);
    EXPECT_EQ(objects->instances.size(), 2u);

    EXPECT_EQ(kernel->acquire_interface("NoSuchModule"), nullptr);
    EXPECT_EQ(kernel->create_object(41), nullptr);
}

// Expected order: type objects first, id 2 before each instance of id 30, then modules by name:
// CoreInterface, PlatformInterface, Repository (which logs nothing), Zorel Engine.
TEST_F(RegistryTest, TeardownDeletesTypesFirstThenModulesInNameOrder) {
    Kernel* kernel = Kernel::instance();
    kernel->register_interface("Zorel Engine", new ObjectFactory<Tracked<11>, ModuleInterface>(), true);
    kernel->register_interface("CoreInterface", new ObjectFactory<Tracked<1>, ModuleInterface>(), true);
    kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
    kernel->register_interface("PlatformInterface", new ObjectFactory<Tracked<6>, ModuleInterface>(), true);
    kernel->register_type_factory(30, new ObjectFactory<Tracked<30>, ModuleInterface>(), false);
    kernel->register_type_factory(2, new ObjectFactory<Tracked<20>, ModuleInterface>(), true);
    kernel->create_object(30);
    kernel->create_object(30);
    kernel->create_object(2);

    bind_interfaces(kernel);
    ASSERT_NE(g_repository, nullptr);
    // Gives Tracked<11>'s destructor a key to write if g_repository were still set when it runs.
    g_repository->add_bool("Engine - Running", true);

    delete kernel;
    const std::vector<std::string> expected = {"delete 20", "delete 30", "delete 30",
                                               "delete 1",  "delete 6",  "delete 11"};
    EXPECT_EQ(call_log(), expected);
    // Every pointer of a deleted module is cleared, so the engine's
    // destructor, which runs after the Repository's, found none.
    EXPECT_EQ(g_repository, nullptr);
    EXPECT_EQ(g_kernel, nullptr);
    EXPECT_EQ(g_kernel_instance, nullptr);
}

// A second bind through another Kernel leaves the already set g_kernel and g_repository unchanged,
// and modules that were never registered stay null.
TEST_F(RegistryTest, BindFillsOnlyNullPointersAndNeverTheUnregisteredOnes) {
    Kernel* kernel = Kernel::instance();
    kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
    bind_interfaces(kernel);
    Repository* first = g_repository;
    ASSERT_NE(first, nullptr);

    Kernel other_kernel_standin;  // becomes g_kernel_instance, not g_kernel
    // Restored so that the fixture's reset deletes the heap kernel and not the one on the stack.
    g_kernel_instance = kernel;
    bind_interfaces(&other_kernel_standin);
    bind_interfaces(&other_kernel_standin);
    EXPECT_EQ(g_kernel, kernel);
    EXPECT_EQ(g_repository, first);
    EXPECT_EQ(g_editor, nullptr);
    EXPECT_EQ(g_network, nullptr);
}

// Only the exact lowercase names give a mode. A change of case, a trailing space, an empty string,
// "editor" and null all give RUN_MODE_NONE.
TEST(RunModeTest, OnlyTheExactNamesGiveAMode) {
    const struct {
        const char* text;
        RunMode mode;
    } cases[] = {{"game", RUN_MODE_GAME}, {"server", RUN_MODE_SERVER},
                 {"gamehost", RUN_MODE_GAMEHOST}, {"Game", RUN_MODE_NONE},
                 {"game ", RUN_MODE_NONE}, {"", RUN_MODE_NONE},
                 {"editor", RUN_MODE_NONE}, {nullptr, RUN_MODE_NONE}};
    for (const auto& c : cases) EXPECT_EQ(run_mode_from_string(c.text), c.mode) << (c.text ? c.text : "null");
}

}  // namespace
