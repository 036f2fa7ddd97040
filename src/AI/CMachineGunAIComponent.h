#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

// The behaviour of component type id 67: a mounted machine gun that an AI mans. So far it knows who mans
// it (a handle), whether it is taken and the seat node its user sits on; aiming and firing come with the
// gun's own data.
class CMachineGunAIComponent : public IComponent {
public:
    // The script command a user receives when another object takes its gun.
    static constexpr const char* kTakenCommand = "machinegun_taken";
    // The gun's interactive behaviour, switched off while the gun is occupied.
    static constexpr int32_t kInteractiveTypeId = COMPONENT_INTERACTIVE;

    explicit CMachineGunAIComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_MACHINE_GUN_AI; }

    // The object that mans the gun; the gun is taken from then on.
    void SetUser(CGameObject* user);
    // Takes the gun for the user: a previous, different user is told by the script command
    // "machinegun_taken"; the gun's interactive behaviour is switched off.
    void Occupy(CGameObject* user);
    CGameObject* GetUser() const { return m_user.Get(); }
    bool IsTaken() const { return m_taken; }

    const vantor::Ptr<vantor::scene::ISceneNode>& GetSeatNode() const { return m_seatNode; }
    void SetSeatNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_seatNode = node; }

private:
    ObjectHandle m_user;
    bool m_taken = false;
    vantor::Ptr<vantor::scene::ISceneNode> m_seatNode;
};
