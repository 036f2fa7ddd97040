#pragma once

#include <cstdint>

namespace tools::gui {

// The GUI event's name as the toolkit spells it ("GUI_EVENT_BUTTON_CLICKED"); "GUI_EVENT_UNKNOWN" past the table.
const char* GuiEventName(int32_t eventType);

} // namespace tools::gui
