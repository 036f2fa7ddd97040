// The avatar's weapon list: the third-person models it shows, switching between them, and the replay of the
// player's shots (flash, sounds, fire state). Projectiles and damage of the shots are not made here.
#include "Multiplayer/RemotePlayerComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/CRemoteWeaponComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Objects/Records/CComponentRemoteWeapon.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CWeaponComponent.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

namespace {

// The remote weapon behaviour of a weapon model, initialised with the ammunition settings of the weapon data.
CRemoteWeaponComponent* PrepareRemoteWeapon(CGameObject* object, const CComponentWeapon* weaponData) {
    // A model that was not created, or one without the remote weapon component, gives null. The
    // caller keeps the entry anyway, so each use of the pointer has to test it.
    auto* weapon =
        object != nullptr ? dynamic_cast<CRemoteWeaponComponent*>(object->GetComponent(CRemoteWeaponComponent::kTypeId))
                          : nullptr;
    if (weapon == nullptr) {
        return nullptr;
    }
    if (weaponData != nullptr) {
        // The starting ammunition is the first fire mode's; a weapon without modes starts with a full reserve.
        const int32_t starting =
            !weaponData->FireModes.empty() ? weaponData->FireModes[0].Reserved1 : weaponData->MaxReserve;
        weapon->SetAmmoSettings(starting, weaponData->ClipSize, weaponData->MaxReserve);
    }
    // Runs after the ammunition settings, and also for a weapon without weapon data.
    weapon->Init();
    return weapon;
}

// A weapon model with its scene, so that its remote weapon finds the muzzle.
CGameObject* CreateRemoteWeaponModel(CGameObjectManager& library, int32_t templateId) {
    // The caller takes the returned pointer over into the entry's object or secondObject.
    CGameObject* model = library.CreateObject(templateId, nullptr, nullptr);
    if (model != nullptr) {
        model->Init(nullptr);
        model->LoadSceneNode();
    }
    return model;
}

// The value -1 stands for no sound. PlaySound skips negative ids, so an empty name or an absent
// sound manager leaves the weapon silent.
int32_t RemoteSoundIdOf(const CSoundManager* sound, const vantor::core::stringc& name) {
    return sound != nullptr && !name.empty() ? sound->GetSoundId(name.c_str()) : -1;
}

} // namespace

// Rebuilds the list from the avatar's record. The old list goes first, so a missing record or
// level leaves no weapons, CurrentWeapon gives null and GetCurrentWeaponId answers with the
// session's id. The current index comes from the records' Default flag; an id stored earlier by
// SetCurrentWeaponId is not applied here.
void RemotePlayerComponent::BuildWeaponList() {
    m_weapons.clear();
    m_currentWeapon = 0;
    const CComponentRemotePlayer* data = GetRemotePlayerData();
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (data == nullptr || library == nullptr) {
        return;
    }
    const CSoundManager* sound = CSoundManager::Get();
    const vantor::Ptr<vantor::scene::ISceneNode> avatarNode = m_owner->GetSceneNode();
    // Looked up once and kept; if the avatar has no state set, the state ids below become -1.
    if (m_states == nullptr) {
        m_states = dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    }
    for (const CContainerWeapons& record : data->Weapons) {
        TWeapon entry;
        entry.weaponId = record.WeaponId;
        entry.available = record.Available;
        entry.isDefault = record.Default;
        entry.weaponData = ComponentDataCast<CComponentWeapon>(library->GetComponentData(record.WeaponId, 71));
        entry.object.reset(CreateRemoteWeaponModel(*library, record.ModelTemplate));
        // The component belongs to the model, so this pointer is valid only as long as
        // entry.object holds it.
        entry.weapon = PrepareRemoteWeapon(entry.object.get(), entry.weaponData);
        if (const CComponentRemoteWeapon* weaponRecord =
                entry.weapon != nullptr ? entry.weapon->GetRemoteWeaponData() : nullptr) {
            // A sound that is not found still takes its place as -1, so PlayFireSound has a silent
            // turn there and the other sounds keep their positions.
            for (const CContainerFireSound& fire : weaponRecord->FireSounds) {
                entry.fireSounds.push_back(RemoteSoundIdOf(sound, fire.Sound));
            }
            entry.reloadSound = RemoteSoundIdOf(sound, weaponRecord->ReloadSound);
            entry.fireLoopSound = RemoteSoundIdOf(sound, weaponRecord->FireLoopSound);
            entry.drawSound = RemoteSoundIdOf(sound, weaponRecord->DrawSound);
        }
        // Both bounds are needed because the record's list and the entry's fixed set of states may
        // differ in length. Surplus names are ignored, and states without a name keep their
        // initial value.
        for (size_t i = 0; i < record.States.size() && i < entry.states.size(); ++i) {
            entry.states[i] = m_states != nullptr ? m_states->FindState(record.States[i].Name.c_str()) : -1;
        }
        if (avatarNode) {
            entry.attachNode = FindNodeByName(record.AttachNode.c_str(), avatarNode.get());
        }
        // A second hand needs both a model and a node to hang it on. Otherwise secondWeapon stays
        // null, which makes FireWeapon use the first weapon for every shot.
        if (record.SecondModelTemplate > 0 && !record.SecondAttachNode.empty()) {
            entry.secondObject.reset(CreateRemoteWeaponModel(*library, record.SecondModelTemplate));
            entry.secondWeapon = PrepareRemoteWeapon(entry.secondObject.get(), entry.weaponData);
            if (avatarNode) {
                entry.secondAttachNode = FindNodeByName(record.SecondAttachNode.c_str(), avatarNode.get());
            }
        }
        // Each model starts hidden, the default one too; SwitchWeapon makes the chosen one
        // visible.
        ShowWeaponObjects(entry, false);
        // Must run before the push below, while the list's size is still this entry's index: with
        // two entries stored, a default third record gives 2. If several records are default the
        // last one wins; with none the index stays 0.
        if (record.Default) {
            m_currentWeapon = static_cast<int32_t>(m_weapons.size());
        }
        m_weapons.push_back(std::move(entry));
    }
}

