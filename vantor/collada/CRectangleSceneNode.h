#pragma once

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/SColor.h"

#include <cstdint>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::collada {

constexpr uint32_t ESNT_RECTANGLE = scene::makeTypeCode('c', 'r', 'n', 's');

// One coloured, textured quad drawn over the scene at the node's place on the screen: it lies in the plane of
// the camera's right and up directions just in front of the camera on the line of sight through the node,
// its size is the node's width and height whatever its distance, it spins about the line of sight by an
// angle that grows with the distance, and it is drawn with the depth test forced to pass. Its four vertices
// live in client memory and are rebuilt at every draw.
class CRectangleSceneNode : public scene::ISceneNode {
public:
    // What a scene database gives a rectangle.
    struct SCreation {
        const char* name = "";
        float width = 1.0f;
        float height = 1.0f;
        float rotationSpeed = 0.0f;
        // Radians.
        float rotationOffset = 0.0f;
    };
    // Answers true when the node is not to be drawn, from {node x, y, z, camera x, y, z}.
    using RegistrationFilter = bool (*)(const float (&positions)[6], void* userData);

    // One vertex of the client block: position, texture coordinates, normal and colour, 36 bytes.
    struct SVertex {
        float position[3];
        float texCoord[2];
        float normal[3];
        uint32_t color;
    };

    // The buffer is made through the driver; the material comes later (setMaterial).
    CRectangleSceneNode(video::IVideoDriver* driver, const SCreation& creation, const CColladaDatabase& database);

    // Registers the material's draw (pass chosen by the material) unless the filter refuses.
    bool onRegisterSceneNodeInternal(const void* context) override;
    // Rebuilds the four corners from the driver's view and projection and the active camera; with a context,
    // draws them as a strip with the depth comparison forced to "always" and put back afterwards.
    void renderInternal(void* context) override;
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    void getCullingData(scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    uint32_t getType() const override { return ESNT_RECTANGLE; }
    // "Width", "Height" and "VColor" (the colour of vertex 0).
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    // A rectangle cannot be cloned.
    Ptr<ISceneNode> clone() override { return nullptr; }

    // A size of 0 becomes 1.
    virtual void setSize(float width, float height);
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }

    void setRegistrationFilter(RegistrationFilter filter, void* userData) {
        m_filter = filter;
        m_filterData = userData;
    }
    void setMaterial(const Ptr<video::CMaterial>& material) { m_material = material; }
    const Ptr<video::CMaterial>& getRectangleMaterial() const { return m_material; }
    // The node's own rotation stays reachable beside the spin's speed and offset.
    using scene::ISceneNode::setRotation;
    void setRotation(float speed, float offset) {
        m_rotationSpeed = speed;
        m_rotationOffset = offset;
    }
    const SVertex& getVertex(uint32_t index) const { return m_vertices[index]; }
    const Ptr<video::CVertexStreams>& getVertexStreams() const { return m_streams; }

private:
    // The corners for the driver's current view and projection; false without camera or driver.
    bool updateVertices(video::IVideoDriver*& driver);

    RegistrationFilter m_filter = nullptr;
    void* m_filterData = nullptr;
    float m_rotationSpeed;
    float m_rotationOffset;
    float m_width = 1.0f;
    float m_height = 1.0f;
    core::aabbox3df m_box = core::aabbox3df::empty();
    Ptr<video::CMaterial> m_material;
    SVertex m_vertices[4];
    Ptr<video::CVertexStreams> m_streams;
    CColladaDatabase m_database;
};

} // namespace vantor::collada
