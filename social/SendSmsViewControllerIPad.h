#pragma once

#include "social/KelvoMessageComposer.h"

// The message composer of the iPad build.
using SendSmsViewControllerIPad = KelvoMessageComposer<KelvoPadBuild>;
