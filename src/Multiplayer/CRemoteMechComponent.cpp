/*
 * Moves and animates a mech that players can pilot in a match. ReadState turns network messages
 * into received angles and position samples; while another player is the pilot, Update asks the
 * session for a render position from those samples, then places, animates and turns the mech to
 * follow it. WriteState and WriteSnapshot encode the mech for sending, and ReadSnapshot places it
 * directly. The animation choices depend on m_playingState, the state last asked for, so state
 * changes have to go through PlayState. Init saves the spawn pose that Respawn restores.
 */
#include "Multiplayer/CRemoteMechComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/CMPGameModeComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpPlayer.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentRemoteMech.h"
#include "Scene/NodeSearch.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kDeathMessage = 14;
constexpr int kStandMessage = 17;
constexpr int32_t kWalkMoveMode = 5;
constexpr int32_t kTurnMoveMode = 2;
constexpr int32_t kWalkBlendMs = 300;
constexpr int32_t kClimbBlendMs = 1500;
constexpr uint8_t kTopTeamBit = 0x80;
constexpr uint8_t kNoPilot = 255;
// 360 / 256, the angle of one step of a byte: 64 reads as 90 degrees.
constexpr float kDegreesPerAngleStep = 1.40625f;
constexpr float kMechRadiansPerDegree = 0.0174533f;

float MechWrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// The 15-degree turns are left out, so they neither hold off the idle state in FollowPilot nor
// stop PlayTurn from choosing another turn.
const char* const kLargeTurns[] = {"MP_LeftTurn",    "MP_RightTurn",    "MP_LeftTurn_90",
                                   "MP_RightTurn_90", "MP_LeftTurn_135", "MP_RightTurn_135"};
// The fifth of the data's node names is the torso that aims.
constexpr size_t kTorsoName = 4;

const char* const kFireStates[] = {"MP_Fire", "MP_MissileFireR", "MP_MissileFireL"};

} // namespace

const CComponentRemoteMech* CRemoteMechComponent::Data() const {
    return ComponentDataCast<CComponentRemoteMech>(m_data);
}

CStatesSetComponent* CRemoteMechComponent::States() const {
    return dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

void CRemoteMechComponent::SetMoveMode(int32_t mode) const {
    if (auto* navigation = dynamic_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION))) {
        navigation->SetMoveMode(mode);
    }
}

// Compares with the name last given to PlayState; the state set itself is not asked.
bool CRemoteMechComponent::Plays(const char* state) const {
    return std::strcmp(m_playingState, state) == 0;
}

bool CRemoteMechComponent::PlaysLargeTurn() const {
    for (const char* turn : kLargeTurns) {
        if (Plays(turn)) {
            return true;
        }
    }
    return false;
}

bool CRemoteMechComponent::PlaysFire() const {
    for (const char* fire : kFireStates) {
        if (Plays(fire)) {
            return true;
        }
    }
    return false;
}

void CRemoteMechComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    if (auto* capsule =
            dynamic_cast<CActorsCollisionComponent*>(m_owner->GetComponent(COMPONENT_ACTORS_COLLISION))) {
        capsule->SetCollisionFilter(kCollisionGroup, kCollisionMask);
    }
}

void CRemoteMechComponent::Init() {
    // The spawn pose has to be saved before Respawn below, which puts the mech back to it.
    m_spawnPosition = m_owner->GetPosition();
    m_owner->GetRotationQuat(m_spawnRotation);
    m_spawnZone = m_owner->GetZone();
    // A mech of the match's mode only; one without a game-mode component is never listed.
    const auto* modes = dynamic_cast<const CMPGameModeComponent*>(m_owner->GetComponent(CMPGameModeComponent::kTypeId));
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame();
        session != nullptr && modes != nullptr && modes->IsInCurrentMode()) {
        session->AddMech(m_owner);
        Respawn(false);
    }
    // Only the top bit of the team stays with an unpiloted mech (0x81 becomes 0x80); SetPilot
    // fills the lower seven bits from the pilot.
    m_owner->SetTeam(static_cast<uint8_t>(m_owner->GetTeam() & kTopTeamBit));
}

