#pragma once

#include "Physics/CPlayerCarComponent.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerMechComponent.h"

// The ways the local player rides besides the hover-bike, one header each: a car (CPlayerCarComponent.h), a
// mounted machine gun, a mech and the jeep. Scripts switch the player between them by enabling one player
// behaviour and disabling the others; each keeps the object it was given as a handle (the object may go back to
// its pool while ridden).
