/*
 * Turns a position, a target point and an up vector into the view, projection and frustum data of
 * a scene camera, and hands the two matrices to the driver. Lens changes made here only mark the
 * projection dirty; it is rebuilt on the next read or at the next registration. Registration
 * recomputes the view matrix, the combined matrix, the inverse view and the frustum, and rendering
 * later uploads the view matrix stored then.
 */
#include "vantor/scene/CCameraSceneNode.h"

#include "vantor/core/buildCameraLookAtMatrix.h"
#include "vantor/io/IAttributes.h"
#include "vantor/scene/CSceneManager.h"

#include <cmath>

namespace vantor::scene {

CCameraSceneNode::CCameraSceneNode(int32_t id, const core::vector3df& position, const core::vector3df& target,
                                   bool farPlaneInfinite)
    : ICameraSceneNode(id, position, core::vector3df(0.0f, 0.0f, 0.0f), core::vector3df(1.0f, 1.0f, 1.0f)),
      m_target(target), m_farPlaneInfinite(farPlaneInfinite) {}

// The given matrix stays in force only until the projection is next marked dirty, for example by a
// change of scene manager or by deserializing; it is then rebuilt from the lens fields, and
// isOrthogonal picks the branch of that rebuild.
void CCameraSceneNode::setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) {
    m_projection = projection;
    m_isOrthogonal = isOrthogonal;
    m_cameraFlags &= ~kProjectionDirty;
}

const core::matrix4& CCameraSceneNode::getProjectionMatrix() {
    if (isProjectionDirty()) {
        recalculateProjectionMatrix();
    }
    return m_projection;
}

void CCameraSceneNode::setFarPlaneInfinite(bool infinite) {
    m_farPlaneInfinite = infinite;
    m_cameraFlags |= kProjectionDirty;
}

void CCameraSceneNode::recalculateProjectionMatrix() {
    float* m = m_projection.M;
    for (int i = 0; i < 16; ++i) {
        m[i] = 0.0f;
    }
    if (isOrthogonal()) {
        // m_magy is half the height of the visible volume: a point at y = m_magy lands on 1.
        m[0] = 1.0f / (m_magy * m_aspect);
        m[5] = 1.0f / m_magy;
        m[10] = 2.0f / (m_zNear - m_zFar);
        m[14] = (m_zFar + m_zNear) / (m_zNear - m_zFar);
        m[15] = 1.0f;
    } else {
        // m_fovy is the full vertical angle in radians: at pi / 2 the tangent is 1, so t is 1.
        const double t = 1.0 / std::tan(m_fovy / 2.0);
        m[0] = static_cast<float>(t / m_aspect);
        m[5] = static_cast<float>(t);
        // Makes w the distance in front of the camera, which looks along negative z.
        m[11] = -1.0f;
        if (m_farPlaneInfinite) {
            // The limit of the finite projection as the far distance grows: depth stays finite.
            m[10] = -1.0f;
            m[14] = -2.0f * m_zNear;
        } else {
            // Maps the near plane to depth -1 and the far plane to 1. With near 1 and far 3, h is
            // 0.5, m[10] is -2 and m[14] is -3: distance 1 gives (2 - 3) / 1 = -1, distance 3
            // gives (6 - 3) / 3 = 1.
            const float h = 1.0f / (m_zFar - m_zNear);
            m[10] = -(m_zFar + m_zNear) * h;
            m[14] = -2.0f * m_zNear * m_zFar * h;
        }
    }
    m_cameraFlags &= ~kProjectionDirty;
}

