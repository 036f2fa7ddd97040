#pragma once

#include "social/KelvoRecipientStrip.h"

// The mail composer's recipient strip of the iPhone build.
using MyUIScrollView = KelvoRecipientStrip<KelvoPhoneBuild>;
