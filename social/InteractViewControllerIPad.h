#pragma once

#include "social/KelvoActionSheet.h"

// The friend and game action sheet of the iPad build.
using InteractViewControllerIPad = KelvoActionSheet<KelvoPadBuild>;
