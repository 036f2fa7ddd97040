#pragma once

// Registers the player's ride behaviours (bike, jeep, car, mounted gun, mech) and the cars' behaviours with
// the component factory.
void RegisterVehicleComponents();
