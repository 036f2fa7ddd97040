// The soldier's moves in and out of cover for its attack behaviours: the full-body transitions of low and
// high cover and of the crouch, the exit from low cover, the roll onto a low point, the run to cover and the
// way out of whatever posture it holds.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "Level/CLevel.h"
#include "Objects/Records/CComponentNPC.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameRandom.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Flags and parameters of the transitions.
constexpr uint32_t kLeanFlags = 0x2000;
constexpr uint32_t kStandExitFlags = 0x20400;
constexpr uint32_t kJumpOverFlags = 0x14400;
constexpr uint32_t kRollFlags = 0x60400;
constexpr uint32_t kNoRowFlags = 0x400;
constexpr int32_t kCoverParam = 2;
constexpr int32_t kHighCoverParam = 0x4000;
constexpr int32_t kCrouchParam = 0x2000;
constexpr int32_t kGrenadeParam = 4;
constexpr int32_t kAnyPosture = -1;
constexpr int kLeanPeekChance = 50;
// Root motion below this (units) is none: a cover move is not stretched from it.
constexpr float kLeastCoverMoveMotion = 0.001f;

vector3df Flat(vector3df v) {
    v.Z = 0.0f;
    if (v.getLengthSQ() > 0.0f) {
        v.normalize();
    }
    return v;
}

} // namespace

bool CNPCComponent::AddCoverTransition(NPCAnim left, NPCAnim right, int32_t neededPosture, uint32_t flags,
                                       int32_t param) {
    const bool holds = neededPosture == kAnyPosture || m_coverState == neededPosture;
    const int32_t row = holds ? AnimRow(m_coverLeft ? left : right) : -1;
    return AddFullBodyTransition(row, flags, param);
}

bool CNPCComponent::AddEnterLowCoverFire() {
    return AddCoverTransition(NPCAnim::EnterLowCoverFireLeft, NPCAnim::EnterLowCoverFireRight, POSTURE_COVER, 0,
                              kCoverParam);
}

bool CNPCComponent::AddExitLowCoverFire() {
    return AddCoverTransition(NPCAnim::ExitLowCoverFireLeft, NPCAnim::ExitLowCoverFireRight, POSTURE_COVER_FIRE, 0,
                              kCoverParam);
}

bool CNPCComponent::AddEnterLowCoverLean() {
    return AddCoverTransition(NPCAnim::EnterLowCoverLeanLeft, NPCAnim::EnterLowCoverLeanRight, POSTURE_COVER,
                              kLeanFlags, kCoverParam);
}

bool CNPCComponent::AddExitLowCoverLean() {
    return AddCoverTransition(NPCAnim::ExitLowCoverLeanLeft, NPCAnim::ExitLowCoverLeanRight, POSTURE_COVER,
                              kLeanFlags, kCoverParam);
}

bool CNPCComponent::AddEnterLowCoverBlindFire() {
    return AddCoverTransition(NPCAnim::EnterLowCoverBlindFireLeft, NPCAnim::EnterLowCoverBlindFireRight,
                              POSTURE_COVER, kLeanFlags, kCoverParam);
}

bool CNPCComponent::AddCoverPeek() {
    const CCoverPoint* point = GetCoverPoint();
    const uint32_t side = m_coverLeft ? CCoverPoint::LEFT_SIDE : CCoverPoint::RIGHT_SIDE;
    const NPCAnim lean = m_coverLeft ? NPCAnim::LowCoverLeanLeftPeek : NPCAnim::LowCoverLeanRightPeek;
    const NPCAnim plain = m_coverLeft ? NPCAnim::LowCoverLeftPeek : NPCAnim::LowCoverRightPeek;
    const bool leans = point != nullptr && (point->GetFlags() & side) != 0 && RandomInt(100) < kLeanPeekChance &&
                       m_anims.Has(lean);
    const NPCAnim row = leans ? lean : plain;
    return AddCoverTransition(row, row, POSTURE_COVER, 0, kCoverParam);
}

bool CNPCComponent::AddHighCoverLeanToFire() {
    return AddCoverTransition(NPCAnim::HighCoverLeanLeftToFire, NPCAnim::HighCoverLeanRightToFire, kAnyPosture,
                              kLeanFlags, kHighCoverParam);
}

bool CNPCComponent::AddHighCoverLeanBack() {
    return AddCoverTransition(NPCAnim::HighCoverLeanLeftBack, NPCAnim::HighCoverLeanRightBack, kAnyPosture,
                              kLeanFlags, kHighCoverParam);
}

bool CNPCComponent::AddCrouchEnter() {
    return AddCoverTransition(NPCAnim::CrouchEnter, NPCAnim::CrouchEnter, kAnyPosture, 0, kCrouchParam);
}

bool CNPCComponent::AddCrouchExit() {
    return AddCoverTransition(NPCAnim::CrouchExit, NPCAnim::CrouchExit, kAnyPosture, 0, kCrouchParam);
}

bool CNPCComponent::AddCoverGrenadeThrow() {
    if (!AddCoverTransition(NPCAnim::LowCoverLeftThrowGrenade, NPCAnim::LowCoverRightThrowGrenade, POSTURE_COVER, 0,
                            kGrenadeParam)) {
        return false;
    }
    // The grenade goes into the hand of the side it throws from; the throw's track event lets it go. One
    // already in hand is thrown instead of a second from the pool.
    const CComponentNPC* data = GetNpcData();
    CLevel* level = GetLevel();
    CGameObject* grenade = m_grenade.Get();
    if (grenade == nullptr && data != nullptr && data->grenadeTemplate >= 0 && level != nullptr) {
        grenade = level->AcquireObject(data->grenadeTemplate);
    }
    if (grenade == nullptr) {
        return true;
    }
    m_grenade = grenade->GetHandle();
    grenade->SetPosition(vector3df());
    const vantor::Ptr<vantor::scene::ISceneNode>& hand = m_coverLeft ? m_handNodeA : m_handNodeB;
    if (hand && grenade->GetSceneNode()) {
        hand->addChild(grenade->GetSceneNode());
    }
    if (CAIController* controller = GetAIController()) {
        // The director's pool of grenade tickets.
        constexpr int kGrenadePool = 1;
        controller->UseTicket(kGrenadePool);
    }
    return true;
}

