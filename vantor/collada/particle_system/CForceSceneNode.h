#pragma once

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PForce.h"
#include "vantor/ps/SParticle.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vantor::collada::particle_system {

// Every force node answers this type; particle nodes recognise force nodes by it.
constexpr uint32_t ESNT_FORCE = scene::makeTypeCode('d', 'a', 'e', 'f');
static_assert(ESNT_FORCE == 0x66656164u);

// One force of a scene database placed in the scene graph: its transform is the force's plane, axis or centre
// and it holds the force's parameter block, which every force it makes for a particle system reads. The node
// is never drawn. It keeps track of the forces it made: when it goes first, it takes them out of their systems
// (they would read its block otherwise); when a system goes first, its forces tell the node.
// The matrix in the block may belong to another node, the transform source: the node keeps that source alive
// (its own ancestors through the parent links, any other node by a counted reference), and once an ancestor
// source is no longer above it the force reads this node's own transformation instead.
class CForceSceneNode : public scene::ISceneNode, private ps::IForceOrigin {
public:
    ~CForceSceneNode() override;

    void renderInternal(void* /*renderData*/) override {}
    // Empty: a force has no extent.
    const core::aabbox3df& getBoundingBox() const override;
    const char* getUID() const override { return m_uid; }
    uint32_t getType() const override { return ESNT_FORCE; }
    Ptr<ISceneNode> clone() override { return nullptr; }
    // "isAbsolute", then the node's values under their names; the scene node's own attributes are not written.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    // "isAbsolute" first (the matrix follows it), then the values.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // Hands the system a new force over this node's parameter block (the system owns it): 0, or -1 when the
    // node has no force algorithm.
    virtual int32_t addToParticleSystem(ps::IParticleContext<ps::SParticle>& system);
    virtual int32_t addToParticleSystem(ps::IParticleContext<ps::GNPSParticle>& system);
    // The node whose transformation the force reads (null: this node). Place the node under an ancestor source
    // first: a source that is not yet an ancestor is held by a counted reference, which would close a cycle.
    virtual void setTransformSource(scene::ISceneNode* node) = 0;
    // true: the force reads the transform source's relative transformation; false: this node's absolute one.
    virtual void setIsAbsolute(bool absolute);

    bool getIsAbsolute() const { return m_isAbsolute; }
    // The transformation the force reads now.
    virtual const core::matrix4* getForceMatrix() const = 0;
    // Forces this node made that are still held by systems.
    std::size_t getLiveForceCount() const { return m_gnpsForces.size() + m_pForces.size(); }

protected:
    CForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry);

    // Creates the force of Algorithm over block for the system and keeps track of it.
    template <class Algorithm, class Particle>
    int32_t attach(ps::IParticleContext<Particle>& system, const typename Algorithm::Parameters& block);
    // The matrix of the transform source by the isAbsolute rule.
    const core::matrix4* matrixByIsAbsolute() {
        return m_isAbsolute ? &m_transformSource->getRelativeTransformation() : &getAbsoluteTransformation();
    }

    // Makes node (null: this node) the transform source and holds it.
    void holdTransformSource(scene::ISceneNode* node);

    virtual void serializeValues(io::IAttributes& out) const = 0;
    virtual void deserializeValues(const io::IAttributes& in) = 0;

    scene::ISceneNode* m_transformSource = this;

private:
    template <class Particle>
    using FedForces = std::vector<std::pair<ps::IParticleContext<Particle>*, ps::PForce<Particle>*>>;

    void onForceDeleted(const void* force) override;
    // Before a force acts: a source that nothing holds any more gives way to this node.
    void onForceApplying() override;
    bool isAncestor(const scene::ISceneNode* node) const;
    FedForces<ps::GNPSParticle>& fedForces(ps::GNPSParticle*) { return m_gnpsForces; }
    FedForces<ps::SParticle>& fedForces(ps::SParticle*) { return m_pForces; }
    template <class Particle> static void detachAll(FedForces<Particle>& forces);

    CColladaDatabase m_database;
    const char* m_uid;
    bool m_isAbsolute;
    Ptr<scene::ISceneNode> m_heldTransformSource; // a source that is not an ancestor
    FedForces<ps::GNPSParticle> m_gnpsForces;
    FedForces<ps::SParticle> m_pForces;
};

template <class Algorithm, class Particle>
int32_t CForceSceneNode::attach(ps::IParticleContext<Particle>& system, const typename Algorithm::Parameters& block) {
    onForceApplying(); // a deflector starts from a copy of the matrix
    auto* force = new ps::PForceProxy<Particle, Algorithm>(&block);
    force->origin = this;
    fedForces(static_cast<Particle*>(nullptr)).emplace_back(&system, force);
    system.addForce(force);
    return 0;
}

} // namespace vantor::collada::particle_system
