/*
 * Runs one quick-time event and eases the game's time scale around it. Start builds the event from
 * its name, sets it up and begins it; Update first eases the scale through the queued segments and
 * then tests the press. Success replaces whatever is queued with a single segment back to normal
 * speed, which the next Update takes up.
 */
#include "HUD/CQTEManager.h"

#include "HUD/CQTEFire.h"
#include "HUD/CQTEMove.h"
#include "HUD/CQTERepel.h"
#include "HUD/CSpriteManager.h"
#include "Level/ILevelHost.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

// The segment success leaves: the whole way back to normal speed in one millisecond.
constexpr CQTEManager::SSlowTime kBackToNormal{1.0f, 1.0f};

std::unique_ptr<CQTEStep> MakeGesture(const std::string& name, CLevelUi& ui) {
    if (name == "move") {
        return std::make_unique<CQTEMove>(ui);
    }
    if (name == "fire") {
        return std::make_unique<CQTEFire>(ui);
    }
    if (name == "repel") {
        return std::make_unique<CQTERepel>(ui);
    }
    return nullptr;
}

} // namespace

CQTEManager::~CQTEManager() = default;

int32_t CQTEManager::Start(std::string_view name) {
    if (CSpriteManager::GetCachedSprite(CQTEStep::kHintSheet) == nullptr) {
        return -1;
    }
    if (m_event != nullptr) {
        if (m_event->IsActive()) {
            return -1;
        }
        // An event that has stopped waiting is freed here, before the name is looked at, so even a
        // name that creates nothing removes it.
        m_event.reset();
    }
    if (name.size() > kMaxNameLength) {
        return 0;
    }
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_event = MakeGesture(lowered, m_ui);
    if (m_event != nullptr) {
        // An event whose control the scheme lacks waits without one: it draws nothing and never succeeds.
        m_event->Setup();
        m_event->Begin();
    }
    return 0;
}

void CQTEManager::Stop() {
    if (m_event != nullptr) {
        m_event->End();
    }
    m_queue.clear();
    m_segment = {};
}

// The event is dropped without End, so its control is not touched here.
void CQTEManager::Reset() {
    m_segment = kBackToNormal;
    m_event.reset();
    m_queue.clear();
}

void CQTEManager::Update(float frameMs) {
    // Easing comes before the early return so that the way back to normal speed still runs once
    // the event is gone.
    EaseTimeScale(frameMs);
    if (m_event == nullptr || !m_event->IsActive()) {
        return;
    }
    if (m_event->Check(static_cast<int32_t>(std::trunc(frameMs))) && m_event->HasSucceeded()) {
        m_event->End();
        m_queue.assign(1, kBackToNormal);
        // The running segment is emptied so that the next frame takes the queued one instead of
        // first finishing a slow-down.
        m_segment = {};
        m_event.reset();
    }
}

// Dividing by the time still left makes the easing linear. From scale 1.0 to target 0.2 in 100 ms,
// a 10 ms frame has share 0.1 and gives 0.92; the next has share 10/90 and gives 0.84. Time beyond
// a segment's end is not carried into the next one, and a segment of zero duration is taken off
// the queue without changing the scale.
void CQTEManager::EaseTimeScale(float frameMs) {
    if (m_segment.remainingMs <= 0.0f && !m_queue.empty()) {
        m_segment = m_queue.front();
        m_queue.pop_front();
    }
    if (m_segment.remainingMs <= 0.0f) {
        return;
    }
    // A frame of no time still finishes the way back to normal speed.
    float t = frameMs;
    if (t == 0.0f && m_segment.target == 1.0f) {
        t = 1.0f;
    }
    const float share = std::clamp(t / m_segment.remainingMs, 0.0f, 1.0f);
    m_segment.remainingMs -= t;
    ILevelHost* host = GetLevelHost();
    if (host == nullptr) {
        return;
    }
    ILevelHost::STimeScale scale = host->GetTimeScale();
    scale.current -= (scale.current - m_segment.target) * share;
    scale.bulletTimeLeftMs = kHeldSlowMotionMs;
    host->SetTimeScale(scale);
}

void CQTEManager::Draw() {
    if (m_event != nullptr) {
        m_event->Draw();
    }
}
