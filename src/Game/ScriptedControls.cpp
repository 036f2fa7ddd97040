#include "Game/ScriptedControls.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/gxGameState.h"

#include "bkf/DebugOutput.h"
#include "platform/app/ScriptControlHook.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

struct QueuedControl {
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
};

std::mutex g_mutex;
std::vector<QueuedControl> g_queue;
// Whether the player was in play at the game thread's last frame, for the script's waits on the main thread.
std::atomic<bool> g_inPlay{false};
// The menu screen last come in front, -1 before any, for the script's screen waits on the main thread.
std::atomic<int32_t> g_frontScreen{-1};

// A level runs with the player alive in it, and in a multiplayer game its match has started.
bool PlayerInPlay() {
    const CLevel* level = GetLevel();
    const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (player == nullptr || player->GetOwner() == nullptr || player->GetOwner()->IsDead()) {
        return false;
    }
    const GameMpManager* match = GameMpManager::GetMultiplayerGame();
    return match == nullptr || match->IsMatchRunning();
}

// Stick deflections stay within the stick's range; anything else (NaN included) counts as centred.
float Deflection(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

void PostStick(GlobalEventManager& events, int32_t id, float x, float y) {
    EvStickMove move(id);
    move.x = Deflection(x);
    move.y = Deflection(y);
    events.PostEvent(move);
}

void Apply(const QueuedControl& control) {
    GlobalEventManager* events = GlobalEventManager::Get();
    if (events == nullptr) {
        return;
    }
    const std::string& name = control.name;
    if (name == "move") {
        PostStick(*events, EVENT_STICK_MOVE_4, control.x, control.y);
    } else if (name == "move-release") {
        events->PostEvent(EvStickReleased(EVENT_STICK_RELEASED_2));
    } else if (name == "look") {
        PostStick(*events, EVENT_STICK_MOVE, control.x, control.y);
    } else if (name == "look-release") {
        events->PostEvent(EvStickReleased(EVENT_STICK_RELEASED));
    } else if (name == "fire") {
        events->PostEvent(EvGeneric(29));
    } else if (name == "fire-release") {
        events->PostEvent(EvGeneric(30));
    } else if (name == "fire2") {
        events->PostEvent(EvGeneric(31));
    } else if (name == "fire2-release") {
        events->PostEvent(EvGeneric(32));
    } else if (name == "double-tap") {
        events->PostEvent(EvDoubleTap());
    } else if (name == "restart") {
        // The mission-failed screen's restart button, given to the screen on top (others ignore it).
        CGame* game = GetGameIfCreated();
        if (gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr) {
            top->OnCommand("restart");
        }
    } else if (name == "jump" || name == "iron-sight") {
        // These buttons act on the player itself; without a player on foot they do nothing.
        const CLevel* level = GetLevel();
        PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
        if (player == nullptr) {
            return;
        }
        if (name == "jump") {
            player->Jump();
        } else if (CWeaponManager* weapons = player->GetWeaponManager()) {
            weapons->ToggleAim();
        }
    } else {
        bkf::Printf("[controls] %s is not taken yet", name.c_str());
    }
}

} // namespace

void NoteScriptedScreenInFront(int32_t screen) {
    g_frontScreen.store(screen, std::memory_order_release);
}

void QueueScriptedControl(const std::string& name, float x, float y) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.push_back(QueuedControl{name, x, y});
}

void InstallScriptedControls() {
    platform::app::SetScriptControlHook(&QueueScriptedControl);
    platform::app::SetScriptPlayHook([] { return g_inPlay.load(std::memory_order_acquire); });
    platform::app::SetScriptScreenHook(
        [](int32_t screen) { return g_frontScreen.load(std::memory_order_acquire) == screen; });
}

void UninstallScriptedControls() {
    platform::app::SetScriptControlHook(nullptr);
    platform::app::SetScriptPlayHook(nullptr);
    platform::app::SetScriptScreenHook(nullptr);
    g_inPlay.store(false, std::memory_order_release);
    g_frontScreen.store(-1, std::memory_order_release);
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.clear();
}

int ApplyScriptedControls() {
    std::vector<QueuedControl> controls;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        controls.swap(g_queue);
    }
    for (const QueuedControl& control : controls) {
        Apply(control);
    }
    g_inPlay.store(PlayerInPlay(), std::memory_order_release);
    return static_cast<int>(controls.size());
}
