#pragma once

#include "social/KelvoAvatarChooser.h"

// The avatar chooser of the iPhone build.
using ChooseAvatarViewController = KelvoAvatarChooser<KelvoPhoneBuild>;
