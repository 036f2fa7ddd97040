#pragma once

#include "Math/CapsuleTests.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CGameObject;

// A hit shape of a breakable object (a capsule or a sphere) that shots and view volumes are tested
// against. Its local shape is placed in world space by Update, from the scene node it follows, else
// from its object's position and rotation. The component that creates it owns it.
class CHitShape {
public:
    enum EKind : int32_t { KIND_SPHERE = 0, KIND_CAPSULE = 1 };

    CHitShape(const CHitShape&) = delete;
    CHitShape& operator=(const CHitShape&) = delete;
    virtual ~CHitShape() = default;

    // Recomputes the world placement from the followed node's absolute transform, else from the object.
    virtual void Update(const CGameObject& owner) = 0;
    virtual EKind GetKind() const = 0;
    // The centre of the shape in world space.
    virtual vantor::core::vector3df GetCenter() const = 0;
    virtual float GetRadius() const = 0;
    // Capsule: the distance between its local end points; sphere: its radius.
    virtual float GetLength() const = 0;
    // Whether the shot capsule overlaps the shape: a is the point of the shot's axis nearest to the
    // shape, b that point held near the shape's middle (see the kinds).
    virtual bool TestCapsule(const SCapsule& shot, vantor::core::vector3df& a, vantor::core::vector3df& b) const = 0;
    // Whether the shape lies within the view volume; centre is then the shape's world centre.
    virtual bool TestVolume(const SViewVolume& volume, vantor::core::vector3df& centre) const = 0;

    // Follows the node (a counted reference); null follows the object.
    void SetNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_node = node; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetNode() const { return m_node; }

protected:
    CHitShape() = default;
    // A local point in world space by the followed node, else by the object's position and rotation.
    vantor::core::vector3df ToWorld(const CGameObject& owner, const vantor::core::vector3df& local) const;

private:
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
};

// A capsule: a local segment with a radius. The point b of a shot test is moved along the local axis
// by the axis shift.
class CHitShapeCapsule : public CHitShape {
public:
    explicit CHitShapeCapsule(float radius) { m_world.radius = radius; }

    void SetRadius(float radius) { m_world.radius = radius; }
    void SetLocalEnds(const vantor::core::vector3df& a, const vantor::core::vector3df& b) {
        m_localA = a;
        m_localB = b;
    }
    // Turns the local end points set so far by the Euler angles in degrees (x, then y, then z; the
    // quaternion normalised unless its length is 0) and adds the offset; the rotation is kept.
    void SetLocalTransform(const vantor::core::vector3df& offset, const vantor::core::vector3df& rotationDegrees);
    void SetAxisShift(float shift) { m_axisShift = shift; }
    const vantor::core::vector3df& GetLocalA() const { return m_localA; }
    const vantor::core::vector3df& GetLocalB() const { return m_localB; }
    const vantor::core::quaternion& GetLocalRotation() const { return m_localRotation; }
    const SCapsule& GetWorldCapsule() const { return m_world; }

    void Update(const CGameObject& owner) override;
    EKind GetKind() const override { return KIND_CAPSULE; }
    vantor::core::vector3df GetCenter() const override { return (m_world.start + m_world.end) * 0.5f; }
    float GetRadius() const override { return m_world.radius; }
    float GetLength() const override { return m_localA.getDistanceFrom(m_localB); }
    bool TestCapsule(const SCapsule& shot, vantor::core::vector3df& a, vantor::core::vector3df& b) const override;
    bool TestVolume(const SViewVolume& volume, vantor::core::vector3df& centre) const override;

private:
    SCapsule m_world;
    vantor::core::vector3df m_localA;
    vantor::core::vector3df m_localB;
    vantor::core::quaternion m_localRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float m_axisShift = 0.0f;
};

// A sphere: a local centre with a radius.
class CHitShapeSphere : public CHitShape {
public:
    explicit CHitShapeSphere(float radius) { m_world.radius = radius; }

    void SetRadius(float radius) { m_world.radius = radius; }
    void SetLocalCenter(const vantor::core::vector3df& centre) { m_localCentre = centre; }
    const vantor::core::vector3df& GetLocalCenter() const { return m_localCentre; }

    void Update(const CGameObject& owner) override;
    EKind GetKind() const override { return KIND_SPHERE; }
    vantor::core::vector3df GetCenter() const override { return m_world.centre; }
    float GetRadius() const override { return m_world.radius; }
    float GetLength() const override { return m_world.radius; }
    bool TestCapsule(const SCapsule& shot, vantor::core::vector3df& a, vantor::core::vector3df& b) const override;
    bool TestVolume(const SViewVolume& volume, vantor::core::vector3df& centre) const override;

private:
    SSphere m_world;
    vantor::core::vector3df m_localCentre;
};
