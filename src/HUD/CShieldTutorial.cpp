/*
 * Drains the player's health to a floor and then fills it again, one step for each update. Two
 * flags hold the phase: Start sets the draining one, Drain swaps it for the refilling one at the
 * floor, and Refill clears that and finishes the step. Without a player an update does nothing, so
 * the phase waits.
 */
#include "HUD/CShieldTutorial.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerBaseComponent.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

void CShieldTutorial::Start(int32_t /*value*/) {
    if (CLevel* level = GetLevel()) {
        level->SetHudVisible(true);
    }
    m_draining = true;
}

void CShieldTutorial::Drain(CGameObject& player, float elapsedMs) {
    if (auto* base = dynamic_cast<PlayerBaseComponent*>(GetLevel()->GetPlayerBaseComponent())) {
        base->UpdateShieldRegen();
    }
    const float health = player.GetHealth();
    if (health <= kFloor) {
        m_draining = false;
        m_refilling = true;
        return;
    }
    // The frame time is cut to whole milliseconds and held to 0..100, so a long stall takes at
    // most 100 * 75 * 0.001 = 7.5 points.
    const auto frameMs = static_cast<float>(std::clamp(static_cast<int32_t>(std::trunc(elapsedMs)), 0, kMaxFrameMs));
    float drained = health - frameMs * kDrainPerSecond * 0.001f;
    if (drained < kFloor) {
        drained = kFloor;
        m_draining = false;
        m_refilling = true;
    }
    player.SetHealth(drained);
    const float half = player.GetMaxHealth() / 2.0f;
    // True only for the update that crosses half: with a maximum of 100, going from 51 to 49.8
    // passes, and the next update already starts below 50.
    if (drained < half && health >= half) {
        CSoundManager* sound = CSoundManager::Get();
        if (sound != nullptr && !sound->IsSoundNamePlaying(kLowShieldSound)) {
            sound->PlaySoundByName(kLowShieldSound, -1, 0);
        }
    }
}

void CShieldTutorial::Refill(CGameObject& player) {
    const float maximum = player.GetMaxHealth();
    const float refilled = player.GetHealth() + kRefillPerUpdate;
    // Reaching the maximum exactly does not finish; the following update overshoots, clamps and
    // ends the step.
    if (refilled <= maximum) {
        player.SetHealth(refilled);
        return;
    }
    player.SetHealth(maximum);
    m_refilling = false;
    Finish();
}

void CShieldTutorial::Update(float elapsedMs) {
    CGameObject* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    // Draining and refilling take turns: the update that reaches the floor leaves the shield there.
    if (m_draining) {
        Drain(*player, elapsedMs);
    } else if (m_refilling) {
        Refill(*player);
    }
}

void CShieldTutorial::Stop() {
    StopCurrentStream();
    m_draining = false;
    m_refilling = false;
    Finish([this] {
        if (CLevel* level = GetLevel()) {
            level->SetHudVisible(true);
        }
        if (CGameObject* player = GetPlayer()) {
            player->SetHealth(player->GetMaxHealth());
        }
    });
}