vector3df CNPCComponent::RowRootMotion(int32_t row) const {
    vector3df motion;
    if (const CStatesSetComponent* states = States(); states != nullptr && row >= 0) {
        int status = -1;
        states->GetStateRootMotion(row, &motion, &status);
    }
    return motion;
}

void CNPCComponent::AddExitCover(bool toNext, const CCoverPoint* next) {
    const CCoverPoint* held = GetCoverPoint();
    if (m_coverState == POSTURE_COVER && toNext && next != nullptr && (next->GetFlags() & CCoverPoint::JUMPABLE) != 0) {
        const vector3df forward = m_owner->GetForwardAxis();
        const vector3df across = next->GetPosition() + forward * next->GetDepth();
        const bool ahead = next == held || (held != nullptr && Flat(held->GetPosition() - across).dotProduct(forward) >= 0.0f);
        if (ahead) {
            if (m_navigation != nullptr) {
                m_navigation->SetFirstMove(true);
            }
            const NPCAnim anim = m_coverLeft ? NPCAnim::JumpOverCoverFromCoverLeft : NPCAnim::JumpOverCoverFromCoverRight;
            const int32_t row = AnimRow(anim);
            // Over the cover: the jump's root motion is stretched so that it lands the cover's depth ahead.
            const float forwardMotion = RowRootMotion(row).Y;
            if (std::fabs(forwardMotion) >= kLeastCoverMoveMotion) {
                AddFullBodyTransitionScaled(row, kJumpOverFlags, kCoverParam,
                                            {1.0f, next->GetDepth() / forwardMotion, 1.0f});
            } else {
                // A jump whose clip carries the body nowhere forward cannot be stretched to land: it is carried
                // over to the landing point instead.
                AddFullBodyTransitionWithDestination(row, kJumpOverFlags, kCoverParam, across, forward);
            }
            return;
        }
    }
    int32_t row = -1;
    uint32_t flags = kNoRowFlags;
    if (m_coverState == POSTURE_COVER_FIRE) {
        row = AnimRow(NPCAnim::ExitStandCoverFire);
        flags = kStandExitFlags;
    } else if (m_coverState == POSTURE_COVER) {
        row = AnimRow(m_coverLeft ? NPCAnim::ExitStandCoverLeft : NPCAnim::ExitStandCoverRight);
        flags = kStandExitFlags;
    }
    if (m_navigation != nullptr) {
        if (const CGameObject* target = GetTarget()) {
            m_navigation->FacePoint(target->GetPosition(), false, true);
        }
        m_navigation->SetFirstMove(true);
    }
    AddFullBodyTransition(row, flags, kCoverParam);
}

bool CNPCComponent::AddRollToLowCover() {
    CCoverPoint* point = GetCoverPoint();
    if (point == nullptr) {
        return false;
    }
    const int32_t row =
        m_coverState == POSTURE_CROUCH ? AnimRow(m_coverLeft ? NPCAnim::RollLowCoverLeft : NPCAnim::RollLowCoverRight) : -1;
    vector3df towards = point->GetPosition() - m_owner->GetPosition();
    towards.Z = 0.0f;
    const float distance = towards.getLength();
    const vector3df motion = RowRootMotion(row);
    bool queued = false;
    if (std::fabs(motion.X) >= kLeastCoverMoveMotion) {
        // The clip rolls sideways along its own x: that sideways motion is stretched to the distance and turned
        // to head for the point. A point under the soldier leaves nothing to stretch; the roll stays in the
        // body's own frame.
        vantor::core::quaternion heading;
        if (distance >= kLeastCoverMoveMotion) {
            QuaternionFromTo(heading, {motion.X >= 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f}, towards / distance);
        } else {
            m_owner->GetRotationQuat(heading);
        }
        queued = AddFullBodyTransitionTo(row, kRollFlags, kCoverParam, {distance / std::fabs(motion.X), 1.0f, 1.0f},
                                         heading);
    } else {
        // A roll whose clip carries the body nowhere sideways cannot be stretched: it is carried onto the point
        // over the row's length instead.
        queued = AddFullBodyTransitionWithDestination(row, kRollFlags, kCoverParam, point->GetPosition(), Flat(towards));
    }
    // Released and held again: the release re-rolls the cover timer.
    ReleaseCoverPoint();
    HoldCoverPoint(point);
    return queued;
}

void CNPCComponent::LeaveCoverPosture() {
    switch (m_coverState) {
    case POSTURE_COVER:
    case POSTURE_COVER_FIRE:
        AddExitCover(false, nullptr);
        break;
    case POSTURE_MACHINE_GUN:
        AddFullBodyTransition(AnimRow(NPCAnim::ExitMachineGun), 0, kPurposeMachineGun);
        break;
    case POSTURE_HIGH_COVER:
        SetCoverState(POSTURE_STAND);
        SyncCoverState(false);
        break;
    case POSTURE_CROUCH:
        AddFullBodyTransition(AnimRow(NPCAnim::CrouchExit), 0, kCrouchParam);
        break;
    default:
        break;
    }
}
