#pragma once

#include "Events/IEventRecv.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class CHitShape;
class CComponentBreakable;
struct THitRecord;
struct SCapsule;

// The behaviour of component type id 19: an object that breaks. It has a health value, takes damage
// from explosions (and, without hit shapes, from bullet hits on the object) and, as the health falls
// below the thresholds of its damage states, switches the object's animation state and may switch its
// collision off. Bullets in flight are tested against its own hit shapes, capsules and spheres on named
// nodes, which share one pool of bullet hit points; using them up sets the state of the shape hit.
class CBreakableComponent : public IComponent, public IEventRecv {
public:
    // The thresholds are percent of the starting health.
    static constexpr float kStartThreshold = 100.0f;

    explicit CBreakableComponent(CGameObject* owner);
    ~CBreakableComponent() override;

    void Init() override;
    // Binds the hit shapes to the current nodes again and starts over with full health.
    void OnNodesChanged() override;
    void Reset() override { m_velocity = vantor::core::vector3df(); }
    // Moves the object by its velocity and places the hit shapes.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_BREAKABLE; }

    // Bullet travel, bullet hits on the object and explosions, while enabled and the object lives.
    virtual void HandleEvent(const EventRecord* event);
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // Nothing once the health is 0 or less; otherwise subtracts the amount and takes every damage state
    // that the health has now passed, in record order.
    void ApplyDamage(float amount);
    // Tests a bullet segment against the hit shapes and fills the record with the nearest shape hit
    // nearer than the record's distance; false when the object is dead or nothing was taken.
    bool RayTest(const SCapsule& segment, THitRecord& hit) const;

    float GetHealth() const { return m_health; }
    float GetBulletHitPoints() const { return m_bulletHitPoints; }
    float GetCurrentThreshold() const { return m_currentThreshold; }
    const std::vector<std::unique_ptr<CHitShape>>& GetHitShapes() const { return m_hitShapes; }
    // World units per millisecond; zero unless set.
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }

private:
    const CComponentBreakable* GetBreakableData() const;
    void BindShape(CHitShape& shape, const char* nodeName, bool unbindWhenMissing) const;
    void StartOver();
    // The sphere around the hit shapes as they are placed now; called whenever they change.
    void UpdateBound();
    // Switches layer 0 of the object's state set to the row unless it is there already.
    void SetObjectState(int32_t row, bool onlyWhenDifferent) const;

    bool m_initialised = false;
    std::vector<std::unique_ptr<CHitShape>> m_hitShapes;
    // Holds every hit shape with its radius: a shot passing it by touches none of them, so most bullets
    // announced to the object are answered without a test of each shape. Negative: no shapes.
    vantor::core::vector3df m_boundCentre;
    float m_boundRadius = -1.0f;
    vantor::core::vector3df m_velocity;
    float m_bulletHitPoints = 0.0f;
    float m_health = 0.0f;
    float m_currentThreshold = kStartThreshold;
};
