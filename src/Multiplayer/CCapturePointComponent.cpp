/*
 * Turns the participants standing in a point into a moving progress value and derives the owner
 * from that value, so the current owner is not stored. Update finds the largest group and hands
 * its team to AdvanceCapture, which moves the progress and compares the owner before and after. On
 * the server a difference goes through OnOwnerChanged and out as a message; SetProgress feeds a
 * received value into the same OnOwnerChanged. m_direction remembers who was capturing, so an
 * announcement is not repeated each frame, and m_lastOwner survives a neutral phase, so taking a
 * point from the other team differs from a first capture.
 */
#include "Multiplayer/CCapturePointComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentCapturePoint.h"
#include "Scene/NodeSearch.h"

#include "vantor/scene/ISceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kFullProgress = 100.0f;
constexpr const char* kIdleClip = "flag_idle";

// One channel of a colour blend, truncated and kept within a byte.
uint32_t BlendChannel(uint32_t from, uint32_t to, float t) {
    const float value = static_cast<float>(from) * (1.0f - t) + static_cast<float>(to) * t;
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(value), 0, 255));
}

vantor::video::SColor BlendColor(vantor::video::SColor from, vantor::video::SColor to, float t) {
    return vantor::video::SColor(
        BlendChannel(from.getRed(), to.getRed(), t), BlendChannel(from.getGreen(), to.getGreen(), t),
        BlendChannel(from.getBlue(), to.getBlue(), t), BlendChannel(from.getAlpha(), to.getAlpha(), t));
}

} // namespace

CCapturePointComponent::CCapturePointComponent(CGameObject* owner) : IComponent(owner) {
    // The object joins the level's list in every game mode, because the mode is not looked at
    // before Init; the session's own list is filled there, and only in mode 4.
    if (CLevel* level = GetLevel(); level != nullptr && owner != nullptr) {
        level->AddCapturePoint(owner);
    }
}

const CComponentCapturePoint* CCapturePointComponent::GetPointData() const {
    return ComponentDataCast<CComponentCapturePoint>(m_data);
}

CAnimationComponent* CCapturePointComponent::GetAnimation() const {
    return dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
}

void CCapturePointComponent::Init() {
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr || !session->IsGameMode4()) {
        m_owner->SetActive(false);
        if (vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
            node->setVisible(false);
        }
        return;
    }
    if (CAnimationComponent* animation = GetAnimation()) {
        // A negative index means the clip was not found; the point then works on without the idle
        // loop.
        const int clip = animation->FindClip(kIdleClip);
        if (clip >= 0) {
            animation->PlayClip(0, clip, 0);
            animation->SetLayerLoop(0, true);
        }
    }
    Reset();
    session->AddCapturePoint(m_owner);
}

// The owner follows from the progress, so putting it back to 50 also makes the point neutral for
// thresholds up to 50. Clearing m_lastOwner makes the next capture count as a first one.
void CCapturePointComponent::Reset() {
    m_progress = kStartProgress;
    m_direction = 0;
    ApplyColor(kNeutralColor);
    m_lastOwner = 0;
}

float CCapturePointComponent::GetThreshold() const {
    const CComponentCapturePoint* data = GetPointData();
    // Without data the threshold is 0, and a progress kept within 0 to 100 is then never beyond
    // either end, so the point stays neutral.
    return data != nullptr ? static_cast<float>(data->ownershipThreshold) : 0.0f;
}

int32_t CCapturePointComponent::OwnerAt(float progress) const {
    const float threshold = GetThreshold();
    // Both comparisons are strict. With a threshold of 30, team 1 owns the point below 30 and team
    // 2 above 70, while exactly 30 and exactly 70 are still neutral.
    if (progress < threshold) {
        return 1;
    }
    if (progress > kFullProgress - threshold) {
        return 2;
    }
    return 0;
}

int32_t CCapturePointComponent::GetOwnerTeam() const {
    return OwnerAt(m_progress);
}

const char* CCapturePointComponent::GetName() const {
    const CComponentCapturePoint* data = GetPointData();
    // The returned pointer refers to the text inside the data record, so it must not be kept
    // longer than that record or past a change of its letter.
    return data != nullptr ? data->letter.c_str() : "";
}

