/*
 * Runs a tutorial step that is completed by walking a distance. Start turns the player and enters
 * the walking phase directly; OnTextFinished records the start position, arms the distance check
 * and builds the hint. Update then measures from that position, while Draw watches the moved
 * action. The two are independent: the hint can vanish well before the step ends.
 */
#include "HUD/CMoveTutorial.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/HintAnimation.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Player/PlayerComponent.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"

CMoveTutorial::CMoveTutorial(CLevel* level) : CTutorialStepPopup(CTutorialStep::KIND_MOVE, level) {}

CMoveTutorial::~CMoveTutorial() = default;

CButton* CMoveTutorial::Control() const {
    const CControlScheme* scheme = ActiveScheme();
    return scheme != nullptr ? scheme->GetMoveControl() : nullptr;
}

void CMoveTutorial::TurnTowardsFacingObject() {
    CGameObject* player = GetPlayer();
    const CComponentTutorial* data = GetTutorialData();
    const CZone* zone = player != nullptr ? player->GetZone() : nullptr;
    const CGameObject* facing = zone != nullptr && data != nullptr ? zone->FindObject(data->facingObjectId) : nullptr;
    if (facing == nullptr) {
        return;
    }
    // Level first, then the yaw of the shortest turn from where the player faces to the object.
    player->RotateX(-player->GetRotation().X);
    vantor::core::quaternion turn;
    // The forward axis is read after the levelling, so the turn starts from the level pose.
    QuaternionFromTo(turn, player->GetForwardAxis(), facing->GetPosition() - player->GetPosition());
    vantor::core::matrix4 rotation;
    rotation.setRotationFromQuaternion(turn);
    // Only the turn's Z angle is applied; the rest of the rotation is dropped.
    player->RotateZ(rotation.getRotationDegrees().Z);
    if (PlayerComponent* component = GetLevel()->GetPlayerComponent()) {
        component->StopMotion();
    }
}

void CMoveTutorial::Start(int32_t /*value*/) {
    TurnTowardsFacingObject();
    m_moving = false;
    // Start opens no text pages, so it enters the walking phase itself instead of waiting for a
    // text to run out.
    OnTextFinished();
}

void CMoveTutorial::OnTextFinished() {
    if (const CGameObject* player = GetPlayer()) {
        m_startPosition = player->GetPosition();
    }
    m_moving = true;
    m_hint = MakeHintAnimationOn("tutorial.bsprite", kHintAnimation, Control());
    if (CButton* control = Control()) {
        control->SetEnabled(true);
    }
    // Forgets a move made earlier; otherwise Draw would drop the new hint at its first call.
    ClearAction(CLevelInterfaceNormal::ACTION_MOVED);
}

void CMoveTutorial::Update(float /*elapsedMs*/) {
    UpdateText();
    StepHint(m_hint.get());
    const CGameObject* player = GetPlayer();
    const CComponentTutorial* data = GetTutorialData();
    const float distance = data != nullptr ? data->moveDistance : 0.0f;
    // The distance must be strictly exceeded: with a moveDistance of 200, standing at 200 keeps
    // the step running and 201 ends it. Without a tutorial record the distance is 0, so the
    // slightest move is enough.
    if (!m_moving || player == nullptr || player->GetPosition().getDistanceFrom(m_startPosition) <= distance) {
        return;
    }
    StopCurrentStream();
    Finish([this] { HideSkipButton(); });
}

void CMoveTutorial::Draw() {
    DrawText();
    // The hint goes for good once the player has started to move.
    if (IsActionDone(CLevelInterfaceNormal::ACTION_MOVED)) {
        m_hint.reset();
    }
    PaintHint(m_hint.get());
}

void CMoveTutorial::Stop() {
    StopCurrentStream();
    if (CButton* control = Control()) {
        control->SetEnabled(true);
    }
    if (CLevel* level = GetLevel()) {
        level->SetOverlayRampTarget(0);
    }
    Finish([this] { HideSkipButton(); });
}
