/*
 * Keeps one file-local flag behind a getter and a setter.
 */
#include "Screens/CheatsFlag.h"

namespace {

bool s_cheatsActivated = false;

} // namespace

bool AreCheatsActivated() {
    return s_cheatsActivated;
}

void SetCheatsActivated(bool on) {
    s_cheatsActivated = on;
}
