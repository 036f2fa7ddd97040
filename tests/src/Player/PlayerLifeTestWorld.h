#pragma once

// The local player in a small static world with its health, a sound manager that knows a few names, and a
// recording session: what the death, jetpack and breathing tests share.
#include "GameThread/GameTime.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"
#include "platform/app/RunLoopClock.h"

#include "tests/src/Multiplayer/DeathMessageDecoder.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tests/src/Player/HealthTestWorld.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tests {

// Knows the names it was given (id = position + 1) and records what plays and the music states emitters are
// given.
class NamedSounds : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        const auto found = ids.find(name);
        return found != ids.end() ? found->second : -1;
    }
    int64_t PlaySound(int32_t soundId, int /*loop*/) override {
        played.push_back(soundId);
        return static_cast<int64_t>(played.size());
    }
    void SetMusicState(int32_t /*soundId*/, int64_t /*emitter*/, const std::string& state) override {
        musicStates.push_back(state);
    }
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        byName.push_back(name);
        return 1;
    }
    std::map<std::string, int32_t> ids;
    std::vector<int32_t> played;
    std::vector<std::string> musicStates;
    std::vector<std::string> byName;
};

class Session : public GameMpManager {
public:
    Session(bool server, int32_t gameMode) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
        SetGameMode(gameMode);
    }
    // How many messages of the type the session sent: the team and class as the session recorded it, the
    // others as the broadcast packet carries them.
    int Count(uint8_t type) const {
        if (type != kMessageTeamAndClass) {
            return static_cast<int>(tests::MessagesOfType(GetBroadcastPacket(), type).size());
        }
        int count = 0;
        for (const auto& [sent, index] : GetPlayerMessages()) {
            count += sent == type ? 1 : 0;
        }
        return count;
    }
};

class SavingHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override {
        ++saves;
        return saveWorks;
    }
    int saves = 0;
    bool saveWorks = true;
};

// The test host with the jetpack's unlimited-energy switch.
class LifeHost : public TestPlayerHost {
public:
    bool IsUnlimitedEnergy() const override { return unlimitedEnergy; }
    bool unlimitedEnergy = false;
};

class PlayerLifeTest : public StaticWorld<HealthWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        SetPlayerHost(&lifeHost);
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        data.MoverTuning1 = 1.0f;
        data.MoverTuning2 = 1.0f;
        data.MoverTuning3 = 1.0f;
        data.MoverTuning6 = 40.0f;
        data.MoverTuning7 = 60.0f;
        data.MoverVector = {0.0f, 0.0f, -20.0f};
        data.SprintTime = 1.0f;
        data.SprintRecovery = 1.0f;
        data.JumpDamageFactor = 0.5f;
        sounds.ids = {{"hurt_a", 1}, {"hurt_b", 2}, {"qev_breathing_system", 9}, {"sfx_jetpack", 10}};
    }
    void TearDown() override {
        SetLevelHost(nullptr);
        objects.clear();
        session.reset();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        StaticWorld::TearDown();
    }
    static void AdvanceMs(int milliseconds) { platform::app::RunLoopClock::advance(milliseconds / 1000.0); }

    // The player in the world, with the boxes (low and high corners) standing in it.
    PlayerComponent&
    MakePlayer(const std::vector<std::pair<vantor::core::vector3df, vantor::core::vector3df>>& boxes = {}) {
        BuildWorld(40.0f, 3, boxes);
        CGameObject& object = MakeObject(15);
        player = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        player->config = &control;
        player->CreateData(nullptr);
        health = &MakeHealthy(HealthData(100.0f), &object);
        global.Update();
        return *player;
    }
    void Hit(float amount, int32_t kind = 0) {
        TDamageInfo damage;
        damage.amount = amount;
        damage.kind = kind;
        health->TakeDamage(&damage, false, false);
    }
    // The player in slot 0 and another active participant in slot 1, standing near it.
    void Join(bool server, int32_t gameMode) {
        session = std::make_unique<Session>(server, gameMode);
        MpPlayer& local = session->GetPlayer(0);
        local.gameObject = player->GetOwner();
        local.active = true;
        other = &MakeObject(16);
        MpPlayer& remote = session->GetPlayer(1);
        remote.gameObject = other;
        remote.active = true;
    }

    LifeHost lifeHost;
    NamedSounds sounds;
    CComponentPlayerComponent data;
    CComponentPlayerControl control;
    PlayerComponent* player = nullptr;
    CHealthComponent* health = nullptr;
    CGameObject* other = nullptr;
    std::unique_ptr<Session> session;
};

} // namespace tests
