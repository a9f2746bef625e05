#pragma once
// The preset check boxes of Compiler Options edit the switches text in
// place. A preset is a run of whole words ("-Wall -Wextra"); the text holds
// it when those words stand one after the other in it, separated by blanks.

#include <string>
#include <string_view>

namespace kw {

// Whether `text` holds the words of `switches` side by side, as whole words.
bool HoldsSwitches(std::string_view text, std::string_view switches);

// `text` with `switches` added at its end, after one blank (none when the
// text is empty or already ends in a blank). Unchanged when it holds them.
std::string WithSwitches(std::string_view text, std::string_view switches);

// `text` without any run of the words of `switches`: each run goes with the
// blanks before it (around it, when it starts the text). Everything else in
// the text stays exactly as it was typed.
std::string WithoutSwitches(std::string_view text, std::string_view switches);

} // namespace kw
