// The drop ship's life and its turns: it listens to its animation and awareness, takes script commands,
// keeps its target, and turns towards it with a yaw that speeds up, brakes and banks the ship.
#include "AI/CDropShipAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDropShipAI.h"
#include "Objects/SScriptCommand.h"
#include "Scene/NodeSearch.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

namespace {

// Each Update brings the awareness's target in line with the script's, moves a turn under way
// forward, and then starts or stops the attack and may begin a new turn. What the ship is doing is
// not kept in a member but read from the movement and attack layers of its state set, by row
// numbers looked up once in Init. The bearing to the target decides both questions: inside the
// cone the ship may attack, outside it must turn. A turn's angle is fixed when it begins, and its
// yaw speed and braking flag carry over from frame to frame.
constexpr float kRadiansToDegrees = 57.2957763671875f;
// The data's cone angle and the remaining turn are in degrees, while cos and acos work in radians.
constexpr float kDegreesToRadians = 0.017453292f;
// The awareness's choice of target looks at every distance.
constexpr float kAnyRange = 0.0f;

} // namespace

// The owner is used without a null test here and throughout, so a ship cannot be built without
// one.
CDropShipAIComponent::CDropShipAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CDropShipAIComponent::~CDropShipAIComponent() {
    m_owner->RemoveMessageListener(this);
    // Asked again: the other behaviours may have gone before this one.
    if (CStatesSetComponent* states = States()) {
        states->GetStateEndListeners().Remove(this);
        states->GetTrackEventListeners().Remove(this);
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->RemoveEndListener(this);
    }
    if (CAwarenessComponent* awareness = Awareness()) {
        awareness->GetAlertListeners().Remove(this);
    }
    // The node was found in the owner's scene tree and is not owned here, so the pointer is only
    // forgotten.
    m_muzzle = nullptr;
}

const CComponentDropShipAI* CDropShipAIComponent::GetShipData() const {
    return ComponentDataCast<CComponentDropShipAI>(m_data);
}

// The component is looked up on each call and may be null. The cast is unchecked, so it holds only
// while the component under this id really is a CStatesSetComponent.
CStatesSetComponent* CDropShipAIComponent::States() const {
    return static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

CAwarenessComponent* CDropShipAIComponent::Awareness() const {
    return static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
}

void CDropShipAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    if (stream != nullptr && stream->HasOverrun()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "[ai] drop ship %d: its record is cut short; the ship stays inert\n",
                                  m_owner->GetId());
        // Without data Update returns at its first test, and the object pool gains no reference
        // for a projectile template read from a broken record.
        SetData(nullptr);
        return;
    }
    const CComponentDropShipAI* data = GetShipData();
    if (CLevel* level = GetLevel(); level != nullptr && data != nullptr) {
        level->AddObjectPoolRef(data->projectileTemplateId);
    }
}

void CDropShipAIComponent::Init() {
    if (CStatesSetComponent* states = States()) {
        states->GetStateEndListeners().Add(this);
        states->GetTrackEventListeners().Add(this);
        // The idle row serves both layers: it is the hovering state on the movement layer, and
        // StopAttack plays it on the attack layer.
        m_rowIdle = states->FindState("Idle");
        m_rowAttack = states->FindState("Attack");
        m_rowRotateLeft = states->FindState("RotateLeft");
        m_rowRotateRight = states->FindState("RotateRight");
        m_attackMixer = states->FindMixer("AttackMixer");
        m_movementLayer = states->FindLayer("Movement");
        m_attackLayer = states->FindLayer("Attack");
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->AddEndListener(this);
    }
    if (CAwarenessComponent* awareness = Awareness()) {
        awareness->GetAlertListeners().Add(this);
    }
    OnNodesChanged();
}

void CDropShipAIComponent::OnNodesChanged() {
    m_scriptTarget = ObjectHandle{};
    m_scriptTargetChanged = false;
    const CComponentDropShipAI* data = GetShipData();
    vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
    // The node belongs to the current scene tree, so it has to be searched for again whenever the
    // nodes change. It stays null without data or a scene node.
    m_muzzle = data != nullptr && root != nullptr ? FindNodeByName(data->muzzleNodeName.c_str(), root) : nullptr;
    m_yawSpeed = 0.0f;
    m_fireCooldown = 0;
    // A "disable_rotation" order lasts until this point.
    m_rotationDisabled = false;
}

