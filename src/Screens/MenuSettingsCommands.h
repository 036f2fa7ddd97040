#pragma once

class CScriptManager;

// The menu-script commands of the options screens: tilt control, aiming aids, orientation, compass,
// handedness, inverted look, volumes and sound, language, the control scheme and push notifications, and two
// network questions. They change the player's settings in memory; only "Menu_SaveSettings" and
// "Menu_ChangeLanguage" write the settings file.
void RegisterSettingsCommands(CScriptManager& host);
