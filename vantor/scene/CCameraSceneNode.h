#pragma once

#include "vantor/scene/ICameraSceneNode.h"

namespace vantor::scene {

constexpr uint32_t ESNT_CAMERA = makeTypeCode('c', 'a', 'm', '_');

// The engine's camera. The projection is rebuilt only after a setter changed it; the view, view-projection,
// inverse view and frustum are rebuilt once per registration (or by recalculateViewMatrix), and while the
// camera is its scene manager's active camera it registers itself for the camera pass, whose drawing hands
// the projection and the view to the video driver.
class CCameraSceneNode : public ICameraSceneNode {
public:
    CCameraSceneNode(int32_t id, const core::vector3df& position, const core::vector3df& target,
                     bool farPlaneInfinite = false);

    void renderInternal(void* renderData) override;
    bool onRegisterSceneNodeInternal(const void* context) override;
    // The frustum's box.
    const core::aabbox3df& getBoundingBox() const override { return m_viewFrustum.boundingBox; }
    // Leaving the tree also stops the camera being its scene manager's active camera.
    void remove() override;
    uint32_t getType() const override { return ESNT_CAMERA; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    // Cameras are not cloned with a subtree: none.
    Ptr<ISceneNode> clone() override { return nullptr; }
    // The aspect follows the scene manager's current render target.
    void onSceneManagerChanged() override;

    void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) override;
    const core::matrix4& getProjectionMatrix() override;
    const core::matrix4& getViewMatrix() const override { return m_view; }
    void setTarget(const core::vector3df& target) override { m_target = target; }
    const core::vector3df& getTarget() const override { return m_target; }
    Ptr<ISceneNode> getTargetNode() const override { return nullptr; }
    void setUpVector(const core::vector3df& up) override { m_upVector = up; }
    const core::vector3df& getUpVector() const override { return m_upVector; }
    float getZNear() const override { return m_zNear; }
    float getZFar() const override { return m_zFar; }
    float getAspect() const override { return m_aspect; }
    float getFovy() const override { return m_fovy; }
    bool isFarPlaneInfinite() const override { return m_farPlaneInfinite; }
    void setZNear(float zNear) override { setProjectionField(m_zNear, zNear); }
    void setZFar(float zFar) override { setProjectionField(m_zFar, zFar); }
    void setAspect(float aspect) override { setProjectionField(m_aspect, aspect); }
    void setFovy(float fovy) override { setProjectionField(m_fovy, fovy); }
    void setFarPlaneInfinite(bool infinite) override;
    const SViewFrustum& getViewFrustum() const override { return m_viewFrustum; }
    void setInputReceiverEnabled(bool enabled) override { m_inputReceiverEnabled = enabled; }
    bool isInputReceiverEnabled() const override { return m_inputReceiverEnabled; }

    // Offers the event to the animators that take events, in list order; true when one consumed it.
    bool onEvent(const SEvent& event) override;
    // Half height of the orthogonal view volume.
    float getMagy() const { return m_magy; }
    void setMagy(float magy) { setProjectionField(m_magy, magy); }
    void recalculateProjectionMatrix();
    // Rebuilds view, view-projection, inverse view and frustum from the absolute position and the target.
    void recalculateViewMatrix() override;

    const core::matrix4& getViewProjectionMatrix() const { return m_viewProjection; }
    const core::matrix4& getInverseViewMatrix() const { return m_inverseView; }
    bool isProjectionDirty() const { return (m_cameraFlags & kProjectionDirty) != 0; }

private:
    static constexpr uint16_t kProjectionDirty = 2;

    void setProjectionField(float& field, float value) {
        field = value;
        m_cameraFlags |= kProjectionDirty;
    }
    void takeAspectFromRenderTarget();

    core::vector3df m_target;
    core::vector3df m_upVector{0.0f, 1.0f, 0.0f};
    float m_magy = 0.0f;
    float m_fovy = 1.2566371f; // 2 pi / 5
    float m_aspect = 4.0f / 3.0f;
    float m_zNear = 1.0f;
    float m_zFar = 3000.0f;
    bool m_farPlaneInfinite;
    bool m_inputReceiverEnabled = true;
    SViewFrustum m_viewFrustum;
    core::matrix4 m_view;
    core::matrix4 m_projection;
    core::matrix4 m_viewProjection;
    core::matrix4 m_inverseView;
    uint16_t m_cameraFlags = kProjectionDirty;
};

} // namespace vantor::scene
