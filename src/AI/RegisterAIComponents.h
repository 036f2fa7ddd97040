#pragma once

// Registers the behaviours of the NPC actors and soldier AI built so far with CreateComponent: the
// actors' capsule, awareness, the NPC and the enemy group. Called once at start-up, before any object library loads.
void RegisterAIComponents();