int32_t CRemoteMechComponent::GetRespawnDelay() const {
    const CComponentRemoteMech* data = Data();
    return data != nullptr ? data->value1 : 0;
}

void CRemoteMechComponent::Update(int elapsedMs) {
    // Respawn starts this countdown in milliseconds when the mech stays hidden behind its effect.
    if (m_hiddenTimer > 0) {
        m_hiddenTimer -= elapsedMs;
        if (m_hiddenTimer <= 0) {
            m_hiddenTimer = 0;
            m_owner->SetNodeVisible(true);
        }
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // A mech piloted by this device's own player is not moved from received samples, and one
    // without a pilot (-1) stays where it is.
    if (session != nullptr && m_controllingPlayer >= 0 && m_controllingPlayer != session->GetMyPlayerId()) {
        FollowPilot(*session);
    }
    UpdateWeaponEffects(elapsedMs);
}

void CRemoteMechComponent::FollowPilot(GameMpManager& session) {
    bool snapped = false;
    const vantor::core::vector3df render =
        session.GetNextRender(m_controllingPlayer, m_owner->GetPosition(), m_received, m_rendered, snapped);
    // The drawn position is stored with the match time, because the next GetNextRender call is
    // given this history as well as the received samples.
    GameMpManager::AddReceivedPositionSample({render.X, render.Y, render.Z, session.GetMatchTime()}, m_rendered);
    // Cleared first, since FollowRenderPosition sets it only when the mech really travels and the
    // idle test below reads it.
    m_moved = false;
    FollowRenderPosition(render);
    // Idle may not cut off a large turn, a climb in or out, or a shot. Rotation follows
    // afterwards, so a turn chosen there replaces the idle state asked for here.
    if (!PlaysLargeTurn() && !m_moved && !Plays("MP_GetUp") && !Plays("MP_GetDown") && !PlaysFire()) {
        SetMoveMode(kWalkMoveMode);
        PlayState("AI_Idle", kWalkBlendMs);
    }
    FollowReceivedRotation();
}

void CRemoteMechComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == kDeathMessage) {
        // Only the scene node goes; the object stays, and Respawn loads the node again.
        m_owner->UnloadSceneNode();
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            session->OnMechDestroyed(m_owner);
        }
    } else if (message == kStandMessage) {
        SetMoveMode(kWalkMoveMode);
    }
}

void CRemoteMechComponent::FollowRenderPosition(const vantor::core::vector3df& p) {
    vantor::core::vector3df move(p.X - m_lastRendered.X, p.Y - m_lastRendered.Y, 0.0f);
    if (move.getLengthSQ() > 0.0f) {
        move.normalize();
    }
    const vantor::core::vector3df& at = m_owner->GetPosition();
    const float distance = std::sqrt((p.X - at.X) * (p.X - at.X) + (p.Y - at.Y) * (p.Y - at.Y));
    // The distance leaves out height, so a purely vertical change starts no walk. A shift within
    // kStandingDistance still moves the mech below but leaves m_moved false.
    if (distance > kStandingDistance) {
        m_moved = true;
        // Leaving a climb state blends over 1500 ms instead of 300.
        const int32_t blend = Plays("MP_GetUp") || Plays("MP_GetDown") ? kClimbBlendMs : kWalkBlendMs;
        vantor::core::vector3df toward = p - at;
        toward.normalize();
        vantor::core::vector3df forward = m_owner->GetForwardAxis();
        forward.normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // give NaN, hence the clamp. The angle a lies between the body's facing and the way to the
        // new position; above 90 degrees the mech walks backwards.
        const float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, forward.dotProduct(toward)))) / kMechRadiansPerDegree;
        SetMoveMode(kWalkMoveMode);
        const float yaw = MechWrap360(m_receivedAngles.Z) * kMechRadiansPerDegree;
        // Yaw 0 faces +Y and yaw 90 faces -X. This is the pilot's received heading, which the body
        // may still be turning toward.
        const vantor::core::vector3df heading(-std::sin(yaw), std::cos(yaw), 0.0f);
        const float b =
            std::acos(std::fmax(-1.0f, std::fmin(1.0f, heading.dotProduct(move)))) / kMechRadiansPerDegree;
        const char* state = a > 90.0f ? "MP_Walk_Back" : "MP_Walk";
        if (b >= 85.0f && b <= 95.0f) {
            // Projects the movement on the direction to the left of the heading. At yaw 0 a move
            // along -X is 90 degrees off the heading and gives side = 1, so the mech strafes left.
            const float side = -std::sin(yaw) * move.Y - std::cos(yaw) * move.X;
            state = side >= 0.0f ? "MP_Strafe_Left" : "MP_Strafe_Right";
        }
        PlayState(state, blend);
    }
    // Set only after the comparisons above, which need the old position; m_lastRendered is then
    // the start of the next call's movement direction.
    m_owner->SetPosition(p);
    m_lastRendered = p;
}

