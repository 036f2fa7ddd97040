// Using the special powers and items: starting a power, the instant powers, the items used at once, the
// release of a thrown object and the melee hits.
#include "Player/CPlayerPowersComponent.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/SScriptCommand.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeSearch.h"

#include "bkot/TrackingManager.h"

#include <algorithm>
#include <climits>
#include <vector>

using vantor::core::vector3df;

namespace {

// Null without a level or without its UI, so callers test the result before each use.
ILevelUi* UseUi() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetUi() : nullptr;
}

// Without a global event manager the event is dropped and the caller is not told.
void PostGlobal(const EventRecord& event) {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->PostEvent(event);
    }
}

// A message of the local player to the other devices, with its participant index after the type byte.
void SendToSession(uint8_t type, const std::vector<uint8_t>& values = {}) {
    // Outside a session this does nothing, so the power and item code calls it without asking
    // first which mode is running.
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    // The index is narrowed to one byte. Participant 2 throwing a grenade sends the three bytes
    // 49, 2, 17; a message without values is just type and participant.
    std::vector<uint8_t> message{type, static_cast<uint8_t>(session->GetMyPlayerId())};
    message.insert(message.end(), values.begin(), values.end());
    session->SendToPeers(message.data(), message.size());
}

paramData FloatParam(float value) {
    paramData param;
    param.floatValue = value;
    param.intValue = static_cast<int>(value);
    return param;
}

} // namespace

// Compares an entry index with a slot index, so it holds only while the power slots keep the order
// of the data's entries. A type the data lacks gives -1, which the first test keeps from matching
// a selection of -1.
bool CSpecialPowersComponent::SelectedIs(int32_t type) const {
    const int entry = FindPower(type, true);
    return entry >= 0 && entry == m_selectedPower;
}

// Goes from slot to type to entry rather than using the slot as an entry index. A non-null result
// therefore also proves that m_selectedItem is a valid slot, which the callers rely on when they
// index the item counts.
const CContainerPowers* CSpecialPowersComponent::SelectedItemEntry() const {
    return IsSlot(m_selectedItem) ? ItemEntry(FindPower(m_itemTypes[static_cast<size_t>(m_selectedItem)], false))
                                  : nullptr;
}

// An empty name leaves the node held so far in place, while a missing weapon manager or arms scene
// clears it. ReleaseThrow later uses the held node as the parent of the thrown object.
void CSpecialPowersComponent::HoldNode(const vantor::core::stringc& name) {
    if (name.empty()) {
        return;
    }
    const CWeaponManager* weapons = m_playerComponent != nullptr ? m_playerComponent->GetWeaponManager() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> model = weapons != nullptr ? weapons->GetArmsScene() : nullptr;
    m_heldNode = model ? FindNodeByName(name.c_str(), model.get()) : nullptr;
}

// Strict comparison: a cost of 20 is refused at 20 health and accepted at 20.5. Without an owner
// nothing is affordable.
bool CSpecialPowersComponent::PlayerHealthAbove(int32_t cost) const {
    return m_owner != nullptr && static_cast<float>(cost) < m_owner->GetHealth();
}

void CSpecialPowersComponent::PayCost(int32_t cost) {
    if (m_owner == nullptr) {
        return;
    }
    // A cost never takes the last point: it is not a death.
    const float health = m_owner->GetHealth();
    // The floor is the smaller of 1 and the current health, so paying never heals. Health 30 with
    // cost 50 ends at 1; health 0.5 stays at 0.5 instead of rising to 1.
    const float floor = std::min(health, 1.0f);
    m_owner->SetHealth(std::max(health - static_cast<float>(cost), floor));
    if (auto* base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId))) {
        base->UpdateShieldRegen();
    }
}

