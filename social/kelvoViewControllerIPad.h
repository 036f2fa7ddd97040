#pragma once

#include "social/KelvoMainController.h"

// The social feature's main view controller of the iPad build: it also follows rotation.
using kelvoViewControllerIPad = KelvoMainController<KelvoPadBuild>;
