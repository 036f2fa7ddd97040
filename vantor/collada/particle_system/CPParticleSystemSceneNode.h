#pragma once

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/IParticleSystem.h"
#include "vantor/ps/SParticle.h"

#include <cstdint>

namespace vantor::collada::particle_system {

// Every P particle-system node answers this type.
constexpr uint32_t ESNT_P_PARTICLE_SYSTEM = scene::makeTypeCode('d', 'a', 'e', 'p');
static_assert(ESNT_P_PARTICLE_SYSTEM == 0x70656164u);

// One P particle system of a scene database in the scene graph. The node builds the system from the database's
// 144-byte description, binds the material's colour and texture-transform channels into it (the last material
// decides), hands it the force nodes the instance names, advances it every frame with the material's diffuse
// colour as base colour and draws its baked particles. "MaxParticles" 0, or above what 16-bit indices reach for
// the template, becomes that limit, and the bake buffer is sized from what the render data needs. The
// description and the channels belong to the database, which outlives the node.
class CPParticleSystemSceneNode : public IParticleSystemSceneNode {
public:
    CPParticleSystemSceneNode(const CColladaDatabase& database, const TResRef<SParticleSystem>& description,
                              const TResTableRef<SStringEntry>& forceBindings, CRootSceneNode* sceneOwner);
    // Takes the system out of the manager's list and deletes it (its forces go with it).
    ~CPParticleSystemSceneNode() override;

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
    uint32_t getType() const override { return ESNT_P_PARTICLE_SYSTEM; }

    void buildSystem(video::IVideoDriver* driver, bool billboard, uint32_t vertexFormat,
                     const Ptr<scene::CMeshBuffer>& renderMesh) override;
    int32_t getParticleCount() override;
    void* getParameter(const char* name) override;
    void bindMaterials(bool noBuffer) override;
    void attachForces(scene::ISceneNode* root) override;

    // The system built by buildSystem; null before.
    ps::IParticleSystem<ps::SParticle>* getSystem() const { return m_system; }
    TResRef<SParticleSystem> getDescription() const { return m_description; }

private:
    void writeDescription();
    void bindChannels(std::size_t material);
    video::CMaterial* material() const { return m_materials.empty() ? nullptr : m_materials.front().get(); }

    TResRef<SParticleSystem> m_description;
    const char* m_uid = nullptr;
    ps::IParticleSystem<ps::SParticle>* m_system = nullptr;
    float m_lastTimeStepMs = 0.0f;
    uint32_t m_renderBufferSize = 0;
    mutable core::aabbox3df m_relativeBox = core::aabbox3df::empty();
};

} // namespace vantor::collada::particle_system
