#pragma once

// Registers the behaviours of the player, weapons and damage built so far with the component factory.
void RegisterPlayerComponents();
