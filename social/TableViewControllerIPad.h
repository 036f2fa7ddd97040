#pragma once

#include "social/KelvoContactTable.h"

// The contact selection table of the iPad build.
using TableViewControllerIPad = KelvoContactTable<KelvoPadBuild>;
