#pragma once
// Messages for the user that are no failure: captioned with the
// application's title, with the information icon and one OK button.

#include <string>

namespace kw {

// Shows `text` as it stands (never read as markup) and returns once it is closed.
void ShowMessage(const std::string& text);

} // namespace kw
