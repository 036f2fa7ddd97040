#pragma once

#include "social/KelvoSearchOverlay.h"

// The search overlay of the iPad build.
using OverlayViewControllerIPad = KelvoSearchOverlay<KelvoPadBuild>;
