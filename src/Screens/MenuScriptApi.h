#pragma once

// Registers the menu-script commands ("Menu_" globals) on the script host. The application installs it
// as the last step of the level-script registration (SetMenuScriptApiRegistration), so every new host
// gets them. So far the screen and state commands (MenuScreenCommands.h) and the widget commands
// (MenuWidgetCommands.h).
void RegisterMenuScriptApi();
