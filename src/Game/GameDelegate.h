#pragma once

#include "bkf/AppDelegate.h"

// The game's application delegate, the class the process entry names ("GameDelegate").
class GameDelegate : public bkf::AppDelegate {
public:
    static constexpr const char* kClassName = "GameDelegate";

    // Registers the class by its name and installs the game's application factory.
    static void Register();
};
