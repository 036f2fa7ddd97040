/*
 * Keeps the local player's weapons as a list of entries built from the level's object library and
 * addresses them by position in that list, with -1 for none. Construction collects the entries,
 * picks the designer data, builds the view nodes, creates the weapon objects and ends in Reset;
 * Init then adds the slot list and the switching chains, and later resets use the slots to restore
 * ownership. Update runs switching, aim, view placement, trigger and the weapon objects in that
 * order, so a step works with the results of the ones before it. The designer data is shared
 * through a static pointer that may be null, as may an entry's object and weapon, so code that
 * uses them tests them first. SaveState and LoadState walk the same list in the same order.
 */
#include "Player/CWeaponManager.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CLevelWeaponHud.h"
#include "Math/CapsuleTests.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Player/CWeaponComponent.h"
#include "Player/IPlayerHost.h"
#include "Progress/CPlayerStats.h"
#include "Render/ColladaScene.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <algorithm>
#include <cstring>

using vantor::core::vector3df;

// Neither pointer owns what it names: s_instance is the manager constructed last, and s_data is a
// record that the object library holds, so nothing here deletes them.
CWeaponManager* CWeaponManager::s_instance = nullptr;
const CComponentWeaponManager* CWeaponManager::s_data = nullptr;

namespace {

// The library the level builds its objects from.
CGameObjectManager* ObjectLibrary() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    // The object manager wins over the object library when the level has both. The result can
    // still be null, so callers test it.
    return level->GetObjectManager() != nullptr ? level->GetObjectManager() : level->GetObjectLibrary();
}

// The setting opens a weapon the player does not own, except for locked records and during
// multiplayer, where ownership must come from the loadout or the data.
bool AllWeaponsFor(bool locked) {
    return PlayerAllWeaponsAvailable() && !locked && !GameMpManager::IsMultiplayerGame();
}

} // namespace

CWeaponManager::CWeaponManager() {
    s_instance = this;
}

CWeaponManager::CWeaponManager(CGameObject* owner, int32_t dataTemplateId) {
    s_instance = this;
    // The owner is kept as a handle, not a pointer, and is resolved again at each use; an empty
    // handle stands for no owner.
    m_owner = owner != nullptr ? owner->GetHandle() : ObjectHandle();
    CGameObjectManager* library = ObjectLibrary();
    // Without a library the manager stays empty: no entries, no view nodes and no Reset, so the
    // current index keeps -1 and GetAimPoint answers false.
    if (library == nullptr) {
        return;
    }
    // The inventory must be complete before the weapon list is read, because CreateWeapon fills
    // existing entries and refuses a template that is not among them.
    library->ForEachTemplateWithComponent(COMPONENT_WEAPON, [this](int32_t templateId, IComponentData* record) {
        const auto* data = dynamic_cast<const CComponentWeapon*>(record);
        if (data != nullptr && data->StartEnabled) {
            AddWeaponTemplate(templateId);
        }
    });
    // The level's kills by weapon hold an entry for each weapon from the start: a kill counts without growing
    // the table in the middle of a frame.
    if (CLevel* level = GetLevel()) {
        for (const TWeapon& weapon : m_inventory) {
            // try_emplace leaves an existing count alone, so making another manager in the same
            // level does not set its kills back to 0.
            level->GetMissionStatistics().weaponKills.try_emplace(weapon.id, 0);
        }
    }

    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // The caller's template counts only outside a session. With 5000 passed, single player reads
    // 5000, game mode 7 reads 1012 and the other multiplayer modes read 2521.
    int32_t dataTemplate = dataTemplateId == -1 ? kDataTemplate : dataTemplateId;
    if (session != nullptr) {
        dataTemplate = session->IsGameMode7() ? kDataTemplate : kMultiplayerDataTemplate;
    }
    s_data = dynamic_cast<const CComponentWeaponManager*>(
        library->GetComponentData(dataTemplate, CComponentWeaponManager::kTypeId));
    // This needs s_data for the arms scene file, and it must come before the weapons are created,
    // since CreateWeapon hands the arms scene to each new object and hangs its node under the
    // weapons node.
    BuildViewNodes();

    if (s_data != nullptr) {
        // A multiplayer loadout that names a weapon in one of its first four entries decides what the player
        // holds; the fifth entry alone does not.
        bool loadout = false;
        if (session != nullptr) {
            const auto& ids = session->GetLocalLoadout();
            for (int i = 0; i < 4; ++i) {
                loadout = loadout || ids[static_cast<size_t>(i)] != -1;
            }
        }
        for (const CContainerWeapons_& record : s_data->weapons) {
            bool owned = record.flag1;
            bool start = record.flag2;
            bool locked = record.flag3;
            // loadout can be true only with a session, so session is not null here. All the
            // loadout's entries give ownership, but just the first gives the start weapon: with
            // 10, 20, -1, -1, 30 the player owns 10, 20 and 30 and starts with 10, whatever the
            // record's flags say.
            if (loadout) {
                const auto& ids = session->GetLocalLoadout();
                owned = std::find(ids.begin(), ids.end(), record.weaponId) != ids.end();
                start = ids[0] == record.weaponId;
                locked = false;
            }
            CreateWeapon(owner, record.weaponId, owned, start, locked);
        }
    }
    // The slot list is still empty at this point, so outside multiplayer Reset finds no slot for
    // any weapon and leaves the ownership that CreateWeapon has just set.
    Reset();
    if (s_data != nullptr && CSoundManager::Get() != nullptr) {
        m_switchSoundId = CSoundManager::Get()->GetSoundId(s_data->sound.c_str());
    }
}

