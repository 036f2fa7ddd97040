#pragma once

#include "social/KelvoContactTable.h"

// The contact selection table of the iPhone build.
using TableViewController = KelvoContactTable<KelvoPhoneBuild>;
