#pragma once

#include "social/KelvoActionSheet.h"

// The friend and game action sheet of the iPhone build.
using InteractViewController = KelvoActionSheet<KelvoPhoneBuild>;
