#pragma once

#include "vantor/collada/particle_system/CForceSceneNode.h"

namespace vantor::collada::particle_system {

// What the four force nodes share: the parameter block of their algorithm (its first member the matrix the
// force reads) and the forces they make from it.
template <class Algorithm> class TForceSceneNode : public CForceSceneNode {
public:
    using Parameters = typename Algorithm::Parameters;

    int32_t addToParticleSystem(ps::IParticleContext<ps::SParticle>& system) override {
        return attach<Algorithm>(system, m_parameters);
    }
    int32_t addToParticleSystem(ps::IParticleContext<ps::GNPSParticle>& system) override {
        return attach<Algorithm>(system, m_parameters);
    }
    // A null node puts this node back as the source.
    void setTransformSource(scene::ISceneNode* node) override {
        holdTransformSource(node);
        pointMatrix();
    }
    void setIsAbsolute(bool absolute) override {
        CForceSceneNode::setIsAbsolute(absolute);
        pointMatrix();
    }
    const core::matrix4* getForceMatrix() const override { return m_parameters.matrix; }

    Parameters& parameters() { return m_parameters; }

protected:
    using CForceSceneNode::CForceSceneNode;

    // The matrix the force reads, by the node's rule (the isAbsolute rule unless a node says otherwise).
    virtual const core::matrix4* selectMatrix() { return matrixByIsAbsolute(); }
    void pointMatrix() { m_parameters.matrix = selectMatrix(); }

    Parameters m_parameters;
};

} // namespace vantor::collada::particle_system
