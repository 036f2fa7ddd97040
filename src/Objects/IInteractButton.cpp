/*
 * Holds the one shared maker pointer, null until set and not deleted here.
 */
#include "Objects/IInteractButton.h"

namespace {

IInteractButtonMaker* s_maker = nullptr;

} // namespace

IInteractButtonMaker* GetInteractButtonMaker() {
    return s_maker;
}

void SetInteractButtonMaker(IInteractButtonMaker* maker) {
    s_maker = maker;
}
