/*
 * Teaches the player to turn the view, either towards a target object or by a given angle from a
 * starting direction. Start only marks the set-up as due; the first Update performs it through
 * OnTextFinished, and later ones advance the text. Each Update also steps the hint and, while the
 * step is active, calls TestAngles, which sets two flags that stay set. When both are set the step
 * finishes.
 */
#include "HUD/CRotateTutorial.h"

#include "Device/ScreenSize.h"
#include "HUD/CControlScheme.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/HintAnimation.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Physics/CPlayerJeepComponent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRotateDegreesPerRadian = 57.2957763671875f;

// Both vectors must be unit length or zero. A zero vector gives a product of 0 and so reads as 90
// degrees, for example when the player stands exactly on the target.
float AngleBetweenDegrees(const vantor::core::vector3df& a, const vantor::core::vector3df& b) {
    // Unit vectors may give a product a hair past 1, whose arc cosine is no number.
    return std::acos(std::clamp(a.dotProduct(b), -1.0f, 1.0f)) * kRotateDegreesPerRadian;
}

} // namespace

CRotateTutorial::CRotateTutorial(CLevel* level) : CTutorialStepPopup(CTutorialStep::KIND_ROTATE, level) {}

CRotateTutorial::~CRotateTutorial() = default;

void CRotateTutorial::Start(int32_t /*value*/) {
    m_setupDone = false;
}

// Reports through inJeep which source was used: the enabled jeep's view direction, or else the
// player's forward axis. Without either it returns a zero vector.
vantor::core::vector3df CRotateTutorial::ViewDirection(bool& inJeep) const {
    const CLevel* level = GetLevel();
    const auto* jeep = level != nullptr ? dynamic_cast<const CPlayerJeepComponent*>(level->GetPlayerJeepComponent())
                                        : nullptr;
    inJeep = jeep != nullptr && jeep->IsEnabled();
    if (inJeep) {
        return NormalisedOrZero(jeep->GetViewDirection());
    }
    const CGameObject* player = GetPlayer();
    return player != nullptr ? player->GetForwardAxis() : vantor::core::vector3df();
}

void CRotateTutorial::TakeReferenceDirection() {
    bool inJeep = false;
    m_reference = ViewDirection(inJeep);
}

void CRotateTutorial::OnTextFinished() {
    m_setupDone = true;
    CControlScheme* scheme = ActiveScheme();
    const int32_t kind = ControlKind();
    const CComponentTutorial* data = GetTutorialData();
    const CGameObject* target = GetLevel() != nullptr && data != nullptr ? GetLevel()->FindObject(data->facingObjectId)
                                                                          : nullptr;
    // A handle is kept instead of the pointer because the object may go while the step runs; Get
    // then yields null.
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle();
    // Without a target the hint loops; with one its pointing plays once, then the target's hint loops.
    const bool loop = target == nullptr;
    if (kind == kRotateControlKind) {
        m_hint = MakeHintAnimationOn("tutorial.bsprite", kControlHintAnimation,
                                     scheme != nullptr ? scheme->GetRotateControl() : nullptr, loop);
    } else {
        // The hint sits in the middle of the right half for a scheme that looks with that half,
        // otherwise at the screen's centre: 300 or 200 on a screen 400 wide.
        const int32_t x = kind == kRightHalfLookKind ? ScreenWidth * 3 / 4 : ScreenWidth / 2;
        m_hint = MakeHintAnimation("tutorial.bsprite", kScreenHintAnimation, x, ScreenHeight / 2, loop);
    }
    // The starting direction matters only for the plain turn; with a target the angles are
    // measured against the target instead.
    if (target == nullptr) {
        TakeReferenceDirection();
    }
    if (scheme != nullptr) {
        scheme->EnableRotateControl(true);
    }
    m_active = true;
}

void CRotateTutorial::TestAngles() {
    const CGameObject* player = GetPlayer();
    const CComponentTutorial* data = GetTutorialData();
    if (player == nullptr || data == nullptr) {
        return;
    }
    // Read before the lookup, to tell a target that has gone from one that never existed.
    const bool hadTarget = !m_target.IsNone();
    if (const CGameObject* target = m_target.Get()) {
        const vantor::core::vector3df toTarget = NormalisedOrZero(target->GetPosition() - player->GetPosition());
        const float angle = AngleBetweenDegrees(toTarget, player->GetForwardAxis());
        // Each flag latches on its own, so the angles may be met in different frames. With limits
        // of 30 and 10 degrees, an angle of 25 sets the first flag, and a later 8 sets the second
        // even if the view swung away in between.
        m_firstReached = m_firstReached || angle < static_cast<float>(data->firstAngle);
        m_secondReached = m_secondReached || angle < static_cast<float>(data->secondAngle);
        return;
    }
    if (hadTarget) {
        // The target went since the set-up: from here on the plain turn counts, from where the view points now.
        m_target.Reset();
        TakeReferenceDirection();
    }
    bool inJeep = false;
    const vantor::core::vector3df current = ViewDirection(inJeep);
    if (inJeep) {
        m_reference = NormalisedOrZero(m_reference);
    }
    // The angle has no sign, so a turn either way counts, and it is measured from the reference
    // rather than added up: turning 30 degrees out and back gives 0. This one test sets both
    // flags, as the plain turn has a single limit.
    if (AngleBetweenDegrees(current, m_reference) >= static_cast<float>(data->turnAngle)) {
        m_firstReached = true;
        m_secondReached = true;
    }
}

void CRotateTutorial::Update(float /*elapsedMs*/) {
    if (!m_setupDone) {
        OnTextFinished();
    } else {
        UpdateText();
    }
    StepHint(m_hint.get());
    // Waits for the one-shot pointing to end and switches only while the target still exists. The
    // loop flag has to be added because the hint was made without it.
    if (m_hint != nullptr && m_hint->GetAnim() == kScreenHintAnimation && m_hint->IsAnimEnded() &&
        m_target.Get() != nullptr) {
        m_hint->SetAnim(kTargetHintAnimation);
        m_hint->flags |= CSpriteAnimPlayer::kLoop;
    }
    if (!m_active) {
        return;
    }
    TestAngles();
    if (m_firstReached && m_secondReached) {
        m_active = false;
        Finish([this] {
            HideSkipButton();
            StopCurrentStream();
        });
    }
}

void CRotateTutorial::Draw() {
    const CLevel* level = GetLevel();
    // The text is drawn only while the level has no post effect (type -1), but the hint is painted
    // either way.
    if (level == nullptr || level->GetPostEffect().type == -1) {
        DrawText();
    }
    PaintHint(m_hint.get());
}

// Ends the step whatever the angles: the rotate control is left enabled and the overlay is sent
// back to 0. Clearing m_active keeps a later Update from testing the angles and finishing again.
void CRotateTutorial::Stop() {
    StopCurrentStream();
    if (CControlScheme* scheme = ActiveScheme()) {
        scheme->EnableRotateControl(true);
    }
    if (CLevel* level = GetLevel()) {
        level->SetOverlayRampTarget(0);
    }
    m_active = false;
    Finish([this] { HideSkipButton(); });
}
