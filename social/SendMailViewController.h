#pragma once

#include "social/KelvoMailComposer.h"

// The e-mail composer of the iPhone build.
using SendMailViewController = KelvoMailComposer<KelvoPhoneBuild>;