CWeaponManager::~CWeaponManager() {
    // A newer manager may have published itself in the meantime; the comparison keeps this
    // destructor from clearing that one's pointers.
    if (s_instance == this) {
        s_data = nullptr;
    }
    // The entries hold plain pointers into m_objects, so they go before the objects do. While the
    // objects are destroyed, Get() still returns this manager but GetData() already returns null.
    m_inventory.clear();
    m_objects.clear();
    if (m_weaponsNode) {
        m_weaponsNode->remove();
    }
    m_dummyBody = nullptr;
    m_armsScene = nullptr;
    m_weaponsNode = nullptr;
    m_armsMaterial = nullptr;
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

// No manager is deleted here. One that still exists finds later that s_instance is not itself, and
// its destructor then leaves both pointers alone.
void CWeaponManager::ResetGlobals() {
    s_instance = nullptr;
    s_data = nullptr;
    ::SetContactFactor(kDefaultContactFactor);
}

// The leading :: in the body selects the global function of the same name; without it the method
// would call itself endlessly.
void CWeaponManager::SetContactFactor(float factor) {
    ::SetContactFactor(factor);
}

void CWeaponManager::BuildViewNodes() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    // Without a scene manager the weapons node stays null. The arms scene is still loaded below,
    // but it hangs under nothing.
    if (scene != nullptr) {
        m_weaponsNode = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1));
        m_weaponsNode->setName("WeaponsNode");
        scene->getRootSceneNode()->addChild(m_weaponsNode);
    }
    if (s_data == nullptr) {
        return;
    }
    m_armsScene = ConstructColladaScene(s_data->sceneFile.c_str(), true, false);
    if (!m_armsScene) {
        return;
    }
    // The first-person models are never culled away.
    ForEachNodeInTree(0, m_armsScene.get());
    if (m_weaponsNode) {
        m_weaponsNode->addChild(m_armsScene);
    }
    m_dummyBody = m_armsScene->getSceneNodeFromName("dummy_body");
    if (GameMpManager::IsMultiplayerGame()) {
        LoadArmsMaterial();
    }
}

