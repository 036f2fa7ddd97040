#pragma once

#include "social/KelvoAvatarChooser.h"

// The avatar chooser of the iPad build.
using ChooseAvatarViewControllerIPad = KelvoAvatarChooser<KelvoPadBuild>;
