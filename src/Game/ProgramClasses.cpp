#include "Game/GameDelegate.h"

// The program's classes are known by name before the process entry runs, as the platform's
// runtime knows every class of a program before main. This file is part of the program only.
namespace {
[[maybe_unused]] const bool g_classesRegistered = (GameDelegate::Register(), true);
} // namespace
