// The manager's creation of P systems, apart from the registry so that only this file compiles the models.
#include "vantor/ps/PSManager.h"
#include "vantor/ps/PSystems.h"

namespace vantor::ps {

IParticleSystem<SParticle>* PSManager::createPSystem(bool billboard, bool normals) {
    IParticleSystem<SParticle>* system = nullptr;
    if (billboard) {
        system =
            normals ? static_cast<IParticleSystem<SParticle>*>(new PBillboardSystemWithNormals) : new PBillboardSystem;
    } else {
        system = normals ? static_cast<IParticleSystem<SParticle>*>(new PMeshSystemWithNormals) : new PMeshSystem;
    }
    insertSystem(system);
    return system;
}

} // namespace vantor::ps
