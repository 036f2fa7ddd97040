#pragma once

#include "Player/THitRecord.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CGameObject;

// A segment with a width: the path of a bullet in one frame.
struct SHitSegment {
    vantor::core::vector3df start;
    vantor::core::vector3df end;
    float width = 0.0f;
};

// A hit shape of an object (a capsule or a sphere) that bullets are tested against. Its local shape is
// placed in world space from the scene node it is bound to, else from its object's position and rotation.
// The component that creates it owns it.
class CCollisionBody {
public:
    CCollisionBody(const CCollisionBody&) = delete;
    CCollisionBody& operator=(const CCollisionBody&) = delete;
    virtual ~CCollisionBody() = default;

    // Recomputes the world placement from the bound node's absolute transform, else from the object.
    virtual void UpdateWorldPlacement(const CGameObject& owner) = 0;
    // The centre of the shape in world space.
    virtual vantor::core::vector3df GetCentre() const = 0;
    // Whether the segment comes within the shape (its width counting); nearest is the segment's point
    // nearest to the shape, contact the point on the shape.
    virtual bool TestSegment(const SHitSegment& segment, vantor::core::vector3df& nearest,
                             vantor::core::vector3df& contact) const = 0;

    // A counted reference to the node the shape follows; null unbinds.
    void BindToNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_node = node; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetNode() const { return m_node; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    // Scales the damage of a hit; 1.0 unless a maker changes it.
    float GetFactor() const { return m_factor; }
    // Fills the record with a hit of this shape (the shape's index among its owner's) at the nearest
    // point, distanceSq from the segment's start.
    void FillHitRecord(THitRecord& hit, CGameObject& owner, int32_t index, float distanceSq,
                       const vantor::core::vector3df& nearest, const vantor::core::vector3df& contact) const;

protected:
    explicit CCollisionBody(float radius) : m_radius(radius) {}
    // A local point in world space by the bound node, else by the object's placement.
    vantor::core::vector3df ToWorld(const CGameObject& owner, const vantor::core::vector3df& local) const;

private:
    float m_factor = 1.0f;
    float m_radius;
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
};

// A capsule: a local segment with a radius.
class CCollisionCapsule : public CCollisionBody {
public:
    explicit CCollisionCapsule(float radius) : CCollisionBody(radius) {}

    void SetSegment(const vantor::core::vector3df& a, const vantor::core::vector3df& b) {
        m_localA = a;
        m_localB = b;
    }
    // Turns both segment points by the Euler angles in degrees (a quaternion from the half angles,
    // normalised) and adds the offset.
    void Place(const vantor::core::vector3df& offset, const vantor::core::vector3df& rotationDegrees);
    const vantor::core::vector3df& GetLocalA() const { return m_localA; }
    const vantor::core::vector3df& GetLocalB() const { return m_localB; }
    const vantor::core::vector3df& GetWorldA() const { return m_worldA; }
    const vantor::core::vector3df& GetWorldB() const { return m_worldB; }

    void UpdateWorldPlacement(const CGameObject& owner) override;
    vantor::core::vector3df GetCentre() const override { return (m_worldA + m_worldB) * 0.5f; }
    bool TestSegment(const SHitSegment& segment, vantor::core::vector3df& nearest,
                     vantor::core::vector3df& contact) const override;

private:
    vantor::core::vector3df m_localA;
    vantor::core::vector3df m_localB;
    vantor::core::vector3df m_worldA;
    vantor::core::vector3df m_worldB;
};

// A sphere: a local centre with a radius.
class CCollisionSphere : public CCollisionBody {
public:
    explicit CCollisionSphere(float radius) : CCollisionBody(radius) {}

    void SetLocalCentre(const vantor::core::vector3df& centre) { m_localCentre = centre; }
    const vantor::core::vector3df& GetLocalCentre() const { return m_localCentre; }

    void UpdateWorldPlacement(const CGameObject& owner) override;
    vantor::core::vector3df GetCentre() const override { return m_worldCentre; }
    bool TestSegment(const SHitSegment& segment, vantor::core::vector3df& nearest,
                     vantor::core::vector3df& contact) const override;

private:
    vantor::core::vector3df m_localCentre;
    vantor::core::vector3df m_worldCentre;
};
