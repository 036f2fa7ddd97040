#pragma once

#include "BKXPlayer/src/Online/Thread.h"

namespace BKBaseLib {

// The back-end library's worker base has the lobby library's design and hooks (Init, RunStep, OnStop;
// Start and Stop), so it is that class.
using Thread = ::Thread;

} // namespace BKBaseLib
