// Weapon switching: a requested switch waits until the weapon in hand is put away, an unusable target is
// passed over along the designers' weapon order, an empty weapon is swapped for one with ammunition, and
// giving or taking a weapon switches to or away from it. Every walk along the chains is bounded by the
// inventory's size, so chains that do not close (an entry off the ring, no weapon in hand) still end.
#include "Player/CWeaponManager.h"

#include "Level/CLevel.h"
#include "Level/CLevelWeaponHud.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponComponent.h"
#include "Sound/CSoundManager.h"

namespace {

// The states from which the weapon in hand may be put away for a switch; in any other one the switch waits.
bool MayPutAway(int stateId) {
    switch (stateId) {
    case 3:
    case 4:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 22:
    case 39:
        return true;
    default:
        return false;
    }
}

} // namespace

void CWeaponManager::RequestSwitch(int index, int direction) {
    if (index == m_currentIndex && !m_switchPending) {
        return;
    }
    m_switchPending = true;
    m_pendingIndex = index;
    m_switchDirection = direction;
    UnaimIfAiming(GetCurrentWeapon());
}

void CWeaponManager::SwitchTo(int index) {
    CLevelWeaponHud* hud = Hud();
    if (hud != nullptr) {
        hud->RefreshWeaponSelector();
    }
    CWeaponComponent* current = GetCurrentWeapon();
    if (index != m_currentIndex && IsWeaponAvailable(index)) {
        m_aimTarget = ObjectHandle();
        m_switchPending = false;
        UnaimIfAiming(current);
        ShowWeapon(current, false);
        m_previousIndex = m_currentIndex;
        m_currentIndex = index;
        m_switchDirection = 0;
        if (CWeaponComponent* drawn = GetCurrentWeapon()) {
            drawn->Draw();
            ShowWeapon(drawn, true);
        }
    } else {
        if (current != nullptr && !current->IsRootVisible()) {
            current->Draw();
        }
        const bool shown = IsWeaponAvailable(index);
        SetDummyBodyVisible(shown);
        if (current != nullptr) {
            if (!shown) {
                UnaimIfAiming(current);
            }
            ShowWeapon(current, shown);
        }
    }
    if (hud != nullptr) {
        ReportWeaponInHand(m_currentIndex);
    }
}

void CWeaponManager::SwitchToStartWeapon() {
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        if (m_inventory[i].startSelected) {
            SwitchTo(static_cast<int>(i));
            return;
        }
    }
    SwitchTo(0);
}

void CWeaponManager::SwitchToFirstOwned() {
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        if (m_inventory[i].owned) {
            SwitchTo(static_cast<int>(i));
            return;
        }
    }
}

int CWeaponManager::ChainStep(int index, bool next) const {
    if (!IsValid(index)) {
        return -1;
    }
    const TWeapon& entry = m_inventory[static_cast<size_t>(index)];
    const int32_t id = next ? entry.nextId : entry.prevId;
    return id == -1 ? -1 : FindWeapon(id);
}

int CWeaponManager::SelectPrevious(bool autoOnly) {
    return SelectAlongChain(false, autoOnly);
}

int CWeaponManager::SelectNext(bool autoOnly) {
    return SelectAlongChain(true, autoOnly);
}

int CWeaponManager::SelectAlongChain(bool next, bool autoOnly) {
    if (m_inventory.empty()) {
        return 0;
    }
    int step = m_currentIndex;
    for (size_t steps = 0; steps < m_inventory.size(); ++steps) {
        step = ChainStep(step, next);
        if (step < 0 || step == m_currentIndex) {
            break;
        }
        const TWeapon& entry = m_inventory[static_cast<size_t>(step)];
        if (entry.weapon == nullptr) {
            break;
        }
        const bool qualifies = IsWeaponUsable(step) &&
                               (!autoOnly || entry.weapon->IsAlwaysSelectable() || IsOnlyUsableWeapon(step));
        if (qualifies) {
            RequestSwitch(step, 0);
            return step;
        }
    }
    return m_currentIndex;
}

bool CWeaponManager::IsOnlyUsableWeapon(int index) const {
    if (!IsWeaponUsable(index)) {
        return false;
    }
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        const auto other = static_cast<int>(i);
        if (other != index && IsWeaponAvailable(other) && EntryHasAmmo(other)) {
            return false;
        }
    }
    return true;
}

