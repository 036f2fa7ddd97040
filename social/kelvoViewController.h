#pragma once

#include "social/KelvoMainController.h"

// The social feature's main view controller of the iPhone build.
using kelvoViewController = KelvoMainController<KelvoPhoneBuild>;