void CWeaponManager::CreateWeapon(CGameObject* owner, int32_t templateId, bool owned, bool startWeapon, bool locked) {
    // A weapon-list record may name a template that is not in the inventory, for example one
    // without StartEnabled; it is logged and skipped, and the rest of the list goes on.
    const int index = FindWeapon(templateId);
    if (index < 0) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "CWeaponManager: %d is no player weapon\n",
                                  static_cast<int>(templateId));
        return;
    }
    TWeapon& entry = m_inventory[static_cast<size_t>(index)];
    // A weapon the list names twice keeps the object of its first record.
    CGameObjectManager* library = ObjectLibrary();
    if (entry.object == nullptr && library != nullptr) {
        std::unique_ptr<CGameObject> object(library->CreateObject(templateId, nullptr, m_armsScene));
        if (object) {
            // The plain pointers are taken before the move. They stay valid when m_objects grows,
            // because the vector moves the unique_ptrs and not the objects they own. The weapon is
            // null when the object has no such component, so it is tested apart from the object.
            entry.object = object.get();
            entry.weapon = dynamic_cast<CWeaponComponent*>(object->GetComponent(COMPONENT_WEAPON));
            m_objects.push_back(std::move(object));
        }
    }
    if (entry.weapon != nullptr) {
        entry.weapon->SetShooter(owner);
    }
    // These flags are written on each call, so for a weapon listed twice the last record decides:
    // owned in the first and not in the second ends as not owned, unless the all-weapons setting
    // applies.
    entry.owned = owned || AllWeaponsFor(locked);
    entry.startSelected = startWeapon;
    entry.locked = locked;
    if (entry.object != nullptr && m_weaponsNode && entry.object->GetSceneNode()) {
        m_weaponsNode->addChild(entry.object->GetSceneNode());
    }
    ShowWeapon(entry.weapon, false);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void CWeaponManager::Init() {
    const int records = s_data != nullptr ? static_cast<int>(s_data->weapons.size()) : 0;
    // The slot list never reaches past the weapon list it names.
    const int slots = s_data != nullptr ? std::clamp(s_data->slotCount, 0, records) : 0;
    m_slotList.assign(static_cast<size_t>(slots), 0);
    for (TWeapon& entry : m_inventory) {
        if (entry.object != nullptr) {
            entry.object->Init(nullptr);
            ShowWeapon(entry.weapon, false);
            entry.object->LoadSceneNode();
        }
    }
    for (int j = 0; j < records; ++j) {
        const int index = FindWeapon(s_data->weapons[static_cast<size_t>(j)].weaponId);
        // A record without an inventory entry leaves its slot at 0. Its neighbours still name it
        // in their chain, because the ids below are copied without a lookup.
        if (index < 0) {
            continue;
        }
        TWeapon& entry = m_inventory[static_cast<size_t>(index)];
        if (j < slots) {
            m_slotList[static_cast<size_t>(j)] = entry.id;
        }
        // The chain is a ring over the weapon list. With records A, B, C, A gets C as previous and
        // B as next, and C gets A as next; a single record links to itself. For a weapon listed
        // twice the later record's links remain.
        entry.prevId = s_data->weapons[static_cast<size_t>(j == 0 ? records - 1 : j - 1)].weaponId;
        entry.nextId = s_data->weapons[static_cast<size_t>(j == records - 1 ? 0 : j + 1)].weaponId;
    }
}

