// The Repository's typed variables, live references and unknown names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/repository.h"

namespace {

// Fixture: each test gets a fresh Repository filled by add_default_variables, which is given the
// address of instance_token; that address later reads back as "Application - Instance Handle".
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { repository.add_default_variables(&instance_token); }

    // Only the address of instance_token is used, as a distinct non-null pointer; its value is
    // never read.
    char instance_token = 0;
    Repository repository;
};

TEST_F(RepositoryTest, DefaultsHoldTheirValues) {
    // The defaults leave next_id at 19. Later tests check that calls on unknown names keep it at
    // 19, and that the next add_bool returns 19.
    EXPECT_EQ(repository.next_id(), 19u);
    bool running = false;
    repository.get_bool("Engine - Running", &running);
    EXPECT_TRUE(running);
    std::uint32_t scale = 0;
    repository.get_number("Physic - Scale Factor", &scale);
    // The stored number is compared as a raw 32-bit value.
    EXPECT_EQ(scale, 0x3F800000u);
    std::string script;
    repository.get_string("Setup - Server Script File", &script);
    EXPECT_EQ(script, "kv_server.xml");
    std::uint32_t index = 0;
    repository.get_number("Engine - Locked Time Index", &index);
    EXPECT_EQ(index, 3u);
    void* handle = nullptr;
    repository.get_pointer("Application - Instance Handle", &handle);
    EXPECT_EQ(handle, &instance_token);
}

TEST_F(RepositoryTest, ReferencesFollowLaterWrites) {
    void* address = nullptr;
    // get_ref hands out the address of the variable's storage, so writes made through set_bool
    // afterwards must show up there; the storage does not move when it is written.
    repository.get_ref("Engine - Running", &address);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(repository.set_bool("Engine - Running", false), 8u);
    std::uint8_t byte = 1;
    // Only one byte is copied, so the check reads the stored flag without assuming more than its
    // first byte.
    std::memcpy(&byte, address, 1);
    EXPECT_EQ(byte, 0);

    void* index_address = nullptr;
    repository.get_ref("Engine - Locked Time Index", &index_address);
    repository.set_number("Engine - Locked Time Index", 5);
    std::uint16_t index = 0;
    // Two bytes are read at the reference. After set_number writes 5, that 16-bit value is 5.
    std::memcpy(&index, index_address, sizeof index);
    EXPECT_EQ(index, 5);
}

TEST_F(RepositoryTest, PointersAreStoredOnlyInReferenceVariables) {
    int timer = 0;
    // On a reference variable, set_pointer stores the pointer itself, so get_ref and get_pointer
    // both give &timer.
    EXPECT_EQ(repository.set_pointer("Engine - Timer", &timer), 14u);
    void* ref = nullptr;
    void* pointer = nullptr;
    repository.get_ref("Engine - Timer", &ref);
    repository.get_pointer("Engine - Timer", &pointer);
    EXPECT_EQ(ref, &timer);
    EXPECT_EQ(pointer, &timer);

    // On a bool variable, set_pointer returns the same 8 that set_bool did, yet the flag stays
    // true.
    EXPECT_EQ(repository.set_pointer("Engine - Running", &timer), 8u);
    bool running = false;
    repository.get_bool("Engine - Running", &running);
    EXPECT_TRUE(running);

    // A published reference is read and written through its address.
    std::uint32_t published = 7;
    repository.add_pointer("Test - Number", &published, false);
    repository.set_number("Test - Number", 9);
    EXPECT_EQ(published, 9u);
}

TEST_F(RepositoryTest, UnknownNamesChangeNothing) {
    // Differs from "Engine - Running" only in the case of one letter, which shows that lookups are
    // case sensitive.
    const std::string wrong_case = "Engine - running";
    // Each setter gives 0x10001 for a name it cannot find.
    EXPECT_EQ(repository.set_bool(wrong_case, false), 0x10001u);
    EXPECT_EQ(repository.set_number(wrong_case, 1), 0x10001u);
    EXPECT_EQ(repository.set_string(wrong_case, "x"), 0x10001u);
    EXPECT_EQ(repository.set_pointer(wrong_case, nullptr), 0x10001u);
    bool flag = true;
    std::uint32_t number = 42;
    std::string text = "kept";
    void* address = &number;
    // Each output starts with a non-zero value, so a getter that wrote anything would be caught.
    repository.get_bool(wrong_case, &flag);
    repository.get_number(wrong_case, &number);
    repository.get_string(wrong_case, &text);
    repository.get_ref(wrong_case, &address);
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 42u);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(address, &number);
    EXPECT_EQ(repository.next_id(), 19u);

    // A reference nobody has published yet reads as nothing, not as null memory.
    repository.get_bool("Active - Camera", &flag);
    // flag still holds true from before, so the read wrote nothing.
    EXPECT_TRUE(flag);
}

TEST_F(RepositoryTest, AddingANameAgainTakesOverTheName) {
    // add_bool returns 19, the value next_id reported after the defaults, and the following read
    // gives the newly added true.
    EXPECT_EQ(repository.add_bool("Debug - Render", true), 19u);
    bool render = false;
    repository.get_bool("Debug - Render", &render);
    EXPECT_TRUE(render);
}

}  // namespace
