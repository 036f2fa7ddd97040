#pragma once

#include "vantor/core/vector3d.h"

#include <functional>

namespace lumet {

// Program-wide switches the emitters read every frame, set by the layers above them.

// True while the game advances the world in fixed steps without drawing: emitters then only run their timers.
void SetFastForward(bool on);
bool IsFastForward();

// The occlusion test of emitters that ask for one: true when the world position is hidden from the active
// camera. The level installs it and withdraws it (an empty function) as it goes.
using OcclusionTest = std::function<bool(const vantor::core::vector3df&)>;
void SetOcclusionTest(OcclusionTest test);
// Null while none is installed.
const OcclusionTest* GetOcclusionTest();

} // namespace lumet
