// Where another player is drawn: a render delay behind the session clock, between the two received positions
// around that moment, or a little ahead of the last one when nothing newer came; a jump of more than 400 units
// is a respawn and is shown at once.
#include "Multiplayer/GameMpManager.h"

#include "Objects/CGameObject.h"

#include "vantor/os/Printer.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

vector3df At(const PlayerPosition& sample) {
    return {sample.x, sample.y, sample.z};
}

} // namespace

vector3df GameMpManager::GetNextRender(int32_t playerId, const vector3df& current, const PlayerPositionHistory& received,
                                       const PlayerPositionHistory& rendered, bool& snapped) {
    snapped = false;
    MpPlayer* player = FindPlayer(playerId);
    const int count = received.GetCount();
    if (player == nullptr || count < kMinRenderSamples) {
        return current;
    }
    const int32_t t = GetMatchTime() - player->renderDelayMs;
    if (t == 0) {
        return current;
    }
    const PlayerPosition& newest = received.GetRecord(count - 1);
    m_renderLagSum += newest.time - t;
    ++m_renderCount;
    // Signed: a render time before the session's start is behind every sample, not past them all.
    if (newest.time > t) {
        const int k = MpPlayer::FindSampleAtOrBefore(received, t);
        if (k < 0) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                                      "GetNextRender position OUT of Sync! last recv %d, first recv %d, curr time %d, "
                                      "sizeRecv %d\n",
                                      newest.time, received.GetRecord(0).time, t, count);
            return current;
        }
        const PlayerPosition& a = received.GetRecord(k);
        const PlayerPosition& b = received.GetRecord(k + 1);
        if ((At(b) - At(a)).getLength() > kRespawnJump) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "GetNextRender Respawn detected! _sizePosRecv: %d\n",
                                      count);
            snapped = true;
            return At(b);
        }
        const auto span = static_cast<float>(b.time - a.time);
        const vector3df result =
            (At(b) * static_cast<float>(t - a.time) + At(a) * static_cast<float>(b.time - t)) / span;
        const CGameObject* object = player->gameObject;
        if (object != nullptr && (result - object->GetPosition()).getLength() > kRespawnJump) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                                      "GetNextRender Respawn detected(a skiped one)! _sizePosRecv: %d\n", count);
            snapped = true;
        }
        return result;
    }
    if (t - newest.time > kMaxExtrapolationMs) {
        ++player->stallCount;
        return current;
    }
    ++player->extrapolationCount;
    const vector3df velocity = MP_GetVelocity(received, rendered);
    if (velocity.getLength() == 0.0f) {
        snapped = true;
        return At(newest);
    }
    return current + velocity;
}

vector3df GameMpManager::MP_GetVelocity(const PlayerPositionHistory& received,
                                        const PlayerPositionHistory& rendered) const {
    const int count = received.GetCount();
    if (rendered.GetCount() == 0 || rendered.GetRecord(rendered.GetCount() - 1).time == 0 || count < 2) {
        return {};
    }
    const PlayerPosition& a = received.GetRecord(count - 2);
    const PlayerPosition& b = received.GetRecord(count - 1);
    const vector3df step = At(b) - At(a);
    if (step.getLength() > kRespawnJump || b.time == a.time) {
        vantor::os::Printer::log("MP_GetVelocity Interpolation failed - speed 0!\n", vantor::ELL_INFORMATION);
        return {};
    }
    // Signed and held to the extrapolation's reach: a drawn position stamped ahead of the clock moves nothing,
    // and a long gap does not fling the avatar away.
    const int32_t since = GetMatchTime() - rendered.GetRecord(rendered.GetCount() - 1).time;
    const int32_t span = std::clamp(since, 0, kMaxExtrapolationMs);
    return step * (static_cast<float>(span) / static_cast<float>(b.time - a.time));
}
