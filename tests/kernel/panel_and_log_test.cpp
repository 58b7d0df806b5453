// The screen panels' holders, and the log's lines and error boxes.

#include <gtest/gtest.h>

#include <string>

#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "tests/kernel/fake_modules.h"

namespace {

TEST(PanelTest, DebugGuiPrintsWithinItsLines) {
    DebugGui gui;
    TextPanel* panel = gui.get_panel();
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->kind, TEXT_PANEL_DEBUG);
    ASSERT_EQ(panel->elements.size(), 25u);
    EXPECT_EQ(panel->element_at(24)->y, 360);
    EXPECT_EQ(panel->element_at(3)->text, "");

    EXPECT_EQ(gui.print(24, "last %d", 1), RESULT_OK);
    EXPECT_EQ(panel->element_at(24)->text, "last 1");
    EXPECT_EQ(gui.print(25, "x"), RESULT_FAIL);
    EXPECT_EQ(gui.print(-1, "x"), RESULT_FAIL);

    const std::string long_text(2000, 'a');
    EXPECT_EQ(gui.print(0, "%s", long_text.c_str()), RESULT_OK);
    EXPECT_EQ(panel->element_at(0)->text.size(), 1023u);
}

// The console box has 10 lines, from y 375 for the first to y 510 for the last. It starts hidden,
// and print refuses index 10.
TEST(PanelTest, TextBoxIsHiddenUntilShown) {
    TextBox box;
    TextPanel* panel = box.get_panel();
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->kind, TEXT_PANEL_CONSOLE);
    ASSERT_EQ(panel->elements.size(), 10u);
    EXPECT_EQ(panel->element_at(0)->y, 375);
    EXPECT_EQ(panel->element_at(9)->y, 510);
    EXPECT_EQ(box.print(10, "x"), RESULT_FAIL);
    box.show();
    EXPECT_TRUE(panel->visible);
    box.hide();
    EXPECT_FALSE(panel->visible);
}

// With the module pointers unbound, add_image returns -1 and adds nothing. The setters called with
// index 0 on the empty panel are expected to return without effect.
TEST(PanelTest, GuiPanelAddsNothingWithoutATextureAndIgnoresBadIndexes) {
    unbind_interfaces();  // no engine: no texture can be had
    GuiPanel gui;
    EXPECT_EQ(gui.add_image("data\\gui\\x.dds", 1, 2, 3, 4, 5, 6, true), -1);
    EXPECT_TRUE(gui.get_panel()->elements.empty());
    gui.set_element_position(0, 5, 5);
    gui.set_element_colour(0, 1, 1, 1, 1);
    gui.set_element_visible(0, false);
    EXPECT_EQ(gui.get_panel()->kind, TEXT_PANEL_SPRITE);
}

using LogTest = KernelTest;

// Each error reaches the platform's box as ERROR|***!ERROR!***, a tab, a space and then the text.
// The 600-character case shows text cut to 511 characters.
TEST_F(LogTest, ErrorsReachThePlatformBoxFormattedAndCut) {
    Kernel* kernel = Kernel::instance();
    kernel->register_interface("PlatformInterface",
                               new ObjectFactory<FakePlatform, PlatformInterface>(), true);
    auto* platform = static_cast<FakePlatform*>(kernel->acquire_interface("PlatformInterface"));

    morvel::trace::error("FAILD to load %s setup script", "kv_game.xml");
    ASSERT_EQ(platform->boxes.size(), 1u);
    EXPECT_EQ(platform->boxes[0], "ERROR|***!ERROR!***\t FAILD to load kv_game.xml setup script");

    const std::string long_text(600, 'x');
    morvel::trace::error("%s", long_text.c_str());
    ASSERT_EQ(platform->boxes.size(), 2u);
    EXPECT_EQ(platform->boxes[1], "ERROR|***!ERROR!***\t " + std::string(511, 'x'));

    // Outside text with format directives is passed as an argument, so it
    // arrives as written.
    morvel::trace::error("%s", "100%s %n done");
    EXPECT_EQ(platform->boxes[2], "ERROR|***!ERROR!***\t 100%s %n done");

    // log_message and a LOG_DEBUG write add no box, and only the warning adds the fourth box, with
    // its own WARNING prefix. A null format still gives a box, with empty text.
    log_message("%s", "never shown");
    log_write("debug", LOG_DEBUG);
    log_write("warn", LOG_WARNING);
    ASSERT_EQ(platform->boxes.size(), 4u);
    EXPECT_EQ(platform->boxes[3], "WARNING|---!WARNING!---\t warn");
    morvel::trace::error(nullptr);
    EXPECT_EQ(platform->boxes[4], "ERROR|***!ERROR!***\t ");
}

// After LOG_BOX_MAX boxes, the last one carries LOG_BOX_LAST_NOTE and later errors get no box.
// Standard error still receives every line, up to the one numbered LOG_BOX_MAX + 4.
TEST_F(LogTest, BoxesStopAfterTheirLimitWhileStandardErrorGetsEveryLine) {
    Kernel* kernel = Kernel::instance();
    kernel->register_interface("PlatformInterface",
                               new ObjectFactory<FakePlatform, PlatformInterface>(), true);
    auto* platform = static_cast<FakePlatform*>(kernel->acquire_interface("PlatformInterface"));
    ::testing::internal::CaptureStderr();
    for (std::uint32_t i = 0; i < LOG_BOX_MAX + 5; ++i) morvel::trace::error("refused %u", i);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(platform->boxes.size(), LOG_BOX_MAX);
    EXPECT_EQ(platform->boxes.back(), "ERROR|***!ERROR!***\t refused " +
                                          std::to_string(LOG_BOX_MAX - 1) + LOG_BOX_LAST_NOTE);
    EXPECT_NE(log.find("refused " + std::to_string(LOG_BOX_MAX + 4)), std::string::npos);
}

// The only check is that an error returns normally when there is a Kernel but no registered
// platform.
TEST_F(LogTest, NoPlatformMeansNoBox) {
    Kernel::instance();
    morvel::trace::error("nothing to show this on");
    SUCCEED();
}

// file_extension returns what follows the last dot, even across a slash, and an empty string when
// there is no dot or the dot is last. equals_no_case needs equal lengths and still matches a
// non-ASCII byte that is the same on both sides.
TEST(StringHelperTest, ExtensionsAndCaselessCompare) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {{"kv_game.xml", "xml"},
                 {"a.b.C", "C"},
                 {"dir.d/file", "d/file"},
                 {"noext", ""},
                 {"end.", ""}};
    for (const auto& c : cases) EXPECT_EQ(file_extension(c.path), c.extension) << c.path;
    EXPECT_TRUE(equals_no_case("true", "TRUE"));
    EXPECT_FALSE(equals_no_case("true", "true "));
    EXPECT_TRUE(equals_no_case("\xC4x", "\xC4X"));
}

}  // namespace