void CRemoteMechComponent::FollowReceivedRotation() {
    const float pitch = std::trunc(MechWrap360(-m_receivedAngles.X));
    const vantor::core::vector3df rotation = m_owner->GetRotation();
    const float body = MechWrap360(rotation.Z);
    const float target = MechWrap360(m_receivedAngles.Z);
    float diff = body - target;
    // Takes the short way round: body 350 and target 10 give 340, which becomes -20, so the yaw
    // grows by 20 degrees instead of shrinking by 340.
    if (diff > 180.0f) {
        diff -= 360.0f;
    } else if (diff < -180.0f) {
        diff += 360.0f;
    }
    bool turnLeft = false;
    float turn = 0.0f;
    const bool walking = Plays("MP_Walk") || Plays("MP_Walk_Back");
    if (diff < 0.0f) {
        // A standing mech with a wide gap asks for a turn state and its rotation is not set here.
        // A walking one keeps its walk and is turned directly.
        if (-diff >= kTurnAnimationAngle && !walking) {
            turnLeft = true;
            turn = -diff;
        } else {
            // Closes a third of the gap per call, or half of it in the other direction, capped at
            // kMostTurnPerFrame, so the body eases toward the target.
            m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z + std::fmin(kMostTurnPerFrame, -diff / 3.0f));
        }
    } else if (diff > 0.0f) {
        if (diff >= kTurnAnimationAngle && !walking) {
            turn = diff;
        } else {
            m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z - std::fmin(kMostTurnPerFrame, diff * 0.5f));
        }
    }
    // Runs after the body's rotation is set, so the torso covers only the yaw that the body has
    // not reached yet.
    AimTorso(pitch);
    if (turn > 0.0f) {
        PlayTurn(turnLeft, turn);
    }
}

void CRemoteMechComponent::PlayTurn(bool left, float angle) {
    // A large turn already asked for is not replaced by another while the gap stays wide.
    if (PlaysLargeTurn()) {
        return;
    }
    SetMoveMode(kTurnMoveMode);
    // Picks the turn by the size of the gap: 100 degrees to the left plays MP_LeftTurn_90, 40
    // plays MP_LeftTurn and 20 plays MP_LeftTurn_15.
    const char* state = angle > 135.0f ? (left ? "MP_LeftTurn_135" : "MP_RightTurn_135")
                        : angle > 90.0f ? (left ? "MP_LeftTurn_90" : "MP_RightTurn_90")
                        : angle > 30.0f ? (left ? "MP_LeftTurn" : "MP_RightTurn")
                                        : (left ? "MP_LeftTurn_15" : "MP_RightTurn_15");
    PlayState(state, -1);
}

