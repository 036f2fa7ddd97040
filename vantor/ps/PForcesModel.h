#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PForceList.h"
#include "vantor/ps/PParameter.h"

namespace vantor::ps {

// The forces acting on a system, owned by it and applied in priority order before the motion step. Its only
// setting is "forces", the list itself (the composed system answers it); it does not answer
// "AnimationDatabase".
template <class Particle> class PForcesModel : public virtual IParticleContext<Particle> {
public:
    PForceList<Particle> forces;

    SParameterRef findModelParameter(const char* /*name*/) { return {}; }
    PForceList<Particle>* getForceList() { return &forces; }

    void addForce(PForce<Particle>* force) override { forces.add(force); }
    void removeForce(PForce<Particle>* force) override { forces.remove(force); }
    // An index outside the list is ignored.
    void removeForceAt(int index) override { forces.removeAt(index); }
    void resetForces() override { forces.reset(); }
    void initForces(Particle* /*first*/, Particle* /*last*/) override {}
    void applyForces(Particle* first, Particle* last) override { forces.apply(first, last, *this); }
};

} // namespace vantor::ps