// --- Messages --------------------------------------------------------------------------------------------

void CDropShipAIComponent::OnMessage(int message, void* parameter) {
    // The parameter is not looked at, so a track event fires whatever its id.
    if (message == 1 || message == CStatesSetComponent::kMessageTrackEvent) {
        Fire();
    } else if (message == SScriptCommand::kMessage && parameter != nullptr) {
        OnScriptCommand(*static_cast<const SScriptCommand*>(parameter));
    } else if (message == kMessageAlert && m_fireCooldown <= 0) {
        StartAttack();
    }
}

void CDropShipAIComponent::OnScriptCommand(const SScriptCommand& command) {
    if (command.name == "setTarget") {
        const int32_t id = command.params.empty() ? 0 : command.params[0].intValue;
        const CLevel* level = GetLevel();
        CGameObject* target = level != nullptr ? level->FindObject(id) : nullptr;
        if (target == nullptr) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "[ai] drop ship %d: setTarget names no object %d\n",
                                      m_owner->GetId(), id);
        }
        // A handle is kept rather than the pointer, so an object that goes away is noticed later.
        // An unknown id clears the script's target but still counts as a change: UpdateTarget then
        // lets the awareness choose for itself.
        m_scriptTarget = target != nullptr ? target->GetHandle() : ObjectHandle{};
        m_scriptTargetChanged = true;
    } else if (command.name == "fire") {
        Fire();
    } else if (command.name == "disable_rotation") {
        m_rotationDisabled = true;
    }
}

// --- The frame -------------------------------------------------------------------------------------------

void CDropShipAIComponent::UpdateTarget() {
    CAwarenessComponent* awareness = Awareness();
    if (awareness == nullptr) {
        return;
    }
    // A target that died or went back to its pool (its handle then finds nothing) is dropped.
    if (!m_scriptTarget.IsNone()) {
        // This comes before the change flag is handled. If a newly ordered target dies before the
        // next frame, its handle is cleared here and the branch below falls through to the
        // awareness's own choice.
        const CGameObject* target = m_scriptTarget.Get();
        if (target == nullptr || target->IsDead()) {
            m_scriptTarget = ObjectHandle{};
            awareness->BecomeAware(nullptr);
        }
    }
    if (m_scriptTargetChanged) {
        if (CGameObject* target = m_scriptTarget.Get()) {
            awareness->BecomeAware(target);
        } else {
            awareness->SelectTarget(nullptr, nullptr, kAnyRange);
        }
        m_scriptTargetChanged = false;
    }
}

void CDropShipAIComponent::Update(int elapsedMs) {
    CStatesSetComponent* states = States();
    CAwarenessComponent* awareness = Awareness();
    // UpdateTurn and EaseBank read the ship's data without a null test and rely on this check.
    if (GetShipData() == nullptr || states == nullptr || awareness == nullptr) {
        return;
    }
    const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    UpdateTarget();
    // Read once, so the tests further down see the state from before this frame's turn step.
    // CheckTurn asks the layer again for itself.
    const int movement = states->GetCurrentState(m_movementLayer);
    const bool turning = movement == m_rowRotateLeft || movement == m_rowRotateRight;
    if (!turning) {
        // Side 0 levels the ship out from either lean.
        EaseBank(0, seconds);
    }
    if (movement == m_rowIdle && awareness->GetTarget() == nullptr) {
        // The script's target goes first; the awareness chooses among those it knows only when
        // there is none.
        if (CGameObject* target = m_scriptTarget.Get()) {
            awareness->BecomeAware(target);
            awareness->SetAlertState(true, true, target);
        } else if (awareness->HasAwareTarget()) {
            awareness->SelectTarget(nullptr, nullptr, kAnyRange);
            if (CGameObject* chosen = awareness->GetTarget()) {
                awareness->SetAlertState(true, true, chosen);
            }
        }
    }
    if (movement == m_rowRotateLeft) {
        UpdateTurn(TURN_LEFT, seconds);
    } else if (movement == m_rowRotateRight) {
        UpdateTurn(TURN_RIGHT, seconds);
    }

    const int attack = states->GetCurrentState(m_attackLayer);
    if (attack == m_rowAttack) {
        // CheckTurn is true when the target has left the cone, and it may start the turn in the
        // same call. It is false when there is no target at all, hence the second test.
        if (CheckTurn() || awareness->GetTarget() == nullptr) {
            StopAttack();
        }
    } else {
        // The cooldown runs down only while no attack is playing.
        if (m_fireCooldown > 0) {
            m_fireCooldown -= elapsedMs;
        }
        // Only at a target in front and while hovering or turning (another movement state, such as its death,
        // stops the attack below): an attack begun otherwise would stop again at once.
        if (m_fireCooldown <= 0 && (movement == m_rowIdle || turning) && IsTargetInCone()) {
            StartAttack();
        }
    }

    if (movement == m_rowIdle || turning) {
        // With the attack row playing, CheckTurn has already run above and is not called twice.
        if (attack != m_rowAttack) {
            CheckTurn();
        }
    } else {
        StopAttack();
    }
}

