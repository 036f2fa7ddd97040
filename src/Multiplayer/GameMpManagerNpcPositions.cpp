// The NPCs' positions in a co-operative match: the host sends where each listed NPC stands a few times a
// second; a client draws its copy of the NPC the NPC render delay behind, between the samples around that
// moment, as it draws the other players.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteObjectComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"

#include "vantor/os/Printer.h"

using vantor::core::vector3df;

namespace {

// One type byte, one id byte and three 16-bit steps: 1 + 1 + 3 * 2 = 8.
constexpr size_t kNpcPositionSize = 8;

vector3df NpcSampleAt(const PlayerPosition& sample) {
    return {sample.x, sample.y, sample.z};
}

CRemoteObjectComponent* NpcMotionOf(const CGameObject* npc) {
    return npc != nullptr ? dynamic_cast<CRemoteObjectComponent*>(npc->GetComponent(CRemoteObjectComponent::kTypeId))
                          : nullptr;
}

} // namespace

// Appends one position message to out and sends nothing itself. An id without an object adds no
// bytes, which lets the caller tell from the size of out whether there is anything to send.
void GameMpManager::SendNPCPosition(int32_t npcId, std::vector<uint8_t>& out) const {
    const CGameObject* npc = const_cast<GameMpManager*>(this)->GetObjectForNetworkId(npcId);
    if (npc == nullptr) {
        return;
    }
    uint16_t steps[3] = {};
    QuantizePosition(npc->GetPosition(), steps);
    uint8_t message[kNpcPositionSize] = {kMessageNpcPosition, static_cast<uint8_t>(npcId)};
    message_words::PutHalf(message + 2, steps[0]);
    message_words::PutHalf(message + 4, steps[1]);
    message_words::PutHalf(message + 6, steps[2]);
    out.insert(out.end(), message, message + sizeof message);
}

// Builds one packet with the match time followed by the position of each active NPC in the list,
// then queues that same packet for every other active player's device. Calling it each frame is
// fine, since the timer limits how often it gets past the first lines.
void GameMpManager::MP_ServerSendNPCPositionsMessage() {
    const int32_t now = CurrentTimeMs();
    // Zero means the timer has not run yet, so the first call sends at once instead of waiting out
    // a period.
    if (m_npcPositionTimer == 0) {
        m_npcPositionTimer = now;
    } else if (now - m_npcPositionTimer < kNpcPositionPeriodMs) {
        return;
    }
    // The next period counts from now, not from when this one was due, so a long frame is not
    // followed by a burst of packets. The timer also restarts when there turns out to be nothing
    // to send.
    m_npcPositionTimer = now;
    std::vector<uint8_t> messages;
    WritePositionTime(GetMatchTime(), messages);
    const size_t timeOnly = messages.size();
    for (const CGameObject* npc : GetNetworkedNpcs()) {
        const uint8_t id = GetNpcNetworkId(npc);
        if (npc->IsActive() && id >= kFirstNpcId && id <= kLastNpcId) {
            SendNPCPosition(id, messages);
        }
    }
    // A packet that would hold the time and no position is not worth sending.
    if (messages.size() == timeOnly || m_transport == nullptr) {
        return;
    }
    m_npcPositions.Reset();
    m_npcPositions.AppendMessages(messages.data(), messages.size());
    if (!m_npcPositions.Finish()) {
        return;
    }
    if (m_npcPositions.HasOverflow()) {
        vantor::os::Printer::log("MP_ServerSendNPCPositionsMessage: m_playerPositions memory overflow\n",
                                 vantor::ELL_ERROR);
    }
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        // Only an active player's device is looked up: the lookup of an empty slot says so in the log.
        if (!MpManager::IsPlayerActive(player) || player == m_myPlayerId) {
            continue;
        }
        const int32_t device = GetDeviceIndexForPlayer(player);
        // Device 0 is the host itself and a negative index is no device, so neither gets a packet.
        if (device <= 0) {
            continue;
        }
        if (m_transport->PutMessageInQueue(m_npcPositions.Datagram(), m_npcPositions.DatagramLength(), device, false,
                                           false) < 0) {
            vantor::os::Printer::log("MP_ServerSendNPCPositionsMessage: m_npcPositions message failed\n",
                                     vantor::ELL_ERROR);
        }
    }
}

