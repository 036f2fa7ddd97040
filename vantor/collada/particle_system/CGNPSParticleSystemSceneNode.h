#pragma once

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/IParticleSystem.h"

#include <cstdint>

namespace vantor::collada::particle_system {

// Every GNPS particle-system node answers this type.
constexpr uint32_t ESNT_GNPS_PARTICLE_SYSTEM = scene::makeTypeCode('d', 'a', 'e', 'g');
static_assert(ESNT_GNPS_PARTICLE_SYSTEM == 0x67656164u);

// One GNPS particle system of a scene database in the scene graph. The node builds the system from the
// database's 300-byte description, binds the database's channels (the material's colour and texture transform,
// and the channels named after the node's UID) into it, hands it the force nodes the instance names, advances it
// every frame and draws its baked particles. Baked positions are in world space, so the draw uses the identity
// world transform. The description and the channels belong to the database, which outlives the node.
class CGNPSParticleSystemSceneNode : public IParticleSystemSceneNode {
public:
    CGNPSParticleSystemSceneNode(const CColladaDatabase& database, const TResRef<SParticleSystem2>& description,
                                 const TResTableRef<SStringEntry>& forceBindings, CRootSceneNode* sceneOwner);
    // Takes the system out of the manager's list and deletes it (its forces go with it).
    ~CGNPSParticleSystemSceneNode() override;

    void renderInternal(void* context) override;
    // Queues the node while it is visible with a visible parent and has live particles.
    bool onRegisterSceneNodeInternal(const void* context) override;
    void onAnimate(float elapsedMs) override;
    // The system's box relative to the node's position, kept per node.
    const core::aabbox3df& getBoundingBox() const override;
    // The system's box itself, in world space.
    using IParticleSystemSceneNode::getTransformedBoundingBox;
    const core::aabbox3df& getTransformedBoundingBox() override;
    const char* getUID() const override { return m_uid != nullptr ? m_uid : ""; }
    uint32_t getType() const override { return ESNT_GNPS_PARTICLE_SYSTEM; }

    void buildSystem(video::IVideoDriver* driver, bool billboard, uint32_t vertexFormat,
                     const Ptr<scene::CMeshBuffer>& renderMesh) override;
    int32_t getParticleCount() override;
    void* getParameter(const char* name) override;
    void bindMaterials(bool noBuffer) override;
    void attachForces(scene::ISceneNode* root) override;

    // The system built by buildSystem; null before.
    ps::IParticleSystem<ps::GNPSParticle>* getSystem() const { return m_system; }
    TResRef<SParticleSystem2> getDescription() const { return m_description; }

private:
    void writeDescription(bool billboard);
    void bindChannels();
    video::CMaterial* material() const { return m_materials.empty() ? nullptr : m_materials.front().get(); }

    TResRef<SParticleSystem2> m_description;
    const char* m_uid = nullptr;
    ps::IParticleSystem<ps::GNPSParticle>* m_system = nullptr;
    void* m_viewRotMatrixParameter = nullptr; // the system's "ViewRotMatrix"
    float m_lastTimeStepMs = 0.0f;
    uint32_t m_renderBufferSize = 0;
    mutable core::aabbox3df m_relativeBox = core::aabbox3df::empty();
};

} // namespace vantor::collada::particle_system
