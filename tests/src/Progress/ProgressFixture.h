#pragma once

// The progress services in a sandbox game (saves through the save container), with a host whose texts
// are numbered keys, a session whose gate the test opens and closes, and a tracker that keeps events.

#include "GameThread/GameTime.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/IProgressHost.h"
#include "tests/src/Game/SandboxGameFixture.h"

#include "bkot/TrackingManager.h"
#include "platform/app/RunLoopClock.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace progresstest {

// Keys "K<n>" have the string id n and the text "text <n>"; level file n is "level<n>". Notices,
// messages and trophies are recorded.
class RecordingHost : public IProgressHost {
public:
    struct SNotice {
        int32_t stringId;
        int32_t number;
    };

    int32_t GetStringByKey(const char* key) const override { return key[0] == 'K' ? std::atoi(key + 1) : -1; }
    const char* GetString(int32_t stringId) const override {
        const auto text = texts.find(stringId);
        if (text != texts.end()) {
            return text->second.c_str();
        }
        m_lastText = "text " + std::to_string(stringId);
        return m_lastText.c_str();
    }
    const vantor::core::stringc* GetLevelFileName(int32_t index) const override {
        return index >= 0 && index < static_cast<int32_t>(levelFiles.size()) ? &levelFiles[index] : nullptr;
    }
    void ShowAchievementNotice(int32_t stringId, int32_t number) override { notices.push_back({stringId, number}); }
    void ShowLevelMessage(const char* text) override { messages.emplace_back(text); }
    void NotifyTrophy(int32_t achievement) override { trophies.push_back(achievement); }

    std::map<int32_t, std::string> texts;
    std::vector<vantor::core::stringc> levelFiles{"level0", "level1", "level2", "level3"};
    std::vector<SNotice> notices;
    std::vector<std::string> messages;
    std::vector<int32_t> trophies;

private:
    mutable std::string m_lastText;
};

// A session the test shapes: hosted or joined, online or local, and its match running or not.
class TestSession : public GameMpManager {
public:
    void Start(bool hosting, bool local, int32_t myPlayerId = 0) {
        m_transport = std::make_unique<Comms>(hosting, local);
        m_myPlayerId = myPlayerId;
        SetMatchRunning(true);
    }
    // The same with the test's own transport.
    void Start(std::unique_ptr<Comms> transport, int32_t myPlayerId = 0) {
        m_transport = std::move(transport);
        m_myPlayerId = myPlayerId;
        SetMatchRunning(true);
    }
    void End() { m_transport.reset(); }
};

class ProgressTest : public gametest::SandboxGameTest {
protected:
    void SetUp() override {
        SandboxGameTest::SetUp();
        m_previousHost = GetProgressHost();
        SetProgressHost(&host);
        platform::app::RunLoopClock::useVirtualTime(1000.0);
        ResetTimeMs();
        GetTimeMs(); // the game's clock starts now
    }
    void TearDown() override {
        SetProgressHost(m_previousHost);
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        SandboxGameTest::TearDown();
    }

    // The events of a type the tracker queued, each as its values up to the last one set.
    std::vector<std::vector<int32_t>> TrackedEvents(int32_t type, int valueCount) const {
        std::vector<std::vector<int32_t>> events;
        for (const bkot::TrackingManager::Event& event : tracker.GetQueuedEvents()) {
            if (event.type == type) {
                events.emplace_back(event.values, event.values + valueCount);
            }
        }
        return events;
    }

    RecordingHost host;
    bkot::TrackingManager tracker;
    TestSession session;

private:
    IProgressHost* m_previousHost = nullptr;
};

} // namespace progresstest