bool CCapturePointComponent::IsInside(const CGameObject* object) const {
    const CComponentCapturePoint* data = GetPointData();
    if (object == nullptr || data == nullptr) {
        return false;
    }
    const float dx = object->GetPosition().X - m_owner->GetPosition().X;
    const float dy = object->GetPosition().Y - m_owner->GetPosition().Y;
    // Comparing squares avoids a square root, and the edge itself is outside: with radius 5 an
    // offset of 3 and 4 gives 25 < 25, which is false.
    return dx * dx + dy * dy < data->radius * data->radius;
}

int32_t CCapturePointComponent::GetIndex() const {
    const GameMpManager* session = GameMpManager::Get();
    return session != nullptr ? session->GetCapturePointIndex(m_owner->GetId()) : -1;
}

bool CCapturePointComponent::IsLocalTeam(int32_t team) const {
    GameMpManager* session = GameMpManager::Get();
    const MpPlayer* mine = session != nullptr ? session->GetMyMpPlayer() : nullptr;
    return mine != nullptr && mine->team == team;
}

int32_t CCapturePointComponent::AnnouncementEntry(int32_t entryForA) const {
    const char* name = GetName();
    for (int32_t i = 0; i < 3; ++i) {
        // The whole name has to match, not just its first character. "B" matches at i = 1 and
        // gives entryForA + 1, so the entries for A, B and C must be consecutive in the sound
        // list.
        const char letter[2] = {static_cast<char>('A' + i), '\0'};
        if (std::strcmp(name, letter) == 0) {
            return entryForA + i;
        }
    }
    return -1;
}

void CCapturePointComponent::Update(int elapsedMs) {
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr || !session->IsMatchRunning() || !m_owner->IsActive()) {
        return;
    }
    // The participants standing in this point, by team.
    int32_t counts[kTeamCount] = {};
    for (const MpPlayer& player : session->GetPlayers()) {
        const CGameObject* object = player.gameObject;
        // Presence comes from the participant's stored capture point, not from IsInside. The team
        // range check must stay ahead of the increment below, since the team is used directly as
        // an index into counts.
        if (!session->IsPlayerActive(player.playerIndex) || player.dead || object == nullptr || object->IsDead() ||
            player.currentCapturePoint.Get() != m_owner || player.team < 0 || player.team >= kTeamCount) {
            continue;
        }
        ++counts[player.team];
    }
    int32_t largest = 0;
    int32_t team = 0;
    for (int32_t t = 0; t < kTeamCount; ++t) {
        if (counts[t] > largest) {
            largest = counts[t];
            team = t;
        }
    }
    // Counting how many teams share the maximum detects a tie. Groups of 3 and 2 give one such
    // team and a capture; 2 and 2 give two and the point idles; an empty point has a maximum of 0,
    // shared by all 32 entries.
    const auto teamsWithLargest = std::count(std::begin(counts), std::end(counts), largest);
    if (largest >= 1 && teamsWithLargest == 1) {
        // The larger group captures even while the other team is present.
        AdvanceCapture(elapsedMs, team);
        return;
    }
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->SetLayerSpeed(0, kIdleAnimationSpeed);
    }
    // Forgetting the direction ends this capture attempt, so the same team is announced again when
    // it resumes on a point it does not own.
    m_direction = 0;
}

vantor::video::SColor CCapturePointComponent::ColorForProgress(float progress) {
    // Each half of the scale becomes a factor from 0 to 1, as 50 * 0.02 is 1. Progress 25 gives
    // 0.5 between team 1's colour and neutral, so red blends 255 and 42 to 148.5, which is cut to
    // 148.
    if (progress <= 50.0f) {
        return BlendColor(kTeam1Color, kNeutralColor, std::clamp(progress * 0.02f, 0.0f, 1.0f));
    }
    return BlendColor(kNeutralColor, kTeam2Color, std::clamp((progress - 50.0f) * 0.02f, 0.0f, 1.0f));
}

