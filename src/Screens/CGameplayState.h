#pragma once

#include "Events/IEventRecv.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>

class CLevel;
class GameMpManager;

// The state that runs a loaded level: the level loading hands it the finished level, and every frame it
// updates the level with the frame's game time and steps the physics when the physics world has no worker
// of its own. It answers state type 2, by which the frame and the screens know that a level runs. The
// running level belongs to itself (a new level destroys the old one); leaving the state ends the level it
// plays, unless a newer level has replaced it already. A finger pressed on the screen (event 5 of the global
// event manager) reaches the level it plays.
class CGameplayState : public gxGameState, public IEventRecv {
public:
    static constexpr int kTypeId = StateTypeId::kGameplay;

    explicit CGameplayState(std::unique_ptr<CLevel> level);
    ~CGameplayState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Drops the touches its controls held, starts the level (CLevel::Init) the first time it is entered, puts a
    // carried player placement in force and marks the stack changed.
    int Enter() override;
    void Exit() override;
    void Update() override;
    // Draws the level's frame through its interface (CLevel::DrawInterface: world, HUD, overlay and controls),
    // then the pressed buttons' additive frames; a level without a sky box to cover the screen gets a black
    // background first.
    void Paint() override;

    // A state that takes this one's place at the next update, before the level's; the state owns it until then.
    void SetPendingState(gxGameState* state) { m_pendingState.reset(state); }
    const gxGameState* GetPendingState() const { return m_pendingState.get(); }

    // While covered by another screen the level's on-screen controls are off and no player's weapon fires;
    // uncovered the controls are as before.
    void Suspend() override;
    void Resume() override;

    // A touch's press (not its release) goes to the level.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // The level the state plays while it still runs; null once it ended or was replaced.
    CLevel* GetLevel() const;

    // Time since the single player's death, counted while the level goes on below; 0 while alive.
    int32_t GetDeathTimeMs() const { return m_deathTimeMs; }

private:
    void EndLevel();
    void ShowMatchResults(GameMpManager& session, CLevel& level);
    // Single player: once the player has died, the failure music; when its death sequence has ended, or
    // after kDeathMenuDelayMs, the mission-failed screen goes on top. True when that screen was asked for.
    bool WatchPlayerDeath(CLevel& level);

    static constexpr int32_t kDeathMenuDelayMs = 3000;

    CLevel* m_level = nullptr;
    std::unique_ptr<gxGameState> m_pendingState;
    bool m_started = false;
    uint32_t m_levelSerial = 0;
    int32_t m_deathTimeMs = 0;
    bool m_deathSeen = false;
    // The first paint has drawn the level once through the screen-copy passes and the post effects.
    bool m_postEffectsWarm = false;
};
