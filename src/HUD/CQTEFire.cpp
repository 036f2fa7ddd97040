/*
 * Binds the fire gesture to the shoot control of the normal view's scheme in Setup; Check then
 * tests that same stored control.
 */
#include "HUD/CQTEFire.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"

bool CQTEFire::Setup() {
    const CLevelInterfaceNormal* normal = Ui().GetNormalView();
    const CControlScheme* scheme = normal != nullptr ? normal->GetControlScheme() : nullptr;
    return SetupOn(scheme != nullptr ? scheme->GetShootControl() : nullptr, kHintAnimation);
}

bool CQTEFire::Check(int32_t /*elapsedMs*/) {
    return CheckPress(GetControl());
}
