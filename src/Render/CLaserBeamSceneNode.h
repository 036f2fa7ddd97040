#pragma once

#include "Render/CClientGeometrySceneNode.h"

#include <string>

// A continuous beam from the node to a target its owner moves every frame. In quad mode it is one quad from the
// origin to the target, turned about the beam to face the camera, textured along the beam (with scrolling, five
// repeats moving one repeat per texture width in milliseconds). In mesh mode it holds a beam mesh from a scene
// file, stretched along its +y to reach the target, turned toward it and clipped in its shader ("u_clipPlane")
// by a plane through the target. The owner hands the target (and the clip direction) over by value each frame.
class CLaserBeamSceneNode : public CClientGeometrySceneNode {
public:
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('n', 'l', 'r', 'y');
    static constexpr const char* kClipPlaneParameter = "u_clipPlane";

    // Null parent: the game scene manager's global root adopts the node. An empty mesh file makes a quad beam of
    // the effect of the effect file.
    CLaserBeamSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, bool scrolling,
                        const std::string& meshFile, const std::string& effectFile, const std::string& effectName);

    uint32_t getType() const override { return kType; }
    // Quad mode: the scroll and the quad toward the target; mesh mode: the mesh aimed and stretched.
    void onAnimate(float elapsedMs) override;
    // Quad mode: the quad; mesh mode: the clip plane on the mesh's materials (the mesh draws itself).
    void renderInternal(void* renderData) override;

    // Half width := width / 2.
    void SetWidth(float width) { m_halfWidth = width * 0.5f; }
    // Binds the texture to "Texture0" and takes its width in pixels as the scroll period.
    void SetTexture(vantor::video::ITexture* texture);
    // The beam's end in world space, and (mesh mode) the clip plane's normal as a world direction.
    void SetTarget(const vantor::core::vector3df& target);
    void SetClipDirection(const vantor::core::vector3df& direction) { m_clipDirection = direction; }

    bool IsMeshMode() const { return m_meshMode; }
    float GetMeshLength() const { return m_meshLength; }
    float GetScrollPeriod() const { return m_scrollPeriod; }
    const vantor::core::vector3df& GetEndPoint() const { return m_endPoint; }
    const vantor::core::vector3df& GetSideOffset() const { return m_sideOffset; }
    // The plane written at the last draw in mesh mode (normal, −normal · target), in the mesh's space.
    const float* GetClipPlane() const { return m_clipPlane; }
    vantor::scene::ISceneNode* GetMeshNode() const { return m_meshNode; }

private:
    // The quad from the node's origin to the target, in the node's space, facing the active camera.
    void UpdateQuad();
    void AimMesh();

    uint16_t m_textureParameter;
    vantor::scene::ISceneNode* m_meshNode = nullptr;
    vantor::core::vector3df m_target;
    bool m_hasTarget = false;
    vantor::core::vector3df m_clipDirection;
    vantor::core::vector3df m_endPoint;
    vantor::core::vector3df m_sideOffset;
    vantor::core::vector3df m_sideDirection;
    float m_halfWidth = 0.0f;
    float m_scrollPeriod = 1.0f;
    bool m_scrolling;
    bool m_meshMode = false;
    float m_meshLength = 0.0f;
    float m_clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