void CWeaponManager::SetWeaponAvailable(int index, bool owned) {
    if (!IsValid(index)) {
        return;
    }
    m_inventory[static_cast<size_t>(index)].owned = owned;
    CWeaponComponent* current = GetCurrentWeapon();
    if (owned) {
        SetDummyBodyVisible(true);
        ShowWeapon(current, true);
        if (!IsWeaponAvailable(m_currentIndex)) {
            SwitchTo(index);
        }
        return;
    }
    if (index != m_currentIndex || (m_switchPending && m_pendingIndex != index)) {
        return;
    }
    if (SelectPrevious(false) != index || SelectNext(false) != index) {
        return;
    }
    // Nothing else can be used: the weapon controls go and arms and weapon are hidden.
    if (CLevelWeaponHud* hud = Hud()) {
        hud->EnableShootControl(false);
        hud->EnableShootSecondControl(false);
        hud->EnableIronSightControl(false);
        hud->SetWeaponSelectorEnabled(false);
    }
    SetDummyBodyVisible(false);
    UnaimIfAiming(current);
    ShowWeapon(current, false);
}

void CWeaponManager::SetSlot(int slot, int32_t templateId) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slotList.size()) {
        return;
    }
    const int currentSlot = GetCurrentSlot();
    m_slotList[static_cast<size_t>(slot)] = templateId;
    const int index = FindWeapon(templateId);
    if (currentSlot == slot && index >= 0) {
        RequestSwitch(index, 0);
    }
}

bool CWeaponManager::IsOutOfAmmoCandidate(int32_t templateId) const {
    const int index = FindWeapon(templateId);
    if (index < 0 || !m_inventory[static_cast<size_t>(index)].owned || !EntryHasAmmo(index)) {
        return false;
    }
    return m_inventory[static_cast<size_t>(index)].weapon->IsAlwaysSelectable() || IsOnlyUsableWeapon(index);
}

void CWeaponManager::UpdateSwitching() {
    CWeaponComponent* current = GetCurrentWeapon();
    // An empty weapon in hand is swapped for one with ammunition, the first inventory entry too.
    if (!m_switchPending && current != nullptr && !current->HasAmmo()) {
        const int slot = FindSlot(m_inventory[static_cast<size_t>(m_currentIndex)].id);
        const auto slots = static_cast<int>(m_slotList.size());
        bool forward = false;
        bool found = false;
        for (int k = slot + 1; k < slots && !found; ++k) {
            found = forward = IsOutOfAmmoCandidate(m_slotList[static_cast<size_t>(k)]);
        }
        for (int k = slot - 1; k >= 0 && !found; --k) {
            found = IsOutOfAmmoCandidate(m_slotList[static_cast<size_t>(k)]);
        }
        if (found) {
            UnaimIfAiming(current);
            if (forward && m_switchDirection <= 0) {
                SelectNext(true);
            } else {
                SelectPrevious(true);
            }
            m_switchDirection = 0;
            if (Hud() != nullptr) {
                ReportWeaponInHand(m_currentIndex);
            }
        }
    }
    if (!m_switchPending) {
        return;
    }
    // The weapon in hand is put away first; an entry without a weapon has nothing to put away.
    if (current != nullptr && IsWeaponAvailable(m_currentIndex) &&
        current->GetStateId() != CWeaponComponent::kStatePutAway) {
        if (MayPutAway(current->GetStateId())) {
            if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_switchSoundId >= 0) {
                sound->PlaySound(m_switchSoundId, -1);
            }
            current->Holster();
            if (CLevelWeaponHud* hud = Hud()) {
                hud->ClearLockOnTarget();
            }
            if (CLevel* level = GetLevel()) {
                level->ClearLockOnTarget();
            }
        }
        return;
    }
    PerformSwitch();
}

void CWeaponManager::PerformSwitch() {
    m_aimTarget = ObjectHandle();
    m_lagTarget = vantor::core::quaternion();
    m_switchPending = false;
    CWeaponComponent* old = GetCurrentWeapon();
    if (old != nullptr) {
        old->StopAttack(m_fireMode, true);
        old->Holster();
    }
    SetDummyBodyVisible(false);
    UnaimIfAiming(old);
    ShowWeapon(old, false);

    m_previousIndex = m_currentIndex;
    m_currentIndex = m_pendingIndex;
    // Pass unusable targets over along the chain; the walk ends on the previous weapon at worst, and a
    // walk that leaves the ring or runs longer than the inventory ends there too.
    const bool next = m_switchDirection <= 0;
    size_t steps = 0;
    while (m_currentIndex != m_previousIndex && !IsWeaponUsable(m_currentIndex)) {
        const int step = ChainStep(m_currentIndex, next);
        if (step < 0 || ++steps > m_inventory.size()) {
            m_currentIndex = m_previousIndex;
            break;
        }
        m_currentIndex = step;
    }

    SendCurrentWeapon();
    CLevelWeaponHud* hud = Hud();
    if (!IsWeaponUsable(m_currentIndex)) {
        // Nothing usable to draw: arms and weapon stay hidden.
        if (hud != nullptr) {
            ReportWeaponInHand(m_currentIndex);
        }
        return;
    }
    CWeaponComponent* drawn = GetCurrentWeapon();
    drawn->Draw();
    SetDummyBodyVisible(true);
    ShowWeapon(drawn, true);
    if (hud != nullptr) {
        ReportWeaponInHand(m_currentIndex);
    }
}
