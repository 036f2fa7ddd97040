#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

// The behaviour of component type id 13: the capsule of an actor. So far it sizes the capsule from its
// record and its object's scale (the radius by the y scale; the height by the z scale and never below
// twice the radius); the character body comes with the navigation.
class CActorsCollisionComponent : public IComponent {
public:
    explicit CActorsCollisionComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_ACTORS_COLLISION; }
    bool HasNoSaveState() const override { return false; }

    float GetRadius() const { return m_radius; }
    float GetHeight() const { return m_height; }
    // The record's height added when the object's collision height is asked.
    float GetExtraHeight() const;

private:
    float m_radius = 0.0f;
    float m_height = 0.0f;
};
