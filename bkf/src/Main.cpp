#include "bkf/Globals.h"

#include "platform/app/UIApplication.h"

// The process entry: the global object keeps the arguments, and the platform's application loop
// runs with the game's delegate class. (The platform's autorelease pool has no counterpart here.)
int main(int argc, char** argv) {
    bkf::Globals* globals = bkf::GetGlobals();
    globals->argc = argc;
    globals->argv = argv;
    return platform::app::UIApplicationMain(argc, argv, nullptr, "GameDelegate");
}