void CWeaponManager::Reset() {
    ResetView();
    m_fireMode = 0;
    m_holding = false;
    m_switchPending = false;
    m_switchDirection = 0;
    // Cleared before the loop, so that without a start weapon nothing is in hand. When several
    // entries are marked, the last in inventory order wins.
    m_currentIndex = -1;
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        TWeapon& entry = m_inventory[i];
        if (entry.object != nullptr) {
            entry.object->Reset();
            ShowWeapon(entry.weapon, false);
        }
        if (entry.startSelected) {
            m_currentIndex = static_cast<int>(i);
        }
        const int slot = FindSlot(entry.id);
        // Weapons outside the slot list keep the ownership they have, including what was gained
        // during play; for a slotted one, the record decides again.
        if (slot >= 0 && s_data != nullptr) {
            const CContainerWeapons_& record = s_data->weapons[static_cast<size_t>(slot)];
            entry.owned = record.flag1 || AllWeaponsFor(record.flag3);
        }
    }

    if (GameMpManager* session = GameMpManager::GetMultiplayerGame(); session != nullptr && s_data != nullptr) {
        // As at the manager's making: a loadout that names no weapon in its first four entries leaves the data's
        // flags deciding, so a player respawned without a chosen loadout keeps its start weapon.
        const auto& ids = session->GetLocalLoadout();
        const bool loadout = std::any_of(ids.begin(), ids.begin() + 4, [](int32_t id) { return id != -1; });
        for (const CContainerWeapons_& record : s_data->weapons) {
            const int index = FindWeapon(record.weaponId);
            if (index < 0) {
                continue;
            }
            TWeapon& entry = m_inventory[static_cast<size_t>(index)];
            // These modes ignore both loadout and flags: the one weapon is owned and in hand, and
            // all others in the list are taken away.
            if (session->IsGameMode5() || session->IsGameMode6()) {
                entry.owned = entry.startSelected = record.weaponId == kModeFiveSixWeapon;
                if (entry.owned) {
                    m_currentIndex = index;
                }
                continue;
            }
            // Role 0 is the start weapon and role 1 one that is merely carried. For other roles
            // the data's flags decide in game mode 7 or without a loadout; otherwise the weapon is
            // taken away.
            const int32_t role = session->GetLoadoutRole(record.weaponId);
            if (role == 0) {
                entry.owned = entry.startSelected = true;
                m_currentIndex = index;
            } else if (role == 1) {
                entry.owned = true;
                entry.startSelected = false;
            } else if (session->IsGameMode7() || !loadout) {
                entry.owned = record.flag1;
                if (record.flag2) {
                    entry.startSelected = true;
                    m_currentIndex = index;
                }
            } else {
                entry.owned = entry.startSelected = false;
            }
        }
        // Sent after the loop, so the session hears the final choice and not one that a later
        // record replaces. The id is -1 when nothing is in hand.
        SendCurrentWeapon();
    }

    if (const CGameObject* owner = m_owner.Get()) {
        m_eyePosition = owner->GetPosition() + vector3df(0.0f, 0.0f, owner->GetCollisionHeight());
        m_aimPoint = m_eyePosition + owner->GetForwardAxis() * kAimDistance;
        m_hasAimPoint = true;
    }
    m_cameraMoved = false;
    if (Hud() != nullptr) {
        ReportWeaponInHand(m_currentIndex);
    }
}

void CWeaponManager::OnNodesChanged() {
    // All objects are told of the new nodes before the first switch request, so a request does not
    // reach a weapon that has yet to hear of the change.
    for (TWeapon& entry : m_inventory) {
        if (entry.object != nullptr) {
            entry.object->OnNodesChanged();
        }
    }
    CLevelWeaponHud* hud = Hud();
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        if (m_inventory[i].startSelected) {
            RequestSwitch(static_cast<int>(i), 0);
            if (hud != nullptr) {
                hud->ShowCurrentWeapon(static_cast<int>(i));
            }
        }
    }
    if (hud != nullptr) {
        hud->RefreshWeaponSelector();
    }
    m_refireTimer = 0;
}