// Only starts the power. Slow, super jump and invisibility take effect and are paid here; powers
// played as an animation get their effect and cost later, in ReleaseThrow or MeleeHit. Forcing
// skips the cooldown, idle and health tests, but not the payment.
void CSpecialPowersComponent::ActivatePower(bool force) {
    const CContainerPowers_* entry = PowerEntry(m_selectedPower);
    if (entry == nullptr || (GetCooldown(m_selectedPower) >= 1 && !force)) {
        return;
    }
    HoldNode(entry->holdNodeName);
    CWeaponManager* weapons = m_playerComponent != nullptr ? m_playerComponent->GetWeaponManager() : nullptr;
    const bool idle = weapons != nullptr && weapons->IsCurrentWeaponIdle();
    // Unforced, the cost must stay strictly below the player's health.
    if (!force && !(idle && PlayerHealthAbove(entry->cost))) {
        return;
    }
    // These three have no hands animation to wait for, so they are applied directly.
    if (SelectedIs(kPowerSlow)) {
        ApplyInstantPower(kPowerSlow, true);
    } else if (SelectedIs(kPowerSuperJump)) {
        ApplyInstantPower(kPowerSuperJump, true);
    } else if (SelectedIs(kPowerInvisibility)) {
        ApplyInstantPower(kPowerInvisibility, true);
    } else if (SelectedIs(kPowerGrab)) {
        if (weapons != nullptr) {
            weapons->OnGrabEvent(CWeaponManager::kGrabToggle);
        }
    } else if (SelectedIs(kPowerJetpack)) {
        // The jetpack flies while it is selected.
    } else if (weapons != nullptr) {
        // A new melee action pays its cost at its first hit.
        if (entry->type == kPowerMelee) {
            m_meleeCostPending = true;
        }
        weapons->PlayWeaponAnimation(entry->actionName.c_str(), false);
    }
    // The cooldown starts with the action, not with its release, and a forced use restarts it too.
    if (static_cast<size_t>(m_selectedPower) < m_cooldowns.size()) {
        m_cooldowns[static_cast<size_t>(m_selectedPower)] = entry->cooldownMs;
    }
    RefreshPowers();
}

// The cost comes from the selected power but the effect's values from the first entry of the type.
// ActivatePower calls this only after SelectedIs, so there both are the same entry.
void CSpecialPowersComponent::ApplyInstantPower(int32_t type, bool pay) {
    if (pay && !PowersAreFree()) {
        if (const CContainerPowers_* selected = PowerEntry(m_selectedPower)) {
            PayCost(selected->cost);
        }
    }
    const CContainerPowers_* entry = PowerEntry(FindPower(type, true));
    if (entry == nullptr) {
        return;
    }
    switch (type) {
    case kPowerInvisibility:
        if (m_playerComponent != nullptr) {
            // The invisibility timer with the arms' distortion; enemies ignore the invisible player.
            m_playerComponent->StartArmsDistort(entry->intValue);
        }
        return;
    case kPowerSuperJump:
        if (m_playerComponent != nullptr) {
            m_playerComponent->Jump();
        }
        return;
    case kPowerSlow:
        // The bullet-time record: from the current scale to the power's, for good; the level's slow motion
        // eases to it, holds it, eases back to 1 and ends by itself.
        if (ILevelHost* host = GetLevelHost()) {
            ILevelHost::STimeScale scale = host->GetTimeScale();
            scale.start = PlayerBulletTimeScale();
            scale.target = entry->floatValue;
            scale.bulletTimeLeftMs = INT_MAX;
            host->SetTimeScale(scale);
        }
        // Comes after the time scale is stored, because the slow motion eases to the target
        // written there.
        if (CLevel* level = GetLevel()) {
            level->EnterSlowMotion(CLevel::kSlowMotionPower);
        }
        return;
    default:
        return;
    }
}

// Works in two stages: first the effect of a repel, lift or melee, then the throw of an object if
// the entry names one. The power's cost or the item is taken only between acquiring the object and
// throwing it.
void CSpecialPowersComponent::ReleaseThrow(bool power) {
    CLevel* level = GetLevel();
    const bool session = GameMpManager::IsMultiplayerGame();
    int32_t templateId = -1;
    if (power) {
        const CContainerPowers_* entry = PowerEntry(m_selectedPower);
        if (entry == nullptr) {
            return;
        }
        if (SelectedIs(kPowerRepel)) {
            SendToSession(kSessionRepel);
            EvRepel repel;
            repel.playerIndex = 0;
            PostGlobal(repel);
        } else if (SelectedIs(kPowerLift)) {
            EvPowerLift lift;
            lift.player = m_owner != nullptr ? m_owner->GetHandle().ToNumber() : 0;
            PostGlobal(lift);
        } else if (SelectedIs(kPowerMelee)) {
            MeleeHit();
        }
        templateId = entry->templateId;
    } else {
        const CContainerPowers* entry = SelectedItemEntry();
        if (entry == nullptr) {
            return;
        }
        templateId = entry->templateId;
    }
    // A template of -1 means there is nothing to throw. The effect above has already happened, and
    // no cost is taken here.
    if (templateId == -1 || level == nullptr) {
        return;
    }
    // Acquired before anything is paid, so when no object is available the player loses neither
    // health nor an item.
    CGameObject* object = level->AcquireObject(templateId);
    if (object == nullptr) {
        return;
    }
    if (power) {
        if (!session && !PlayerFreePowers()) {
            PayCost(PowerEntry(m_selectedPower)->cost);
        }
    } else if (session || !PlayerFreeReload()) {
        // A session always counts items, even with free reloads. The count stops at zero: 3
        // becomes 2, 0 stays 0.
        int32_t& count = m_itemCounts[static_cast<size_t>(m_selectedItem)];
        count = std::max(0, count - 1);
    }
    // In the hand when the model has the node, else at the player.
    const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode();
    // Once the object hangs under the held node its position is relative to that node, so the zero
    // vector puts it exactly in the hand.
    if (m_heldNode && node) {
        object->SetPosition(vector3df());
        m_heldNode->addChild(node);
    } else if (m_owner != nullptr) {
        object->SetPosition(m_owner->GetPosition());
    }
    SScriptCommand command;
    command.name = kThrowCommand;
    const vector3df facing = m_owner != nullptr ? m_owner->GetForwardAxis() : vector3df();
    const vector3df velocity = m_playerComponent != nullptr ? m_playerComponent->GetWalkVelocity() : vector3df();
    // The parameters are told apart only by position: 0 to 2 facing, 3 to 5 walk velocity, 6 the
    // thrower, 7 the template id. Keep this order in step with whatever handles the throw command.
    for (const float value : {facing.X, facing.Y, facing.Z, velocity.X, velocity.Y, velocity.Z}) {
        command.params.push_back(FloatParam(value));
    }
    paramData thrower;
    thrower.object = m_owner;
    command.params.push_back(thrower);
    paramData kind;
    kind.intValue = templateId;
    kind.floatValue = static_cast<float>(templateId);
    command.params.push_back(kind);
    // The command lives on this stack frame, so a receiver must copy whatever it needs after the
    // call returns.
    object->SendMessage(SScriptCommand::kMessage, &command);
}

