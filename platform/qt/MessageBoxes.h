#pragma once
// Messages for the user that are no failure, captioned with the
// application's title: a note with the information icon and one OK button,
// and a question answered with Yes or No.

#include <string>

namespace kw {

// Shows `text` as it stands (never read as markup) and returns once it is closed.
void ShowMessage(const std::string& text);

// Asks `text` (shown as it stands) with the question icon; true for Yes.
// No is the default answer, and closing the box answers No.
bool AskYesNo(const std::string& text);

} // namespace kw