// Cross-fades between two layers, putting the new state on the one not in use. Asking for the
// state already playing does nothing, so callers can ask on each frame without restarting it.
void CRemoteMechComponent::PlayState(const char* state, int32_t blendMs) {
    if (Plays(state)) {
        return;
    }
    // Keeps the pointer, not a copy, so a name has to outlive its use; the callers here pass
    // literals. It is recorded even without a state set, which keeps the tests made through Plays
    // working.
    m_playingState = state;
    CStatesSetComponent* states = States();
    if (states == nullptr) {
        return;
    }
    const int row = states->FindState(state);
    const int blender = states->FindTransitional("ActionRoot");
    const int layers[2] = {states->FindLayer("Action1"), states->FindLayer("Action2")};
    // A blend of 0 cuts straight to Action1 with the weight at 0. Any other value, -1 included,
    // swaps layers: from layer 0 the new state goes on Action2 and the transition runs in
    // direction 1.
    if (blendMs == 0) {
        m_activeLayer = 0;
        if (blender >= 0) {
            states->SetTransitionWeight(blender, 0.0f, 1);
        }
    } else {
        m_activeLayer = 1 - m_activeLayer;
        if (blender >= 0) {
            states->StartTransition(blender, m_activeLayer == 1 ? 1 : -1, blendMs, 0);
        }
    }
    const int layer = layers[m_activeLayer];
    if (row >= 0 && layer >= 0) {
        states->SetState(layer, row, 1, -1);
    }
}

void CRemoteMechComponent::SetReceivedAngles(float pitch, float yaw) {
    // Messages carry only pitch and yaw, so the middle angle is the owner's own.
    m_receivedAngles = {pitch, m_owner->GetRotation().Y, yaw};
}

void CRemoteMechComponent::SetPilot(int32_t player) {
    m_controllingPlayer = player;
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const uint8_t top = static_cast<uint8_t>(m_owner->GetTeam() & kTopTeamBit);
    if (player >= 0) {
        // The get-up state is played only for other players' mechs; the one piloted by this
        // device's player gets no state from here.
        if (session == nullptr || player != session->GetMyPlayerId()) {
            SetMoveMode(kWalkMoveMode);
            PlayState("MP_GetUp", 0);
        }
        const MpPlayer* pilot = session != nullptr ? session->FindPlayer(player) : nullptr;
        const uint8_t team = pilot != nullptr && pilot->gameObject != nullptr ? pilot->gameObject->GetTeam() : 0;
        // Joins the mech's own top bit to the pilot's lower seven: 0x80 with a pilot of team 1
        // gives 0x81. Without a pilot object those seven bits are 0.
        m_owner->SetTeam(static_cast<uint8_t>(top | (team & ~kTopTeamBit)));
        return;
    }
    SetMoveMode(kWalkMoveMode);
    PlayState("MP_GetDown", kWalkBlendMs);
    m_owner->SetTeam(top);
}

void CRemoteMechComponent::Respawn(bool withEffect) {
    // The node was unloaded if the mech died, so it is loaded before the pose, visibility and node
    // lookups that follow.
    m_owner->LoadSceneNode();
    m_owner->SetPosition(m_spawnPosition);
    m_owner->SetRotationQuat(m_spawnRotation);
    if (m_spawnZone != nullptr) {
        m_owner->ChangeZone(m_spawnZone);
    }
    m_owner->OnNodesChanged();
    m_owner->SetActive(true);
    m_owner->SetNodeVisible(true);
    m_lastRendered = m_spawnPosition;
    // Samples from the earlier life would otherwise feed the next render position and pull the
    // mech away from its spawn point.
    m_received.Clear();
    m_rendered.Clear();
    SetPilot(-1);
    const CComponentRemoteMech* data = Data();
    auto* effects = dynamic_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS));
    if (!withEffect || data == nullptr || data->value2 < 0 || effects == nullptr) {
        return;
    }
    effects->StartEffect(data->value2, true);
    if (data->value3 >= 1) {
        effects->ReleaseEffect(data->value2);
        // Hidden for value3 milliseconds while the effect shows; Update makes the node visible
        // again.
        m_owner->SetNodeVisible(false);
        m_hiddenTimer = data->value3;
    }
}