CDropShipAIComponent::SBearing CDropShipAIComponent::GetTargetBearing() const {
    const CAwarenessComponent* awareness = Awareness();
    const CGameObject* target = awareness != nullptr ? awareness->GetTarget() : nullptr;
    const CComponentDropShipAI* data = GetShipData();
    SBearing bearing;
    if (target == nullptr || data == nullptr) {
        return bearing;
    }
    vantor::core::vector2df d(target->GetPosition().X - m_owner->GetPosition().X,
                              target->GetPosition().Y - m_owner->GetPosition().Y);
    // Only the horizontal directions count, so a target's height has no effect on turning or on
    // the cone.
    vantor::core::vector2df f(m_owner->GetForwardAxis().X, m_owner->GetForwardAxis().Y);
    if (d.getLengthSQ() <= 0.0f || f.getLengthSQ() <= 0.0f) {
        // A target right above or below the ship gives no direction to turn to: the heading is kept, and
        // the target counts as in front.
        bearing.hasTarget = true;
        bearing.inCone = true;
        return bearing;
    }
    d.normalize();
    f.normalize();
    // The sign tells the side: facing (1, 0) with the target at (0, 1) gives 1, which is left. The
    // cosine is then 0, a quarter turn.
    bearing.side = d.Y * f.X - d.X * f.Y;
    // Rounding can take the product of two unit vectors past 1, where acos has no answer.
    bearing.cosine = std::clamp(d.X * f.X + d.Y * f.Y, -1.0f, 1.0f);
    bearing.hasTarget = true;
    // The angle is measured from the forward axis, so the cone is twice as wide in all. At 30
    // degrees the cosine must exceed about 0.866.
    bearing.inCone = bearing.cosine > std::cos(data->attackConeAngle * kDegreesToRadians);
    return bearing;
}

bool CDropShipAIComponent::IsTargetInCone() const {
    const SBearing bearing = GetTargetBearing();
    return bearing.hasTarget && bearing.inCone;
}

// The result says whether the target lies outside the cone, not whether a turn was started. Update
// relies on this to stop an attack even when rotation is disabled.
bool CDropShipAIComponent::CheckTurn() {
    const SBearing bearing = GetTargetBearing();
    if (!bearing.hasTarget || bearing.inCone) {
        return false;
    }
    CStatesSetComponent* states = States();
    const int movement = states != nullptr ? states->GetCurrentState(m_movementLayer) : -1;
    // A turn starts only from hovering: one under way keeps its angle, and another movement state (such as the
    // ship's death) is not replaced.
    if (m_rotationDisabled || movement != m_rowIdle) {
        return true;
    }
    // A target exactly behind gives a side of 0 and so a turn to the right through 180 degrees.
    PlayMovement(bearing.side > 0.0f ? m_rowRotateLeft : m_rowRotateRight);
    // The angle is not corrected if the target moves during the turn. Once the ship hovers again,
    // a later check starts another turn if one is needed.
    m_remainingTurn = std::acos(bearing.cosine) * kRadiansToDegrees;
    m_braking = false;
    return true;
}

