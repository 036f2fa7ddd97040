#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"

class CGameCamera;
class CGameObject;
class CWeaponManager;

namespace vantor::scene {
class ISceneNode;
}

// The dead session player's view of its killer: the level camera follows the camera of the killer's rig
// ("Camera001" under "Bip01", looking at "Camera001_Target") until the killer dies, leaves the session or goes
// away; a sphere swept from the rig's target to its camera keeps the view out of walls. Then the player's own
// camera view comes back.
class CKillCamera {
public:
    static constexpr float kSweepRadius = 0.2f;

    // After the death clip: the saved view is the camera's present one; with a live remote killer of the
    // session that has the rig, the camera follows the rig and the weapons hide.
    void Start(CGameObject* self, CGameObject* killer, CGameCamera* camera, CWeaponManager* weapons);
    // Each frame while dead: the rig's camera kept out of walls, or the player's view back once the killer is
    // lost.
    void Update(CGameCamera* camera, CWeaponManager* weapons);
    // Down at once (the player's reset): the saved view back and the rig let go.
    void Stop(CGameCamera* camera, CWeaponManager* weapons);

    bool IsOn() const { return m_on; }
    bool IsActive() const { return m_active; }
    vantor::scene::ISceneNode* GetRigCamera() const { return m_node.get(); }

private:
    // The killer may still be followed: there, alive and active in the session.
    bool KillerStillFollowed() const;
    void KeepOutOfWalls();

    ObjectHandle m_killer;
    bool m_on = false;
    bool m_active = false;
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
    vantor::Ptr<vantor::scene::ISceneNode> m_targetNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_viewNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedNode;
    vantor::core::vector3df m_basePosition;
};
