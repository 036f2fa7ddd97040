#pragma once

#include <string>
#include <vector>

namespace tools {

// Puts the texts of the in-level screens (the pause screen's pages, the dialogs' and notices' buttons and titles,
// the store's messages, the HUD's notices) at their ids, growing the table as far as the highest id.
void AddPauseMenuTexts(std::vector<std::string>& texts);

} // namespace tools