void CSpecialPowersComponent::UseSelectedItem() {
    const CContainerPowers* entry = SelectedItemEntry();
    if (entry == nullptr) {
        return;
    }
    HoldNode(entry->holdNodeName);
    CWeaponManager* weapons = m_playerComponent != nullptr ? m_playerComponent->GetWeaponManager() : nullptr;
    if (weapons == nullptr || !weapons->IsCurrentWeaponIdle()) {
        return;
    }
    // Grenades and types 5 and 13 are announced as action 17; any other item goes out under its
    // own type, a mine as 2.
    const bool thrownLikeGrenade = entry->type == kItemGrenade || entry->type == 5 || entry->type == 13;
    SendToSession(kSessionAction, {static_cast<uint8_t>(thrownLikeGrenade ? kActionThrow : entry->type)});
    // A reference into the slot's count, so the decrements below change the stored value. Items
    // used at once are counted here; thrown ones are left to ReleaseThrow, so an animation that
    // never reaches its release costs no item.
    int32_t& count = m_itemCounts[static_cast<size_t>(m_selectedItem)];
    switch (entry->type) {
    case kItemHealthKit:
        if (count >= 1 && m_owner != nullptr) {
            --count;
            m_owner->SetHealth(m_owner->GetMaxHealth());
            SendToSession(kSessionFullHealth);
            if (ILevelUi* ui = UseUi()) {
                ui->SetHealthKitUsed();
            }
        }
        break;
    case kItemCure:
        if (count >= 1 && m_playerComponent != nullptr) {
            --count;
            m_playerComponent->SetSlow(-1, 0);
            // The other devices clear the player's consumable effects: the server tells everybody, a client
            // tells the server.
            if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
                if (session->IsServer()) {
                    session->MP_ServerSendConsumableUse(session->GetMyPlayerId(), kConsumableClearEffects);
                } else {
                    session->MP_ClientSendConsumableUse(session->GetMyPlayerId(), kConsumableClearEffects);
                }
            }
        }
        break;
    case kItemAmmoPack:
        if (count > 0) {
            --count;
            if (CWeaponComponent* weapon = weapons->GetCurrentWeapon()) {
                const CComponentWeapon* data = weapon->GetWeaponData();
                weapon->RefillClip(0);
                if (data != nullptr) {
                    // MaxReserve includes the clip: with a maximum of 120 and a clip of 30 the
                    // reserve becomes 90.
                    weapon->SetReserve(data->MaxReserve - weapon->GetClipCapacity(), 0);
                }
                // Runs last, so the reserve written above cannot overwrite what it changes.
                weapons->ApplyLoadoutAmmoPerk(weapons->GetCurrentIndex());
            }
        }
        break;
    default:
        weapons->PlayWeaponAnimation(entry->actionName.c_str(), entry->deferAction);
        break;
    }
    // Tracked when the use starts, not at the release, and only outside a session.
    if (!GameMpManager::IsMultiplayerGame() && (entry->type == kItemGrenade || entry->type == kItemMine)) {
        if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
            tracker->AddEvent(kTrackConsumableUse, 0,
                              {entry->type == kItemGrenade ? kTrackGrenade : kTrackMine, kTrackSinglePlayer});
        }
    }
}
