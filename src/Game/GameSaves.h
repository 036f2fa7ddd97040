#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>

// The application's save files beside the application object's own save operations (CGame::SaveProfile,
// CGame::SaveStatistics, CGame::SaveCheckpoint and their readers).

// The profile-active flag: set by the front end once a campaign profile is chosen. It gates every write
// of the application's saves and the reads of "a1" and "a9" from their files. Initially off.
bool IsProfileActive();
void SetProfileActive(bool active);

// The name and value at the head of the profile "a1", whether or not a profile is active. A missing or
// refused file gives "" and 1, and false.
bool ReadProfileHeader(vantor::core::stringc& name, int32_t& value);
// Rewrites the value field of the profile in place; true without an active profile. The rewritten file
// keeps its size.
bool SaveProfileValue(int32_t value);

// The HUD layout of the running level: "../Documents/a2.dat" when it holds a layout the level accepts,
// else (after keeping it aside as "a2.dat.damaged-N") the bundle's default for the screen size,
// "interface_%dx%d.bin". False
// without a level or a readable layout.
bool LoadInterfaceLayout();
// Writes the running level's layout to "../Documents/a2.dat"; false while the low-disk alert is up.
bool SaveInterfaceLayout();
