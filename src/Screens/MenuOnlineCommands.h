#pragma once

class CScriptManager;

// The menu-script commands of the online session's login fields and friends, the tracking of the front end's
// buttons and multiplayer choices, and the developer commands that unlock content, add coins or experience and
// upload statistics.
void RegisterOnlineCommands(CScriptManager& host);
