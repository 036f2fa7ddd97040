#pragma once

// The world of the weapon component's tests: the projectile world with a weapon object of the fixture's states
// (each state's clip has its name), its animation and its data, and a shooter.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CWeaponComponent.h"

#include "ProjectileTestWorld.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <string>
#include <vector>

namespace tests {

class WeaponWorldTest : public ProjectileWorldTest {
protected:
    // The fixture's states: 3 Idle and 4 Walk loop; 8 GetUp and 9 GetDown take 300 ms; 10 Reload 1500 ms
    // with event 4 at 1200; 12 Attack 200 ms with event 1 at 50; 37 Attack_Loop with event 1 every 100;
    // 22 Aim and 23 UnAim 250 ms; further rows carry the other ids the weapon tells apart. Each state's
    // clip has its name.
    struct SStateRow {
        const char* name;
        int32_t id;
        int32_t length;
        bool loop;
        std::vector<int32_t> shots; // times of event 1
        int32_t reloadDone;         // time of event 4, -1 none
    };
    static std::vector<SStateRow> Rows() {
        return {{"Idle", 3, 1000, true, {}, -1},
                {"Walk", 4, 1000, true, {}, -1},
                {"GetUp", 8, 300, false, {}, -1},
                {"GetDown", 9, 300, false, {}, -1},
                {"Reload", 10, 1500, false, {}, 1200},
                {"Attack", 12, 200, false, {50}, -1},
                {"Attack_Loop", 37, 300, true, {0, 100, 200}, -1},
                {"Aim", 22, 250, false, {}, -1},
                {"UnAim", 23, 250, false, {}, -1},
                {"S7", 7, 100, true, {}, -1},
                {"S11", 11, 100, true, {}, -1},
                {"S13", 13, 100, true, {}, -1},
                {"S31", 31, 100, true, {}, -1},
                {"S38", 38, 100, true, {}, -1},
                {"S39", 39, 100, true, {}, -1},
                {"S40", 40, 100, true, {}, -1},
                {"StartRush", 50, 200, false, {}, -1},
                {"AimToRush", 51, 200, false, {}, -1},
                {"EndRush", 52, 200, false, {}, -1},
                {"Block", 32, 300, true, {}, -1},
                {"BlockIdle", 34, 300, true, {}, -1},
                {"BlockFire", 35, 300, false, {}, -1},
                {"BlockEnd", 36, 300, false, {}, -1},
                {"CameraShake", 60, 1000, false, {}, -1},
                {"Death", 61, 500, false, {}, -1}};
    }
    static CComponentStateSet WeaponStates() {
        CComponentStateSet table;
        for (const SStateRow& row : Rows()) {
            CContainerState state;
            state.name = row.name;
            state.index = row.id;
            state.loop = row.loop;
            state.repeatMin = 1;
            state.nextState = row.loop ? -1 : 0; // back to Idle
            CContainerStateAnimation variant;
            variant.clip = row.name;
            variant.speed = 1.0f;
            CContainerTracks_GameEvent track;
            for (const int32_t time : row.shots) {
                track.events.push_back(TrackEvent(time, CWeaponComponent::kEventShoot));
            }
            if (row.reloadDone >= 0) {
                track.events.push_back(TrackEvent(row.reloadDone, CWeaponComponent::kEventReloadDone));
            }
            if (!track.events.empty()) {
                variant.gameEventTracks.push_back(track);
            }
            state.animations.push_back(variant);
            table.states.push_back(state);
        }
        return table;
    }
    static CContainerTrackEvent TrackEvent(int32_t start, int32_t id) {
        CContainerTrackEvent event;
        event.start = start;
        event.end = start + 1;
        event.id = id;
        return event;
    }
    // A pistol: one mode firing the fixture's shot, clip 10, reserve 30.
    static CComponentWeapon Pistol() {
        CComponentWeapon data;
        data.Name = "pistol";
        data.StartEnabled = true;
        data.ClipSize = 10;
        data.MaxReserve = 30;
        data.PelletCount = 1;
        data.Damage = 10.0f;
        data.Range = 500.0f;
        CContainerMultiFire mode;
        mode.ProjectileTemplate = kShot;
        mode.FireInterval = 100;
        mode.FireSounds = {{"s1"}, {"s2"}};
        data.FireModes = {mode};
        return data;
    }
    // The weapon's object: the fixture's states on an animation of the fixture's clips (a tree of layers
    // when given), and child nodes of the given names.
    CWeaponComponent& MakeWeapon(const CComponentWeapon& data, const std::string& tree = "",
                                 const std::vector<const char*>& nodes = {}) {
        CGameObject& object = MakeObject();
        for (const char* name : nodes) {
            vantor::Ptr<vantor::scene::ISceneNode> child(new vantor::scene::CEmptySceneNode(0));
            child->setName(name);
            object.GetSceneNode()->addChild(child);
        }
        std::vector<SClipBounds> bounds;
        for (const SStateRow& row : Rows()) {
            bounds.push_back({row.name, 0, row.length});
        }
        const std::string file = "weapon" + std::to_string(++m_weaponFiles) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(bounds)));
        CComponentAnimated animated = AnimatedData(file);
        if (!tree.empty()) {
            WriteData(file + ".xml", tree);
            animated.treeFile = (file + ".xml").c_str();
        }
        animation = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(animated));
        states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(WeaponStates()));
        auto* weapon = AddComponent<CWeaponComponent>(object, COMPONENT_WEAPON, &Keep(data));
        object.Init(nullptr);
        object.SetActive(true);
        shooter = &MakeObject();
        weapon->SetShooter(shooter);
        weapon->SetAimPoint({0, 100, 0});
        return *weapon;
    }
    void SetStateId(int id) {
        for (int row = 0; row < states->GetStateCount(); ++row) {
            if (states->GetState(row)->index == id) {
                states->SetState(0, row, 0, -1);
                return;
            }
        }
        FAIL() << "no state of id " << id;
    }
    // The object library of the shots with a gauge template: an animated object whose clip lasts 1000 ms.
    void BuildLibraryWithGauge() {
        level.DestroyPools();
        level.InitEffectPools();
        const std::string file = "gauge.bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation({{"gauge", 0, 1000}})));
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        writer.AddTemplate(kGauge).Add(AnimatedData(file), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    std::string StateName() const {
        const CContainerState* state = states->GetCurrentStateData(0);
        return state != nullptr ? std::string(state->name.c_str()) : std::string();
    }
    void Frames(CWeaponComponent& weapon, int ms, int count) {
        for (int i = 0; i < count; ++i) {
            weapon.GetOwner()->Update(ms);
        }
    }

    static constexpr int32_t kGauge = 810;
    int m_planes = 0;
    CStatesSetComponent* states = nullptr;
    CAnimationComponent* animation = nullptr;
    CGameObject* shooter = nullptr;

private:
    int m_weaponFiles = 0;
};

} // namespace tests
