#pragma once

#include "social/KelvoMailComposer.h"

// The e-mail composer of the iPad build.
using SendMailViewControllerIPad = KelvoMailComposer<KelvoPadBuild>;
