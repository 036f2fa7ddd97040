#pragma once

#include <string>
#include <vector>

namespace tools {

// Puts the texts of the in-level menus (the pause screen's pages, its confirmations and the store's
// messages) at their ids, growing the table as far as the highest id.
void AddPauseMenuTexts(std::vector<std::string>& texts);

} // namespace tools
