#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"

#include <string>

namespace BKonlineLib {

// The game's identity towards the back end, from the bundle's settings: "BackEndClientId1" (1224),
// "BackEndClientId2" (25828) and "BackEndPlatform" ("ios"); a number that does not read whole as a
// decimal int keeps its default. The version is the game's own.
AuthorizeParam ClientIdentityFromSettings(const std::string& clientVersion);

} // namespace BKonlineLib