void CWeaponManager::Update(int elapsedMs, const vector3df& eye, const vantor::core::quaternion& view,
                            vector3df& targetPoint, int& turnTimeMs, bool moving) {
    int owned = 0;
    for (const TWeapon& entry : m_inventory) {
        owned += entry.owned ? 1 : 0;
    }
    if (owned >= kCollectorWeaponCount) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->TriggerAchievement82();
        }
    }
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        // The slot is -1 when nothing is in hand or the weapon lies outside the slot list.
        session->AddSlotUsageTime(GetCurrentSlot(), elapsedMs);
    }
    CLevelWeaponHud* hud = Hud();
    if (hud != nullptr) {
        hud->SetWeaponView(true);
    }

    UpdateQueuedAnimation();
    if (!moving) {
        m_lagFactor = 0.0f;
    }
    // The comparison must come before the assignment, which overwrites the previous frame's eye
    // position.
    m_cameraMoved = eye != m_eyePosition;
    m_eyePosition = eye;
    turnTimeMs = 0;

    // Switching comes before the aim, so a weapon that changes in this step is the one whose range
    // and crosshair the aim reads.
    UpdateSwitching();

    // The target starts as the aim point left by the frame before, and UpdateAim then works on it.
    // The turn time was set to 0 above, so without a request from the aim the view is not turned.
    targetPoint = m_aimPoint;
    UpdateAim(elapsedMs, view, targetPoint, turnTimeMs);
    // The lag restarts only while the player moves with the trigger released and time has passed;
    // a frame of 0 ms does not restart it.
    UpdateWeaponLag(elapsedMs, view, !m_holding && moving && elapsedMs > 0);

    if (CGameObject* object = GetCurrentWeaponObject()) {
        // The weapon's node hangs under the weapons node, which is put at the eye just below, so a
        // zero offset places the weapon at the eye.
        object->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
    }
    if (m_weaponsNode) {
        m_weaponsNode->setPosition(eye);
        // The absolute positions are refreshed here because the wall step that follows would
        // otherwise work with nodes still standing at the last frame's eye.
        m_weaponsNode->updateAbsolutePositionTree(true);
    }
    UpdateWallPullBack();
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->UpdateAim(m_aimedTarget);
    }
    // The trigger runs after the aim, so an attack started here uses this frame's aim.
    UpdateFire(elapsedMs);
    UpdateBioArmor(elapsedMs);
    UpdateWeaponObjects(elapsedMs);
}

// The weapon objects belong to no zone, so no zone update reaches them: the manager that owns them runs
// their frame, after its trigger, so that a switch's or an attack's animation advances.
void CWeaponManager::UpdateWeaponObjects(int elapsedMs) {
    for (const TWeapon& entry : m_inventory) {
        if (entry.object != nullptr) {
            entry.object->Update(elapsedMs);
        }
    }
}

// --- Save record -----------------------------------------------------------------------------------------

void CWeaponManager::SaveState(CDataStream& stream) const {
    // LoadState must read exactly this sequence. An entry without a weapon writes its owned flag
    // alone, so a change in which entries have weapons also changes the layout.
    stream.WriteShort(static_cast<short>(m_currentIndex));
    for (const TWeapon& entry : m_inventory) {
        stream.WriteBool(entry.owned);
        if (entry.weapon != nullptr) {
            entry.weapon->SaveState(stream);
        }
    }
}

void CWeaponManager::LoadState(CDataStream& stream) {
    const int saved = stream.ReadShort();
    // Nothing has been touched yet, so a stream without even the index leaves the manager
    // unchanged.
    if (stream.HasOverrun()) {
        return;
    }
    CWeaponComponent* current = GetCurrentWeapon();
    if (current != nullptr) {
        current->Draw();
        ShowWeapon(current, true);
    }
    for (TWeapon& entry : m_inventory) {
        // The record carries no count: an entry is read only when the stream still holds all of it, so a
        // short record stops here, flagged, and leaves this entry and the ones after it as they were.
        int size = 1;
        if (entry.weapon != nullptr) {
            CDataStream probe(256);
            // Saving the weapon's present state into a scratch stream measures how many bytes its
            // record needs. This holds only while a weapon writes the same amount whatever its
            // state; a record of varying length would need another check.
            entry.weapon->SaveState(probe);
            size += probe.GetSize();
        }
        // With a weapon state of 20 bytes the entry needs 21, so 20 remaining bytes end the load
        // here. The saved switch below is then skipped too and the current index stays.
        if (stream.GetSize() - stream.GetPosition() < size) {
            stream.MarkUnreadable();
            return;
        }
        bool owned = false;
        stream.ReadBool(&owned);
        entry.owned = owned;
        if (entry.weapon != nullptr) {
            entry.weapon->LoadState(stream);
        }
    }
    current = GetCurrentWeapon();
    // The index has not changed since the first draw, but ownership may have, so the weapon is
    // shown again only if the loaded record still allows it.
    if (current != nullptr && IsWeaponAvailable(m_currentIndex)) {
        current->Draw();
        ShowWeapon(current, true);
    }
    // The switch comes last, so it meets the loaded ownership and ammunition. A saved -1 hides
    // arms and weapon.
    SwitchTo(saved);
}

