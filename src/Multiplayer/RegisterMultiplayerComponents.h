#pragma once

// Registers the behaviours of the multiplayer player objects built so far with the component factory.
void RegisterMultiplayerComponents();
