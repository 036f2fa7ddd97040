// The soldier's countdowns: the 28 timers of its AI (some run at the urgency's rate), the integer countdowns of
// its own passes and the frames without fire, and the setters the AI uses.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "Math/GameRandom.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentNPC_Config.h"

namespace {

// A cover point counts as straight ahead within about 10 degrees of the facing; the near window runs from 0.5 to
// 3 units (squared here).
constexpr float kStraightAheadCos = 0.984f;
constexpr float kStraightAheadNearSq = 0.25f;
constexpr float kStraightAheadFarSq = 9.0f;

// In milliseconds, like the other ranges here, since UpdateTimers takes the elapsed milliseconds
// off the countdowns.
constexpr int32_t kCoverCheckMin = 1000;
constexpr int32_t kCoverCheckMax = 1500;
constexpr int32_t kRollPauseMin = 1000;
constexpr int32_t kRollPauseMax = 3000;
constexpr int32_t kSpecialWeaponMin = 3000;
constexpr int32_t kSpecialWeaponMax = 5000;
constexpr int32_t kMachineGunPauseMin = 5000;
constexpr int32_t kMachineGunPauseMax = 10000;

} // namespace

// A max of -1, or one not above min, gives min unchanged. Otherwise both ends lose their fraction
// before the draw, so 0.2 to 0.9 becomes 0 to 0.
float CNPCComponent::RandomTimerValue(float min, float max) {
    if (max == -1.0f || min >= max) {
        return min;
    }
    return static_cast<float>(RandomRangeOrLow(static_cast<int>(min), static_cast<int>(max)));
}

void CNPCComponent::UpdateTimers(int elapsedMs) {
    for (int32_t* countdown : {&m_coverCheckTimer, &m_approachTimer, &m_rollTimer, &m_specialWeaponTimer,
                               &m_machineGunTimer, &m_machineGunCheckTimer, &m_rangedTimer}) {
        *countdown -= elapsedMs;
    }
    // The calm countdown runs only while idle or engaged.
    if (m_behaviorState < STATE_TURN) {
        // The test relies on the order of the states: a new one placed before STATE_TURN would run
        // this countdown too.
        m_calmTimer -= elapsedMs;
    }
    // Counts calls, not milliseconds, and stops at -1. CNPCFire::FireAtTarget refuses to shoot
    // while it is 0 or more, so a value of 2 lasts three calls.
    if (m_noFireFrames >= 0) {
        --m_noFireFrames;
    }
    const auto elapsed = static_cast<float>(elapsedMs);
    // Bit i of m_urgentTimers belongs to timer i, so the mask has room for 32 timers at most. With
    // an urgency of 1.5, a pass of 16 ms takes 24 off an urgent timer and 16 off the others.
    for (int i = 0; i < kTimerCount; ++i) {
        // Timers keep running below 0: "expired" means below 0.
        m_timers[static_cast<size_t>(i)] -= (m_urgentTimers & (1u << i)) != 0 ? elapsed * m_urgency : elapsed;
    }
}

void CNPCComponent::SetTimer(int index, float min, float max) {
    SetTimer(index, RandomTimerValue(min, max));
}

void CNPCComponent::StartCoverCheckTimer() { m_coverCheckTimer = RandomRange(kCoverCheckMin, kCoverCheckMax); }
// The approach timer shares the range of the cover check.
void CNPCComponent::StartApproachTimer() { m_approachTimer = RandomRange(kCoverCheckMin, kCoverCheckMax); }
void CNPCComponent::StartRollTimer() { m_rollTimer = RandomRange(kRollPauseMin, kRollPauseMax); }
void CNPCComponent::StartSpecialWeaponTimer() {
    m_specialWeaponTimer = RandomRange(kSpecialWeaponMin, kSpecialWeaponMax);
}

void CNPCComponent::ArmMachineGunTimer() {
    const CComponentNPC_Config* config = GetConfig();
    const CCoverPoint* cover = GetCoverPoint();
    const bool lowCover = cover != nullptr && (m_coverState == POSTURE_COVER || m_coverState == POSTURE_COVER_FIRE);
    // The pause is drawn only once the last one has run below 0, so repeated calls do not extend a
    // running one. The soldier must also have all three machine gun animations.
    if (GetTarget() != nullptr && config != nullptr && config->canUseMachineGuns &&
        m_anims.Has(NPCAnim::EnterMachineGun) && m_anims.Has(NPCAnim::ExitMachineGun) &&
        m_anims.Has(NPCAnim::AttackMachineGun) && m_machineGunTimer < 0 &&
        (m_behaviorState == STATE_IDLE || m_behaviorState == STATE_ENGAGE) && !lowCover) {
        m_machineGunTimer = RandomRange(kMachineGunPauseMin, kMachineGunPauseMax);
    }
}

bool CNPCComponent::IsCoverStraightAhead(const CCoverPoint& point, bool rollWindow, bool nearWindow) const {
    const vantor::core::vector3df toPoint = point.GetPosition() - m_owner->GetPosition();
    const float distanceSq = toPoint.getLengthSQ();
    const float roll = m_rollEnterCoverLength;
    // Distances are compared squared, which spares a square root. A roll length of 5 accepts 4 to
    // 6 units, thus 16 to 36 squared. One matching window is enough, and with both switched off
    // the answer is false.
    const bool inRollWindow =
        rollWindow && distanceSq >= (0.8f * roll) * (0.8f * roll) && distanceSq <= (1.2f * roll) * (1.2f * roll);
    const bool inNearWindow = nearWindow && distanceSq >= kStraightAheadNearSq && distanceSq <= kStraightAheadFarSq;
    if (!inRollWindow && !inNearWindow) {
        return false;
    }
    vantor::core::vector3df direction = toPoint;
    direction.normalize();
    // Height counts here, unlike in TurnOrThrow. With a level facing, a point 2 units ahead and 1
    // above gives about 0.894 and is refused.
    return direction.dotProduct(m_owner->GetForwardAxis()) > kStraightAheadCos;
}

float CNPCComponent::GetEngageRange() const {
    const CComponentNPC* data = GetNpcData();
    const float range = data != nullptr ? data->engageRange : 0.0f;
    // Class 2 engages from twice as far: a record range of 15 gives 30. Without a record the range
    // is 0.
    return m_npcClass == 2 ? range * 2.0f : range;
}