void CRemoteMechComponent::StartFire(bool missile, bool left) {
    // A fire state replaces only idle or another fire state. A walking, turning or climbing mech
    // keeps its movement, while the sound and the shot still appear.
    const bool mayPlay = Plays("AI_Idle") || PlaysFire();
    if (missile) {
        m_weapons.PlayMissileSound(m_owner->GetPosition());
        if (mayPlay) {
            PlayState(left ? "MP_MissileFireL" : "MP_MissileFireR", kWalkBlendMs);
        }
    } else {
        m_weapons.StartGunLoop(m_owner->GetPosition());
        if (mayPlay) {
            PlayState("MP_Fire", kWalkBlendMs);
        }
    }
    m_weapons.ShowShot(missile, left);
}

void CRemoteMechComponent::StopFire() {
    m_weapons.StopGunLoop(m_owner->GetPosition());
}

void CRemoteMechComponent::UpdateWeaponEffects(int elapsedMs) {
    m_weapons.Update(elapsedMs);
}

void CRemoteMechComponent::OnNodesChanged() {
    const CComponentRemoteMech* data = Data();
    const vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    // Looked up again whenever the nodes change, since the old pointer belongs to the former node
    // tree; AimTorso does nothing while it is null.
    m_torso = data != nullptr && root ? FindNodeByName(data->names[kTorsoName].c_str(), root.get()) : nullptr;
    if (data != nullptr) {
        m_weapons.Build(*m_owner, *data);
    } else {
        m_weapons.Release();
    }
}

void CRemoteMechComponent::AimTorso(float pitch) {
    if (!m_torso || Plays("MP_GetUp") || Plays("MP_GetDown")) {
        return;
    }
    const vantor::core::vector3df rotation = m_owner->GetRotation();
    // A quaternion holds the sine and cosine of half the angle, hence the 0.5. Received yaw 60
    // over a body at 40 turns the torso by 20 degrees. Angles need no wrapping here: a full extra
    // turn only flips the quaternion's sign, which is the same rotation.
    const float turn = (m_receivedAngles.Z - rotation.Z) * kMechRadiansPerDegree * 0.5f;
    const float tilt = (pitch + rotation.X) * kMechRadiansPerDegree * 0.5f;
    const vantor::core::quaternion aim = vantor::core::quaternion(0.0f, 0.0f, std::sin(turn), std::cos(turn)) *
                                         vantor::core::quaternion(std::sin(tilt), 0.0f, 0.0f, std::cos(tilt));
    m_torso->setRotation(m_torso->getRotation() * aim);
}

bool CRemoteMechComponent::WriteState(const GameMpManager& session, std::vector<uint8_t>& out) const {
    // A mech the session does not list has no index to send, so nothing is appended and the caller
    // gets false.
    const int32_t index = session.GetMechIndex(m_owner);
    if (index < 0) {
        return false;
    }
    vantor::core::vector3df angles = m_owner->GetRotation();
    const MpPlayer* pilot = m_controllingPlayer >= 0 && static_cast<size_t>(m_controllingPlayer) < session.GetPlayers().size()
                                ? &session.GetPlayers()[static_cast<size_t>(m_controllingPlayer)]
                                : nullptr;
    // The angles come from whoever knows the aim best: this device's own pilot object, or on the
    // server the angles received from a remote pilot, which the eased body rotation may lag
    // behind. Otherwise the mech's own rotation is sent.
    if (m_controllingPlayer >= 0 && m_controllingPlayer == session.GetMyPlayerId() && pilot != nullptr &&
        pilot->gameObject != nullptr) {
        angles = pilot->gameObject->GetRotation();
    } else if (session.IsServer() && m_controllingPlayer >= 0) {
        angles = m_receivedAngles;
    }
    uint16_t steps[3];
    session.QuantizePosition(m_owner->GetPosition(), steps);
    // Bytes 0 and 1 hold the kind and the mech's index, 2 to 7 three 16-bit position steps, 8 the
    // pitch and 9 the yaw; ReadState relies on these offsets.
    uint8_t message[kStateSize] = {kMessageState, static_cast<uint8_t>(index)};
    for (int i = 0; i < 3; ++i) {
        message_words::PutHalf(message + 2 + 2 * i, steps[i]);
    }
    message[8] = GameMpManager::AngleToByte(angles.X);
    message[9] = GameMpManager::AngleToByte(angles.Z);
    out.insert(out.end(), message, message + sizeof message);
    return true;
}

