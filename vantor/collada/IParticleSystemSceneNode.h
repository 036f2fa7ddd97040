#pragma once

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vantor::scene {
class CMeshBuffer;
}

namespace vantor::video {
class IBuffer;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::collada {

class CRootSceneNode;
namespace particle_system {
class CForceSceneNode;
}

// The scene node that puts one particle system into a scene database's scene graph. The particle families'
// nodes derive from it, build their system and draw it; this base keeps what both share: the database, the
// materials of the instance, the force nodes that push the system, the mesh drawn per particle, and the render
// resources every particle node shares (default billboard quads per vertex layout and index buffers that repeat
// a template per particle). Animation reaches a system's parameters through getParameter, which binds
// emitter-parameter channels to the parameters' storage (the storage lives as long as the node).
class IParticleSystemSceneNode : public scene::ISceneNode {
public:
    // The index buffer drawn for one template mesh of non-billboard nodes.
    struct PSRenderData {
        Ptr<scene::CMeshBuffer> mesh;
        Ptr<video::IBuffer> indexBuffer;
        int32_t particleCapacity = 0; // particles the index buffer holds
    };

    // A node made outside a scene database.
    IParticleSystemSceneNode();
    // A node of a database instance: its force references ("#" and a force node's UID each) and the root that
    // builds the scene, which keeps the node in its list of particle systems.
    IParticleSystemSceneNode(const CColladaDatabase& database, const TResTableRef<SStringEntry>& forceBindings,
                             CRootSceneNode* sceneOwner);
    ~IParticleSystemSceneNode() override;

    // The node itself is what culling tests, with no extra data.
    void getCullingData(scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    Ptr<video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override { return static_cast<uint32_t>(m_materials.size()); }
    Ptr<ISceneNode> clone() override { return nullptr; }

    // Creates the system and writes the scene file's description into its parameters. billboard: quads on the
    // default quad, else copies of renderMesh; the vertex format's low 16 bits are the attribute mask and bit 16
    // asks for baked normals.
    virtual void buildSystem(video::IVideoDriver* driver, bool billboard, uint32_t vertexFormat,
                             const Ptr<scene::CMeshBuffer>& renderMesh) = 0;
    // Live particles of the system.
    virtual int32_t getParticleCount() = 0;
    // The storage of the system's parameter of that name, or null when the system has no such parameter.
    virtual void* getParameter(const char* name) = 0;
    // Binds the database's animation data and material tracks into the system; without noBuffer, the node
    // also keeps client memory for the system's baked vertices.
    virtual void bindMaterials(bool noBuffer) = 0;
    // Replaces the first material (the node must have one).
    virtual void setMaterial(const Ptr<video::CMaterial>& material);
    // Finds the force nodes the instance names under the root and hands them to the system.
    virtual void attachForces(scene::ISceneNode* root) = 0;
    // Sets the system's "RenderMesh" and "OutIndexBuffer" from the shared resources for `particles` particles,
    // capped so that every vertex stays addressable by 16-bit indices; answers the capped count.
    virtual int32_t createRenderBuffers(int32_t particles);

    // Appends the scene's material of the binding (made by the scene owner); nothing when there is none.
    void addMaterial(const TResRef<SMaterialBinding>& binding, video::IVideoDriver* driver);
    const std::vector<particle_system::CForceSceneNode*>& getForceNodes() const { return m_forceNodes; }

    // The default quad for a vertex attribute mask: made on first request, then shared.
    static Ptr<scene::CMeshBuffer> getDefaultQuad(video::IVideoDriver* driver, uint32_t attributeMask);
    // The index buffer every default-quad node draws with, rebuilt when it is too small for `particles`.
    static Ptr<video::IBuffer> getBillboardIndexBuffer(video::IVideoDriver* driver, int32_t particles);
    // The index buffer of a template mesh, rebuilt when it is too small for `particles`.
    static Ptr<video::IBuffer> getMeshIndexBuffer(video::IVideoDriver* driver, int32_t particles,
                                                  const Ptr<scene::CMeshBuffer>& mesh);
    // Lets go of every shared quad and index buffer; the next request makes them again.
    static void clearSharedRenderData();

protected:
    // For each force reference of the instance, the force node held by the node of that UID under root (the
    // last one when it holds several; null when there is none), kept in m_forceNodes in reference order.
    void collectForceNodes(scene::ISceneNode* root);
    // The active camera's view matrix; the identity without a scene manager or camera.
    core::matrix4 activeViewMatrix() const;
    // The system's "BBox" less the node's absolute translation (rotation and scale ignored), written into box;
    // an empty box before the system is built.
    const core::aabbox3df& relativeBoundingBox(core::aabbox3df& box) const;
    // The system's "BBox" itself (world space); emptyBox, emptied, before the system is built.
    const core::aabbox3df& systemBoundingBox(core::aabbox3df& emptyBox) const;
    // Queues the node for drawing while it is visible with a visible parent and has particles; always true.
    bool registerWhileAlive(const void* context, int32_t particles);
    // Readies a draw: false without a render driver; else the system's "ViewMatrix" takes the active camera's
    // and the world transform is the identity (the bake places the particles in world space).
    bool prepareDraw();
    // Draws the baked output with the first material: its texture transform (already in the baked texture
    // coordinates) reset when the node has a texture track, its diffuse colour white when the system has a
    // colour track.
    void drawBaked(const scene::CMeshBuffer& output, bool colorTrack);
    // The first material's diffuse colour (parameter m_diffuseColorParameterId) as a 32-bit colour word; opaque
    // white when there is none.
    uint32_t materialBaseColor() const;

    std::optional<CColladaDatabase> m_database;
    Ptr<scene::CMeshBuffer> m_renderMesh;
    void* m_viewMatrixParameter = nullptr;  // the system's "ViewMatrix"
    void* m_boundingBoxParameter = nullptr; // the system's "BBox"
    TResTableRef<SStringEntry> m_forceBindings;
    CRootSceneNode* m_sceneOwner = nullptr;
    std::vector<Ptr<video::CMaterial>> m_materials;
    std::vector<const char*> m_materialNames; // the id of each material's record, the target of its channels
    std::vector<particle_system::CForceSceneNode*> m_forceNodes;
    bool m_hasTextureTrack = false;
    uint16_t m_diffuseColorParameterId = 0;
    uint16_t m_textureTransformParameterId = 0;
    bool m_ownMesh = false; // draws billboards on a default quad
    video::IVideoDriver* m_renderDriver = nullptr;
    uint32_t m_vertexFormat = 0;
    uint16_t m_nodeFlags = 0;                  // bit 0: the system bakes normals
    std::unique_ptr<uint8_t[]> m_renderBuffer; // client memory of the system's output vertices
};

} // namespace vantor::collada
