#pragma once

// The post-effect manager the checkpoint fuzz target and its seed writer share: plain effects in a few slots and
// persistent DOF effects in slots 9 and 13, on materials with the DOF's parameters.
#include "Render/CPostEffectManager.h"

#include <memory>

std::unique_ptr<CPostEffectManager> MakeCheckpointFuzzManager();
