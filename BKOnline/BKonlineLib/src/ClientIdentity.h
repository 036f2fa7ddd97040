#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"

#include <string>

namespace BKonlineLib {

// The game's identity towards the back end, from the bundle's settings: "BackEndClientId1",
// "BackEndClientId2" (decimal numbers above 0) and "BackEndPlatform" ("ios" when unset). An id that is
// missing or does not read whole is 0, with a log line: the services then refuse to start
// (HasClientId). The version is the game's own.
AuthorizeParam ClientIdentityFromSettings(const std::string& clientVersion);

// Both client ids are set; false with a log line otherwise.
bool HasClientId(const AuthorizeParam& parameters);

} // namespace BKonlineLib
