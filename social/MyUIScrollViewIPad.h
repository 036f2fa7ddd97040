#pragma once

#include "social/KelvoRecipientStrip.h"

// The mail composer's recipient strip of the iPad build.
using MyUIScrollViewIPad = KelvoRecipientStrip<KelvoPadBuild>;