void CCapturePointComponent::ApplyColor(vantor::video::SColor color) {
    vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (!node) {
        return;
    }
    SetNodeTreeMaterialParameter(node.get(), "Ambient", vantor::video::ESPVT_COLOR, &color.color);
    SetNodeTreeMaterialParameter(node.get(), "ColorMaskColor", vantor::video::ESPVT_COLOR, &color.color);
}

void CCapturePointComponent::AdvanceCapture(int elapsedMs, int32_t team) {
    // This must run before m_direction is set: it reads the previous direction to see whether the
    // team was capturing already, and would otherwise find teams 1 and 2 capturing at once and
    // stay silent.
    AnnounceCapturing(team);
    m_direction = team == 1 ? -1 : 1;
    ApplyColor(ColorForProgress(m_progress));
    const CComponentCapturePoint* data = GetPointData();
    const float rate = data != nullptr ? data->captureRate : 0.0f;
    const int32_t before = GetOwnerTeam();
    // The rate is in points per second, as the factor 0.001 turns milliseconds into seconds. A
    // rate of 10 over 100 ms moves the progress by 1 point. Without data the rate is 0 and the
    // progress stands still.
    m_progress =
        std::clamp(m_progress + static_cast<float>(m_direction) * static_cast<float>(elapsedMs) * rate * 0.001f, 0.0f,
                   kFullProgress);
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->SetLayerSpeed(0, 1.0f);
    }
    const int32_t after = GetOwnerTeam();
    GameMpManager* session = GameMpManager::Get();
    if (after == before || session == nullptr || !session->IsServer()) {
        // Clients change owners only through the server's message.
        return;
    }
    // m_lastOwner still holds the earlier owner here and is updated only afterwards. When a point
    // goes from team 1 to neutral to team 2, the neutral step leaves it at 1, so the second step
    // counts as taken from the other team.
    OnOwnerChanged(after, after != 0 && m_lastOwner != 0 && m_lastOwner != after);
    session->MP_SendCapturePointProgress(m_progress, GetIndex(), after, before);
    if (after != 0) {
        m_lastOwner = after;
    }
}

void CCapturePointComponent::AnnounceCapturing(int32_t team) {
    // The direction's sign is turned back into a team number: negative is 1, positive is 2, and 0
    // means nobody was capturing.
    const int32_t capturing = m_direction > 0 ? 2 : m_direction < 0 ? 1 : 0;
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr || capturing == team || GetOwnerTeam() == team) {
        return;
    }
    const int32_t entry = AnnouncementEntry(IsLocalTeam(team) ? GameMpManager::kVoicePointCapturingByOwn
                                                              : GameMpManager::kVoicePointCapturingByOther);
    if (entry >= 0) {
        session->AddVoiceQueueEntry(entry, 0);
    }
}

void CCapturePointComponent::OnOwnerChanged(int32_t team, bool takenFromOther) {
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr) {
        return;
    }
    for (const MpPlayer& player : session->GetPlayers()) {
        if (session->IsPlayerActive(player.playerIndex) && player.team == team &&
            player.currentCapturePoint.Get() == m_owner) {
            session->AwardCapturePointScore(player.playerIndex, takenFromOther, false);
        }
    }
    if (team == 0) {
        return;
    }
    // The local team is compared with the owner derived from m_progress, not with the team
    // argument, so callers must store the new progress before calling this.
    const int32_t entry = AnnouncementEntry(IsLocalTeam(GetOwnerTeam()) ? GameMpManager::kVoicePointTakenByOwn
                                                                        : GameMpManager::kVoicePointTakenByOther);
    if (entry >= 0) {
        session->AddVoiceQueueEntry(entry, 0);
    }
}

void CCapturePointComponent::SetProgress(float progress, int32_t team) {
    // The value comes from the network: one that is no number changes nothing, others stay on the scale.
    if (std::isnan(progress)) {
        return;
    }
    m_progress = std::clamp(progress, 0.0f, kFullProgress);
    // The progress is already stored, as OnOwnerChanged needs, and m_lastOwner is not yet
    // replaced, as the comparison needs. Keep this order.
    OnOwnerChanged(team, team != 0 && m_lastOwner != 0 && team != m_lastOwner);
    if (team != 0) {
        m_lastOwner = team;
    }
}
