#include "bkf/Globals.h"

namespace bkf {

Globals* GetGlobals() {
    static Globals* const globals = new Globals();
    return globals;
}

namespace {
// Made during static initialisation, which runs on the process's first thread.
[[maybe_unused]] Globals* const g_createdAtStart = GetGlobals();
} // namespace

} // namespace bkf