// --- Inventory -------------------------------------------------------------------------------------------

void CWeaponManager::AddWeaponTemplate(int32_t templateId) {
    TWeapon entry;
    entry.id = templateId;
    // Appending keeps existing indexes valid, which m_currentIndex relies on, but it may move the
    // entries, so no reference to one may be held across this call. Duplicate ids are not refused;
    // FindWeapon then returns the first.
    m_inventory.push_back(entry);
}

int CWeaponManager::FindWeapon(int32_t templateId) const {
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        if (m_inventory[i].id == templateId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CWeaponManager::FindWeaponByName(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        const CWeaponComponent* weapon = m_inventory[i].weapon;
        // Entries whose object has not been created have no weapon and cannot be found by name.
        if (weapon != nullptr && std::strcmp(weapon->GetName(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CWeaponManager::FindSlot(int32_t templateId) const {
    for (size_t k = 0; k < m_slotList.size(); ++k) {
        if (m_slotList[k] == templateId) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

int CWeaponManager::GetCurrentSlot() const {
    // With 8 records and 6 slots, the weapon of the seventh record gives -1 although it can be in
    // hand.
    return IsValid(m_currentIndex) ? FindSlot(m_inventory[static_cast<size_t>(m_currentIndex)].id) : -1;
}

bool CWeaponManager::IsWeaponAvailable(int index) const {
    if (!IsValid(index)) {
        return false;
    }
    const TWeapon& entry = m_inventory[static_cast<size_t>(index)];
    // The setting is read at each call, so turning it on takes effect without a Reset. The
    // ammunition methods below look at the owned flag alone and do not count a weapon that is
    // available through the setting only.
    return entry.owned || AllWeaponsFor(entry.locked);
}

bool CWeaponManager::IsWeaponUsable(int index) const {
    // IsWeaponAvailable also checks the range, so it must stay first: the indexing after it relies
    // on that.
    return IsWeaponAvailable(index) && m_inventory[static_cast<size_t>(index)].object != nullptr && EntryHasAmmo(index);
}

bool CWeaponManager::EntryHasAmmo(int index) const {
    const CWeaponComponent* weapon = WeaponAt(index);
    return weapon != nullptr && weapon->HasAmmo();
}

CWeaponComponent* CWeaponManager::WeaponAt(int index) const {
    return IsValid(index) ? m_inventory[static_cast<size_t>(index)].weapon : nullptr;
}

int32_t CWeaponManager::GetCurrentWeaponId() const {
    return IsValid(m_currentIndex) ? m_inventory[static_cast<size_t>(m_currentIndex)].id : -1;
}

CWeaponComponent* CWeaponManager::GetCurrentWeapon() const {
    return WeaponAt(m_currentIndex);
}

CGameObject* CWeaponManager::GetCurrentWeaponObject() const {
    return IsValid(m_currentIndex) ? m_inventory[static_cast<size_t>(m_currentIndex)].object : nullptr;
}

vantor::Ptr<vantor::scene::ISceneNode> CWeaponManager::GetCurrentWeaponCamera() const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    return weapon != nullptr ? weapon->GetCameraNode() : nullptr;
}

void CWeaponManager::PlayCameraAnimation(const char* stateName) {
    if (CWeaponComponent* weapon = GetCurrentWeapon(); weapon != nullptr && stateName != nullptr) {
        weapon->PlayCameraAnimation(stateName);
    }
}

float CWeaponManager::GetCurrentViewAngleOffset() const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    return weapon != nullptr ? weapon->GetViewAngleOffset() : 0.0f;
}

bool CWeaponManager::CurrentHasSeveralFireModes() const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    return weapon != nullptr && weapon->HasSeveralFireModes();
}

bool CWeaponManager::IsCurrentWeaponIdle() const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon == nullptr) {
        return false;
    }
    const int state = weapon->GetStateId();
    // Walking counts as idle, since the weapon is busy with no action of its own then. Without a
    // weapon the answer is false.
    return state == CWeaponComponent::kStateIdle || state == CWeaponComponent::kStateWalk;
}

int CWeaponManager::GetTotalClipAmmo() const {
    int total = 0;
    for (const TWeapon& entry : m_inventory) {
        if (entry.owned && entry.weapon != nullptr) {
            total += entry.weapon->GetClip(0);
        }
    }
    return total;
}

bool CWeaponManager::NeedsAmmo() const {
    for (const TWeapon& entry : m_inventory) {
        const CComponentWeapon* data = entry.weapon != nullptr ? entry.weapon->GetWeaponData() : nullptr;
        // The test is for a difference, so a reserve above the maximum answers true as well, and
        // RefillAmmo would bring it down to the maximum.
        if (entry.owned && data != nullptr && entry.weapon->GetReserve(0) != data->MaxReserve) {
            return true;
        }
    }
    return false;
}

void CWeaponManager::RefillAmmo() {
    for (const TWeapon& entry : m_inventory) {
        const CComponentWeapon* data = entry.weapon != nullptr ? entry.weapon->GetWeaponData() : nullptr;
        if (entry.owned && data != nullptr) {
            // The amount comes first and the fire mode second. Reserves of other fire modes are
            // left as they are.
            entry.weapon->SetReserve(data->MaxReserve, 0);
        }
    }
}

void CWeaponManager::ReloadCurrentWeapon() {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->Reload();
    }
}

bool CWeaponManager::IsAimingThroughSights() const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    return weapon != nullptr && weapon->IsAiming();
}

bool CWeaponManager::GetAimPoint(vector3df& out) const {
    // On false the caller's vector is left untouched, so a fallback already stored in it survives.
    if (m_hasAimPoint) {
        out = m_aimPoint;
    }
    return m_hasAimPoint;
}

void CWeaponManager::DrawCrosshair(int alpha) {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->DrawCrosshair(m_aimedTarget, false, weapon->GetAimPoint(), alpha);
    }
}