// Gives null for an empty list too, since index 0 is then not below the size. The pointer leads
// into m_weapons and must not be kept across BuildWeaponList.
RemotePlayerComponent::TWeapon* RemotePlayerComponent::CurrentWeapon() {
    return m_currentWeapon >= 0 && m_currentWeapon < static_cast<int32_t>(m_weapons.size())
               ? &m_weapons[static_cast<size_t>(m_currentWeapon)]
               : nullptr;
}

const RemotePlayerComponent::TWeapon* RemotePlayerComponent::CurrentWeapon() const {
    // Casting const away is harmless here, as the other overload only checks the range and changes
    // nothing.
    return const_cast<RemotePlayerComponent*>(this)->CurrentWeapon();
}

void RemotePlayerComponent::ShowWeaponObjects(TWeapon& entry, bool show) {
    for (CGameObject* object : {entry.object.get(), entry.secondObject.get()}) {
        if (object != nullptr) {
            object->SetNodeVisible(show);
        }
    }
}

int32_t RemotePlayerComponent::GetCurrentWeaponId() const {
    const TWeapon* current = CurrentWeapon();
    // Once a list exists its current entry decides, even if the session last named a weapon that
    // the list does not have.
    return current != nullptr ? current->weaponId : m_sessionWeaponId;
}

void RemotePlayerComponent::SetCurrentWeaponId(int32_t weaponId) {
    // Stored before the list is checked, so the id is remembered for an avatar whose weapons are
    // not built yet.
    m_sessionWeaponId = weaponId;
    if (!m_weapons.empty()) {
        SwitchWeapon(weaponId);
    }
}

const CComponentWeapon* RemotePlayerComponent::GetCurrentWeaponData() const {
    const TWeapon* current = CurrentWeapon();
    return current != nullptr ? current->weaponData : nullptr;
}

