#pragma once

#include "social/KelvoMessageComposer.h"

// The message composer of the iPhone build.
using SendSmsViewController = KelvoMessageComposer<KelvoPhoneBuild>;
