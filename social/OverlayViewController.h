#pragma once

#include "social/KelvoSearchOverlay.h"

// The search overlay of the iPhone build.
using OverlayViewController = KelvoSearchOverlay<KelvoPhoneBuild>;