// Gives the flash object's absolute position, or the avatar's own position when there is no
// weapon, flash object or scene node.
vantor::core::vector3df RemotePlayerComponent::GetMuzzlePoint() const {
    const TWeapon* current = CurrentWeapon();
    CGameObject* flash = current != nullptr && current->weapon != nullptr ? current->weapon->GetFlashObject() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> node = flash != nullptr ? flash->GetSceneNode() : nullptr;
    if (!node) {
        return m_owner->GetPosition();
    }
    // The ancestors first, so that the flash's place builds on the current pose.
    std::vector<vantor::scene::ISceneNode*> chain;
    for (vantor::scene::ISceneNode* parent = node->getParent(); parent != nullptr; parent = parent->getParent()) {
        chain.push_back(parent);
    }
    // The chain was collected from the nearest parent upwards, so it is walked backwards to start
    // at the root. A chain of hand, body, root is updated as root, body, hand, and the flash node
    // follows last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->updateAbsolutePosition();
    }
    node->updateAbsolutePosition();
    return node->getAbsolutePosition();
}

// Returns the first entry with the id, or -1. If an id occurs twice, the later entry is not
// reached this way, whereas SetWeaponAvailable marks both.
int32_t RemotePlayerComponent::FindWeaponIndex(int32_t weaponId) const {
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        if (m_weapons[i].weaponId == weaponId) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void RemotePlayerComponent::SetWeaponAvailable(int32_t weaponId) {
    for (TWeapon& entry : m_weapons) {
        if (entry.weaponId == weaponId) {
            entry.available = true;
        }
    }
}

// Returns 0 when the weapon is not in the list or its model has no remote weapon component.
int32_t RemotePlayerComponent::AddAmmo(int32_t amount, int32_t weaponId) {
    const int32_t index = FindWeaponIndex(weaponId);
    CRemoteWeaponComponent* weapon = index >= 0 ? m_weapons[static_cast<size_t>(index)].weapon : nullptr;
    return weapon != nullptr ? weapon->AddReserve(weapon->GetReserve() + amount) : 0;
}

// An id that is not in the list keeps the current weapon, but that weapon is still shown again
// with its draw sound and posture.
void RemotePlayerComponent::SwitchWeapon(int32_t weaponId) {
    // An avatar without weapons has nothing to switch, show or play.
    TWeapon* current = CurrentWeapon();
    if (current == nullptr) {
        return;
    }
    // Has to come before the index changes, because afterwards CurrentWeapon no longer leads to
    // the old models and they would stay visible.
    ShowWeaponObjects(*current, false);
    if (const int32_t index = FindWeaponIndex(weaponId); index >= 0) {
        m_currentWeapon = index;
    }
    // Needs no null test: the index is either the valid one from before or one that
    // FindWeaponIndex just found.
    current = CurrentWeapon();
    ShowWeaponObjects(*current, true);
    PlaySound(current->drawSound);
    PlayPostureState();
}

// Tries the cases in a fixed order: piloted mech, other seats, mounted gun, then the avatar's own
// weapon. The weapon id is ignored; the shot belongs to whatever CurrentWeapon gives, so a switch
// has to be applied before the shot is replayed.
void RemotePlayerComponent::FireWeapon(int32_t /*weaponId*/, int32_t fireMode, int32_t displayOption) {
    DestroyLinkedObjects();
    // A mech's pilot fires the mech: the second fire mode its missiles, the display option its left side.
    if (CRemoteMechComponent* mech = PilotedMech()) {
        mech->StartFire(fireMode != 0, displayOption != 0);
        return;
    }
    // The seats' guns show their own shots (the vehicle gunner's); a driver fires nothing.
    if (m_mech.Get() != nullptr || m_vehicle.Get() != nullptr) {
        return;
    }
    if (m_mountedGunId != 0) {
        // The effects and the flash sit on two separate components of the gun object, and either
        // may be absent.
        if (CMachineGunAIComponent* mount = MountedGunAI()) {
            mount->PlayFireEffects();
        }
        if (CWeaponComponent* gun = MountedGunWeapon()) {
            gun->ShowMuzzleFlash(0);
        }
        return;
    }
    TWeapon* current = CurrentWeapon();
    if (current == nullptr) {
        return;
    }
    if (current->weapon != nullptr) {
        // From a flag of false, three shots of a paired weapon flash right, left, right, while the
        // first weapon's clip is charged for all three.
        if (current->secondWeapon != nullptr && m_secondHandNext) {
            // The left hand flashes, the right hand's clip pays for the shot.
            current->weapon->Fire(true, false);
            current->secondWeapon->Fire(false, true);
        } else {
            current->weapon->Fire(true, true);
        }
        // A weapon without a second hand leaves the flag alone, so the next paired weapon
        // continues from its last value.
        if (current->secondWeapon != nullptr) {
            m_secondHandNext = !m_secondHandNext;
        }
    }
    PlayFireSound();
    DestroyLinkedObjects();
    const int32_t fireState = GetWeaponState(m_aiming ? kStateFireAiming : kStateFireNormal);
    // A fire state that is already playing is left to run, so quick shots do not restart it each
    // time. EndFire later returns the avatar to its posture.
    if (fireState >= 0 && GetIdleActionState() != fireState) {
        PlayIdleAction(fireState, -1);
    }
}

void RemotePlayerComponent::PlayFireSound() {
    if (m_mech.Get() != nullptr || m_mountedGunId != 0) {
        return;
    }
    TWeapon* current = CurrentWeapon();
    CSoundManager* sound = CSoundManager::Get();
    if (current == nullptr || sound == nullptr) {
        return;
    }
    // The loop is started only if it is not already playing, so a burst does not pile up loops.
    // The sound and its emitter are stored as a pair because StopFire needs both.
    if (current->fireLoopSound >= 0 && !sound->IsSoundPlaying(current->fireLoopSound, m_fireLoopEmitter)) {
        m_fireLoopSound = current->fireLoopSound;
        m_fireLoopEmitter = sound->PlaySound3D(current->fireLoopSound, m_owner->GetPosition(), 1, 0);
    }
    if (!current->fireSounds.empty()) {
        // The index moves on before it is used, so shots go through the sounds in turn: with three
        // sounds, an index of 2 becomes 3 and wraps to 0.
        ++current->fireSoundIndex;
        if (current->fireSoundIndex >= static_cast<int32_t>(current->fireSounds.size())) {
            current->fireSoundIndex = 0;
        }
        PlaySound(current->fireSounds[static_cast<size_t>(current->fireSoundIndex)]);
    }
}

void RemotePlayerComponent::PlaySound(int32_t soundId) const {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && soundId >= 0) {
        sound->PlaySound3D(soundId, m_owner->GetPosition(), 0, 0);
    }
}

