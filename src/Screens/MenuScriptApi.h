#pragma once

// Registers the menu-script commands ("Menu_" globals) on the script host. The application installs it
// as the last step of the level-script registration (SetMenuScriptApiRegistration), so every new host
// gets them. The commands come with the front end's screens; so far there are none.
void RegisterMenuScriptApi();