void CDropShipAIComponent::UpdateTurn(int direction, float seconds) {
    const CComponentDropShipAI* data = GetShipData();
    const float a = data->turnAcceleration;
    const float r = m_remainingTurn;
    // The speed in the turn's direction, never negative.
    float w = static_cast<float>(direction) * m_yawSpeed;
    if (!m_braking && w > 0.0f) {
        // Stopping from speed w takes w²/(2a) degrees. At 60 degrees a second and an acceleration
        // of 20 that is 90: with 100 left the result is -400 and the ship does not brake yet, with
        // 90 left it is 0. Testing w above 0 first keeps the division below valid.
        const float stoppable = w * w - 2.0f * a * r;
        // Braking starts once the ship could just stop within the remaining angle (w² >= 2·a·r).
        if (stoppable >= 0.0f && r / w < w + std::sqrt(stoppable) / a) {
            m_braking = true;
        }
    }
    if (m_braking) {
        w -= a * seconds;
        if (w < 0.0f) {
            // Held at 0 so that braking never turns the ship back. The turn ends here even if some
            // angle is left.
            w = 0.0f;
            PlayMovement(m_rowIdle);
        }
        EaseBank(-direction, seconds);
    } else if (w < data->maxTurnSpeed) {
        w += a * seconds;
        if (w >= data->maxTurnSpeed) {
            w = data->maxTurnSpeed;
            // The lean is eased only in the frame that reaches the top speed. Later frames at that
            // speed skip this branch and keep the lean until braking.
            EaseBank(-direction, seconds);
        } else {
            // While the ship gains speed it leans against the sign of the direction, up to the
            // data's limit on either side.
            const float bank = GetBank() - static_cast<float>(direction) * data->bankSpeed * seconds;
            SetBank(std::clamp(bank, -data->maxBankAngle, data->maxBankAngle));
        }
    }
    m_yawSpeed = static_cast<float>(direction) * w;
    // The rotation is capped at what remains, but the subtraction below is not. With 2 degrees
    // left and a step of 3 the ship turns by 2, the remainder becomes -1, and the turn ends.
    m_owner->RotateZ(static_cast<float>(direction) * std::min(r, w * seconds));
    m_remainingTurn = r - w * seconds;
    if (m_remainingTurn <= 0.0f) {
        PlayMovement(m_rowIdle);
        m_yawSpeed = 0.0f;
    }
}

// --- Bank, states and the attack mix ---------------------------------------------------------------------

float CDropShipAIComponent::GetBank() const { return m_owner->GetRotation().Y; }

void CDropShipAIComponent::SetBank(float degrees) {
    const vantor::core::vector3df& rotation = m_owner->GetRotation();
    // An unchanged bank leaves the owner's rotation untouched, so a level ship does not set it
    // every frame.
    if (rotation.Y != degrees) {
        m_owner->SetRotation(rotation.X, degrees, rotation.Z);
    }
}

void CDropShipAIComponent::EaseBank(int side, float seconds) {
    const CComponentDropShipAI* data = GetShipData();
    const float bank = GetBank();
    const float step = data->bankSpeed * seconds;
    // The side names the sign of the lean that may be eased: 1 a positive one, -1 a negative one,
    // 0 both. The step stops at level: a bank of 3 with a step of 4 becomes 0, not -1.
    if (bank > 0.0f && side >= 0) {
        SetBank(std::max(bank - step, 0.0f));
    } else if (bank < 0.0f && side <= 0) {
        SetBank(std::min(bank + step, 0.0f));
    }
}

void CDropShipAIComponent::PlayMovement(int row) {
    if (CStatesSetComponent* states = States()) {
        states->SetState(m_movementLayer, row, 0, -1);
    }
}

void CDropShipAIComponent::StartAttack() {
    // Neither target nor cone is tested here. An attack that an alert starts with the target
    // outside the cone is ended by the next Update that finds it so.
    if (CStatesSetComponent* states = States()) {
        states->SetMixerWeight(m_attackMixer, 1.0f, kAttackFadeMs);
        states->SetState(m_attackLayer, m_rowAttack, 0, -1);
    }
}

void CDropShipAIComponent::StopAttack() {
    // Only a running attack: stopping again every frame would restart the fade and the idle row each time.
    CStatesSetComponent* states = States();
    if (states != nullptr && states->GetCurrentState(m_attackLayer) == m_rowAttack) {
        states->SetMixerWeight(m_attackMixer, 0.0f, kAttackFadeMs);
        // Putting the idle row on the attack layer is also what makes the test above fail on the
        // next call.
        states->SetState(m_attackLayer, m_rowIdle, 0, -1);
    }
}