// Ends firing for whatever the avatar is using, in an order similar to FireWeapon's. Each seat or
// gun returns early, so the avatar's own fire loop is only stopped on foot.
void RemotePlayerComponent::StopFire() {
    if (CRemoteMechComponent* mech = PilotedMech()) {
        mech->StopFire();
        return;
    }
    // A seat's gun goes back to its first fire mode, so that its next shot starts from a released trigger.
    if (CGameObject* vehicle = m_vehicle.Get()) {
        const auto* car = dynamic_cast<const CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR));
        if (CWeaponComponent* gun = car != nullptr ? car->GetGun() : nullptr) {
            gun->SelectFireMode(0, false);
        }
        return;
    }
    if (m_mountedGunId != 0) {
        if (CWeaponComponent* gun = MountedGunWeapon()) {
            gun->SelectFireMode(0, false);
        }
        return;
    }
    if (m_mech.Get() != nullptr) {
        return;
    }
    // Uses the stored pair and not the current weapon's loop, so a loop begun before a weapon
    // switch is still stopped.
    if (m_fireLoopSound >= 0 && m_fireLoopEmitter >= 0) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->StopSound(m_fireLoopSound, m_fireLoopEmitter, 300);
        }
    }
}

CRemoteMechComponent* RemotePlayerComponent::PilotedMech() const {
    CGameObject* mech = m_mech.Get();
    return mech != nullptr ? dynamic_cast<CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH)) : nullptr;
}

// The gun is looked up by id on each call, not kept as a pointer, so a gun that has left the level
// gives null. An id of 0 means no mounted gun.
CMachineGunAIComponent* RemotePlayerComponent::MountedGunAI() const {
    const CLevel* level = m_mountedGunId != 0 ? GetLevel() : nullptr;
    CGameObject* gun = level != nullptr ? level->FindObject(m_mountedGunId) : nullptr;
    return gun != nullptr ? dynamic_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI))
                          : nullptr;
}

