/*
 * Carries the hover-bike's owner with the walking player's collision mover, then sweeps along what
 * is left of the move to learn which wall cut it short.
 */
#include "Physics/CPlayerBikeMover.h"

#include "Navigation/CCharacterController.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"

using vantor::core::vector3df;

namespace {

constexpr int32_t kBikePlayerComponentTypeId = 42;
// How far past the cut the wall probe reaches.
constexpr float kBikeWallProbeReach = 2.0f;

} // namespace

void CPlayerBikeWalkerMover::Move(CGameObject& owner, const vector3df& target, SBikeMove& result) {
    auto* walker = dynamic_cast<PlayerComponent*>(owner.GetComponent(kBikePlayerComponentTypeId));
    result.wallHit = false;
    if (walker == nullptr) {
        owner.SetPosition(target);
        result.airborne = true;
        return;
    }
    result.airborne = walker->MoveTo(target, true, true, false);
    if (!result.airborne) {
        result.groundNormal = walker->GetGroundNormal();
    }
    vector3df rest = target - owner.GetPosition();
    rest.Z = 0.0f;
    const float length = rest.getLength();
    if (length <= 0.0f || !walker->IsMoverBound()) {
        return;
    }
    // The factor keeps the direction and adds 2 units to the length: a rest of 3 is probed over 5,
    // so a wall just past the stop is still met.
    result.wallHit = walker->GetMover().ProbeMove(rest * ((length + kBikeWallProbeReach) / length), result.wallNormal);
}
