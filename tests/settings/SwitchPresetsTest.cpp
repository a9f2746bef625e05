// The text editing behind the preset switch boxes: which texts hold a
// preset, and what ticking and clearing a box make of a typed text.

#include "settings/SwitchPresets.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

struct PresetCase {
    const char* text;
    const char* switches;
    bool holds;
    const char* ticked;   // the text after ticking the box
    const char* cleared;  // the text after clearing it
};

class SwitchPresetsTest : public testing::TestWithParam<PresetCase> {};

TEST_P(SwitchPresetsTest, HoldsAddsAndRemovesWholeWords)
{
    const PresetCase& c = GetParam();
    EXPECT_EQ(HoldsSwitches(c.text, c.switches), c.holds);
    EXPECT_EQ(WithSwitches(c.text, c.switches), c.ticked);
    EXPECT_EQ(WithoutSwitches(c.text, c.switches), c.cleared);
    // Ticking, then clearing, gives back the typed text, less a blank at its end.
    if (!c.holds) {
        std::string typed = c.text;
        while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t'))
            typed.pop_back();
        EXPECT_EQ(WithoutSwitches(WithSwitches(c.text, c.switches), c.switches), typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SwitchPresetsTest, testing::Values(
    PresetCase{"", "-Wall -Wextra", false, "-Wall -Wextra", ""},
    PresetCase{"-O2", "-g", false, "-O2 -g", "-O2"},
    PresetCase{"-O2 ", "-g", false, "-O2 -g", "-O2 "},
    PresetCase{"-g", "-g", true, "-g", ""},
    PresetCase{"-O2 -Wall -Wextra -g", "-Wall -Wextra", true, "-O2 -Wall -Wextra -g", "-O2 -g"},
    PresetCase{"-Wall -Wextra -g", "-Wall -Wextra", true, "-Wall -Wextra -g", "-g"},
    PresetCase{"  -g\t-O2", "-g", true, "  -g\t-O2", "-O2"},
    PresetCase{"-O2  \t-g", "-g", true, "-O2  \t-g", "-O2"},
    PresetCase{"-static  -O2 -mcpu=arm920t", "-O2 -mcpu=arm920t", true, "-static  -O2 -mcpu=arm920t", "-static"},
    // Only whole words, side by side, in the preset's order.
    PresetCase{"-O2x -DX=-O2", "-O2", false, "-O2x -DX=-O2 -O2", "-O2x -DX=-O2"},
    PresetCase{"-Wextra -Wall", "-Wall -Wextra", false, "-Wextra -Wall -Wall -Wextra", "-Wextra -Wall"},
    PresetCase{"-Wall -O2 -Wextra", "-Wall -Wextra", false, "-Wall -O2 -Wextra -Wall -Wextra", "-Wall -O2 -Wextra"},
    PresetCase{"-O2", "-O2 -mcpu=arm920t", false, "-O2 -O2 -mcpu=arm920t", "-O2"},
    // Typed twice: clearing leaves none, so the box is clear afterwards.
    PresetCase{"-O2 -g -O2", "-O2", true, "-O2 -g -O2", "-g"},
    // Bytes that are not text of this code page stay as they are.
    PresetCase{"-DX=\x80\xff", "-g", false, "-DX=\x80\xff -g", "-DX=\x80\xff"},
    // A preset with no words (SDL not answering) is never held nor added.
    PresetCase{"-O2", "", false, "-O2", "-O2"}));

} // namespace
} // namespace kw
