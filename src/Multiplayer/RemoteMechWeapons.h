#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CComponentRemoteMech;
class CGameObject;

// The shots a remote mech shows: an effect object under each gun and missile node of its data, split into the
// left and the right side, each visible for a short time after its shot; and the gun's fire loop, its end and
// the missile launch sounds.
class RemoteMechWeapons {
public:
    // How long a shot's effect shows when it has no animation to time it.
    static constexpr int32_t kEffectMs = 100;

    RemoteMechWeapons();
    ~RemoteMechWeapons();
    RemoteMechWeapons(const RemoteMechWeapons&) = delete;
    RemoteMechWeapons& operator=(const RemoteMechWeapons&) = delete;

    // Makes the effect objects anew under the mech's nodes and looks the sounds up.
    void Build(CGameObject& mech, const CComponentRemoteMech& data);
    void Release();
    // One shot: the first effect object of that side shows and its animation restarts.
    void ShowShot(bool missile, bool left);
    void PlayMissileSound(const vantor::core::vector3df& at) const;
    // The gun's loop starts unless it plays; stopping ends it and plays the end sound unless that plays.
    void StartGunLoop(const vantor::core::vector3df& at);
    void StopGunLoop(const vantor::core::vector3df& at);
    bool IsGunLoopPlaying() const;
    // Counts the shown effects down and hides each whose time is up.
    void Update(int32_t elapsedMs);

    // The effect object and its remaining time (-1 idle) of a group, for the checks.
    CGameObject* GetEffect(bool missile, bool left, size_t index) const;
    int32_t GetTimer(bool missile, bool left, size_t index) const;

private:
    struct Group {
        std::vector<vantor::Ptr<vantor::scene::ISceneNode>> nodes;
        std::vector<std::unique_ptr<CGameObject>> objects;
        std::vector<int32_t> timers;
    };
    Group& GroupOf(bool missile, bool left) { return m_groups[(missile ? 2 : 0) + (left ? 0 : 1)]; }
    const Group& GroupOf(bool missile, bool left) const { return m_groups[(missile ? 2 : 0) + (left ? 0 : 1)]; }

    // Gun left, gun right, missile left, missile right.
    std::array<Group, 4> m_groups;
    // Gun loop, gun end, missile launch and a fourth sound of the data.
    std::array<int32_t, 4> m_sounds = {-1, -1, -1, -1};
    int64_t m_gunLoop = -1;
};
