#pragma once

class CScriptManager;

// The menu-script commands of the campaign screens: the campaign levels of the level catalogue (names,
// pictures, climate, alliance and location texts, lock state), the chosen level and difficulty and the
// request to start it, continuing the saved profile, and resetting the career.
void RegisterCampaignCommands(CScriptManager& host);