CWeaponComponent* RemotePlayerComponent::MountedGunWeapon() const {
    const CLevel* level = m_mountedGunId != 0 ? GetLevel() : nullptr;
    CGameObject* gun = level != nullptr ? level->FindObject(m_mountedGunId) : nullptr;
    return gun != nullptr ? dynamic_cast<CWeaponComponent*>(gun->GetComponent(COMPONENT_WEAPON)) : nullptr;
}

void RemotePlayerComponent::EndFire(int32_t weaponId) {
    // Both lookups give null when no gun is mounted, so these two steps do nothing on foot.
    if (CMachineGunAIComponent* mount = MountedGunAI()) {
        mount->StopFireEffects();
    }
    if (CWeaponComponent* gun = MountedGunWeapon()) {
        gun->HideMuzzleFlash();
    }
    if (m_mech.Get() == nullptr && m_vehicle.Get() == nullptr && m_mountedGunId == 0) {
        // The firing state gives way to the posture once the player stops shooting this weapon.
        const TWeapon* current = CurrentWeapon();
        const int32_t playing = GetIdleActionState();
        // The id must match the current weapon, so a late end of fire for a weapon already put
        // away does not disturb the posture. The test for a negative state matters because a
        // missing fire state could otherwise equal "nothing playing".
        if (current != nullptr && current->weaponId == weaponId && playing >= 0 &&
            (playing == GetWeaponState(kStateFireNormal) || playing == GetWeaponState(kStateFireAiming))) {
            PlayPostureState();
        }
    }
    // Runs whichever weapon id was given, so the loop and the effects end even when the posture
    // was left alone.
    StopFire();
    if (TWeapon* current = CurrentWeapon(); current != nullptr && current->weapon != nullptr) {
        current->weapon->StopEffects();
    }
}

void RemotePlayerComponent::PlayReloadSound() {
    // Stopped first so that the firing loop does not run on under the reload sound.
    StopFire();
    if (const TWeapon* current = CurrentWeapon()) {
        PlaySound(current->reloadSound);
    }
}

// Finds or creates the record of a weapon that the avatar's list does not have. Use the reference
// at once, as a later insertion may move the records.
RemotePlayerComponent::SPickedWeapon& RemotePlayerComponent::PickedEntry(int32_t weaponId) {
    for (SPickedWeapon& weapon : m_pickedWeapons) {
        if (weapon.weaponId == weaponId) {
            return weapon;
        }
    }
    m_pickedWeapons.push_back({weaponId, false, 0});
    return m_pickedWeapons.back();
}

void RemotePlayerComponent::MarkWeaponOwned(int32_t weaponId) {
    if (FindWeaponIndex(weaponId) >= 0) {
        SetWeaponAvailable(weaponId);
    } else {
        PickedEntry(weaponId).owned = true;
    }
}

// Ammunition for an unlisted weapon adds up in its picked record: 20 and then 15 give 35.
void RemotePlayerComponent::AddReserve(int32_t weaponId, int32_t amount) {
    if (FindWeaponIndex(weaponId) >= 0) {
        AddAmmo(amount, weaponId);
    } else {
        PickedEntry(weaponId).reserve += amount;
    }
}

// Only reads, so asking never creates a record. A record made by AddReserve alone has owned false:
// holding ammunition does not count as holding the weapon.
bool RemotePlayerComponent::IsWeaponOwned(int32_t weaponId) const {
    if (const int32_t index = FindWeaponIndex(weaponId); index >= 0) {
        return m_weapons[static_cast<size_t>(index)].available;
    }
    for (const SPickedWeapon& weapon : m_pickedWeapons) {
        if (weapon.weaponId == weaponId) {
            return weapon.owned;
        }
    }
    return false;
}

// The list goes first, as in IsWeaponOwned. A listed weapon without a remote weapon component
// gives 0 and the picked records are not searched.
int32_t RemotePlayerComponent::GetReserve(int32_t weaponId) const {
    if (const int32_t index = FindWeaponIndex(weaponId); index >= 0) {
        const CRemoteWeaponComponent* weapon = m_weapons[static_cast<size_t>(index)].weapon;
        return weapon != nullptr ? weapon->GetReserve() : 0;
    }
    for (const SPickedWeapon& weapon : m_pickedWeapons) {
        if (weapon.weaponId == weaponId) {
            return weapon.reserve;
        }
    }
    return 0;
}
