#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <memory>

class CCharacterBody;
class CComponentActorsCollision;

// The behaviour of component type id 13: the upright collision capsule of a character. Sized from its
// record and the owner's scale (the radius by the y scale; the height by the z scale, never below twice
// the radius), it is a body in the physics world while the owner's scene node is loaded and the owner
// lives, kept at the owner's position every frame. It is a body, not a mover: the simulation never moves
// it. Its collision can be switched off and on again without losing the group and mask.
class CActorsCollisionComponent : public IComponent {
public:
    static constexpr uint16_t kDefaultFilter = 8192;
    // The body kind handed to CCharacterBody::Create.
    static constexpr int32_t kBodyKind = 1;

    explicit CActorsCollisionComponent(CGameObject* owner);
    // Stops listening to deaths, takes the body out of the world and frees it.
    ~CActorsCollisionComponent() override;
    CActorsCollisionComponent(const CActorsCollisionComponent&) = delete;
    CActorsCollisionComponent& operator=(const CActorsCollisionComponent&) = delete;

    // Reads an own record from the stream (else the template's stays), sizes the capsule and builds it.
    void CreateData(CDataStream* stream) override;
    // Listens to the owner's death.
    void Init() override;
    // Keeps the capsule at the owner unless the owner is dead.
    void Update(int elapsedMs) override;
    // Death (14) takes the body out of the world.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_ACTORS_COLLISION; }
    bool HasNoSaveState() const override { return false; }
    // The body joins the physics world with the current filter (once).
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    const CComponentActorsCollision* GetCollisionData() const;
    float GetRadius() const { return m_radius; }
    float GetHeight() const { return m_height; }
    // The capsule's top above the owner's position: its height plus the record's vertical offset.
    float GetTopHeight() const;
    float GetPlayerHitDamage() const;
    // Off keeps the group and mask aside (a second off keeps the first ones) and clears the body's filter;
    // on brings back what was kept.
    void SetCollisionEnabled(bool on);
    // A new group and mask, at once on the body when it exists.
    void SetCollisionFilter(uint16_t group, uint16_t mask);
    uint16_t GetCollisionGroup() const { return m_collisionGroup; }
    uint16_t GetCollisionMask() const { return m_collisionMask; }
    CCharacterBody* GetBody() const { return m_body.get(); }

private:
    // The capsule's centre: the owner's position, the record's offset and half the height up.
    void PlaceAtOwner();

    uint16_t m_collisionMask = kDefaultFilter;
    uint16_t m_collisionGroup = kDefaultFilter;
    uint16_t m_savedMask = 0;
    uint16_t m_savedGroup = 0;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    std::unique_ptr<CCharacterBody> m_body;
};
