// The manager's creation of GNPS systems, apart from the registry so that only this file compiles the models.
#include "vantor/ps/GNPSSystems.h"
#include "vantor/ps/PSManager.h"

namespace vantor::ps {

IParticleSystem<GNPSParticle>* PSManager::createGNPSSystem(bool billboard, bool normals) {
    IParticleSystem<GNPSParticle>* system = nullptr;
    if (billboard) {
        system = normals ? static_cast<IParticleSystem<GNPSParticle>*>(new GNPSBillboardSystemWithNormals)
                         : new GNPSBillboardSystem;
    } else {
        system =
            normals ? static_cast<IParticleSystem<GNPSParticle>*>(new GNPSMeshSystemWithNormals) : new GNPSMeshSystem;
    }
    insertSystem(system);
    return system;
}

} // namespace vantor::ps
