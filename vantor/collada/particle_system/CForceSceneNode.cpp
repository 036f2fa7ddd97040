#include "vantor/collada/particle_system/CForceSceneNode.h"

#include "vantor/io/IAttributes.h"

#include <algorithm>

namespace vantor::collada::particle_system {

CForceSceneNode::CForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry)
    : ISceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)),
      m_database(database), m_uid(entry.get(SForceField::uid)), m_isAbsolute(entry.get(SForceField::isAbsolute) != 0) {
    if (m_uid == nullptr) {
        m_uid = "";
    }
    const char* name = entry.get(SForceField::name);
    setName(name != nullptr ? name : "");
}

CForceSceneNode::~CForceSceneNode() {
    detachAll(m_gnpsForces);
    detachAll(m_pForces);
}

template <class Particle> void CForceSceneNode::detachAll(FedForces<Particle>& forces) {
    // Each removal deletes one force of this node from that system (any force over the same block matches),
    // and the deleted force strikes itself off the list.
    while (!forces.empty()) {
        const std::size_t before = forces.size();
        const auto [system, force] = forces.back();
        system->removeForce(force);
        if (forces.size() == before) {
            forces.back().second->origin = nullptr;
            forces.pop_back();
        }
    }
}

void CForceSceneNode::onForceDeleted(const void* force) {
    const auto drop = [force](auto& forces) {
        forces.erase(
            std::remove_if(forces.begin(), forces.end(), [force](const auto& fed) { return fed.second == force; }),
            forces.end());
    };
    drop(m_gnpsForces);
    drop(m_pForces);
}

void CForceSceneNode::holdTransformSource(scene::ISceneNode* node) {
    m_transformSource = node != nullptr ? node : this;
    // An ancestor lives while this node is under it; a counted reference on it would keep both alive for good.
    m_heldTransformSource = m_transformSource == this || isAncestor(m_transformSource) ? nullptr : m_transformSource;
}

bool CForceSceneNode::isAncestor(const scene::ISceneNode* node) const {
    for (const scene::ISceneNode* above = getParent(); above != nullptr; above = above->getParent()) {
        if (above == node) {
            return true;
        }
    }
    return false;
}

void CForceSceneNode::onForceApplying() {
    if (m_transformSource == this || m_heldTransformSource != nullptr || isAncestor(m_transformSource)) {
        return;
    }
    // The source was an ancestor and this node has left it: it may be gone already.
    setTransformSource(nullptr);
}

const core::aabbox3df& CForceSceneNode::getBoundingBox() const {
    static const core::aabbox3df empty = core::aabbox3df::empty();
    return empty;
}

int32_t CForceSceneNode::addToParticleSystem(ps::IParticleContext<ps::SParticle>& /*system*/) {
    return -1;
}

int32_t CForceSceneNode::addToParticleSystem(ps::IParticleContext<ps::GNPSParticle>& /*system*/) {
    return -1;
}

void CForceSceneNode::setIsAbsolute(bool absolute) {
    m_isAbsolute = absolute;
}

void CForceSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* /*options*/) const {
    if (out == nullptr) {
        return;
    }
    out->addBool("isAbsolute", m_isAbsolute);
    serializeValues(*out);
}

void CForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* /*options*/) {
    if (in == nullptr) {
        return;
    }
    setIsAbsolute(in->getBool("isAbsolute"));
    deserializeValues(*in);
}

} // namespace vantor::collada::particle_system
