#pragma once

#include "HUD/CTutorialStepPopup.h"

#include <cstdint>
#include <memory>

class CLevel;

// The tutorial step of a kind (CTutorialStep::EKind) for the level, not yet started; null for a kind out of
// range.
std::unique_ptr<CTutorialStepPopup> MakeTutorialStepPopup(int32_t kind, CLevel* level);
