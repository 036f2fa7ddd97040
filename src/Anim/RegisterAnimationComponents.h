#pragma once

// Registers the behaviours of the character animation built so far with CreateComponent: the
// animation player and the state set. Called once at start-up, before any object library loads.
void RegisterAnimationComponents();
