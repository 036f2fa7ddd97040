/*
 * Binds the repel gesture to the powers control, taken from the view current at Setup; Check keeps
 * testing that stored control even if the view changes.
 */
#include "HUD/CQTERepel.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CLevelUi.h"

bool CQTERepel::Setup() {
    const CLevelInterface* current = Ui().GetCurrentView();
    const CControlScheme* scheme = current != nullptr ? current->GetControlScheme() : nullptr;
    return SetupOn(scheme != nullptr ? scheme->GetPowersControl() : nullptr, kHintAnimation);
}

bool CQTERepel::Check(int32_t /*elapsedMs*/) {
    return CheckPress(GetControl());
}
