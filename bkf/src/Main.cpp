#include "bkf/Globals.h"

#include "platform/app/UIApplication.h"

namespace {

// SIGINT and SIGTERM are taken before anything else of the process runs, the libraries' initialisers and the
// program's own included (under the sanitizers they take a good part of a second): a signal during the
// start-up then ends the run cleanly instead of killing it. The entries of the program's pre-initialisation
// array run before every other initialiser.
void TakeSignalsFirst(int /*argc*/, char** /*argv*/, char** /*environment*/) {
    platform::app::TakeTerminationSignals();
}
[[gnu::used, gnu::section(".preinit_array")]] void (*g_takeSignalsFirst)(int, char**, char**) = TakeSignalsFirst;

} // namespace

// The process entry: the global object keeps the arguments, and the platform's application loop
// runs with the game's delegate class. (The platform's autorelease pool has no counterpart here.)
int main(int argc, char** argv) {
    bkf::Globals* globals = bkf::GetGlobals();
    globals->argc = argc;
    globals->argv = argv;
    return platform::app::UIApplicationMain(argc, argv, nullptr, "GameDelegate");
}