bool GameMpManager::HandleNpcPositionMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kNpcPositionSize || message[0] != kMessageNpcPosition) {
        vantor::os::Printer::log("MP_NpcPosition: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    CRemoteObjectComponent* motion = message[1] >= kFirstNpcId && message[1] <= kLastNpcId
                                         ? NpcMotionOf(GetObjectForNetworkId(message[1]))
                                         : nullptr;
    // Samples are stamped with m_currentPositionTime, not with a time of their own. While that is
    // negative there is no time to file the position under, so it is dropped.
    if (motion == nullptr || m_currentPositionTime < 0) {
        return false;
    }
    const uint16_t steps[3] = {message_words::GetHalf(message + 2), message_words::GetHalf(message + 4),
                               message_words::GetHalf(message + 6)};
    const vector3df position = DequantizePosition(steps);
    AddReceivedPositionSample({position.X, position.Y, position.Z, m_currentPositionTime},
                              motion->GetReceivedPositions());
    return true;
}

// Works out where to draw the NPC at the delayed time t. Between two samples it interpolates, past
// the newest it extrapolates for at most kMaxExtrapolationMs, and without usable samples it leaves
// the NPC where it stands. It moves nothing itself; UpdateNpcRenderPosition does that.
vector3df GameMpManager::GetNextRenderNPC(const CGameObject* npc) {
    if (npc == nullptr) {
        return {};
    }
    const vector3df current = npc->GetPosition();
    CRemoteObjectComponent* motion = IsNetworkedNpc(npc) ? NpcMotionOf(npc) : nullptr;
    if (motion == nullptr) {
        return current;
    }
    const PlayerPositionHistory& received = motion->GetReceivedPositions();
    const int count = received.GetCount();
    // Drawing in the past leaves time for the sample after t to arrive. With a delay of 200 ms, a
    // match time of 10000 draws the NPC as it stood at 9800.
    const int32_t t = GetMatchTime() - m_npcRenderDelayMs;
    if (count < kMinRenderSamples || t == 0) {
        return current;
    }
    const PlayerPosition& newest = received.GetRecord(count - 1);
    if (newest.time > t) {
        // The newest sample is later than t, so the one found here has a successor and k + 1 stays
        // inside the history. A negative k means that t lies before the oldest sample.
        const int k = MpPlayer::FindSampleAtOrBefore(received, t);
        if (k < 0) {
            return current;
        }
        const PlayerPosition& a = received.GetRecord(k);
        const PlayerPosition& b = received.GetRecord(k + 1);
        // A gap this large is a jump, not a walk, so the NPC goes straight to the later sample
        // instead of sliding across the level.
        if ((NpcSampleAt(b) - NpcSampleAt(a)).getLength() > kRespawnJump) {
            return NpcSampleAt(b);
        }
        const auto span = static_cast<float>(b.time - a.time);
        // Each sample is weighted by the time from t to the other one. With a at 1000, b at 1200
        // and t at 1050, b gets 50 and a gets 150 of 200, a quarter of the way to b.
        return (NpcSampleAt(b) * static_cast<float>(t - a.time) + NpcSampleAt(a) * static_cast<float>(b.time - t)) /
               span;
    }
    const int32_t late = t - newest.time;
    if (late > kMaxExtrapolationMs) {
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "GetNextRender Disconnect needed - delta: %d %d\n", late,
                                  kMaxExtrapolationMs);
        return current;
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                              "GetNextRender Extrapolation needed - will cause snap delta time: %d\n", late);
    const vector3df velocity = MP_GetVelocity(received, motion->GetRenderedPositions());
    // The velocity is added unscaled, as one step per call from the drawn position. A velocity of
    // zero settles the copy on the last position received.
    return velocity.getLength() == 0.0f ? NpcSampleAt(newest) : current + velocity;
}

void GameMpManager::UpdateNpcRenderPosition(CGameObject* npc) {
    // On the host the NPC's own position is the real one that gets sent out, so it must not be
    // overwritten here.
    CRemoteObjectComponent* motion = npc != nullptr && !IsServer() ? NpcMotionOf(npc) : nullptr;
    if (motion == nullptr || !IsNetworkedNpc(npc)) {
        return;
    }
    const vector3df at = GetNextRenderNPC(npc);
    npc->SetPosition(at);
    // What was drawn goes into its own history, apart from the received samples; MP_GetVelocity
    // takes both when GetNextRenderNPC has to extrapolate.
    AddPositionSample(at, motion->GetRenderedPositions());
}
