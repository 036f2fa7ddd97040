#pragma once

// Registers the menu objects built so far with the factory (CMenuManager::CreateMenuObject), each for its
// record kind. Called once at start-up, before the menus load.
void RegisterMenuObjects();