void CWeaponManager::SetAimTarget(CGameObject* target) {
    // Held as a handle, so GetAimTarget resolves it at each call instead of keeping a pointer to
    // the object.
    m_aimTarget = target != nullptr ? target->GetHandle() : ObjectHandle();
}

// --- Helpers ---------------------------------------------------------------------------------------------

void CWeaponManager::ShowWeapon(CWeaponComponent* weapon, bool visible) {
    if (weapon != nullptr) {
        weapon->SetRootVisible(visible);
    }
}

void CWeaponManager::SetDummyBodyVisible(bool visible) {
    if (m_dummyBody) {
        m_dummyBody->setVisible(visible);
    }
}

void CWeaponManager::UnaimIfAiming(CWeaponComponent* weapon) {
    if (weapon != nullptr && weapon->IsAiming()) {
        weapon->Unaim(true);
    }
}

void CWeaponManager::ReportWeaponInHand(int index) {
    if (CLevel* level = GetLevel()) {
        level->OnWeaponChanged(index);
    }
}

CLevelWeaponHud* CWeaponManager::Hud() {
    CLevel* level = GetLevel();
    // The HUD belongs to the level, so the pointer is fetched anew for each use and must not be
    // kept beyond the level's life.
    return level != nullptr ? &level->GetWeaponHud() : nullptr;
}

void CWeaponManager::SendCurrentWeapon() const {
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->MP_SendWeaponSwitch(session->GetMyPlayerId(), GetCurrentWeaponId(), -1);
    }
}
