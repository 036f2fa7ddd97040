#pragma once

// Registers the behaviours of the game object model built so far with CreateComponent: the built-in
// box, plane and cylinder, collision, breakable, damage emitter, effects, cover, door, elevator, enemy
// spawner, grenade and flag. Called once at start-up, before any object library loads.
void RegisterObjectComponents();
