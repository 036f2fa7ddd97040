/*
 * Binds the move gesture to the normal view's move control. Setup stores the control that Begin,
 * End and Draw work on, while Check tests the one the scheme offers at that moment.
 */
#include "HUD/CQTEMove.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"

namespace {

CButton* NormalMoveControl(const CLevelUi& ui) {
    const CLevelInterfaceNormal* normal = ui.GetNormalView();
    const CControlScheme* scheme = normal != nullptr ? normal->GetControlScheme() : nullptr;
    return scheme != nullptr ? scheme->GetMoveControl() : nullptr;
}

} // namespace

bool CQTEMove::Setup() {
    return SetupOn(NormalMoveControl(Ui()), kHintAnimation);
}

bool CQTEMove::Check(int32_t /*elapsedMs*/) {
    return CheckPress(NormalMoveControl(Ui()));
}
