#pragma once

// The world of the weapon manager's tests: the health world with an object library of player weapons
// (each with its animation, its state set and its weapon data) and the manager's data under template 1012,
// a sound manager that knows "s0" to "s9" as ids 0 to 9 and records what it plays, and a player object.
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Sound/CSoundManager.h"

#include "vantor/scene/CEmptySceneNode.h"

#include "HealthTestWorld.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tests {

class WeaponSoundRecorder : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 2 && name[0] == 's' && name[1] >= '0' && name[1] <= '9' ? name[1] - '0' : -1;
    }
    int64_t PlaySound(int32_t soundId, int /*loop*/) override {
        played.push_back(soundId);
        return static_cast<int64_t>(played.size());
    }
    int Count(int32_t soundId) const {
        int count = 0;
        for (const int32_t id : played) {
            count += id == soundId ? 1 : 0;
        }
        return count;
    }
    std::vector<int32_t> played;
};

class WeaponManagerWorldTest : public HealthWorldTest {
protected:
    // The switch sound of the data.
    static constexpr int32_t kSwitchSound = 5;

    void SetUp() override {
        HealthWorldTest::SetUp();
        CWeaponManager::ResetGlobals();
    }
    void TearDown() override {
        manager.reset();
        level.SetObjectManager(nullptr);
        library.reset();
        CWeaponManager::ResetGlobals();
        HealthWorldTest::TearDown();
    }

public:
    // The weapons' states. Rows by index: 0 Idle (3) and 1 Walk (4) loop; 2 GetUp (8) and 3 GetDown (9)
    // take 100 ms, GetUp back to Idle, GetDown on to 7 PutAway (31); 4 Reload (15, a state a switch waits in) takes 500 ms with its
    // refill at 400; 5 Attack (12) takes 50 ms; 6 Attack_Loop (37) and 8 S38 (38) loop. The clips of the arms view
    // (Aim, the landings, the jumps, Interact and ThrowMedBox, ids 50 to 60) take 100 ms and go back to Idle,
    // Interact by way of InteractEnd (58); Death (61) takes 500 ms and holds. The melee block's states follow:
    // 20 Block and 21 BlockIdle loop over 1000 ms, 22 BlockFire takes 100 ms back to BlockIdle, all three of the
    // block's id (32); 23 BlockEnd (36) takes 100 ms back to Idle.
    struct SStateRow {
        const char* name;
        int32_t id;
        int32_t length;
        bool loop;
        int32_t next;
        int32_t reloadDone;
    };
    static std::vector<SStateRow> Rows() {
        return {{"Idle", 3, 1000, true, -1, -1},         {"Walk", 4, 1000, true, -1, -1},
                {"GetUp", 8, 100, false, 0, -1},          {"GetDown", 9, 100, false, 7, -1},
                {"Reload", 15, 500, false, 0, 400},       {"Attack", 12, 50, false, 0, -1},
                {"Attack_Loop", 37, 1000, true, -1, -1},  {"PutAway", 31, 1000, true, -1, -1},
                {"S38", 38, 1000, true, -1, -1},          {"Aim", 60, 100, false, 0, -1},
                {"Landing", 50, 100, false, 0, -1},       {"LandingMed", 51, 100, false, 0, -1},
                {"LandingHi", 52, 100, false, 0, -1},     {"LandingAim", 53, 100, false, 0, -1},
                {"Jump", 54, 100, false, 0, -1},          {"AimJump", 55, 100, false, 0, -1},
                {"Interact", 56, 100, false, 18, -1},     {"ThrowMedBox", 57, 100, false, 0, -1},
                {"InteractEnd", 58, 100, false, 0, -1},   {"Death", 61, 500, false, -1, -1},
                {"Block", 32, 1000, true, -1, -1},        {"BlockIdle", 32, 1000, true, -1, -1},
                {"BlockFire", 32, 100, false, 21, -1},    {"BlockEnd", 36, 100, false, 0, -1}};
    }
    static CComponentStateSet WeaponStates() {
        CComponentStateSet table;
        for (const SStateRow& row : Rows()) {
            CContainerState state;
            state.name = row.name;
            state.index = row.id;
            state.loop = row.loop;
            state.repeatMin = 1;
            state.nextState = row.next;
            CContainerStateAnimation variant;
            variant.clip = row.name;
            variant.speed = 1.0f;
            if (row.reloadDone >= 0) {
                CContainerTrackEvent event;
                event.start = row.reloadDone;
                event.end = row.reloadDone + 1;
                event.id = CWeaponComponent::kEventReloadDone;
                CContainerTracks_GameEvent track;
                track.events.push_back(event);
                variant.gameEventTracks.push_back(track);
            }
            state.animations.push_back(variant);
            table.states.push_back(state);
        }
        return table;
    }
    // A weapon of one mode that launches nothing, its root node "root": clip 10, reserve 30, spread rates 10 per second, hip
    // maximum 4, aimed maximum 2.
    static CComponentWeapon Weapon(const char* name, bool startEnabled = true) {
        CComponentWeapon data;
        data.Name = name;
        data.RootNodeName = "root";
        data.StartEnabled = startEnabled;
        data.ClipSize = 10;
        data.MaxReserve = 30;
        data.PelletCount = 1;
        data.HipSpreadMax = 4.0f;
        data.HipSpreadMoveRate = 10.0f;
        data.HipSpreadRecoverRate = 10.0f;
        data.HipSpreadFireRate = 10.0f;
        data.AimSpreadMax = 2.0f;
        data.AimSpreadMoveRate = 10.0f;
        data.AimSpreadRecoverRate = 10.0f;
        data.AimSpreadFireRate = 10.0f;
        CContainerMultiFire mode;
        mode.ProjectileTemplate = -1;
        data.FireModes = {mode};
        return data;
    }
    static CContainerWeapons_ Record(int32_t id, bool owned, bool start = false, bool locked = false) {
        CContainerWeapons_ record;
        record.weaponId = id;
        record.flag1 = owned;
        record.flag2 = start;
        record.flag3 = locked;
        return record;
    }
    static CComponentWeaponManager Data(const std::vector<CContainerWeapons_>& weapons, int32_t slots) {
        CComponentWeaponManager data;
        data.sound = "s5";
        data.slotCount = slots;
        data.weapons = weapons;
        return data;
    }

