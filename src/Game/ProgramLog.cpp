#include "Game/CGameLogSink.h"

// The engine's messages reach the program's log from the first step on: the logger is installed before
// the process entry runs, so no engine call of the program comes before it. This file is part of the
// program only; tests install loggers of their own.
namespace {
[[maybe_unused]] const bool g_gameLogInstalled = (InstallGameLogSink(), true);
} // namespace