// Needs the whole record and ignores the index in byte 1, so the caller has to choose the mech.
// Nothing moves here: the sample is stored and Update follows it.
void CRemoteMechComponent::ReadState(GameMpManager& session, int32_t time, const uint8_t* message) {
    const uint16_t steps[3] = {message_words::GetHalf(message + 2), message_words::GetHalf(message + 4),
                               message_words::GetHalf(message + 6)};
    const vantor::core::vector3df position = session.DequantizePosition(steps);
    SetReceivedAngles(message[8] * kDegreesPerAngleStep, message[9] * kDegreesPerAngleStep);
    const PlayerPosition sample{position.X, position.Y, position.Z, time};
    GameMpManager::AddReceivedPositionSample(sample, m_received);
    // The pilot rides in the mech, so the same sample also goes into the pilot's own history and
    // count.
    if (MpPlayer* pilot = m_controllingPlayer >= 0 ? session.FindPlayer(m_controllingPlayer) : nullptr) {
        GameMpManager::AddReceivedPositionSample(sample, pilot->receivedPositions);
        ++pilot->positionsReceived;
    }
}

bool CRemoteMechComponent::WriteSnapshot(const GameMpManager& session, std::vector<uint8_t>& out) const {
    const int32_t index = session.GetMechIndex(m_owner);
    if (index < 0) {
        return false;
    }
    uint16_t steps[3];
    session.QuantizePosition(m_owner->GetPosition(), steps);
    // Starts like the state message, then adds the pilot in byte 10 (255 for none) and the zone id
    // in bytes 11 to 14.
    uint8_t message[kSnapshotSize] = {kMessageSnapshot, static_cast<uint8_t>(index)};
    for (int i = 0; i < 3; ++i) {
        message_words::PutHalf(message + 2 + 2 * i, steps[i]);
    }
    message[8] = GameMpManager::AngleToByte(m_owner->GetRotation().X);
    message[9] = GameMpManager::AngleToByte(m_owner->GetRotation().Z);
    message[10] = m_controllingPlayer >= 0 ? static_cast<uint8_t>(m_controllingPlayer) : kNoPilot;
    const CZone* zone = m_owner->GetZone();
    message_words::PutWord(message + 11, static_cast<uint32_t>(zone != nullptr ? zone->GetId() : -1));
    out.insert(out.end(), message, message + sizeof message);
    return true;
}

void CRemoteMechComponent::ReadSnapshot(GameMpManager& session, const uint8_t* message) {
    const uint16_t steps[3] = {message_words::GetHalf(message + 2), message_words::GetHalf(message + 4),
                               message_words::GetHalf(message + 6)};
    const vantor::core::vector3df position = session.DequantizePosition(steps);
    SetReceivedAngles(message[8] * kDegreesPerAngleStep, message[9] * kDegreesPerAngleStep);
    // A snapshot places the mech at once instead of adding a sample. Moving m_lastRendered along
    // keeps the next movement direction from being measured from the old place.
    m_owner->SetPosition(position);
    m_owner->SetRotation(m_receivedAngles.X, m_owner->GetRotation().Y, m_receivedAngles.Z);
    m_lastRendered = position;
    // The id later selects a player in the session, so only one below kParticipantSlots is taken.
    if (message[10] != kNoPilot && message[10] < GameMpManager::kParticipantSlots) {
        SetPilot(message[10]);
    }
    CLevel* level = GetLevel();
    CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    // Without a level, a zone manager or a matching zone, the mech stays in its present zone.
    if (CZone* zone = zones != nullptr ? zones->FindZone(static_cast<int32_t>(message_words::GetWord(message + 11)))
                                       : nullptr) {
        m_owner->ChangeZone(zone);
    }
}