    // The clip file the weapons of the library animate from, with a clip of each state's name and length.
    static constexpr const char* kClipFile = "weapon_clips.bdae";
    static std::string ClipFileBytes() {
        std::vector<SClipBounds> clips;
        for (const SStateRow& row : Rows()) {
            clips.push_back({row.name, 0, row.length});
        }
        return tools::WriteAnimationDatabase(ClipAnimation(clips));
    }
    // Adds the weapons by template id (each with its animation of kClipFile, the states and its data) and the
    // manager's data under the given template.
    static void AddWeaponTemplates(CObjectLibraryWriter& writer, const std::map<int32_t, CComponentWeapon>& weapons,
                                   const CComponentWeaponManager& data,
                                   int32_t dataTemplate = CWeaponManager::kDataTemplate) {
        for (const auto& [id, weapon] : weapons) {
            writer.AddTemplate(id).Add(AnimatedData(kClipFile), true).Add(WeaponStates(), true).Add(weapon, true);
        }
        writer.AddTemplate(dataTemplate).Add(data, true);
    }
    // The owner's manager built from the level's library, each weapon object with a node of its own, the
    // manager's Init, and the weapon objects running.
    static std::unique_ptr<CWeaponManager> RunningManager(CGameObject* owner, int32_t dataTemplate = -1) {
        auto manager = std::make_unique<CWeaponManager>(owner, dataTemplate);
        for (const CWeaponManager::TWeapon& entry : manager->GetInventory()) {
            if (entry.object != nullptr) {
                const vantor::Ptr<vantor::scene::ISceneNode> node(
                    new BoxNode({{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}}));
                const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(-1));
                root->setName("root");
                node->addChild(root);
                entry.object->AttachSceneNode(node);
            }
        }
        manager->Init();
        for (const CWeaponManager::TWeapon& entry : manager->GetInventory()) {
            if (entry.object != nullptr) {
                entry.object->SetActive(true);
            }
        }
        return manager;
    }

protected:
    // The library of the weapons by template id, the shots and the manager's data under the given template.
    // extra adds further templates.
    void BuildLibrary(const std::map<int32_t, CComponentWeapon>& weapons, const CComponentWeaponManager& data,
                      int32_t dataTemplate = CWeaponManager::kDataTemplate,
                      const std::function<void(CObjectLibraryWriter&)>& extra = {}) {
        // The objects of an earlier manager were built from the earlier library.
        manager.reset();
        WriteData(kClipFile, ClipFileBytes());
        CObjectLibraryWriter writer;
        AddWeaponTemplates(writer, weapons, data, dataTemplate);
        for (const auto& [id, shot] : shots) {
            writer.AddTemplate(id).Add(shot, true);
        }
        if (extra) {
            extra(writer);
        }
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    // The player and its running manager.
    CWeaponManager& MakeManager(int32_t dataTemplate = -1) {
        player = &MakeObject(2);
        manager = RunningManager(player, dataTemplate);
        return *manager;
    }
    // One frame: the manager's update with the eye at the position (it runs its weapons' objects too).
    void Frame(int elapsedMs, const vantor::core::vector3df& eye = {}) {
        vantor::core::vector3df target;
        int turn = 0;
        manager->Update(elapsedMs, eye, vantor::core::quaternion(), target, turn, false);
    }
    // Frames of 10 ms until the manager has no pending switch, at most the given time.
    void RunSwitch(int maxMs = 1000) {
        for (int t = 0; t < maxMs && manager->IsSwitchPending(); t += 10) {
            Frame(10);
        }
        Frame(10);
    }
    CWeaponComponent& WeaponOf(int32_t id) {
        EXPECT_GE(manager->FindWeapon(id), 0) << id;
        return *manager->GetInventory().at(Index(id)).weapon;
    }
    size_t Index(int32_t id) const { return static_cast<size_t>(manager->FindWeapon(id)); }
    int IndexOf(int32_t id) const { return manager->FindWeapon(id); }
    // Empties every mode's clip and reserve of the weapon.
    void Empty(int32_t id) {
        CWeaponComponent& weapon = WeaponOf(id);
        weapon.SetReserve(0, 0);
        weapon.EmptyClip(0);
    }
    CLevelWeaponHud& Hud() { return level.GetWeaponHud(); }
    // Puts the weapon's main layer into the state of the id.
    void SetStateId(int32_t id, int stateId) {
        auto* states = static_cast<CStatesSetComponent*>(WeaponOf(id).GetOwner()->GetComponent(COMPONENT_STATE_SET));
        for (int row = 0; row < states->GetStateCount(); ++row) {
            if (states->GetState(row)->index == stateId) {
                states->SetState(0, row, 0, -1);
                return;
            }
        }
        FAIL() << "no state of id " << stateId;
    }

    WeaponSoundRecorder sound;
    // Projectile templates the weapons' modes may name.
    std::map<int32_t, CComponentProjectile> shots;
    std::unique_ptr<CGameObjectManager> library;
    std::unique_ptr<CWeaponManager> manager;
    CGameObject* player = nullptr;
};

} // namespace tests
