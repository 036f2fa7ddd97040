#pragma once

// Registers every component data class declared so far with CreateComponentData. Called once at
// start-up, before any object library loads; each new record declaration adds its line here.
void RegisterComponentRecords();