void CCameraSceneNode::recalculateViewMatrix() {
    // The projection must be current before the product below, since the frustum is taken from
    // that product.
    if (isProjectionDirty()) {
        recalculateProjectionMatrix();
    }
    const core::vector3df position = getAbsolutePosition();
    // The target is compared directly with the absolute position, so it is a world space point;
    // the node's own rotation plays no part in the view.
    core::vector3df direction = m_target - position;
    direction.normalize();
    core::vector3df up = m_upVector;
    up.normalize();
    const float dot = std::fabs(direction.dotProduct(up));
    if (dot + 1e-6f >= 1.0f && dot - 1e-6f <= 1.0f) {
        // Looking straight down with up (0, 1, 0) gives a dot of 1, and up becomes (0.5, 1, 0),
        // which again spans a plane with the direction. Only the local copy is tilted; m_upVector
        // keeps its value.
        up.X += 0.5f; // the up vector is nearly parallel to the view direction
    }
    core::buildCameraLookAtMatrix(m_view, position, m_target, up);
    core::matrix4::setProduct(m_viewProjection, m_projection, m_view);
    m_inverseView = m_view;
    m_view.getInverse(m_inverseView);
    m_viewFrustum.cameraPosition = position;
    m_viewFrustum.setFrom(m_viewProjection);
}

void CCameraSceneNode::takeAspectFromRenderTarget() {
    // Stays in place when there is no manager, driver or render target, or when the target's
    // height is 0, which would otherwise be a divisor.
    m_aspect = 4.0f / 3.0f;
    CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr;
    const video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    if (target != nullptr && target->getHeight() > 0) {
        m_aspect = static_cast<float>(target->getWidth()) / static_cast<float>(target->getHeight());
    }
    m_cameraFlags |= kProjectionDirty;
}

void CCameraSceneNode::onSceneManagerChanged() {
    takeAspectFromRenderTarget();
}

bool CCameraSceneNode::onRegisterSceneNodeInternal(const void* context) {
    // Done for an inactive camera too, so its matrices and frustum follow its position; only the
    // active camera gets a render entry.
    recalculateViewMatrix();
    CSceneManager* manager = getSceneManager();
    if (manager != nullptr && manager->getActiveCamera().get() == this) {
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, nullptr, nullptr, ESNRP_CAMERA, nullptr,
                                                               kNodeRenderingLayer);
    }
    return true;
}

void CCameraSceneNode::renderInternal(void* /*renderData*/) {
    CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr;
    if (driver == nullptr) {
        return;
    }
    driver->setTransform(video::ETS_PROJECTION, getProjectionMatrix());
    driver->setTransform(video::ETS_VIEW, m_view);
}

void CCameraSceneNode::remove() {
    CSceneManager* manager = getSceneManager();
    if (manager != nullptr && manager->getActiveCamera().get() == this) {
        manager->setActiveCamera(nullptr);
    }
    ISceneNode::remove();
}

bool CCameraSceneNode::onEvent(const SEvent& event) {
    if (!m_inputReceiverEnabled) {
        return false;
    }
    for (const Ptr<ISceneNodeAnimator>& animator : getAnimators()) {
        // The first animator that handles the event ends the search, so the order of the animators
        // decides who gets it.
        if (animator->isEventReceiverEnabled() && animator->onEvent(event)) {
            return true;
        }
    }
    return false;
}

void CCameraSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    ISceneNode::serializeAttributes(out, options);
    if (out == nullptr) {
        return;
    }
    out->addVector3D("Target", m_target);
    out->addVector3D("UpVector", m_upVector);
    out->addFloat("Fovy", m_fovy);
    out->addFloat("Aspect", m_aspect);
    out->addFloat("ZNear", m_zNear);
    out->addFloat("ZFar", m_zFar);
}

void CCameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    ISceneNode::deserializeAttributes(in, options);
    if (in == nullptr) {
        return;
    }
    // An attribute that is absent leaves the current value as it is.
    if (in->contains("Target")) {
        m_target = in->getVector3D("Target");
    }
    if (in->contains("UpVector")) {
        m_upVector = in->getVector3D("UpVector");
    }
    if (in->contains("Fovy")) {
        m_fovy = in->getFloat("Fovy");
    }
    if (in->contains("ZNear")) {
        m_zNear = in->getFloat("ZNear");
    }
    if (in->contains("ZFar")) {
        m_zFar = in->getFloat("ZFar");
    }
    // The aspect comes from the current render target, not from the stored attributes. The call
    // also marks the projection dirty, which the lens values read above need to take effect.
    takeAspectFromRenderTarget();
}

} // namespace vantor::scene
