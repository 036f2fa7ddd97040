#pragma once

#include "vantor/IEventReceiver.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SViewFrustum.h"

namespace vantor::scene {

// The camera interface: a node that looks from its absolute position toward a target through a perspective or
// orthogonal projection, and keeps the view, projection and frustum of its last view rebuild.
class ICameraSceneNode : public ISceneNode, public IEventReceiver {
public:
    // rotation holds Euler angles in radians (about x, y and z).
    ICameraSceneNode(int32_t id, const core::vector3df& position, const core::vector3df& rotation,
                     const core::vector3df& scale)
        : ISceneNode(id, position, core::quaternion::fromEulerRadians(rotation.X, rotation.Y, rotation.Z), scale) {}

    // Takes the matrix as the projection until a setter marks the projection for rebuilding.
    virtual void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) = 0;
    virtual const core::matrix4& getProjectionMatrix() = 0;
    virtual const core::matrix4& getViewMatrix() const = 0;
    // Rebuilds the view from the current absolute position and target.
    virtual void recalculateViewMatrix() {}
    virtual void setTarget(const core::vector3df& target) = 0;
    virtual const core::vector3df& getTarget() const = 0;
    // The node the camera follows; none for a plain camera.
    virtual Ptr<ISceneNode> getTargetNode() const = 0;
    virtual void setUpVector(const core::vector3df& up) = 0;
    virtual const core::vector3df& getUpVector() const = 0;
    virtual float getZNear() const = 0;
    virtual float getZFar() const = 0;
    virtual float getAspect() const = 0;
    virtual float getFovy() const = 0;
    virtual bool isFarPlaneInfinite() const = 0;
    virtual void setZNear(float zNear) = 0;
    virtual void setZFar(float zFar) = 0;
    virtual void setAspect(float aspect) = 0;
    virtual void setFovy(float fovy) = 0;
    virtual void setFarPlaneInfinite(bool infinite) = 0;
    virtual const SViewFrustum& getViewFrustum() const = 0;
    virtual void setInputReceiverEnabled(bool enabled) = 0;
    virtual bool isInputReceiverEnabled() const = 0;
    virtual bool isOrthogonal() const { return m_isOrthogonal; }

protected:
    bool m_isOrthogonal = false;
};

} // namespace vantor::scene
